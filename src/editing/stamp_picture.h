#pragma once
// The picture of a stamp: its 16x16 tiles as the map's foreground layer draws them (the room's
// tiles and colours, flips and palette rows; colour 0 black, no background, no markers), for the
// stamp under the pointer, the clipboard's picture and the stamps panel.

#include <cstdint>
#include <vector>

#include "editing/map_stamp.h"
#include "room/room_data.h"

namespace varnel {

// width x 16 by height x 16 pixels 0x00RRGGBB, top row first; empty for an empty stamp.
std::vector<uint32_t> RenderStampPicture(const RoomData& room, const Stamp& stamp);

}  // namespace varnel
