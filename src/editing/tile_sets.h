#pragma once
// The set views of the three tile editors: which element a set-view pixel addresses, and the
// rendering of one set (a 256 x 256 page) into a picture. And the points and grid squares of an
// editor window, which every position the editors take is given in.
//
// Set-view pixels are client pixels of the editor window; the set view sits at (0, 0).

#include <cstdint>

#include "geometry/geometry.h"
#include "render/render_target.h"
#include "room/room_data.h"

namespace varnel {

inline constexpr int kSetViewSize = 256;  // the set view is 256 x 256 pixels
inline constexpr Rect kSetViewRect{0, 0, kSetViewSize, kSetViewSize};
inline constexpr int kLastSet8x8 = 3;     // 4 sets of 256 GFX tiles
inline constexpr int kLastSetBack = 1;    // 2 sets of 1024 Background entries

// Client pixels of a tile editor window, each coordinate taken as an unsigned 16-bit value (a
// position left of or above the window is far to the right or below, in no region).
struct EditorPoint {
  int x = 0, y = 0;
  bool operator==(const EditorPoint&) const = default;
};
// The window's mouse position as an editor point.
inline EditorPoint EditorClientPoint(int x, int y) { return {x & 0xFFFF, y & 0xFFFF}; }
inline bool RectContains(const Rect& r, EditorPoint p) { return r.Contains(p.x, p.y); }

// A square of one of an editor's grids: a cell of the set view, a pixel of the 8x8 edit area, a
// colour of the colour strip, a quadrant of a preview. Column and row from the grid's top-left
// corner.
struct EditorSquare {
  int column = 0, row = 0;
  bool operator==(const EditorSquare&) const = default;
};
// The square under `p` of the grid of `size`-pixel squares that starts at the top-left corner of
// `grid` (`p` inside it), and that square's rectangle (client pixels).
inline EditorSquare EditorSquareAt(const Rect& grid, int size, EditorPoint p) {
  return {(p.x - grid.left) / size, (p.y - grid.top) / size};
}
inline Rect EditorSquareRect(const Rect& grid, int size, EditorSquare s) {
  const int left = grid.left + s.column * size, top = grid.top + s.row * size;
  return {left, top, left + size, top + size};
}

// Draws one 8x8 tile given as a TileWord with its top-left pixel at (x, y) of `target`
// (target pixels): flips applied, colours from PaletteColours row (word bits 10-12), colour 0
// opaque, priority ignored. Pixels outside the target are skipped.
void DrawTileWord(const RoomData& room, RenderTarget& target, int x, int y, uint16_t word);

// Element under set-view pixel `p`, or -1 when `p` lies outside [0, 256) x [0, 256).
// 8x8 and 16x16 editors: cells of 16 x 16, element set x 256 + row x 16 + column.
int SetViewTile(int set, EditorPoint p);
// Background editor: cells of 8 x 8; the byte offset set x 2048 + row x 64 + column x 2 of the
// entry (not yet masked), or -1 outside the set view.
int SetViewBackgroundOffset(int set, EditorPoint p);
// The set-view cell containing `p`; cellSize 16 or 8.
inline Rect SetViewCellRect(EditorPoint p, int cellSize) {
  return EditorSquareRect(kSetViewRect, cellSize, EditorSquareAt(kSetViewRect, cellSize, p));
}

// Renderers of a whole set into a 256 x 256 target. They draw nothing while no room is loaded.
// 8x8 editor: GFX tiles at 2x in RowColours (the editor's palette row).
void RenderSet8x8(const RoomData& room, int set, RenderTarget& target);
// One GFX tile at 2x with its top-left corner at (x, y): a cell of the 8x8 set view.
void RenderCell8x8(const RoomData& room, int tile, RenderTarget& target, int x, int y);
// 16x16 editor: Map_16 tiles at 1x.
void RenderSet16x16(const RoomData& room, int set, RenderTarget& target);
// Background editor: Background entries at 1x, 32 per row.
void RenderSetBackground(const RoomData& room, int set, RenderTarget& target);

}  // namespace varnel
