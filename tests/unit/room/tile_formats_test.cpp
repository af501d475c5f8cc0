/*
 * Tests the conversions between the SNES formats and the editor's working arrays: planar 32-byte
 * tiles to one byte per pixel and back, and 15-bit palette words to RGB and back. In a RoomData,
 * gfx fills TilePixels, and palette fills PaletteColours, from which the render and row colours
 * are then taken. The tile conversion needs a created gfx block, which WithGfx supplies.
 */
#include "room/tile_formats.h"

#include <gtest/gtest.h>

#include <random>

namespace varnel {
namespace {

RoomData WithGfx() {
  RoomData room;
  room.gfx.Create();
  return room;
}

TEST(TileFormats, PlanesBecomeColourIndicesAndBack) {
  RoomData room = WithGfx();
  // Tile 3, row 0: planes 0 and 3 have the left pixel set -> index 9 at (0, 0).
  room.gfx.bytes[3 * 32 + 0] = 0x80;
  // Row r keeps planes 0 and 1 in bytes 2r and 2r+1, planes 2 and 3 in bytes 16+2r and 17+2r. Byte
  // 17 is thus plane 3 of row 0, and the index is 1 + 8 = 9.
  room.gfx.bytes[3 * 32 + 17] = 0x80;
  // Tile 1023, row 7: every plane set on the right pixel -> index 15 at (7, 7).
  for (int k : {14, 15, 30, 31}) room.gfx.bytes[1023 * 32 + k] = 0x01;
  ASSERT_EQ(TileToPixels(room, 0x10000), 1);
  ASSERT_EQ(room.TilePixels.size(), 0x10000u);
  EXPECT_EQ(room.TilePixels[3 * 64], 9);
  for (int x = 1; x < 8; ++x) EXPECT_EQ(room.TilePixels[3 * 64 + x], 0);
  EXPECT_EQ(room.TilePixels[1023 * 64 + 63], 15);
  EXPECT_EQ(room.TilePixels[1023 * 64 + 62], 0);

  std::vector<uint8_t> before(room.gfx.bytes.begin() + 3 * 32, room.gfx.bytes.begin() + 4 * 32);
  // The source is the tile's own place in TilePixels, which PixelsToTile also writes, so it must
  // cope with both being the same memory.
  PixelsToTile(room, 3, room.TilePixels.data() + 3 * 64);
  EXPECT_EQ(std::vector<uint8_t>(room.gfx.bytes.begin() + 3 * 32, room.gfx.bytes.begin() + 4 * 32), before);
}

TEST(TileFormats, RandomTilesRoundTrip) {
  RoomData room = WithGfx();
  std::mt19937 rng(7);
  for (auto& b : room.gfx.bytes) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> gfx = room.gfx.bytes;
  ASSERT_EQ(TileToPixels(room, 0x10000), 1);
  for (int t = 0; t < kTileCount; ++t) {
    uint8_t pixels[64];
    std::copy(room.TilePixels.begin() + t * 64, room.TilePixels.begin() + t * 64 + 64, pixels);
    PixelsToTile(room, t, pixels);
  }
  EXPECT_EQ(room.gfx.bytes, gfx);
}

TEST(TileFormats, PackingDropsHighBitsAndIgnoresTilesOutOfRange) {
  RoomData room = WithGfx();
  ASSERT_EQ(TileToPixels(room, 0x10000), 1);
  uint8_t pixels[64] = {};
  pixels[0] = 0x1F;  // index 15 plus bit 4
  pixels[9] = 0x12;  // index 2 plus bit 4
  PixelsToTile(room, 5, pixels);
  EXPECT_EQ(room.gfx.bytes[5 * 32 + 0], 0x80);
  EXPECT_EQ(room.gfx.bytes[5 * 32 + 1], 0x80);
  EXPECT_EQ(room.gfx.bytes[5 * 32 + 16], 0x80);
  EXPECT_EQ(room.gfx.bytes[5 * 32 + 17], 0x80);
  EXPECT_EQ(room.gfx.bytes[5 * 32 + 2], 0x00);
  EXPECT_EQ(room.gfx.bytes[5 * 32 + 3], 0x40);  // row 1, plane 1, pixel 1
  EXPECT_EQ(room.TilePixels[5 * 64], 0x1F) << "TilePixels keeps what the editor stored";

  std::vector<uint8_t> gfx = room.gfx.bytes;
  // Tile numbers run from 0 to kTileCount - 1; the numbers on either side must leave gfx
  // untouched.
  PixelsToTile(room, -1, pixels);
  PixelsToTile(room, kTileCount, pixels);
  EXPECT_EQ(room.gfx.bytes, gfx);
}

TEST(TileFormats, ConversionNeedsGfxAndNeverWritesPastASmallBuffer) {
  RoomData room;
  EXPECT_EQ(TileToPixels(room, 0x10000), -1);
  EXPECT_TRUE(room.TilePixels.empty());
  room = WithGfx();
  room.gfx.bytes[0] = 0x80;
  ASSERT_EQ(TileToPixels(room, 100), 1);  // one whole tile fits
  EXPECT_EQ(room.TilePixels.size(), 100u);
  EXPECT_EQ(room.TilePixels[0], 1);
}

TEST(Colours, PaletteWordsBecomeRgbAndBack) {
  RoomData room;
  room.palette.Create();
  struct {
    int word;
    uint16_t snes;
    uint32_t rgb;
  } cases[] = {{0, 0x001F, 0xF80000}, {1, 0x7C00, 0x0000F8}, {2, 0x03E0, 0x00F800},
               {15, 0x7FFF, 0xF8F8F8}, {111, 0x1234, 0xA08820}};
  // Each channel has five bits, red lowest, and is multiplied by 8: 0x1234 holds red 20, green 17
  // and blue 4, giving A0, 88 and 20.
  for (auto& c : cases) room.palette.WriteWord(2 * c.word, c.snes);
  PaletteToColours(room);
  // The palette block starts at row 1: its 112 words fill entries 16 to 127, while row 0 comes
  // from kDefaultPaletteRow.
  for (auto& c : cases) EXPECT_EQ(room.PaletteColours[16 + c.word], c.rgb) << c.word;
  for (int j = 0; j < 16; ++j) EXPECT_EQ(room.PaletteColours[j], kDefaultPaletteRow[j]);
  EXPECT_EQ(kDefaultPaletteRow[9], 0x0000FFu);
  EXPECT_EQ(kDefaultPaletteRow[13], 0x555555u);

  std::vector<uint8_t> words = room.palette.bytes;
  std::fill(room.palette.bytes.begin(), room.palette.bytes.end(), 0);
  ColoursToPalette(room);
  EXPECT_EQ(room.palette.bytes, words);
  // Low bits of edited colours are dropped.
  room.PaletteColours[16] = 0xFF0F07;
  ColoursToPalette(room);
  // Channels are cut down here, not rounded: FF gives 31, 0F gives 1 and 07 gives 0.
  EXPECT_EQ(room.palette.ReadWord(0), 0x1F | (1 << 5) | (0 << 10));
}

// Rounds to the nearest multiple of 8, at most F8: 7B goes down to 78 and 7C up to 80. FF would
// round to 100 and carry into the next channel, so it becomes F8.
TEST(Colours, SnapToSnesColourPerChannel) {
  struct {
    uint32_t in, out;
  } cases[] = {{0x7B, 0x78}, {0x7C, 0x80}, {0xF7, 0xF8}, {0xFF, 0xF8}, {0x00, 0x00}, {0x04, 0x08}, {0x03, 0x00}};
  for (auto& c : cases) {
    EXPECT_EQ(SnapToSnesColour(c.in), c.out) << std::hex << c.in;
    EXPECT_EQ(SnapToSnesColour(c.in << 8), c.out << 8);
    EXPECT_EQ(SnapToSnesColour(c.in << 16), c.out << 16);
  }
  EXPECT_EQ(SnapToSnesColour(0x7BFF7C), 0x78F880u);
}

TEST(Colours, RenderAndRowColours) {
  RoomData room;
  room.palette.Create();
  // 0x0421 is 1 in all three channels, so the words are greys from 1 to 31 and none is black. In
  // rows 1 to 7 a zero render colour therefore comes from BuildRenderColours.
  for (int i = 0; i < 112; ++i) room.palette.WriteWord(2 * i, static_cast<uint16_t>(0x0421 * (i % 31 + 1)));
  PaletteToColours(room);
  BuildRenderColours(room);
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(room.RenderColours[row * 16], 0u) << row;
    EXPECT_EQ(room.RenderColours[row * 16 + 5], room.PaletteColours[row * 16 + 5]);
  }
  EXPECT_NE(room.PaletteColours[16], 0u) << "the real colour 0 of row 1 stays";

  room.CurrentPaletteRow = 3;
  LoadRowColours(room);
  for (int j = 0; j < 16; ++j) EXPECT_EQ(room.RowColours[j], room.PaletteColours[48 + j]);
}

}  // namespace
}  // namespace varnel
