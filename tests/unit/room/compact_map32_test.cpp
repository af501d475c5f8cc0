/*
 * Runs CompactMap32 on small hand-made block tables, on full, empty and absent ones, and on random
 * ones. Each test fills a room's map32 with blocks of four words and its map with cells that hold
 * block numbers, compacts, then reads both back. The two must change together: when a block moves,
 * the cells naming it have to follow, or the picture changes. Expected afterwards are a zero block
 * at number 0, no other zero block within the length, and zero bytes behind it.
 */
#include "editing/compact_map32.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace varnel {
namespace {

using Block = std::array<uint16_t, 4>;
constexpr Block e{0, 0, 0, 0};
// Twelve different words, so a block that is moved only in part or mixed with another compares
// unequal.
constexpr Block P{1, 2, 3, 4}, Q{5, 6, 7, 8}, R{9, 10, 11, 12};

struct Table {
  RoomData room;
  Table(std::initializer_list<Block> blocks) {
    room.map32.Create();
    room.map.Create();
    int b = 0;
    for (const Block& block : blocks) Set(b++, block);
    // The length is in bytes, 8 per block: five blocks give 40. An empty list gives 0, and such
    // tests set the length themselves.
    room.map32.length = b * 8;
  }
  void Set(int b, const Block& block) {
    for (int q = 0; q < 4; ++q) room.map32.WriteWord(Map32EntryOffset(b, q), block[q]);
  }
  Block Get(int b) const {
    Block out;
    for (int q = 0; q < 4; ++q) out[q] = room.map32.ReadWord(Map32EntryOffset(b, q));
    return out;
  }
  uint16_t Cell(int c) const { return room.map.ReadWord(c * 2); }
  void SetCell(int c, uint16_t v) { room.map.WriteWord(c * 2, v); }
};

TEST(CompactMap32, FillsHolesFromTheEnd) {
  // R, the last block, moves from 4 into the hole at 2, so the length drops from 40 to 32 and
  // cells naming 4 now name 2.
  Table t{e, P, e, Q, R};
  t.SetCell(0, 4);
  t.SetCell(1, 2);
  t.SetCell(2, 3);
  t.SetCell(3, 1);
  t.SetCell(4000, 4);
  CompactMap32(t.room);
  EXPECT_EQ(t.room.map32.length, 32);
  EXPECT_EQ(t.Get(0), e);
  EXPECT_EQ(t.Get(1), P);
  EXPECT_EQ(t.Get(2), R);
  EXPECT_EQ(t.Get(3), Q);
  EXPECT_EQ(t.Get(4), e);
  EXPECT_EQ(t.Cell(0), 2);
  EXPECT_EQ(t.Cell(1), 0) << "a cell naming a hole names the empty block";
  EXPECT_EQ(t.Cell(2), 3);
  EXPECT_EQ(t.Cell(3), 1);
  EXPECT_EQ(t.Cell(4000), 2);
}

TEST(CompactMap32, MovesTheEmptyBlockToTheFront) {
  // P and the empty block trade places, 0 and 2, which leaves the count at four.
  Table t{P, Q, e, R};
  t.SetCell(0, 0);
  t.SetCell(1, 2);
  t.SetCell(2, 3);
  CompactMap32(t.room);
  EXPECT_EQ(t.room.map32.length, 32);
  EXPECT_EQ(t.Get(0), e);
  EXPECT_EQ(t.Get(1), Q);
  EXPECT_EQ(t.Get(2), P);
  EXPECT_EQ(t.Get(3), R);
  EXPECT_EQ(t.Cell(0), 2);
  EXPECT_EQ(t.Cell(1), 0);
  EXPECT_EQ(t.Cell(2), 3);
  // Every other cell named block 0 (P) and follows it.
  EXPECT_EQ(t.Cell(100), 2);
}

TEST(CompactMap32, AppendsAnEmptyBlockWhenNoneExists) {
  Table t{P, Q, R};
  t.SetCell(5, 1);
  CompactMap32(t.room);
  EXPECT_EQ(t.room.map32.length, 32);
  EXPECT_EQ(t.Get(0), e);
  EXPECT_EQ(t.Get(3), P);
  // Cell 0 was not set and so named block 0, which was P; P now sits at 3.
  EXPECT_EQ(t.Cell(0), 3);
  EXPECT_EQ(t.Cell(5), 1);
}

TEST(CompactMap32, AFullTableOfNonZeroBlocksIsLeftAlone) {
  Table t{};
  // 2048 blocks of 8 bytes fill the 0x4000 bytes, and a first word of b + 1 keeps each one
  // nonzero, so there is no place for an empty block.
  for (int b = 0; b < 2048; ++b) t.Set(b, Block{static_cast<uint16_t>(b + 1), 0, 0, 0});
  t.room.map32.length = 0x4000 + 40;  // a truncated load
  for (int c = 0; c < 4096; ++c) t.SetCell(c, static_cast<uint16_t>(c % 2048));
  RoomData before = t.room;
  CompactMap32(t.room);
  EXPECT_EQ(t.room.map32.bytes, before.map32.bytes);
  EXPECT_EQ(t.room.map.bytes, before.map.bytes);
  EXPECT_EQ(t.room.map32.length, 0x4000);  // within the capacity, as every other path leaves it
}

TEST(CompactMap32, ShortOrAbsentTables) {
  Table t{};
  t.room.map32.length = 0;
  CompactMap32(t.room);
  EXPECT_EQ(t.room.map32.length, 8) << "at least the empty block";
  t.room.map32.length = -6;
  CompactMap32(t.room);
  EXPECT_EQ(t.room.map32.length, 8);

  // Without Create the table is not present, and compacting must not bring it into being.
  RoomData absent;
  CompactMap32(absent);
  EXPECT_FALSE(absent.map32.present());
}

// Random tables: the picture stays, and the invariants of the block table hold afterwards.
TEST(CompactMap32, KeepsThePictureAndLeavesACompactTable) {
  struct Case {
    unsigned seed;
    int blocks;        // table length in blocks before
    int zeroPercent;   // share of zero blocks
    int extraLength;   // added to blocks * 8 (truncated or ragged lengths)
  } cases[] = {{1, 300, 30, 0}, {2, 2048, 10, 0}, {3, 2048, 50, 0x800}, {4, 17, 0, 3}, {5, 600, 95, 0}, {6, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    std::mt19937 rng(c.seed);
    Table t{};
    for (int b = 0; b < c.blocks; ++b)
      if (static_cast<int>(rng() % 100) >= c.zeroPercent)
        t.Set(b, Block{static_cast<uint16_t>(rng()), static_cast<uint16_t>(rng()), 0, static_cast<uint16_t>(b)});
    t.room.map32.length = c.blocks * 8 + c.extraLength;
    for (int cell = 0; cell < 4096; ++cell) {
      uint32_t r = rng() % 100;
      // Mostly blocks in use, some past the used length, a few damaged numbers of 2048 and more.
      uint16_t v = static_cast<uint16_t>(r < 90 ? rng() % c.blocks : r < 97 ? rng() % 2048 : 2048 + rng() % 100);
      t.SetCell(cell, v);
    }
    // Taken before compaction, since old cell numbers can only be looked up in the old table.
    Table before = t;
    CompactMap32(t.room);

    int length = t.room.map32.length;
    ASSERT_EQ(length % 8, 0);
    ASSERT_LE(length, 0x4000);
    int count = length / 8;
    EXPECT_EQ(t.Get(0), e);
    for (int b = 1; b < count; ++b) EXPECT_NE(t.Get(b), e) << b;
    for (int i = length; i < 0x4000; ++i) ASSERT_EQ(t.room.map32.bytes[i], 0) << i;
    for (int cell = 0; cell < 4096; ++cell) {
      uint16_t old = before.Cell(cell), now = t.Cell(cell);
      // Numbers from 2048 up lie past the table's capacity, so there is no block to compare.
      if (old >= 2048) {
        EXPECT_EQ(now, old) << "damaged numbers are left alone";
        continue;
      }
      ASSERT_LT(now, count) << cell;
      // Compares contents, not numbers: a cell that named a zero block, even past the old length,
      // must now name block 0.
      ASSERT_EQ(t.Get(now), before.Get(old)) << cell;
    }
  }
}

}  // namespace
}  // namespace varnel
