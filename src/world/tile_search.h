#pragma once
// Where a 16x16 tile is used across the image: the rooms of one Map_16 number whose maps show it,
// read from the world's per-room counts (a world scanned with WorldScanOptions::countMap16Use),
// no room loaded for it.

#include <cstdint>
#include <vector>

#include "world/world.h"

namespace varnel {

struct TileUseInRoom {
  uint32_t room = 0;
  int cells = 0;  // 16 x 16 cells of its map showing the tile
};

// The rooms that load, have Map_16 number `map16Number` and show Map_16 tile `tile` (wrapped at
// the table's 1024 tiles, as the renderer reads the map), in room order.
std::vector<TileUseInRoom> FindTileInRooms(const World& world, uint32_t map16Number, int tile);

}  // namespace varnel
