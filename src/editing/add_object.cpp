#include "editing/add_object.h"

#include "objects/object_kinds.h"
#include "editing/object_editors.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"

namespace varnel {

int AddNewObject(RoomData& room, const ViewState& view, ObjectKind kind) {
  const ObjectEditor* editor = EditorOf(kind);
  if (!editor || !room.RoomLoaded || !room.header.present()) return -1;
  const ObjectListLayout& list = ListLayoutOf(kind);
  const int count = ObjectCount(room, kind);
  const int position =
      list.counted ? EntranceInsertPosition(room) : TerminatorPosition(room, list.field, list.recordSize);
  if (!InsertRecord(room, list.field, position, list.recordSize)) return -1;
  // The record before the new one has not moved: the insertion lies behind it.
  const int previous = count > 0 ? position - list.recordSize : -1;
  editor->writeDefaults(room, position, previous, ViewToRoom(view, {0, 0}));
  return count;
}

bool CancelNewObject(RoomData& room, ObjectKind kind, int index) { return RemoveObject(room, kind, index); }

}  // namespace varnel
