#pragma once
// The 16x16 selection: the tile the 16x16 editor edits and the brush of map painting. It lives in
// RoomData::selection so that the map view and the 16x16 editor share one selection; an open
// room hands it out through RoomDocument::selection().

#include "room/room_data.h"

namespace varnel {

// Makes Map_16 tile `tile` the selection: copies its Map_16 record and its Map_Dir record of
// `room` into the working copy, selects quadrant 0, sets the selected flag and bumps the
// selection serial. `tile` is a Map_16 number; its records are addressed through the structures'
// masks. Absent structures give a zero working copy.
void Select16x16Tile(const RoomData& room, TileSelections& selection, int tile);
// The same into the room's own selection, for a bare workspace.
inline void Select16x16Tile(RoomData& room, int tile) { Select16x16Tile(room, room.selection, tile); }

}  // namespace varnel
