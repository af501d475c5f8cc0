/*
 * Checks how block numbers and coordinates become byte offsets in a room's structures, and what
 * unloading a room resets.
 */
#include "room/room_data.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

// Indexes past the last entry wrap to the start, so offsets stay inside the structure: Map_32 has
// 2048 blocks of eight bytes, and entry 3 of block 2047 is at 2047 * 8 + 6 = 0x3FFE.
TEST(RoomData, EntryAddressingWrapsInsideEachStructure) {
  EXPECT_EQ(Map32EntryOffset(2048, 0), Map32EntryOffset(0, 0));
  EXPECT_EQ(Map32EntryOffset(2047, 3), 0x3FFEu);
  EXPECT_EQ(Map16EntryOffset(1024, 1), 2u);
  EXPECT_EQ(MapDirRecordOffset(1024), 0u);
  EXPECT_EQ(MapDirRecordOffset(1023), 0xFFCu);
  // Two pages of 32 x 32 words; page 2 wraps to page 0.
  EXPECT_EQ(BackgroundEntryOffset(1, 31, 31), 2047u * 2);
  EXPECT_EQ(BackgroundEntryOffset(2, 0, 0), 0u);
  // Map cells go screen by screen: 8 x 8 screens of 8 x 8 blocks.
  EXPECT_EQ(MapEntryOffset(0, 0), 0u);
  EXPECT_EQ(MapEntryOffset(7, 0), 14u);
  EXPECT_EQ(MapEntryOffset(8, 0), 64u * 2);
  // Block (9, 10) is column 1, row 2 of screen (1, 1): 9 * 64 + 17 = 593, or byte 1186.
  EXPECT_EQ(MapEntryOffset(9, 10), ((1 * 8 + 1) * 64 + 2 * 8 + 1) * 2u);
  EXPECT_EQ(MapEntryOffset(63, 63), 4095u * 2);

  RoomData room;
  room.map32.Create();
  room.map32.WriteWord(0, 0x1234);
  EXPECT_EQ(room.map32.ReadWord(2048 * 8), 0x1234) << "block 2048 reads block 0";
  room.gfx.Create();
  EXPECT_EQ(room.gfx.ReadByte(0x8000), 0) << "unmasked structures read 0 past their end";
  // A write past the end is dropped and does not enlarge the block.
  room.gfx.WriteByte(0x8000, 1);
  EXPECT_EQ(room.gfx.bytes.size(), 0x8000u);
}

TEST(RoomData, UnloadReleasesEverythingAndResetsTheSelections) {
  RoomData room;
  for (DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir,
                       &room.palette, &room.header})
    b->Create();
  room.TilePixels.assign(0x10000, 1);
  room.RoomLoaded = true;
  room.selection = {3, 4, true, 5};
  // The second pass unloads a room that is already empty, which must leave the same state.
  for (int pass = 0; pass < 2; ++pass) {
    UnloadRoom(room);
    EXPECT_FALSE(room.RoomLoaded);
    for (const DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir,
                               &room.palette, &room.header})
      EXPECT_FALSE(b->present());
    EXPECT_TRUE(room.TilePixels.empty());
    EXPECT_EQ(room.selection.selected8x8, 0);
    EXPECT_EQ(room.selection.selected16x16, 0);
    EXPECT_TRUE(room.selection.tile16x16Selected) << "the selected flag stays";
  }
}

}  // namespace
}  // namespace varnel
