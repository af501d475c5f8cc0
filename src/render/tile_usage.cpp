/*
 * Follows a cell through Map and Map_32 to its Map_16 number, and that tile's quarters to GFX
 * tiles; both counts run this lookup over all 128 x 128 cells.
 */
#include "render/tile_usage.h"

#include <array>

namespace varnel {

namespace {
constexpr int kMap16Tiles = kMap16Capacity / 8;  // 1024 tiles of four words
constexpr int kRoomTileSide = 128;
}  // namespace

// A block is 2 x 2 cells: cell (5, 3) reads Map entry (2, 1), then quarter 3 of that block (1 * 2
// + 1). Outside the grid the result is -1.
int Map16TileAt(const RoomData& room, int tx, int ty) {
  if (tx < 0 || ty < 0 || tx >= kRoomTileSide || ty >= kRoomTileSide) return -1;
  const uint16_t block = room.map.ReadWord(MapEntryOffset(tx / 2, ty / 2));
  return room.map32.ReadWord(Map32EntryOffset(block, (ty % 2) * 2 + tx % 2));
}

bool Map16ShowsTile8(const RoomData& room, int tile16, int tile8) {
  if (tile16 < 0) return false;
  for (int q = 0; q < 4; ++q)
    if ((room.map16.ReadWord(Map16EntryOffset(static_cast<uint32_t>(tile16), q)) & kTileNumberMask) == tile8)
      return true;
  return false;
}

TileUsageCount CountMap16Use(const RoomData& room, int tile16) {
  TileUsageCount count;
  for (int ty = 0; ty < kRoomTileSide; ++ty)
    for (int tx = 0; tx < kRoomTileSide; ++tx) count.cells += Map16TileAt(room, tx, ty) == tile16;
  return count;
}

TileUsageCount CountGfxUse(const RoomData& room, int tile8) {
  TileUsageCount count;
  // Each tile's answer is worked out once, so the 16384 cells below need one array lookup each
  // instead of up to four quarter reads.
  std::array<bool, kMap16Tiles> shows{};
  for (int t = 0; t < kMap16Tiles; ++t) count.tiles16 += shows[static_cast<size_t>(t)] = Map16ShowsTile8(room, t, tile8);
  for (int ty = 0; ty < kRoomTileSide; ++ty)
    for (int tx = 0; tx < kRoomTileSide; ++tx) {
      // Map_16 numbers wrap at the table's 1024 tiles, as the renderer reads them.
      const int tile = Map16TileAt(room, tx, ty) & (kMap16Tiles - 1);
      count.cells += shows[static_cast<size_t>(tile)];
    }
  return count;
}

}  // namespace varnel
