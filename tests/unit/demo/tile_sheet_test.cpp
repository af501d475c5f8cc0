/*
 * Checks how artwork is packed into tiles. TileSheet stores an 8x8 picture once and hands out a
 * tile word, with flip bits when the picture mirrors a stored one; Map16Set sends the four
 * quarters of a canvas through that sheet and adds palette row, priority and attributes. The sheet
 * must therefore outlive the adding, and the packed bytes are read at the end.
 */
#include "demo/tile_sheet.h"

#include <gtest/gtest.h>

#include "room/room_data.h"

namespace varnel::demo {
namespace {

TEST(TileSheet, MirroredTilesShareOneStoredTile) {
  TileSheet sheet;
  TilePixels8 a{};
  a[0] = 1;   // top-left
  a[9] = 2;   // (1, 1)
  TilePixels8 h{}, v{}, hv{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // The pixel at index 9, row 1 and column 1, moves to index 14 here: row 1, column 6.
      h[r * 8 + 7 - c] = a[r * 8 + c];
      v[(7 - r) * 8 + c] = a[r * 8 + c];
      hv[(7 - r) * 8 + 7 - c] = a[r * 8 + c];
    }
  uint16_t base = sheet.Add(a);
  EXPECT_EQ(base, 1);  // tile 0 stays the empty tile
  EXPECT_EQ(sheet.Add(h), base | kTileFlipX);
  EXPECT_EQ(sheet.Add(v), base | kTileFlipY);
  EXPECT_EQ(sheet.Add(hv), base | kTileFlipX | kTileFlipY);
  EXPECT_EQ(sheet.Add(TilePixels8{}), 0);
  EXPECT_EQ(sheet.count(), 2);

  // Packed as SNES planes: index 1 is plane 0, index 2 plane 1.
  std::vector<uint8_t> gfx = sheet.Gfx();
  ASSERT_EQ(gfx.size(), 0x8000u);
  // A tile takes 32 bytes, so tile 1 starts at 32. Planes 0 and 1 alternate by row, and bit 7 is
  // the leftmost pixel.
  EXPECT_EQ(gfx[32 + 0], 0x80);  // row 0, plane 0: pixel 0
  EXPECT_EQ(gfx[32 + 3], 0x40);  // row 1, plane 1: pixel 1
  EXPECT_EQ(gfx[32 + 2], 0x00);
}

TEST(TileSheet, FullSheetHandsOutTheEmptyTileAndSaysSo) {
  TileSheet sheet;
  for (int t = 1; t < kTileCount; ++t) {
    TilePixels8 px{};
    // The three pixels spell t in base 15, each plus one so that none is 0. All pictures differ,
    // and as a flip moves the marks to another corner, none mirrors another.
    px[0] = static_cast<uint8_t>(1 + t % 15);
    px[1] = static_cast<uint8_t>(1 + (t / 15) % 15);
    px[2] = static_cast<uint8_t>(1 + t / 225);
    sheet.Add(px);
  }
  ASSERT_EQ(sheet.count(), kTileCount);
  EXPECT_FALSE(sheet.overflowed());
  TilePixels8 extra{};
  extra.fill(7);
  EXPECT_EQ(sheet.Add(extra), 0);
  EXPECT_TRUE(sheet.overflowed());
}

TEST(Map16Set, StoresWordsRowsPriorityAndAttributes) {
  TileSheet sheet;
  Map16Set set;
  Canvas c(16, 16, 3);
  c.Set(0, 0, 5);    // top-left quarter
  c.Set(15, 0, 5);   // top-right: the mirror image of the top-left quarter
  c.SetRow(8, 8, 16, 16, 6);
  uint16_t n = set.Add(sheet, c, 0, 0, {kBlockedFromAbove, kExitFromLeft, 0x12, 0x34}, kPriorityTop);
  EXPECT_EQ(set.Add(sheet, c, 0, 0, {kBlockedFromAbove, kExitFromLeft, 0x12, 0x34}, kPriorityTop), n);
  // The picture is the same but the attributes differ, so the entry cannot be shared.
  EXPECT_NE(set.Add(sheet, c, 0, 0, {}, kPriorityTop), n);

  std::vector<uint8_t> m16 = set.Map16Bytes(), dir = set.MapDirBytes();
  auto word = [&](int q) { return static_cast<uint16_t>(m16[n * 8 + q * 2] | m16[n * 8 + q * 2 + 1] << 8); };
  EXPECT_EQ(word(0), 1 | 3 << 10 | kTilePriority);
  EXPECT_EQ(word(1), 1 | 3 << 10 | kTilePriority | kTileFlipX);
  // kPriorityTop marks just the upper two quarters. The palette row starts at bit 10, and is kept
  // even for the empty tile.
  EXPECT_EQ(word(2), 0 | 3 << 10);
  EXPECT_EQ(word(3), 0 | 6 << 10);
  EXPECT_EQ(dir[n * 4], kBlockedFromAbove);
  EXPECT_EQ(dir[n * 4 + 1], kExitFromLeft << 4);
  EXPECT_EQ(dir[n * 4 + 2], 0x12);
  EXPECT_EQ(dir[n * 4 + 3], 0x34);
}

}  // namespace
}  // namespace varnel::demo
