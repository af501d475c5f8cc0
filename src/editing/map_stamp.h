#pragma once
// Regions of the map as values: a stamp is a rectangle of 16x16 tiles (Map_16 numbers) copied
// from the map, put down again elsewhere, cut (filled) or flood filled. Every Map cell a write
// touches gets its four tiles worked out first and is then stored once, with the same Map_32
// sharing rules as a single paste (StoreWorkingBlock): identical blocks reused, a new one
// appended, a block no cell names any more released with the last block taking its slot. A
// write is all or nothing: when the table runs out of blocks part way, Map and Map_32 are put
// back as they were.
//
// Positions are room tiles (column tx and row ty of a 16 x 16 tile, 0..127) unless said otherwise.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "editing/map_brush.h"
#include "editing/map_paint.h"
#include "room/room_data.h"

namespace varnel {

// A rectangle of room tiles [x, x + width) x [y, y + height).
struct TileRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(RoomTile t) const { return t.tx >= x && t.ty >= y && t.tx < x + width && t.ty < y + height; }
  bool operator==(const TileRect&) const = default;
};

// The rectangle with corners a and b (both included), kept inside the room.
TileRect TileRectBetween(RoomTile a, RoomTile b);
// The part of `r` inside the room.
TileRect ClipToRoom(TileRect r);
// Room pixels of a tile rectangle.
inline Rect PixelsOf(const TileRect& r) { return {r.x * 16, r.y * 16, (r.x + r.width) * 16, (r.y + r.height) * 16}; }

inline constexpr int kStampMaxSide = kRoomTiles;  // a stamp is at most the whole room

struct Stamp {
  int width = 0, height = 0;    // in 16x16 tiles, 1..128 each (0 x 0: no stamp)
  std::vector<uint16_t> tiles;  // Map_16 numbers, row by row, width x height of them
  uint32_t map16Number = 0;     // the Map_16 structure the numbers belong to
  bool Empty() const { return width <= 0 || height <= 0; }
  uint16_t At(int x, int y) const { return tiles[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  bool operator==(const Stamp&) const = default;
};

// The Map_16 numbers the tiles of `r` (clipped to the room) show, as the renderer reads them;
// empty when nothing of `r` lies in the room.
Stamp CopyTiles(const RoomData& room, TileRect r);

// One room tile to set.
struct TileWrite {
  RoomTile at;
  uint16_t tile = 0;
};

struct WriteResult {
  bool tableFull = false;           // nothing was written: the table ran out of blocks
  std::vector<Rect> changedBlocks;  // room pixels, one per Map cell whose picture changed, in order
  int tilesChanged = 0;             // room tiles that show another tile than before
};

// Sets every listed tile (those outside the room are left out; a later write of the same tile
// wins), cell by cell in row order of the cells. All or nothing.
WriteResult WriteTiles(RoomData& room, const std::vector<TileWrite>& writes);

// Puts the stamp down with its top-left tile at `at`; what lies past the room's edges is left out.
WriteResult PlaceStamp(RoomData& room, const Stamp& stamp, RoomTile at);
// Every tile of `r` becomes `tile`.
WriteResult FillRect(RoomData& room, TileRect r, uint16_t tile);

// The tiles a flood fill from `start` reaches: the 4-neighbour connected room tiles that show the
// same Map_16 number as `start`, in row order. Empty outside the room.
std::vector<RoomTile> FloodArea(const RoomData& room, RoomTile start);
// Fills that area with `tile`; nothing when the start already shows it.
WriteResult FloodFill(RoomData& room, RoomTile start, uint16_t tile);

// The first room tile, row by row, showing Map_16 tile `tile` (numbers wrapped at the table's 1024
// tiles, as the renderer and the world's counts read them); nullopt when none does.
std::optional<RoomTile> FirstTileUse(const RoomData& room, int tile);

// StoreWorkingBlock made fast for many cells: the lowest block holding each combination and the cells naming each block are
// kept as it goes, so a cell costs a lookup rather than a walk over the table and the map. The
// Map and Map_32 it leaves are those StoreWorkingBlock would leave, byte for byte.
class BlockStore {
 public:
  explicit BlockStore(RoomData& room);
  // StoreWorkingBlock(room, working, cell).
  bool Store(const WorkingBlock& working, int cell);

 private:
  static uint64_t Key(const WorkingBlock& b);
  void Index(int block);
  void Unindex(int block);
  WorkingBlock Read(int block) const;
  void Write(int block, const WorkingBlock& b);
  uint16_t Cell(int cell) const;
  void SetCell(int cell, uint16_t block);

  RoomData& room_;
  std::vector<int> uses_;  // cells naming each block number below 2048
  // Blocks below BlockCount by their four tiles; each list usually holds one number.
  std::unordered_map<uint64_t, std::vector<uint16_t>> blocks_;
};

}  // namespace varnel
