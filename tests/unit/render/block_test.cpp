// Tile layers of DrawBlock: the composition table, flips, palette rows, layout and masked reads.

#include <gtest/gtest.h>

#include "render/renderer.h"
#include "render/block_renderer.h"
#include "render/render_threads.h"
#include "render/room_picture.h"
#include "render/tile_markers.h"
#include "unit/render/room_fixture.h"

namespace varnel {
namespace {

using test::Picture;
using test::TestColour;
using test::TestRoom;

constexpr uint16_t Word(int tile, int row, bool priority = false, bool flipX = false, bool flipY = false) {
  return static_cast<uint16_t>(tile | (row << 10) | (priority ? 0x2000 : 0) | (flipX ? 0x4000 : 0) |
                               (flipY ? 0x8000 : 0));
}

struct CompositionCase {
  const char* name;
  bool priorityView, showFg, showBg, fgPriority, bgPriority;
  // Expected colours of pixels 0..3 of the cell's top row: both opaque, fg transparent, bg
  // transparent, both transparent. 'F' fg colour, 'B' bg colour, '0' black.
  const char* expect;
};

class Composition : public ::testing::TestWithParam<CompositionCase> {};

TEST_P(Composition, CellShowsTheChosenLayer) {
  const CompositionCase& c = GetParam();
  TestRoom t;
  // Block (0, 0) -> Map_32 block 0 -> Map_16 tile 1, whose top-left cell is fg tile 1 in row 1;
  // background cell (0, 0) is tile 2 in row 2.
  t.SetMap32(0, 0, 1);
  t.SetMap16(1, 0, Word(1, 1, c.fgPriority));
  t.SetBackground(0, 0, Word(2, 2, c.bgPriority));
  const uint8_t fg[4] = {3, 0, 4, 0}, bg[4] = {5, 6, 0, 0};
  for (int x = 0; x < 4; ++x) {
    t.SetTilePixel(1, x, 0, fg[x]);
    t.SetTilePixel(2, x, 0, bg[x]);
  }
  ViewSettings s;
  s.PriorityView = c.priorityView;
  s.ShowForeground = c.showFg;
  s.ShowBackground = c.showBg;
  Picture pic(32, 32, 0xABCDEF);
  DrawBlock(t.room, s, pic.target, 0, 0, 0, 0);
  for (int x = 0; x < 4; ++x) {
    uint32_t want = c.expect[x] == 'F' ? TestColour(1, fg[x]) : c.expect[x] == 'B' ? TestColour(2, bg[x]) : 0;
    EXPECT_EQ(pic.At(x, 0), want) << c.name << " pixel " << x;
  }
  // Every pixel of the block was written.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_NE(pic.At(x, y), 0xABCDEFu) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Composition,
    ::testing::Values(
        CompositionCase{"both on, no priority", false, true, true, false, false, "FBF0"},
        CompositionCase{"both on, fg priority", false, true, true, true, false, "FBF0"},
        CompositionCase{"both on, bg priority only", false, true, true, false, true, "BBF0"},
        CompositionCase{"both on, both priority", false, true, true, true, true, "FBF0"},
        CompositionCase{"fg only", false, true, false, false, true, "F0F0"},
        CompositionCase{"bg only", false, false, true, true, false, "BB00"},
        CompositionCase{"both off", false, false, false, true, true, "0000"},
        CompositionCase{"priority view, fg priority, layers off", true, false, false, true, false, "FBF0"},
        CompositionCase{"priority view, fg without priority", true, true, true, false, true, "BB00"},
        CompositionCase{"priority view, nothing set", true, false, false, false, false, "BB00"}));

// Finds the only non-black pixel of an 8 x 8 cell at (cx, cy); fails when there is not exactly one.
void ExpectSinglePixel(const Picture& pic, int cx, int cy, int x, int y, uint32_t colour) {
  int found = 0;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      if (pic.At(cx + c, cy + r) != 0) {
        ++found;
        EXPECT_EQ(c, x);
        EXPECT_EQ(r, y);
        EXPECT_EQ(pic.At(cx + c, cy + r), colour);
      }
  EXPECT_EQ(found, 1) << "cell at " << cx << "," << cy;
}

TEST(DrawBlock, FlipsPaletteRowsAndCellPositions) {
  TestRoom t;
  t.SetTilePixel(7, 1, 2, 9);  // tile 7: one pixel of index 9 at (1, 2)
  // Block (9, 10) -> Map_32 block 5; each quarter its own Map_16 tile; each cell a variant.
  t.SetBlock(9, 10, 5);
  for (int q = 0; q < 4; ++q) t.SetMap32(5, q, static_cast<uint16_t>(10 + q));
  struct Cell {
    int quarter, cell;
    uint16_t word;
    int x, y, row;
  };
  const Cell cells[] = {
      {0, 0, Word(7, 3), 1, 2, 3},
      {0, 1, Word(7, 3, false, true), 6, 2, 3},
      {1, 2, Word(7, 3, false, false, true), 1, 5, 3},
      {3, 1, Word(7, 7, false, true, true), 6, 5, 7},
      {2, 3, Word(7, 0), 1, 2, 0},  // row 0: the default row of RenderColours
  };
  for (const Cell& c : cells) t.SetMap16(10 + c.quarter, c.cell, c.word);
  ViewSettings s;
  s.ShowBackground = false;
  Picture pic(96, 96);
  DrawBlock(t.room, s, pic.target, 32, 64, 9, 10);
  for (const Cell& c : cells) {
    int cx = 32 + (c.quarter & 1) * 16 + (c.cell & 1) * 8, cy = 64 + (c.quarter >> 1) * 16 + (c.cell >> 1) * 8;
    ExpectSinglePixel(pic, cx, cy, c.x, c.y, TestColour(c.row, 9));
  }
}

TEST(DrawBlock, BackgroundRepeatsEvery256Pixels) {
  TestRoom t;
  t.FillTile(3, 4);
  t.SetBackground(5, 2, Word(3, 1));  // the cell at room pixel (40, 16)
  ViewSettings s;
  for (auto [bx, by] : {std::pair{1, 0}, {9, 0}, {1, 8}, {57, 56}}) {
    Picture pic(32, 32);
    DrawBlock(t.room, s, pic.target, 0, 0, bx, by);
    EXPECT_EQ(pic.At(8, 16), TestColour(1, 4)) << bx << "," << by;
    EXPECT_EQ(pic.At(7, 16), 0u);
    EXPECT_EQ(pic.At(8, 24), 0u);
  }
}

TEST(DrawBlock, DamagedNumbersReadMaskedEntries) {
  TestRoom t;
  t.FillTile(1023, 6);
  t.SetBlock(0, 0, 0xFFFF);           // block 65535 wraps to Map_32 block 2047
  t.SetMap32(2047, 0, 0xFFFF);        // tile 65535 wraps to Map_16 tile 1023
  t.SetMap16(1023, 0, Word(1023, 2));
  t.SetMapDir(1023, kEventTile, 0);
  ViewSettings s;
  s.ShowEventTiles = true;
  Picture pic(32, 32);
  DrawBlock(t.room, s, pic.target, 0, 0, 0, 0);
  EXPECT_EQ(pic.At(0, 0), TestColour(2, 6));
  EXPECT_EQ(pic.At(7, 7), 0x0000FFu);  // the event dot from Map_Dir record 1023
}

TEST(DrawBlock, AbsentStructuresAndOutOfPictureBlocksAreSafe) {
  TestRoom t;
  t.room.map16.Release();
  t.room.TilePixels.clear();
  ViewSettings s;
  Picture pic(64, 64, 0x123456);
  DrawBlock(t.room, s, pic.target, 0, 0, 3, 3);
  EXPECT_EQ(pic.At(0, 0), 0u);
  // A block that would not fit the picture, or a block outside the room, is not drawn.
  DrawBlock(t.room, s, pic.target, 48, 0, 0, 0);
  DrawBlock(t.room, s, pic.target, 32, 32, 64, 0);
  EXPECT_EQ(pic.At(48, 0), 0x123456u);
  EXPECT_EQ(pic.At(32, 32), 0x123456u);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// A room of random structures: every flip, palette row, priority and attribute combination.
TestRoom RandomRoom(uint32_t seed) {
  TestRoom t;
  uint32_t x = seed;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  for (size_t i = 0; i < t.room.TilePixels.size(); ++i) {
    // Tiles 0..255 have no transparent pixel, the others about one in five.
    uint8_t index = static_cast<uint8_t>(next() % 16);
    t.room.TilePixels[i] = i < 256 * 64 ? static_cast<uint8_t>(1 + index % 15) : next() % 5 == 0 ? 0 : index;
  }
  t.room.TilePixels[5] = 0x3A;  // an edited pixel above 15: only its 4 index bits count
  for (DataBlock* b : {&t.room.map, &t.room.map32, &t.room.map16, &t.room.background, &t.room.mapDir})
    for (uint8_t& v : b->bytes) v = static_cast<uint8_t>(next());
  return t;
}

// Every cell path this processor can run, on all render threads and on one, gives the pixels
// of the portable cells drawn block by block.
TEST(DrawBlock, RoomPictureEveryCellPathAgrees) {
  TestRoom t = RandomRoom(2024);
  const char* const names[] = {"portable", "AVX2", "AVX-512"};
  for (int variant = 0; variant < 4; ++variant) {
    ViewSettings s;
    s.ShowDirectionTiles = s.ShowExitTiles = s.ShowEventTiles = variant == 0;
    s.PriorityView = variant == 1;
    s.ShowBackground = variant != 2;
    s.ShowForeground = variant != 3;
    std::vector<uint32_t> blocks(2048 * 2048, 0xABCDEF);
    UseVectorCells(false);
    RenderTarget target{blocks.data(), 2048, 2048};
    for (int by = 0; by < 64; ++by)
      for (int bx = 0; bx < 64; ++bx) DrawBlock(t.room, s, target, bx * 32, by * 32, bx, by);
    for (CellPath path : {CellPath::Portable, CellPath::Avx2, CellPath::Avx512}) {
      if (!UseCellPath(path)) continue;
      for (int threads : {0, 1}) {
        SetRenderThreads(threads);
        std::vector<uint32_t> rows(2048 * 2048);
        RenderRoomPicture(t.room, s, rows.data());
        for (size_t i = 0; i < rows.size(); ++i)
          ASSERT_EQ(rows[i], blocks[i]) << names[static_cast<int>(path)] << " cells, " << threads
                                        << " threads, variant " << variant << ", pixel " << i;
      }
    }
    SetRenderThreads(0);
    UseVectorCells(true);
  }
}

}  // namespace
}  // namespace varnel
