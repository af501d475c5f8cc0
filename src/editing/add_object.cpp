#include "editing/add_object.h"

#include "editing/object_access.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"

namespace varnel {

namespace {

// The text indices a new chest starts with.
constexpr uint16_t kNewChestTextIndex = 0x0CA9;
constexpr uint16_t kNewChestTextIndex2 = 0x0D0D;

void WriteDefaults(RoomData& room, ObjectKind kind, int record, int lastEntrance, const ViewState& view) {
  const auto ox = static_cast<uint16_t>(32 * view.ScrollX), oy = static_cast<uint16_t>(32 * view.ScrollY);
  switch (kind) {
    case ObjectKind::Entrance: {
      EntranceRecord e;
      e.screenStartX = e.characterStartX = ox;
      e.screenStartY = e.characterStartY = oy;
      if (lastEntrance >= 0) {
        // The same scroll limits as the entrance before: the two scroll as one group.
        EntranceRecord last = EntranceRecord::Read(room, lastEntrance);
        e.scrollMinX = last.scrollMinX;
        e.scrollMaxX = last.scrollMaxX;
        e.scrollMinY = last.scrollMinY;
        e.scrollMaxY = last.scrollMaxY;
      } else {
        e.scrollMinX = e.scrollMaxX = ox;
        e.scrollMinY = e.scrollMaxY = oy;
      }
      e.Write(room, record);
      break;
    }
    case ObjectKind::Exit:
    case ObjectKind::Event:
      // Width and height bytes stay 0: a 16 x 16 area.
      room.header.WriteWord(static_cast<uint32_t>(record + ExitRecord::kX), ox);
      room.header.WriteWord(static_cast<uint32_t>(record + ExitRecord::kY), oy);
      break;
    case ObjectKind::Chest: {
      ChestRecord c;
      c.visibility = ChestRecord::kChestVisible;
      c.x = ox;
      c.y = oy;
      c.textIndex = kNewChestTextIndex;
      c.textIndex2 = kNewChestTextIndex2;
      c.Write(room, record);
      break;
    }
  }
}

}  // namespace

int AddNewObject(RoomData& room, const ViewState& view, ObjectKind kind) {
  if (!room.RoomLoaded || !room.header.present()) return -1;
  const ObjectListLayout list = ListLayoutOf(kind);
  const int count = ObjectCount(room, kind);
  const int position = kind == ObjectKind::Entrance ? EntranceInsertPosition(room)
                                                    : TerminatorPosition(room, list.field, list.recordSize);
  if (!InsertRecord(room, list.field, position, list.recordSize)) return -1;
  // The entrance before the new one has not moved: the insertion lies behind it.
  const int lastEntrance = kind == ObjectKind::Entrance && count > 0 ? position - EntranceRecord::kSize : -1;
  WriteDefaults(room, kind, position, lastEntrance, view);
  return count;
}

bool CancelNewObject(RoomData& room, ObjectKind kind, int index) { return RemoveObject(room, kind, index); }

}  // namespace varnel
