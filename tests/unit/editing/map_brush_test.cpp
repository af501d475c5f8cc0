// Brush strokes and rectangle fills: the tiles a stroke crosses, the Map_32 sharing rules kept
// for every cell touched, the painted tiles against a model of the map, and a full table.

#include "editing/map_brush.h"

#include <gtest/gtest.h>

#include <random>

#include "editing/map_paint.h"
#include "object_fixture.h"

namespace varnel {
namespace {

// The Map_16 number room tile (tx, ty) shows.
uint16_t TileOf(const RoomData& room, RoomTile t) {
  const uint16_t block = room.map.ReadWord(MapEntryOffset(t.tx / 2, t.ty / 2));
  return room.map32.ReadWord(Map32EntryOffset(block, (t.ty % 2) * 2 + t.tx % 2));
}

void ExpectCompactTable(const RoomData& r) {
  const int count = BlockCount(r);
  ASSERT_EQ(r.map32.length % 8, 0);
  ASSERT_LE(r.map32.length, kMap32Capacity);
  auto zero = [&](int b) {
    for (int i = 0; i < 8; ++i)
      if (r.map32.bytes[static_cast<size_t>(b * 8 + i)] != 0) return false;
    return true;
  };
  ASSERT_TRUE(zero(0));
  for (int b = 1; b < count; ++b) ASSERT_FALSE(zero(b)) << "block " << b;
  for (size_t i = static_cast<size_t>(r.map32.length); i < r.map32.bytes.size(); ++i) ASSERT_EQ(r.map32.bytes[i], 0);
  for (int c = 0; c < kMapCells; ++c) ASSERT_LT(r.map.ReadWord(static_cast<uint32_t>(c * 2)), count) << "cell " << c;
}

TEST(MapBrush, StrokesCrossEveryTileOnTheirWayEdgeToEdge) {
  const struct {
    RoomTile from, to;
  } cases[] = {{{3, 3}, {3, 3}}, {{0, 0}, {5, 0}}, {{7, 9}, {7, 2}},  {{0, 0}, {3, 3}},
               {{10, 4}, {2, 7}}, {{0, 0}, {1, 9}}, {{127, 0}, {0, 127}}};
  for (const auto& c : cases) {
    const std::vector<RoomTile> tiles = TilesAlong(c.from, c.to);
    ASSERT_EQ(tiles.front(), c.from);
    ASSERT_EQ(tiles.back(), c.to);
    ASSERT_EQ(int(tiles.size()), std::abs(c.to.tx - c.from.tx) + std::abs(c.to.ty - c.from.ty) + 1);
    for (size_t i = 1; i < tiles.size(); ++i) {
      // Neighbours share an edge, and the walk never turns back.
      ASSERT_EQ(std::abs(tiles[i].tx - tiles[i - 1].tx) + std::abs(tiles[i].ty - tiles[i - 1].ty), 1);
      ASSERT_LE(std::abs(tiles[i].tx - c.from.tx), std::abs(c.to.tx - c.from.tx));
      ASSERT_LE(std::abs(tiles[i].ty - c.from.ty), std::abs(c.to.ty - c.from.ty));
      // Each tile lies within half a tile (plus the corner) of the line between the centres.
      const int64_t cross = int64_t{tiles[i].tx - c.from.tx} * (c.to.ty - c.from.ty) -
                            int64_t{tiles[i].ty - c.from.ty} * (c.to.tx - c.from.tx);
      ASSERT_LE(2 * std::abs(cross), std::abs(c.to.tx - c.from.tx) + std::abs(c.to.ty - c.from.ty));
    }
  }
  EXPECT_EQ(TilesAlong({0, 0}, {2, 2}), (std::vector<RoomTile>{{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}}));
}

TEST(MapBrush, StrokesAndFillsKeepTheTableCompactAndPaintExactlyTheirTiles) {
  RoomData room = mousetest::MakeRoom();
  std::vector<uint16_t> model(kRoomTiles * kRoomTiles, 0);  // what every room tile shows
  std::mt19937 rng(16);
  for (int step = 0; step < 400; ++step) {
    // Small areas and few tiles, so blocks are shared, reused and released all the time.
    const uint16_t tile = uint16_t(rng() % 4);
    const RoomTile a{int(rng() % 24), int(rng() % 16)}, b{int(rng() % 24), int(rng() % 16)};
    PaintResult result;
    std::vector<RoomTile> painted;
    if (step % 3 == 0) {
      result = FillTiles(room, a, b, tile);
      for (int ty = std::min(a.ty, b.ty); ty <= std::max(a.ty, b.ty); ++ty)
        for (int tx = std::min(a.tx, b.tx); tx <= std::max(a.tx, b.tx); ++tx) painted.push_back({tx, ty});
    } else {
      painted = TilesAlong(a, b);
      result = PaintTiles(room, painted, tile);
    }
    ASSERT_FALSE(result.tableFull);
    // The blocks reported changed are exactly the cells whose picture changed.
    std::vector<bool> cellChanged(kRoomBlocks * kRoomBlocks, false);
    for (RoomTile t : painted) {
      if (model[t.ty * kRoomTiles + t.tx] != tile) cellChanged[(t.ty / 2) * kRoomBlocks + t.tx / 2] = true;
      model[t.ty * kRoomTiles + t.tx] = tile;
    }
    int changed = 0;
    for (bool c : cellChanged) changed += c;
    ASSERT_EQ(int(result.changedBlocks.size()), changed) << "step " << step;
    for (const Rect& r : result.changedBlocks) ASSERT_TRUE(cellChanged[(r.top / 32) * kRoomBlocks + r.left / 32]);
    ASSERT_NO_FATAL_FAILURE(ExpectCompactTable(room)) << "step " << step;
  }
  for (int ty = 0; ty < kRoomTiles; ++ty)
    for (int tx = 0; tx < kRoomTiles; ++tx) ASSERT_EQ(TileOf(room, {tx, ty}), model[ty * kRoomTiles + tx]);
}

TEST(MapBrush, AFullTableStopsAtTheFirstCellNeedingANewBlock) {
  RoomData room = mousetest::MakeRoom();
  // 2048 distinct blocks: the empty one and 2047 others, each named by a cell.
  for (int b = 1; b < kMap32MaxBlocks; ++b) room.map32.WriteWord(Map32EntryOffset(uint32_t(b), 0), uint16_t(b));
  room.map32.length = kMap32Capacity;
  for (int b = 1; b < kMap32MaxBlocks; ++b)
    room.map.WriteWord(MapEntryOffset(b % kRoomBlocks, b / kRoomBlocks), uint16_t(b));
  const std::vector<uint8_t> map = room.map.bytes, map32 = room.map32.bytes;
  // Tile 5 into quarter 0 of the empty cell (0, 0) makes {5, 0, 0, 0}: block 5, reused.
  PaintResult reuse = PaintTiles(room, {{0, 0}}, 5);
  EXPECT_FALSE(reuse.tableFull);
  EXPECT_EQ(room.map.ReadWord(MapEntryOffset(0, 0)), 5);
  // Tile 5 into a quarter that makes a combination no block has: refused, and nothing after it.
  PaintResult full = PaintTiles(room, {{3, 0}, {4, 0}}, 5);
  EXPECT_TRUE(full.tableFull);
  EXPECT_TRUE(full.changedBlocks.empty());
  EXPECT_EQ(room.map32.bytes, map32);
  EXPECT_EQ(room.map.ReadWord(MapEntryOffset(1, 0)), 1);
  EXPECT_EQ(room.map.ReadWord(MapEntryOffset(2, 0)), 2);
  // The same from a fill.
  EXPECT_TRUE(FillTiles(room, {10, 10}, {11, 11}, 7).tableFull);
  room.map.WriteWord(MapEntryOffset(0, 0), 0);
  EXPECT_EQ(room.map.bytes, map);
}

TEST(MapBrush, RoomTileUnderAViewPixel) {
  ViewState view;
  view.ScrollX = 3;
  view.ScrollY = 1;
  RoomTile t;
  ASSERT_TRUE(RoomTileAt(view, {40, 17}, t));
  EXPECT_EQ(t, (RoomTile{8, 3}));  // room pixel (136, 49)
  EXPECT_FALSE(RoomTileAt(view, {2048 - 96, 0}, t));  // right of the room
  EXPECT_FALSE(RoomTileAt(view, {-1, 0}, t));         // 0xFFFF as an unsigned 16-bit value
}

}  // namespace
}  // namespace varnel
