/*
 * Checks tile drawing and the geometry of the set views by comparing single pixels and cell
 * numbers with values worked out by hand. The drawing tests build a fresh room with MakeTileRoom
 * and wrap a plain vector of 32-bit colours in a RenderTarget, so a pixel is found at y * width +
 * x. The fixture's tiles hold a diagonal ramp, which turns an expected colour into a sum of tile
 * number, row and column modulo 16. Single words come first, then the mapping from pointer to
 * cell, then whole 256 x 256 sets.
 */
#include "editing/tile_sets.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "unit/editing/tile_fixture.h"

namespace varnel {
namespace {

using tiletest::MakeTileRoom;

// Tile 5 of the fixture has index (5 + r + c) mod 16 at (r, c).
uint32_t Expected(const RoomData& room, int row, int index) { return room.PaletteColours[row * 16 + index]; }

TEST(DrawTileWord, AppliesFlipsAndPaletteRowAndDrawsColourZeroOpaque) {
  RoomData room = MakeTileRoom();
  // Three 8-pixel squares fill columns 0 to 23; the last 8 columns keep the filler value, so a
  // draw running too far right shows.
  std::vector<uint32_t> pixels(32 * 8, 0xDEADBEEF);
  RenderTarget target{pixels.data(), 32, 8};
  // The palette row sits above bit 9: 3 << 10 is 0x0C00, plus tile 5.
  DrawTileWord(room, target, 0, 0, 0x0C05);                               // palette 3, unflipped
  DrawTileWord(room, target, 8, 0, 0x0005 | kTileFlipX | kTileFlipY);    // palette 0, turned 180 degrees
  DrawTileWord(room, target, 16, 0, 0x000B | kTilePriority);             // index 0 at (0, 5)
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(pixels[r * 32 + c], Expected(room, 3, (5 + r + c) & 15));
      EXPECT_EQ(pixels[r * 32 + 8 + c], Expected(room, 0, (5 + (7 - r) + (7 - c)) & 15));
    }
  EXPECT_EQ(pixels[0 * 32 + 16 + 5], kDefaultPaletteRow[0]);  // (11 + 5) mod 16 = 0: drawn, not skipped
  EXPECT_EQ(pixels[24], 0xDEADBEEFu);                          // nothing outside the 8 x 8 square
}

TEST(DrawTileWord, ClipsAtThePictureEdges) {
  RoomData room = MakeTileRoom();
  std::vector<uint32_t> pixels(8 * 8, 0);
  RenderTarget target{pixels.data(), 8, 8};
  DrawTileWord(room, target, 4, 4, 0x0001);
  // With the corner at -6, picture pixel (0, 0) shows the tile's pixel (6, 6), index 1 + 6 + 6 =
  // 13.
  DrawTileWord(room, target, -6, -6, 0x0001);
  EXPECT_EQ(pixels[4 * 8 + 4], Expected(room, 0, 1));
  EXPECT_EQ(pixels[0], Expected(room, 0, (1 + 6 + 6) & 15));
}

TEST(SetViewCells, AddressTheElementUnderThePointer) {
  struct Case { int set, x, y, tile, backOffset; };
  // Tiles are 16 pixels in the view, background words 8. In set 3, point (17, 33) is tile column
  // 1, row 2: 3 * 256 + 2 * 16 + 1 = 0x321. Points outside 0 to 255 give -1.
  for (Case c : {Case{0, 0, 0, 0, 0}, Case{0, 255, 255, 0xFF, 0x7FE}, Case{1, 255, 255, 0x1FF, 0xFFE},
                 Case{3, 17, 33, 0x321, 3 * 2048 + 4 * 64 + 2 * 2}, Case{0, 256, 0, -1, -1},
                 Case{0, 0, 256, -1, -1}, Case{0, -1, 3, -1, -1}}) {
    SCOPED_TRACE(::testing::Message() << c.set << " " << c.x << "," << c.y);
    EXPECT_EQ(SetViewTile(c.set, {c.x, c.y}), c.tile);
    EXPECT_EQ(SetViewBackgroundOffset(c.set, {c.x, c.y}), c.backOffset);
  }
  EXPECT_EQ(SetViewCellRect({37, 250}, 16), (Rect{32, 240, 48, 256}));
  EXPECT_EQ(SetViewCellRect({37, 250}, 8), (Rect{32, 248, 40, 256}));
  // The other grids of a window: a square's rectangle holds the points that name it.
  const Rect grid{64, 261, 192, 389};
  for (EditorPoint p : {EditorPoint{64, 261}, EditorPoint{191, 388}, EditorPoint{100, 300}}) {
    const EditorSquare s = EditorSquareAt(grid, 16, p);
    EXPECT_TRUE(EditorSquareRect(grid, 16, s).Contains(p.x, p.y)) << p.x << "," << p.y;
  }
  EXPECT_EQ(EditorSquareAt(grid, 16, {191, 388}), (EditorSquare{7, 7}));
}

TEST(SetRendering, EightByEightSetIsDoubledInTheEditorRow) {
  RoomData room = MakeTileRoom();
  room.CurrentPaletteRow = 2;
  LoadRowColours(room);
  std::vector<uint32_t> pixels(256 * 256, 0);
  RenderTarget target{pixels.data(), 256, 256};
  RenderSet8x8(room, 2, target);
  // Tile 2 x 256 + 17 sits in column 1, row 1; its pixel (r 3, c 4) covers a 2 x 2 block.
  int t = 2 * 256 + 17;
  // t is 529, so the index is (529 + 7) & 15 = 8.
  uint32_t want = room.RowColours[(t + 3 + 4) & 15];
  for (int b = 0; b < 2; ++b)
    for (int a = 0; a < 2; ++a) EXPECT_EQ(pixels[(16 + 6 + b) * 256 + 16 + 8 + a], want);
  EXPECT_EQ(pixels[255 * 256 + 255], room.RowColours[(2 * 256 + 255 + 7 + 7) & 15]);
}

TEST(SetRendering, SixteenAndBackgroundSetsPlaceTheirWords) {
  RoomData room = MakeTileRoom();
  // Word 3 is the lower right quarter, hence the 8-pixel offsets below; 0x0807 is palette 2, tile
  // 7.
  room.map16.WriteWord(Map16EntryOffset(0x105, 3), 0x0807);  // set 1, column 5, row 0, bottom-right
  // A set is 32 x 32 words of two bytes, so set 1 starts at word 1024.
  room.background.WriteWord((1024 + 33) * 2, 0x0409);         // set 1, column 1, row 1
  std::vector<uint32_t> pixels(256 * 256, 0);
  RenderTarget target{pixels.data(), 256, 256};
  RenderSet16x16(room, 1, target);
  EXPECT_EQ(pixels[8 * 256 + 5 * 16 + 8], Expected(room, 2, 7));
  RenderSetBackground(room, 1, target);
  EXPECT_EQ(pixels[8 * 256 + 8], Expected(room, 1, 9));
}

TEST(SetRendering, NothingIsDrawnWithoutARoom) {
  RoomData room = MakeTileRoom();
  room.RoomLoaded = false;
  std::vector<uint32_t> pixels(256 * 256, 7);
  RenderTarget target{pixels.data(), 256, 256};
  RenderSet8x8(room, 0, target);
  RenderSet16x16(room, 0, target);
  RenderSetBackground(room, 0, target);
  EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 7u), 256 * 256);
}

}  // namespace
}  // namespace varnel
