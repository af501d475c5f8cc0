// Stamps, cuts, fills and flood fills: against a model of the room's tiles, with the Map_32
// invariants after every operation, mixed with undo and redo; the fast block store against the
// single paste's StoreWorkingBlock, byte for byte; clipping at the room's edges; all or nothing
// when the table runs out.

#include "editing/map_stamp.h"

#include <gtest/gtest.h>

#include <random>

#include "editing/stamp_commands.h"
#include "map32_fixture.h"
#include "object_fixture.h"
#include "render/tile_usage.h"

namespace varnel {
namespace {

using Model = std::vector<uint16_t>;  // what every room tile shows, row by row

Model TilesOf(const RoomData& room) {
  Model m(kRoomTiles * kRoomTiles);
  // Block by block, each block's four tiles from one read of the Map: the same as Map16TileAt.
  for (int by = 0; by < kRoomBlocks; ++by)
    for (int bx = 0; bx < kRoomBlocks; ++bx) {
      const uint16_t block = room.map.ReadWord(MapEntryOffset(bx, by));
      for (int q = 0; q < 4; ++q)
        m[static_cast<size_t>((by * 2 + q / 2) * kRoomTiles + bx * 2 + q % 2)] =
            room.map32.ReadWord(Map32EntryOffset(block, q));
    }
  return m;
}

uint16_t& At(Model& m, int tx, int ty) { return m[static_cast<size_t>(ty * kRoomTiles + tx)]; }
uint16_t Get(const Model& m, int tx, int ty) { return m[static_cast<size_t>(ty * kRoomTiles + tx)]; }

using map32test::ExpectCompactTable;

// Every block of the table in use: cell b names block b, tiles {b, 0, 0, 0}, for b = 1..2047.
void FillTable(RoomData& room) {
  for (int b = 1; b < kMap32MaxBlocks; ++b) ASSERT_TRUE(StoreWorkingBlock(room, WorkingBlock{uint16_t(b), 0, 0, 0}, b));
  ASSERT_EQ(BlockCount(room), kMap32MaxBlocks);
}

TEST(MapStamp, BlockStoreLeavesTheBytesOfSinglePastes) {
  // Few tile values over a small area: blocks are shared, found, appended and released all the
  // time; the second half runs with the table nearly full.
  for (const bool nearlyFull : {false, true}) {
    RoomData plain = mousetest::MakeRoom();
    if (nearlyFull) {
      for (int b = 1; b < kMap32MaxBlocks - 40; ++b)
        ASSERT_TRUE(StoreWorkingBlock(plain, WorkingBlock{uint16_t(1000 + b), 0, 0, 0}, b));
    }
    RoomData fast = plain;
    BlockStore store(fast);
    std::mt19937 rng(nearlyFull ? 7 : 3);
    for (int i = 0; i < 6000; ++i) {
      const int cell = nearlyFull ? int(rng() % kMapCells) : int(rng() % 64);
      WorkingBlock w{};
      for (uint16_t& t : w) t = uint16_t(rng() % 3);
      if (rng() % 8 == 0) w = WorkingBlock{};
      const bool a = StoreWorkingBlock(plain, w, cell);
      const bool b = store.Store(w, cell);
      ASSERT_EQ(a, b) << "store " << i;
      ASSERT_EQ(plain.map32.length, fast.map32.length) << "store " << i;
      ASSERT_TRUE(plain.map32.bytes == fast.map32.bytes) << "store " << i;
      ASSERT_TRUE(plain.map.bytes == fast.map.bytes) << "store " << i;
    }
    ExpectCompactTable(fast);
  }
}

TEST(MapStamp, CopyPlaceCutFloodAndUndoFollowAModelOfTheTiles) {
  RoomDocument doc;
  doc.Adopt(mousetest::MakeRoom());
  const RoomData& room = doc.room();
  std::vector<Model> undo{TilesOf(room)}, redo;
  Model model = undo.back();
  std::mt19937 rng(32);
  for (int step = 0; step < 1500; ++step) {
    const int op = int(rng() % 10);
    if (op == 0 && undo.size() > 1) {
      ASSERT_TRUE(doc.Undo());
      redo.push_back(undo.back());
      undo.pop_back();
      model = undo.back();
    } else if (op == 1 && !redo.empty()) {
      ASSERT_TRUE(doc.Redo());
      undo.push_back(redo.back());
      redo.pop_back();
      model = undo.back();
    } else {
      // Small tiles and areas near the top-left corner and past the room's edges.
      const uint16_t tile = uint16_t(rng() % 4);
      const int edge = rng() % 4 == 0 ? kRoomTiles - 6 : 0;
      const RoomTile at{edge + int(rng() % 12) - 3, edge + int(rng() % 12) - 3};
      const TileRect r{int(rng() % 24), int(rng() % 24), 1 + int(rng() % 9), 1 + int(rng() % 9)};
      StampView out;
      const uint64_t steps = doc.history().undoCount();
      if (op < 5) {
        const Stamp s = CopyTiles(room, r);
        ASSERT_EQ(s.width, r.width);
        StampStrokeCommand stroke;
        ASSERT_TRUE(stroke.Press(doc, s, at, out));
        stroke.End(doc);
        const RoomTile o = StampOrigin(s, at);
        const Model before = model;
        for (int y = 0; y < s.height; ++y)
          for (int x = 0; x < s.width; ++x)
            if (TileRect{0, 0, kRoomTiles, kRoomTiles}.Contains({o.tx + x, o.ty + y}))
              At(model, o.tx + x, o.ty + y) = Get(before, r.x + x, r.y + y);
      } else if (op < 7) {
        const Stamp cut = CutTiles(doc, r, tile, out);
        ASSERT_EQ(cut.tiles.size(), size_t(r.width * r.height));
        for (int y = 0; y < r.height; ++y)
          for (int x = 0; x < r.width; ++x) {
            ASSERT_EQ(cut.At(x, y), At(model, r.x + x, r.y + y));
            At(model, r.x + x, r.y + y) = tile;
          }
      } else {
        const RoomTile start{int(rng() % 30), int(rng() % 30)};
        std::vector<RoomTile> area = FloodArea(room, start);
        FloodFillAt(doc, start, tile, out);
        for (const RoomTile& t : area) At(model, t.tx, t.ty) = tile;
      }
      ASSERT_FALSE(out.tableFull);
      if (doc.history().undoCount() != steps) {
        undo.push_back(model);
        redo.clear();
      }
      ASSERT_EQ(doc.history().undoCount(), undo.size() - 1);
    }
    ASSERT_TRUE(TilesOf(room) == model) << "step " << step;
    ASSERT_NO_FATAL_FAILURE(ExpectCompactTable(room)) << "step " << step;
    if (step % 64 == 0) ASSERT_TRUE(doc.MatchesHistory()) << "step " << step;
  }
}

TEST(MapStamp, StampsPastTheRoomsEdgesAreClipped) {
  RoomData room = mousetest::MakeRoom();
  Stamp s{4, 3, {}, 0};
  for (int i = 0; i < 12; ++i) s.tiles.push_back(uint16_t(10 + i));
  const struct {
    RoomTile at;
    TileRect shown;  // the room tiles the stamp covers
  } cases[] = {{{126, 126}, {126, 126, 2, 2}}, {{-2, -1}, {0, 0, 2, 2}}, {{-4, 0}, {}}, {{128, 5}, {}}, {{60, -2}, {60, 0, 4, 1}}};
  for (const auto& c : cases) {
    RoomData r = room;
    const WriteResult result = PlaceStamp(r, s, c.at);
    EXPECT_EQ(result.tilesChanged, c.shown.width * c.shown.height);
    for (int ty = 0; ty < kRoomTiles; ++ty)
      for (int tx = 0; tx < kRoomTiles; ++tx) {
        const int want = c.shown.Contains({tx, ty}) ? s.At(tx - c.at.tx, ty - c.at.ty) : 0;
        ASSERT_EQ(Map16TileAt(r, tx, ty), want) << tx << "," << ty;
      }
    ExpectCompactTable(r);
  }
  // A copy is clipped the same way.
  EXPECT_EQ(CopyTiles(room, {125, 0, 10, 2}).width, 3);
  EXPECT_TRUE(CopyTiles(room, {-10, 0, 10, 2}).Empty());
}

TEST(MapStamp, RunningOutOfBlocksWritesNothingAndRecordsNoStep) {
  RoomDocument doc;
  RoomData full = mousetest::MakeRoom();
  FillTable(full);
  doc.Adopt(full);
  const RoomData& room = doc.room();
  const std::vector<uint8_t> map = room.map.bytes, map32 = room.map32.bytes;
  // The first cells of the stamp find their blocks (block 5's combination); a later one needs a
  // new block: nothing stays.
  Stamp s{4, 2, {5, 0, 5, 0, 0, 0, 0, 0}, 0};
  s.tiles[6] = 3000;
  doc.BeginEdit("place");
  EXPECT_TRUE(PlaceStamp(doc.edited(), s, {0, 0}).tableFull);
  EXPECT_TRUE(room.map.bytes == map && room.map32.bytes == map32);
  EXPECT_FALSE(doc.CommitEdit());

  StampView out;
  StampStrokeCommand stroke;
  ASSERT_TRUE(stroke.Press(doc, s, {2, 1}, out));
  stroke.End(doc);
  EXPECT_TRUE(out.tableFull);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_TRUE(room.map.bytes == map && room.map32.bytes == map32);

  StampView cut;
  EXPECT_TRUE(CutTiles(doc, {0, 0, 40, 2}, 3001, cut).Empty());
  EXPECT_TRUE(cut.tableFull);
  StampView flood;
  FloodFillAt(doc, {0, 0}, 3002, flood);
  EXPECT_TRUE(flood.tableFull);
  EXPECT_FALSE(doc.CanUndo());
  EXPECT_TRUE(room.map.bytes == map && room.map32.bytes == map32);
  ExpectCompactTable(room);
}

TEST(MapStamp, FloodFillsTheConnectedSameTilesOnly) {
  RoomData room = mousetest::MakeRoom();
  // A ring of tile 7 around tiles 0, with a diagonal gap that four neighbours do not cross.
  for (int i = 10; i <= 20; ++i)
    for (RoomTile t : {RoomTile{i, 10}, RoomTile{i, 20}, RoomTile{10, i}, RoomTile{20, i}})
      ASSERT_FALSE(FillRect(room, {t.tx, t.ty, 1, 1}, 7).tableFull);
  FillRect(room, {20, 20, 1, 1}, 0);  // the corner opens diagonally only
  const Model before = TilesOf(room);
  const WriteResult inner = FloodFill(room, {15, 15}, 9);
  EXPECT_EQ(inner.tilesChanged, 9 * 9);
  Model want = before;
  for (int ty = 11; ty < 20; ++ty)
    for (int tx = 11; tx < 20; ++tx) At(want, tx, ty) = 9;
  EXPECT_TRUE(TilesOf(room) == want);

  // The outside reaches the room's edges and no further; the start already showing the tile
  // changes nothing.
  const WriteResult outside = FloodFill(room, {0, 0}, 4);
  EXPECT_EQ(outside.tilesChanged, kRoomTiles * kRoomTiles - 81 - 39);
  EXPECT_EQ(FloodFill(room, {0, 0}, 4).tilesChanged, 0);
  EXPECT_EQ(FloodFill(room, {128, 0}, 1).tilesChanged, 0);
  ExpectCompactTable(room);
}

TEST(MapStamp, ADragStampsOnTheGridOfTheStampsSizeAsOneStep) {
  RoomDocument doc;
  doc.Adopt(mousetest::MakeRoom());
  const Stamp s{2, 3, {1, 2, 3, 4, 5, 6}, 0};
  StampView out;
  StampStrokeCommand stroke;
  ASSERT_TRUE(stroke.Press(doc, s, {11, 21}, out));  // origin (10, 20)
  for (int x = 11; x <= 16; ++x) stroke.Move(doc, {x, 21}, out);  // origins 10, 12, 14: grid places
  stroke.Move(doc, {16, 25}, out);                                // (14, 23)
  stroke.End(doc);
  EXPECT_EQ(doc.UndoName(), kStepStamp);
  EXPECT_EQ(doc.history().undoCount(), 1u);
  const RoomData& room = doc.room();
  for (const RoomTile o : {RoomTile{10, 20}, RoomTile{12, 20}, RoomTile{14, 20}, RoomTile{14, 23}})
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) EXPECT_EQ(Map16TileAt(room, o.tx + x, o.ty + y), s.At(x, y));
  EXPECT_EQ(Map16TileAt(room, 16, 20), 0);
  EXPECT_EQ(Map16TileAt(room, 12, 23), 0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_TRUE(TilesOf(doc.room()) == Model(kRoomTiles * kRoomTiles, 0));

  // An undo in the middle of a drag commits and undoes what it stamped; the rest of the drag
  // stamps nothing.
  ASSERT_TRUE(stroke.Press(doc, s, {11, 21}, out));
  ASSERT_TRUE(doc.Undo());
  stroke.Move(doc, {30, 21}, out);
  stroke.End(doc);
  EXPECT_FALSE(doc.editing());
  EXPECT_TRUE(TilesOf(doc.room()) == Model(kRoomTiles * kRoomTiles, 0));
  EXPECT_TRUE(doc.MatchesHistory());
}

}  // namespace
}  // namespace varnel
