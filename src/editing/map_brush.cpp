#include "editing/map_brush.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "editing/map_paint.h"

namespace varnel {

bool RoomTileAt(const ViewState& view, ViewPoint at, RoomTile& tile) {
  MapClick click;
  if (!LocateMapClick(view, at, click)) return false;
  tile = {click.bx * 2 + click.quarter % 2, click.by * 2 + click.quarter / 2};
  return true;
}

std::vector<RoomTile> TilesAlong(RoomTile from, RoomTile to) {
  std::vector<RoomTile> tiles{from};
  const int nx = std::abs(to.tx - from.tx), ny = std::abs(to.ty - from.ty);
  const int sx = to.tx > from.tx ? 1 : -1, sy = to.ty > from.ty ? 1 : -1;
  // From centre to centre, one tile edge at a time: across when the line meets the next column
  // edge before the next row edge, that is (ix + 1/2) / nx < (iy + 1/2) / ny.
  RoomTile at = from;
  for (int ix = 0, iy = 0; ix < nx || iy < ny;) {
    if (iy == ny || (ix < nx && int64_t{1 + 2 * ix} * ny < int64_t{1 + 2 * iy} * nx)) {
      at.tx += sx;
      ++ix;
    } else {
      at.ty += sy;
      ++iy;
    }
    tiles.push_back(at);
  }
  return tiles;
}

namespace {

bool Inside(RoomTile t) { return t.tx >= 0 && t.ty >= 0 && t.tx < kRoomTiles && t.ty < kRoomTiles; }

// The cells touched, in order of first appearance, with the quarters each gets.
struct CellPaint {
  int bx, by;
  bool quarters[4] = {false, false, false, false};
};

PaintResult Paint(RoomData& room, const std::vector<CellPaint>& cells, uint16_t tile) {
  PaintResult result;
  if (!room.map.present() || !room.map32.present()) return result;
  for (const CellPaint& c : cells) {
    const int cell = static_cast<int>(MapEntryOffset(c.bx, c.by) / 2);
    const uint16_t before = room.map.ReadWord(static_cast<uint32_t>(cell) * 2);
    WorkingBlock working{};
    LoadWorkingBlock(room, working, before);
    WorkingBlock wanted = working;
    for (int q = 0; q < 4; ++q)
      if (c.quarters[q]) wanted[q] = tile;
    // Stored even when it shows these tiles already, as a single paste is.
    if (!StoreWorkingBlock(room, wanted, cell)) {
      result.tableFull = true;
      return result;
    }
    if (wanted != working) result.changedBlocks.push_back({c.bx * 32, c.by * 32, c.bx * 32 + 32, c.by * 32 + 32});
  }
  return result;
}

void Add(std::vector<CellPaint>& cells, RoomTile t) {
  if (!Inside(t)) return;
  const int bx = t.tx / 2, by = t.ty / 2, q = (t.ty % 2) * 2 + t.tx % 2;
  for (CellPaint& c : cells)
    if (c.bx == bx && c.by == by) {
      c.quarters[q] = true;
      return;
    }
  CellPaint c{bx, by};
  c.quarters[q] = true;
  cells.push_back(c);
}

}  // namespace

PaintResult PaintTiles(RoomData& room, const std::vector<RoomTile>& tiles, uint16_t tile) {
  std::vector<CellPaint> cells;
  for (RoomTile t : tiles) Add(cells, t);
  return Paint(room, cells, tile);
}

PaintResult FillTiles(RoomData& room, RoomTile a, RoomTile b, uint16_t tile) {
  std::vector<CellPaint> cells;
  const int x0 = std::clamp(std::min(a.tx, b.tx), 0, kRoomTiles - 1), x1 = std::clamp(std::max(a.tx, b.tx), 0, kRoomTiles - 1);
  const int y0 = std::clamp(std::min(a.ty, b.ty), 0, kRoomTiles - 1), y1 = std::clamp(std::max(a.ty, b.ty), 0, kRoomTiles - 1);
  // Cells row by row; Add merges the quarters of each cell.
  for (int ty = y0; ty <= y1; ++ty)
    for (int tx = x0; tx <= x1; ++tx) Add(cells, {tx, ty});
  return Paint(room, cells, tile);
}

}  // namespace varnel
