#include "editing/map_paint.h"

#include <gtest/gtest.h>

#include <random>

#include "editing/compact_map32.h"
#include "editing/select16x16.h"
#include "object_fixture.h"

namespace varnel {
namespace {

using mousetest::MakeRoom;

// A room whose block table holds `blocks` (block 0 first) and whose Map names them as listed.
struct PaintRoom {
  RoomData room = MakeRoom();
  ViewState view;
  RecordingReporter reporter;

  explicit PaintRoom(const std::vector<WorkingBlock>& blocks) {
    for (size_t b = 0; b < blocks.size(); ++b)
      for (int q = 0; q < 4; ++q) room.map32.WriteWord(static_cast<uint32_t>(b * 8 + q * 2), blocks[b][q]);
    room.map32.length = static_cast<int>(blocks.size()) * 8;
  }
  void SetCell(int bx, int by, uint16_t block) { room.map.WriteWord(MapEntryOffset(bx, by), block); }
  uint16_t CellOf(int bx, int by) const { return room.map.ReadWord(MapEntryOffset(bx, by)); }
  WorkingBlock Block(int b) const {
    WorkingBlock w{};
    for (int q = 0; q < 4; ++q) w[q] = room.map32.ReadWord(static_cast<uint32_t>(b * 8 + q * 2));
    return w;
  }
  // The four tiles room block (bx, by) shows.
  WorkingBlock Shown(int bx, int by) const { return Block(CellOf(bx, by)); }
  // Pastes `tile` into quarter q of room block (bx, by) with the view scrolled to (0, 0).
  PasteResult Paste(int bx, int by, int q, int tile) {
    Select16x16Tile(room, tile);
    const ViewPoint at{(bx - view.ScrollX) * 32 + (q % 2) * 16 + 5, (by - view.ScrollY) * 32 + (q / 2) * 16 + 9};
    return PasteMapTile(room, view, at, reporter);
  }
};

const WorkingBlock kEmpty{0, 0, 0, 0};
const WorkingBlock kA{1, 2, 3, 4};
const WorkingBlock kB{5, 6, 7, 8};
const WorkingBlock kC{9, 9, 9, 9};

TEST(MapPaint, PastingTheTileAlreadyShownChangesNothing) {
  PaintRoom p({kEmpty, kA, kB});
  p.SetCell(3, 3, 1);
  auto before = p.room.map32.bytes;
  PasteResult r = p.Paste(3, 3, 2, 3);
  EXPECT_TRUE(r.painted);
  EXPECT_EQ(p.CellOf(3, 3), 1);
  EXPECT_EQ(p.room.map32.length, 24);
  EXPECT_EQ(p.room.map32.bytes, before);
}

TEST(MapPaint, ABlockOfOneCellIsReplacedInItsOwnSlot) {
  PaintRoom p({kEmpty, kA, kB});
  p.SetCell(0, 0, 1);
  p.SetCell(1, 0, 2);
  PasteResult r = p.Paste(0, 0, 1, 0x77);
  ASSERT_TRUE(r.painted);
  // The new combination was appended as block 3, block 1 released, and block 3 moved into slot 1.
  EXPECT_EQ(p.room.map32.length, 24);
  EXPECT_EQ(p.CellOf(0, 0), 1);
  EXPECT_EQ(p.Block(1), (WorkingBlock{1, 0x77, 3, 4}));
  EXPECT_EQ(p.Block(3), kEmpty);
  EXPECT_EQ(p.Shown(1, 0), kB);
  EXPECT_EQ(r.viewBlock, (Rect{0, 0, 32, 32}));
  EXPECT_EQ(r.status, "Paste 16x16 tile 77.");
}

TEST(MapPaint, ASharedBlockStaysAndOnlyTheClickedCellChanges) {
  PaintRoom p({kEmpty, kA});
  p.SetCell(0, 0, 1);
  p.SetCell(9, 9, 1);
  ASSERT_TRUE(p.Paste(9, 9, 0, 0x10).painted);
  EXPECT_EQ(p.CellOf(0, 0), 1);
  EXPECT_EQ(p.Block(1), kA);
  EXPECT_EQ(p.CellOf(9, 9), 2);
  EXPECT_EQ(p.Block(2), (WorkingBlock{0x10, 2, 3, 4}));
  EXPECT_EQ(p.room.map32.length, 24);
}

TEST(MapPaint, ReleasingABlockMovesTheLastBlockIntoItsSlot) {
  PaintRoom p({kEmpty, kA, kB, kC});
  p.SetCell(0, 0, 1);
  p.SetCell(5, 0, 3);
  p.SetCell(6, 0, 3);
  p.SetCell(7, 0, 2);
  // Turning block A into an existing combination (B) releases A; C, the last block, takes slot 1.
  for (int q = 0; q < 4; ++q) ASSERT_TRUE(p.Paste(0, 0, q, kB[q]).painted);
  EXPECT_EQ(p.room.map32.length, 24);
  EXPECT_EQ(p.CellOf(0, 0), 2);
  EXPECT_EQ(p.CellOf(5, 0), 1);
  EXPECT_EQ(p.CellOf(6, 0), 1);
  EXPECT_EQ(p.Block(1), kC);
  EXPECT_EQ(p.Block(3), kEmpty);
}

TEST(MapPaint, FourEmptyTilesGiveBlockZeroAndReleaseTheOldBlock) {
  PaintRoom p({kEmpty, kA, kB});
  p.SetCell(2, 2, 2);
  for (int q = 0; q < 4; ++q) ASSERT_TRUE(p.Paste(2, 2, q, 0).painted);
  EXPECT_EQ(p.CellOf(2, 2), 0);
  // Block 2 was the last: releasing it only clears it.
  EXPECT_EQ(p.room.map32.length, 16);
  EXPECT_EQ(p.Block(1), kA);
  EXPECT_EQ(p.Block(2), kEmpty);
}

TEST(MapPaint, TheLowestIdenticalBlockIsReused) {
  // Damaged tables can hold duplicates; the search takes the first.
  PaintRoom p({kEmpty, kB, kA, kB});
  p.SetCell(0, 0, 1);
  p.SetCell(1, 0, 3);
  p.SetCell(2, 0, 2);
  for (int q = 0; q < 4; ++q) p.Paste(2, 0, q, kB[q]);
  EXPECT_EQ(p.CellOf(2, 0), 1);
}

// 2048 distinct blocks, block b named by cell b alone.
PaintRoom FullTable() {
  std::vector<WorkingBlock> blocks{kEmpty};
  for (int b = 1; b < kMap32MaxBlocks; ++b) blocks.push_back({uint16_t(b), 0, 0, 0});
  PaintRoom p(blocks);
  for (int b = 0; b < kMap32MaxBlocks; ++b) p.room.map.WriteWord(static_cast<uint32_t>(b * 2), uint16_t(b));
  return p;
}

TEST(MapPaint, AFullTableRefusesANewCombinationWithTheMessage) {
  PaintRoom p = FullTable();
  auto map = p.room.map.bytes;
  auto map32 = p.room.map32.bytes;
  // Cell 5 (block (5, 0)) holds block 5, used nowhere else; the paste would free it, but the
  // room check comes first.
  PasteResult r = p.Paste(5, 0, 3, 0x3FF);
  EXPECT_FALSE(r.painted);
  ASSERT_EQ(p.reporter.boxes.size(), 1u);
  EXPECT_EQ(p.reporter.boxes[0].caption, "Error: Map_32 space exhausted!");
  EXPECT_EQ(p.reporter.boxes[0].text,
            "The 16x16 tile cannot be pasted to create a new 32x32 block.\r\n"
            "Either make the map less complex or split it into different maps.");
  EXPECT_EQ(p.reporter.boxes[0].icon, BoxIcon::Hand);
  EXPECT_EQ(p.room.map.bytes, map);
  EXPECT_EQ(p.room.map32.bytes, map32);
  EXPECT_EQ(p.room.map32.length, 0x4000);
}

TEST(MapPaint, AFullTableStillTakesACombinationThatExists) {
  PaintRoom p = FullTable();
  // Block (5, 0) becomes {7, 0, 0, 0}, block 7: block 5 is released, block 2047 takes its slot.
  ASSERT_TRUE(p.Paste(5, 0, 0, 7).painted);
  EXPECT_TRUE(p.reporter.boxes.empty());
  EXPECT_EQ(p.room.map32.length, 0x4000 - 8);
  EXPECT_EQ(p.room.map.ReadWord(5 * 2), 7);
  EXPECT_EQ(p.Block(5), (WorkingBlock{2047, 0, 0, 0}));
  EXPECT_EQ(p.room.map.ReadWord(2047 * 2), 5);
}

TEST(MapPaint, ClicksThatDoNothing) {
  PaintRoom p({kEmpty, kA});
  p.SetCell(0, 0, 1);
  auto map = p.room.map.bytes;
  // No 16x16 tile ever selected.
  EXPECT_FALSE(PasteMapTile(p.room, p.view, {5, 5}, p.reporter).painted);
  // Right of and below the room: the view scrolled to the last columns, a click past block 63.
  Select16x16Tile(p.room, 9);
  p.view.ScrollX = 60;
  p.view.ScrollY = 60;
  EXPECT_FALSE(PasteMapTile(p.room, p.view, {4 * 32 + 1, 0}, p.reporter).painted);
  EXPECT_FALSE(PasteMapTile(p.room, p.view, {0, 4 * 32 + 1}, p.reporter).painted);
  EXPECT_FALSE(PickMapTile(p.room, p.room.selection, p.view, {4 * 32 + 1, 0}).picked);
  EXPECT_EQ(p.room.map.bytes, map);
  EXPECT_FALSE(p.view.pickedTile.shown);
}

TEST(MapPaint, PickSelectsTheQuarterAndMovesTheFrame) {
  PaintRoom p({kEmpty, kA, kB});
  p.room.map16.WriteWord(4 * 8 + 2, 0xBEEF);  // tile 4, quarter 1
  p.room.mapDir.WriteByte(4 * 4 + 3, 0x5A);
  p.view.ScrollX = 2;
  p.view.ScrollY = 1;
  p.SetCell(3, 2, 1);  // view block (1, 1)
  p.SetCell(4, 2, 2);  // view block (2, 1)

  PickResult first = PickMapTile(p.room, p.room.selection, p.view, {32 + 20, 32 + 17});  // quarter 3 of block A
  ASSERT_TRUE(first.picked);
  EXPECT_EQ(first.tile, 4);
  EXPECT_EQ(first.status, "Copy 16x16 tile 4.");
  EXPECT_EQ(first.newFrame, (Rect{112, 80, 128, 96}));
  EXPECT_EQ(first.oldFrame, first.newFrame);  // the first pick shows the frame
  EXPECT_TRUE(p.view.pickedTile.shown);
  EXPECT_EQ(p.room.selection.selected16x16, 4);
  EXPECT_TRUE(p.room.selection.tile16x16Selected);
  EXPECT_EQ(p.room.selection.words16x16[1], 0xBEEF);
  EXPECT_EQ(p.room.selection.attributes16x16[3], 0x5A);

  PickResult second = PickMapTile(p.room, p.room.selection, p.view, {64 + 3, 32 + 3});  // quarter 0 of block B
  EXPECT_EQ(second.tile, 5);
  EXPECT_EQ(second.status, "Copy 16x16 tile 5.");
  EXPECT_EQ(second.oldFrame, first.newFrame);
  EXPECT_EQ(second.newFrame, (Rect{128, 64, 144, 80}));

  // A paste leaves the frame where the pick put it.
  ASSERT_TRUE(PasteMapTile(p.room, p.view, {5, 5}, p.reporter).painted);
  EXPECT_EQ(p.view.pickedTile.left, 128);
  EXPECT_EQ(p.view.pickedTile.top, 64);
}

TEST(MapPaint, SelectingATileCopiesItsMaskedRecords) {
  RoomData room = MakeRoom();
  for (int q = 0; q < 4; ++q) room.map16.WriteWord(0x105 * 8 + q * 2, uint16_t(0x1000 + q));
  for (int b = 0; b < 4; ++b) room.mapDir.WriteByte(0x105 * 4 + b, uint8_t(0x20 + b));
  room.selection.quadrant16x16 = 3;
  uint32_t serial = room.selection.selectionSerial16x16;
  // Tile numbers wrap with the Map_16 and Map_Dir masks: 0x505 addresses tile 0x105.
  Select16x16Tile(room, 0x505);
  EXPECT_EQ(room.selection.words16x16, (std::array<uint16_t, 4>{0x1000, 0x1001, 0x1002, 0x1003}));
  EXPECT_EQ(room.selection.attributes16x16, (std::array<uint8_t, 4>{0x20, 0x21, 0x22, 0x23}));
  EXPECT_EQ(room.selection.selected16x16, 0x505);
  EXPECT_EQ(room.selection.quadrant16x16, 0);
  EXPECT_NE(room.selection.selectionSerial16x16, serial);
}

// Checks the block table invariants that compaction sets up and every paste keeps.
void ExpectCompactTable(const PaintRoom& p) {
  const int count = BlockCount(p.room);
  ASSERT_EQ(p.room.map32.length % 8, 0);
  ASSERT_LE(p.room.map32.length, 0x4000);
  ASSERT_EQ(p.Block(0), kEmpty);
  for (int b = 1; b < count; ++b) ASSERT_NE(p.Block(b), kEmpty) << "block " << b;
  for (int i = p.room.map32.length; i < 0x4000; ++i) ASSERT_EQ(p.room.map32.bytes[i], 0) << "byte " << i;
  for (int i = 0; i < kMapCells; ++i) ASSERT_LT(p.room.map.ReadWord(i * 2), count) << "cell " << i;
}

TEST(MapPaint, PastesKeepTheTableCompactAndThePictureAsPainted) {
  PaintRoom p({kEmpty, kA, kB, kC});
  std::vector<WorkingBlock> expected(kRoomBlocks * kRoomBlocks, kEmpty);
  for (int bx = 0; bx < 8; ++bx) {
    p.SetCell(bx, 0, uint16_t(bx % 3 + 1));
    expected[bx] = p.Shown(bx, 0);
  }
  ExpectCompactTable(p);

  std::mt19937 rng(20261220);
  for (int step = 0; step < 3000; ++step) {
    // A few tiles over a small area, so that blocks are shared, reused and released often.
    int bx = int(rng() % 10), by = int(rng() % 6), q = int(rng() % 4), tile = int(rng() % 3);
    ASSERT_TRUE(p.Paste(bx, by, q, tile).painted);
    expected[by * kRoomBlocks + bx][q] = uint16_t(tile);
    if (step % 50 == 0) ExpectCompactTable(p);
  }
  ExpectCompactTable(p);
  for (int by = 0; by < kRoomBlocks; ++by)
    for (int bx = 0; bx < kRoomBlocks; ++bx) ASSERT_EQ(p.Shown(bx, by), expected[by * kRoomBlocks + bx]);

  // A compaction of a table the pastes kept compact shows the same picture.
  CompactMap32(p.room);
  ExpectCompactTable(p);
  for (int by = 0; by < kRoomBlocks; ++by)
    for (int bx = 0; bx < kRoomBlocks; ++bx) ASSERT_EQ(p.Shown(bx, by), expected[by * kRoomBlocks + bx]);
}

}  // namespace
}  // namespace varnel
