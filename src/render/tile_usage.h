#pragma once
// Where a tile is used: which Map_16 tile a 16 x 16 cell of the map shows, whether a Map_16 tile
// shows a GFX tile, and the counts the status bar gives.

#include "room/room_data.h"

namespace varnel {

// The Map_16 number shown by the 16 x 16 cell at room tile column tx and row ty (0..127), read
// through Map and Map_32 with the renderer's masks.
int Map16TileAt(const RoomData& room, int tx, int ty);
// True when one of Map_16 tile `tile16`'s four quarters is GFX tile `tile8`.
bool Map16ShowsTile8(const RoomData& room, int tile16, int tile8);

struct TileUsageCount {
  int cells = 0;    // 16 x 16 cells of the map
  int tiles16 = 0;  // Map_16 tiles (for a GFX tile)
};
// The cells of the map showing Map_16 tile `tile16`.
TileUsageCount CountMap16Use(const RoomData& room, int tile16);
// The Map_16 tiles showing GFX tile `tile8` (of all 1024) and the cells of the map showing one.
TileUsageCount CountGfxUse(const RoomData& room, int tile8);

}  // namespace varnel
