#pragma once
// The whole room as the bitmap export shows it: both tile layers under the layer settings and
// the tile attribute markers whose toggles are on, at absolute room positions, no overlays.

#include "render/render_target.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

// Draws every block of the room rows covered by the target into it: block row firstBlockRow at
// picture row 0, target.height / 32 block rows, 64 blocks across. The target must be at least
// 2048 pixels wide; rows past block row 63 are left alone.
void RenderRoomRows(const RoomData& room, const ViewSettings& settings, RenderTarget& target, int firstBlockRow);

// The whole 2048 x 2048 room into a picture of that size (rowLength 2048, top row first).
void RenderRoomPicture(const RoomData& room, const ViewSettings& settings, uint32_t* pixels);

}  // namespace varnel
