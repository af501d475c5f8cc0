#pragma once
// The four edited object lists addressed by kind: count, header index of a record, removal.
// Shared by the mouse editing, the Add New commands and the object dialogs.

#include "editing/object_drag.h"
#include "room/room_data.h"

namespace varnel {

struct ObjectListLayout {
  int field;       // header field of the list's offset
  int recordSize;  // bytes per record
};
ObjectListLayout ListLayoutOf(ObjectKind kind);

// Records in the kind's list (0 when no header is present).
int ObjectCount(const RoomData& room, ObjectKind kind);
// Header index of record `index` of the kind's list, or -1 when there is no such record.
int ObjectRecord(const RoomData& room, ObjectKind kind, int index);
// Takes record `index` out of its list with the offsets repaired; false when it does not exist.
bool RemoveObject(RoomData& room, ObjectKind kind, int index);

}  // namespace varnel
