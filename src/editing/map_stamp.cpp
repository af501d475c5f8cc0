/*
 * Copies rectangles of 16x16 tiles out of the room and writes tiles back as stamps, rectangle
 * fills and flood fills. The writers build a list of TileWrite entries for WriteTiles, which
 * gathers them by 32x32 cell and stores each touched cell once. It does so through a BlockStore,
 * whose use counts and index by block contents replace repeated scans of table and map. Both are
 * built once from the room, so while a store is in use the map and table must be changed through
 * it alone. If the table runs out, WriteTiles puts both back, so a write happens whole or not at
 * all.
 */
#include "editing/map_stamp.h"

#include <algorithm>
#include <array>

#include "render/tile_usage.h"

namespace varnel {

namespace {
constexpr int kRoomTileCount = kRoomTiles * kRoomTiles;

bool Inside(RoomTile t) { return t.tx >= 0 && t.ty >= 0 && t.tx < kRoomTiles && t.ty < kRoomTiles; }
}  // namespace

// Takes the corners in either order and includes both, so the result is at least 1x1: (5,3) and
// (2,3) give x 2, width 4, height 1. Corners outside the room are pulled to its edge.
TileRect TileRectBetween(RoomTile a, RoomTile b) {
  const int x0 = std::clamp(std::min(a.tx, b.tx), 0, kRoomTiles - 1), x1 = std::clamp(std::max(a.tx, b.tx), 0, kRoomTiles - 1);
  const int y0 = std::clamp(std::min(a.ty, b.ty), 0, kRoomTiles - 1), y1 = std::clamp(std::max(a.ty, b.ty), 0, kRoomTiles - 1);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Cuts off what lies outside instead of moving it: x -2 with width 5 becomes x 0 with width 3. The
// far edges are summed in 64 bits so that a large position plus size cannot overflow.
TileRect ClipToRoom(TileRect r) {
  if (r.Empty()) return {};
  const int64_t x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t{r.x} + r.width, kRoomTiles);
  const int64_t y1 = std::min<int64_t>(int64_t{r.y} + r.height, kRoomTiles);
  if (x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

Stamp CopyTiles(const RoomData& room, TileRect r) {
  r = ClipToRoom(r);
  Stamp stamp;
  if (r.Empty()) return stamp;
  stamp.width = r.width;
  stamp.height = r.height;
  stamp.map16Number = room.source.map16Number;
  stamp.tiles.reserve(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  // Row by row, so tile (x, y) of the stamp sits at y * width + x.
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) stamp.tiles.push_back(static_cast<uint16_t>(Map16TileAt(room, r.x + x, r.y + y)));
  return stamp;
}

// ---- the block store ----

BlockStore::BlockStore(RoomData& room) : room_(room), uses_(kMap32MaxBlocks, 0) {
  // Numbers at or past kMap32MaxBlocks have no counter and are skipped, by the same test as in
  // SetCell.
  for (int c = 0; c < kMapCells; ++c)
    if (const uint16_t b = Cell(c); b < kMap32MaxBlocks) ++uses_[b];
  const int searchable = std::min(BlockCount(room_), kMap32MaxBlocks);
  for (int b = 0; b < searchable; ++b) Index(b);
}

// Four 16-bit numbers fill the 64 bits exactly, so equal keys mean equal blocks and a lookup needs
// no further comparison. Tiles 1, 2, 0, 0 give 0x20001.
uint64_t BlockStore::Key(const WorkingBlock& b) {
  return uint64_t{b[0]} | uint64_t{b[1]} << 16 | uint64_t{b[2]} << 32 | uint64_t{b[3]} << 48;
}

WorkingBlock BlockStore::Read(int block) const {
  WorkingBlock b{};
  for (int q = 0; q < 4; ++q) b[q] = room_.map32.ReadWord(Map32EntryOffset(static_cast<uint32_t>(block), q));
  return b;
}

void BlockStore::Write(int block, const WorkingBlock& b) {
  for (int q = 0; q < 4; ++q) room_.map32.WriteWord(Map32EntryOffset(static_cast<uint32_t>(block), q), b[q]);
}

uint16_t BlockStore::Cell(int cell) const { return room_.map.ReadWord(static_cast<uint32_t>(cell) * 2); }

// Moves one use from the former block to the new one, then writes the cell. A cell written
// directly would leave the counts wrong, and Store could release a block that is still named.
// Setting the same number again leaves its count unchanged.
void BlockStore::SetCell(int cell, uint16_t block) {
  const uint16_t was = Cell(cell);
  if (was < kMap32MaxBlocks) --uses_[was];
  if (block < kMap32MaxBlocks) ++uses_[block];
  room_.map.WriteWord(static_cast<uint32_t>(cell) * 2, block);
}

// A key holds a list because a loaded table may contain the same block under several numbers.
void BlockStore::Index(int block) { blocks_[Key(Read(block))].push_back(static_cast<uint16_t>(block)); }

// Finds the entry through the block's present contents, so it must run before the slot is
// overwritten. An emptied list is removed because Store dereferences the minimum of whichever list
// it finds.
void BlockStore::Unindex(int block) {
  const auto it = blocks_.find(Key(Read(block)));
  if (it == blocks_.end()) return;
  std::vector<uint16_t>& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), static_cast<uint16_t>(block)), list.end());
  if (list.empty()) blocks_.erase(it);
}

// Follows the steps of StoreWorkingBlock, with the index in place of the table search and a
// counter in place of the map scan.
bool BlockStore::Store(const WorkingBlock& working, int cell) {
  DataBlock& map32 = room_.map32;
  if (!map32.present() || !room_.map.present() || cell < 0 || cell >= kMapCells) return false;
  const uint16_t old = Cell(cell);
  const int count = BlockCount(room_);
  const int searchable = std::min(count, kMap32MaxBlocks);

  int n = -1;
  // Lists do not stay sorted, since a moved block is indexed again at the back; the minimum keeps
  // the choice at the lowest number.
  if (const auto it = blocks_.find(Key(working)); it != blocks_.end())
    n = *std::min_element(it->second.begin(), it->second.end());
  if (n < 0) {
    if (map32.length >= map32.capacity) return false;
    n = count;
    // Written before Index, which reads the contents back from the table to form the key.
    Write(n, working);
    map32.length = (count + 1) * kMap32BlockBytes;
    Index(n);
  }
  SetCell(cell, static_cast<uint16_t>(n));

  // SetCell has already taken this cell's use away, so zero means no cell names the block. The
  // searchable bound also keeps old within uses_.
  if (old != 0 && old < searchable && map32.length <= map32.capacity && uses_[old] == 0) {
    map32.length -= kMap32BlockBytes;
    const int last = BlockCount(room_);
    // Both blocks leave the index while their slots still hold the old contents; the moved one is
    // indexed again after the copy. With 300 blocks and block 12 released, block 299 moves to slot
    // 12.
    Unindex(old);
    if (last != old) {
      Unindex(last);
      Write(old, Read(last));
      Index(old);
      // Skips the pass over the map when no cell names the moved block.
      if (uses_[last] > 0)
        for (int c = 0; c < kMapCells; ++c)
          if (Cell(c) == last) SetCell(c, old);
    }
    Write(last, WorkingBlock{});
  }
  return true;
}

// ---- writes ----

WriteResult WriteTiles(RoomData& room, const std::vector<TileWrite>& writes) {
  WriteResult result;
  if (!room.map.present() || !room.map32.present()) return result;
  // The quarters each cell gets, by block row and column.
  struct CellWrite {
    bool touched = false;
    bool set[4] = {false, false, false, false};
    WorkingBlock tiles{};
  };
  std::vector<CellWrite> cells(kRoomBlocks * kRoomBlocks);
  // Writes outside the room are dropped, and a later write to the same tile replaces an earlier
  // one.
  for (const TileWrite& w : writes) {
    if (!Inside(w.at)) continue;
    CellWrite& c = cells[static_cast<size_t>((w.at.ty / 2) * kRoomBlocks + w.at.tx / 2)];
    // Tile (5,3) belongs to block column 2, row 1, and gets quarter 1 * 2 + 1 = 3.
    const int q = (w.at.ty % 2) * 2 + w.at.tx % 2;
    c.touched = true;
    // Marked separately because 0 is also a tile number that can be written.
    c.set[q] = true;
    c.tiles[q] = w.tile;
  }
  // All or nothing: the two structures as they were, put back if the table runs out.
  const std::vector<uint8_t> map = room.map.bytes, map32 = room.map32.bytes;
  // Kept beside the bytes because the used length changes on its own as blocks are appended and
  // released.
  const int32_t length = room.map32.length;
  BlockStore store(room);
  for (int by = 0; by < kRoomBlocks; ++by)
    for (int bx = 0; bx < kRoomBlocks; ++bx) {
      const CellWrite& c = cells[static_cast<size_t>(by * kRoomBlocks + bx)];
      if (!c.touched) continue;
      const int cell = static_cast<int>(MapEntryOffset(bx, by) / 2);
      WorkingBlock before{};
      // Read here and not ahead of the loop, because storing an earlier cell can renumber the
      // block this one names.
      LoadWorkingBlock(room, before, room.map.ReadWord(static_cast<uint32_t>(cell) * 2));
      WorkingBlock wanted = before;
      for (int q = 0; q < 4; ++q)
        if (c.set[q]) wanted[q] = c.tiles[q];
      // Stored even when it shows these tiles already, as a single paste is.
      if (!store.Store(wanted, cell)) {
        room.map.bytes = map;
        room.map32.bytes = map32;
        room.map32.length = length;
        // Reports no changed blocks, since those stored before the failure have been put back too.
        return WriteResult{true, {}, 0};
      }
      // The cell may now name a lower-numbered identical block, but its picture is the same and
      // needs no redraw.
      if (wanted == before) continue;
      for (int q = 0; q < 4; ++q) result.tilesChanged += wanted[q] != before[q];
      result.changedBlocks.push_back({bx * kBlockPixels, by * kBlockPixels, (bx + 1) * kBlockPixels, (by + 1) * kBlockPixels});
    }
  return result;
}

WriteResult PlaceStamp(RoomData& room, const Stamp& stamp, RoomTile at) {
  std::vector<TileWrite> writes;
  // Only the visible part is visited, while the stamp is indexed from its unclipped corner: placed
  // at column -2 with width 5, room columns 0 to 2 take stamp columns 2 to 4.
  const TileRect shown = ClipToRoom({at.tx, at.ty, stamp.width, stamp.height});
  writes.reserve(static_cast<size_t>(std::max(shown.width, 0)) * static_cast<size_t>(std::max(shown.height, 0)));
  for (int ty = shown.y; ty < shown.y + shown.height; ++ty)
    for (int tx = shown.x; tx < shown.x + shown.width; ++tx) writes.push_back({{tx, ty}, stamp.At(tx - at.tx, ty - at.ty)});
  return WriteTiles(room, writes);
}

WriteResult FillRect(RoomData& room, TileRect r, uint16_t tile) {
  r = ClipToRoom(r);
  std::vector<TileWrite> writes;
  for (int ty = r.y; ty < r.y + r.height; ++ty)
    for (int tx = r.x; tx < r.x + r.width; ++tx) writes.push_back({{tx, ty}, tile});
  return WriteTiles(room, writes);
}

// Collects the tiles connected to start through shared edges that show the same number; diagonal
// contact does not count. The room is only read.
std::vector<RoomTile> FloodArea(const RoomData& room, RoomTile start) {
  if (!Inside(start)) return {};
  // Tiles are looked up as the fill reaches them: a small area costs only its edge.
  constexpr int kUnknown = -1;
  std::vector<int> shown(kRoomTileCount, kUnknown);
  auto tileAt = [&](int i) {
    if (shown[static_cast<size_t>(i)] == kUnknown) shown[static_cast<size_t>(i)] = Map16TileAt(room, i % kRoomTiles, i / kRoomTiles);
    return shown[static_cast<size_t>(i)];
  };
  const int first = start.ty * kRoomTiles + start.tx;
  const int want = tileAt(first);
  std::vector<uint8_t> reached(kRoomTileCount, 0);
  std::vector<int> todo{first};
  // Marked when queued and not when taken out, so a tile enters the list once at most.
  reached[static_cast<size_t>(first)] = 1;
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int tx = i % kRoomTiles, ty = i / kRoomTiles;
    const std::array<RoomTile, 4> next{{{tx - 1, ty}, {tx + 1, ty}, {tx, ty - 1}, {tx, ty + 1}}};
    for (const RoomTile& n : next) {
      // Must come before the index is formed: column 128 would otherwise turn into column 0 of the
      // next row.
      if (!Inside(n)) continue;
      const int j = n.ty * kRoomTiles + n.tx;
      if (reached[static_cast<size_t>(j)] || tileAt(j) != want) continue;
      reached[static_cast<size_t>(j)] = 1;
      todo.push_back(j);
    }
  }
  std::vector<RoomTile> area;
  // Returned row by row, whatever order the fill reached the tiles in.
  for (int i = 0; i < kRoomTileCount; ++i)
    if (reached[static_cast<size_t>(i)]) area.push_back({i % kRoomTiles, i / kRoomTiles});
  return area;
}

std::optional<RoomTile> FirstTileUse(const RoomData& room, int tile) {
  // Gives the topmost match, and the leftmost within that row. Only the low 10 bits are compared,
  // so 1029 matches 5.
  for (int ty = 0; ty < kRoomTiles; ++ty)
    for (int tx = 0; tx < kRoomTiles; ++tx)
      if ((Map16TileAt(room, tx, ty) & 1023) == (tile & 1023)) return RoomTile{tx, ty};
  return std::nullopt;
}

WriteResult FloodFill(RoomData& room, RoomTile start, uint16_t tile) {
  // When start already shows the tile, the area would be rewritten with its own number, so nothing
  // is stored.
  if (!Inside(start) || Map16TileAt(room, start.tx, start.ty) == tile) return {};
  std::vector<TileWrite> writes;
  // The whole area is gathered before the first write, so painted tiles cannot affect how far the
  // fill spreads.
  for (const RoomTile& t : FloodArea(room, start)) writes.push_back({t, tile});
  return WriteTiles(room, writes);
}

}  // namespace varnel
