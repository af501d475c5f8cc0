/*
 * Adds and removes object records through the kind's registry row, which supplies the list layout
 * and the function writing the defaults.
 */
#include "editing/add_object.h"

#include "objects/object_kinds.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"

namespace varnel {

int AddNewObject(RoomData& room, const ViewState& view, ObjectKind kind, const Registry& registry) {
  const KindRow* row = registry.Find(kind);
  if (!row || !room.RoomLoaded || !room.header.present()) return -1;
  const ObjectListLayout& list = row->list;
  // Read before the insertion: with three records at 0 to 2, the new one is 3.
  const int count = ObjectRecords(room, list).count;
  // Inserting at the terminator pushes it behind the new record, so it still ends the list.
  const int position =
      list.counted ? EntranceInsertPosition(room) : TerminatorPosition(room, list.field, list.recordSize);
  if (!InsertRecord(room, list.field, position, list.recordSize)) return -1;
  // The record before the new one has not moved: the insertion lies behind it.
  const int previous = count > 0 ? position - list.recordSize : -1;
  row->writeDefaults(room, position, previous, ViewToRoom(view, {0, 0}));
  return count;
}

bool CancelNewObject(RoomData& room, ObjectKind kind, int index, const Registry& registry) {
  const KindRow* row = registry.Find(kind);
  // Without a row this is false and the room stays untouched.
  return row && RemoveObject(room, row->list, index);
}

}  // namespace varnel
