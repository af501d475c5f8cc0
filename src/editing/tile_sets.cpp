/*
 * Maps set-view points to tile numbers or byte offsets and draws tiles and whole sets into a
 * picture. The set renderers walk a grid of cells and hand each one to RenderCell8x8 or
 * DrawTileWord, which fetch colour indices through TilePixel and write through Put, where clipping
 * happens. The order of cells matches SetViewTile and SetViewBackgroundOffset, so a click finds
 * the element drawn there.
 */
#include "editing/tile_sets.h"

namespace varnel {

namespace {

// Colour index of pixel (row, column) of GFX tile `tile`; 0 where TilePixels is absent.
uint8_t TilePixel(const RoomData& room, int tile, int row, int column) {
  // A tile takes 64 indices, row by row: tile 2, row 1, column 3 is at 2 * 64 + 8 + 3 = 139.
  size_t at = static_cast<size_t>(tile & kTileNumberMask) * 64 + static_cast<size_t>(row * 8 + column);
  return at < room.TilePixels.size() ? room.TilePixels[at] : 0;
}

void Put(RenderTarget& target, int x, int y, uint32_t colour) {
  if (target.pixels && x >= 0 && y >= 0 && x < target.rowLength && y < target.height)
    target.pixels[static_cast<size_t>(y) * target.rowLength + x] = colour;
}

}  // namespace

void DrawTileWord(const RoomData& room, RenderTarget& target, int x, int y, uint16_t word) {
  int tile = word & kTileNumberMask;
  int paletteBase = TilePaletteRow(word) * 16;
  for (int r = 0; r < 8; ++r) {
    // A flip reads the source from its far end while the target still runs forward.
    int sourceRow = (word & kTileFlipY) ? 7 - r : r;
    for (int c = 0; c < 8; ++c) {
      int sourceColumn = (word & kTileFlipX) ? 7 - c : c;
      // Each palette row holds 16 colours: row 3 with pixel value 5 gives index 53.
      int index = (TilePixel(room, tile, sourceRow, sourceColumn) & 15) + paletteBase;
      Put(target, x + c, y + r, room.PaletteColours[static_cast<size_t>(index)]);
    }
  }
}

int SetViewTile(int set, EditorPoint p) {
  if (!RectContains(kSetViewRect, p)) return -1;
  const EditorSquare cell = EditorSquareAt(kSetViewRect, 16, p);
  // Set 1 at point (40, 20) is row 1, column 2: 256 + 16 + 2 = 274.
  return set * 256 + cell.row * 16 + cell.column;
}

int SetViewBackgroundOffset(int set, EditorPoint p) {
  if (!RectContains(kSetViewRect, p)) return -1;
  const EditorSquare cell = EditorSquareAt(kSetViewRect, 8, p);
  return set * 2048 + cell.row * 64 + cell.column * 2;
}

void RenderCell8x8(const RoomData& room, int tile, RenderTarget& target, int x, int y) {
  for (int py = 0; py < 8; ++py)
    for (int px = 0; px < 8; ++px) {
      uint32_t colour = room.RowColours[TilePixel(room, tile, py, px) & 15];
      for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 2; ++a) Put(target, x + 2 * px + a, y + 2 * py + b, colour);
    }
}

void RenderSet8x8(const RoomData& room, int set, RenderTarget& target) {
  if (!room.RoomLoaded) return;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) RenderCell8x8(room, (set * 256 + r * 16 + c) % kTileCount, target, 16 * c, 16 * r);
}

void RenderSet16x16(const RoomData& room, int set, RenderTarget& target) {
  if (!room.RoomLoaded) return;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      uint32_t tile = static_cast<uint32_t>(set * 256 + r * 16 + c);
      for (int q = 0; q < 4; ++q)
        DrawTileWord(room, target, 16 * c + 8 * (q & 1), 16 * r + 8 * (q / 2),
                     room.map16.ReadWord(Map16EntryOffset(tile, q)));
    }
}

void RenderSetBackground(const RoomData& room, int set, RenderTarget& target) {
  if (!room.RoomLoaded) return;
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      // Set 1 ends at entry 1024 + 31 * 32 + 31 = 2047, the highest the mask lets through.
      uint32_t entry = static_cast<uint32_t>(set * 1024 + r * 32 + c) & 0x7FF;
      DrawTileWord(room, target, 8 * c, 8 * r, room.background.ReadWord(entry * 2));
    }
}

}  // namespace varnel
