#pragma once
// The Add New commands: a record with default values, placed at the view's top-left corner, is
// appended to its list; its dialog opens at once and a dialog that does not end with OK or
// Delete takes the record out again.

#include "editing/object_drag.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

// Appends a new record of `kind` and returns its index within the list (the number of records
// the list had before), or -1 when no room is loaded or the header has no room for it (nothing
// changes then).
// A kind without a row in `registry` is refused the same way.
int AddNewObject(RoomData& room, const ViewState& view, ObjectKind kind, const Registry& registry = DefaultRegistry());

// After a dialog on a new record ended with anything but 1: removes record `index` if the list
// still has it. True when a record was removed.
bool CancelNewObject(RoomData& room, ObjectKind kind, int index, const Registry& registry = DefaultRegistry());

}  // namespace varnel
