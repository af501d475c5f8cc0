#include "editing/object_fields.h"

#include <algorithm>

#include "objects/object_kinds.h"
#include "objects/edit_rules.h"
#include "objects/object_records.h"
#include "room/text_format.h"

namespace varnel {

namespace {

// Typed positions and sizes far outside the room all end at its edge; capping them keeps the
// sums of the OK steps well inside int.
constexpr uint32_t kLargestCoordinate = 1u << 20;
int Coordinate(const std::string& text) {
  return static_cast<int>(std::min(ReadDecimalField(text), kLargestCoordinate));
}

uint16_t Hex16(const std::string& text) { return static_cast<uint16_t>(ReadHexField32(text) & 0xFFFF); }
uint8_t Decimal8(const std::string& text) { return static_cast<uint8_t>(ReadDecimalField(text) & 0xFF); }

// The area steps shared by exits and events: move, then width, then height. The width and
// height steps measure from the position the move stored, not from the typed one: a typed
// position that the move had to bring into range must not stretch the area.
void ApplyArea(RoomData& room, int record, const std::string& xs, const std::string& ys, const std::string& ws,
               const std::string& hs) {
  const int x = Coordinate(xs), y = Coordinate(ys), w = Coordinate(ws), h = Coordinate(hs);
  Rect s = ExitRecord::Read(room, record).Box();
  SetAreaRect(room, record, x, y, x + s.Width(), y + s.Height());
  s = ExitRecord::Read(room, record).Box();
  SetAreaRect(room, record, s.left, s.top, s.left + w, s.bottom);
  s = ExitRecord::Read(room, record).Box();
  SetAreaRect(room, record, s.left, s.top, s.right, s.top + h);
}

}  // namespace

bool LoadCharacterStartFields(const RoomData& room, int index, CharacterStartFields& f) {
  int record = ObjectRecord(room, ObjectKind::Entrance, index);
  if (record < 0) return false;
  EntranceRecord e = EntranceRecord::Read(room, record);
  f.characterX = ShowDecimal(e.characterStartX);
  f.characterY = ShowDecimal(e.characterStartY);
  f.screenX = ShowDecimal(e.screenStartX);
  f.screenY = ShowDecimal(e.screenStartY);
  f.scrollX = ShowDecimal(e.scrollMinX);
  f.scrollY = ShowDecimal(e.scrollMinY);
  f.scrollWidth = ShowDecimal(int64_t{e.scrollMaxX} + kScreenWidth - e.scrollMinX);
  f.scrollHeight = ShowDecimal(int64_t{e.scrollMaxY} + kScreenHeight - e.scrollMinY);
  return true;
}

bool LoadExitFields(const RoomData& room, int index, ExitFields& f) {
  int record = ObjectRecord(room, ObjectKind::Exit, index);
  if (record < 0) return false;
  ExitRecord r = ExitRecord::Read(room, record);
  f.x = ShowDecimal(r.x);
  f.y = ShowDecimal(r.y);
  f.width = ShowDecimal(AreaSide(r.width));
  f.height = ShowDecimal(AreaSide(r.height));
  f.destinationRoom = ShowHex(r.destinationRoom);
  f.destinationEntrance = ShowDecimal(r.destinationEntrance);
  f.direction = ShowDecimal(r.direction);
  return true;
}

bool LoadEventFields(const RoomData& room, int index, EventFields& f) {
  int record = ObjectRecord(room, ObjectKind::Event, index);
  if (record < 0) return false;
  EventRecord r = EventRecord::Read(room, record);
  f.x = ShowDecimal(r.x);
  f.y = ShowDecimal(r.y);
  f.width = ShowDecimal(AreaSide(r.width));
  f.height = ShowDecimal(AreaSide(r.height));
  f.okToRun = ShowHex(r.okToRun);
  f.eventId = ShowHex(r.eventId);
  return true;
}

bool LoadChestFields(const RoomData& room, int index, ChestFields& f) {
  int record = ObjectRecord(room, ObjectKind::Chest, index);
  if (record < 0) return false;
  ChestRecord r = ChestRecord::Read(room, record);
  f.x = ShowDecimal(r.x);
  f.y = ShowDecimal(r.y);
  f.visible = ChestRecord::IsVisible(r.visibility);
  f.uniqueId = ShowHex(r.uniqueId);
  f.textPointer = ShowHex(ChestTextPointer(r.textIndex));
  f.textPointer2 = ShowHex(ChestTextPointer(r.textIndex2));
  return true;
}

bool ApplyCharacterStartFields(RoomData& room, int index, const CharacterStartFields& f) {
  int record = ObjectRecord(room, ObjectKind::Entrance, index);
  if (record < 0) return false;
  SetCharacterStart(room, record, Coordinate(f.characterX), Coordinate(f.characterY));
  SetScreenStart(room, record, Coordinate(f.screenX), Coordinate(f.screenY));
  const int x = Coordinate(f.scrollX), y = Coordinate(f.scrollY);
  EntranceRecord s = EntranceRecord::Read(room, record);
  SetScrollLimits(room, record, x, y, x + s.scrollMaxX - s.scrollMinX, y + s.scrollMaxY - s.scrollMinY);
  // Width and height measure from the minimum the move stored (see ApplyArea).
  s = EntranceRecord::Read(room, record);
  SetScrollLimits(room, record, s.scrollMinX, s.scrollMinY, s.scrollMinX + Coordinate(f.scrollWidth) - kScreenWidth,
                  s.scrollMaxY);
  s = EntranceRecord::Read(room, record);
  SetScrollLimits(room, record, s.scrollMinX, s.scrollMinY, s.scrollMaxX,
                  s.scrollMinY + Coordinate(f.scrollHeight) - kScreenHeight);
  return true;
}

bool ApplyExitFields(RoomData& room, int index, const ExitFields& f) {
  int record = ObjectRecord(room, ObjectKind::Exit, index);
  if (record < 0) return false;
  ApplyArea(room, record, f.x, f.y, f.width, f.height);
  ExitRecord r = ExitRecord::Read(room, record);
  r.destinationRoom = Hex16(f.destinationRoom);
  r.destinationEntrance = Decimal8(f.destinationEntrance);
  r.direction = Decimal8(f.direction);
  r.Write(room, record);
  return true;
}

bool ApplyEventFields(RoomData& room, int index, const EventFields& f) {
  int record = ObjectRecord(room, ObjectKind::Event, index);
  if (record < 0) return false;
  ApplyArea(room, record, f.x, f.y, f.width, f.height);
  EventRecord r = EventRecord::Read(room, record);
  r.okToRun = Hex16(f.okToRun);
  r.eventId = Hex16(f.eventId);
  r.Write(room, record);
  return true;
}

bool ApplyChestFields(RoomData& room, int index, const ChestFields& f) {
  int record = ObjectRecord(room, ObjectKind::Chest, index);
  if (record < 0) return false;
  SetChestPosition(room, record, Coordinate(f.x), Coordinate(f.y));
  ChestRecord r = ChestRecord::Read(room, record);
  r.visibility = f.visible ? ChestRecord::kChestVisible : ChestRecord::kChestHidden;
  r.uniqueId = Hex16(f.uniqueId);
  // A typed minus sign stays negative, which stores index 0.
  auto pointer = [](const std::string& text) { return ChestTextIndex(ReadHexField(text)); };
  r.textIndex = pointer(f.textPointer);
  r.textIndex2 = pointer(f.textPointer2);
  r.Write(room, record);
  return true;
}

bool DeleteObject(RoomData& room, ObjectKind kind, int index) { return RemoveObject(room, kind, index); }

}  // namespace varnel
