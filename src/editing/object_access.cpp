/*
 * Turns an object kind and a list index into a header position, so that callers can count, find
 * and remove records without knowing how each list is stored. Entrances go through their extent,
 * while the other kinds open a list cursor with the field and record size of that kind.
 */
#include "editing/object_access.h"

#include "objects/object_lists.h"
#include "objects/object_records.h"

namespace varnel {

ObjectListLayout ListLayoutOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Entrance: return {EntranceRecord::kField, EntranceRecord::kSize};
    case ObjectKind::Exit: return {ExitRecord::kField, ExitRecord::kSize};
    case ObjectKind::Event: return {EventRecord::kField, EventRecord::kSize};
    case ObjectKind::Chest: return {ChestRecord::kField, ChestRecord::kSize};
  }
  return {ChestRecord::kField, ChestRecord::kSize};
}

int ObjectCount(const RoomData& room, ObjectKind kind) {
  if (!room.header.present()) return 0;
  if (kind == ObjectKind::Entrance) return GetEntranceExtent(room).count;
  ObjectListLayout list = ListLayoutOf(kind);
  return RecordCount(OpenObjectList(room, list.field, list.recordSize));
}

int ObjectRecord(const RoomData& room, ObjectKind kind, int index) {
  if (!room.header.present() || index < 0) return -1;
  if (kind == ObjectKind::Entrance) {
    EntranceExtent ext = GetEntranceExtent(room);
    return ext.Has(index) ? ext.RecordIndex(index) : -1;
  }
  ObjectListLayout list = ListLayoutOf(kind);
  ListCursor cursor = OpenObjectList(room, list.field, list.recordSize);
  return index < RecordCount(cursor) ? RecordIndex(cursor, index, list.recordSize) : -1;
}

bool RemoveObject(RoomData& room, ObjectKind kind, int index) {
  // ObjectRecord gives -1 for a missing header, a negative index or one beyond the list, so
  // RemoveRecord never gets a position that belongs to no record.
  int record = ObjectRecord(room, kind, index);
  if (record < 0) return false;
  ObjectListLayout list = ListLayoutOf(kind);
  return RemoveRecord(room, list.field, record, list.recordSize);
}

}  // namespace varnel
