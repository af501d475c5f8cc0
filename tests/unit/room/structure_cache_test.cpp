/*
 * Checks that the structure cache changes nothing a room load gives: sampled rooms are loaded with
 * and without one shared cache and compared. A second test drives Store and Find directly to show
 * what counts as the same entry.
 */
#include "room/structure_cache.h"

#include <gtest/gtest.h>

#include <memory>

#include "demo/demo_rom.h"
#include "room/load_room.h"
#include "room/rom_image.h"

namespace varnel {
namespace {

// Every room of the sample ROM loads the same through a shared cache as on its own.
TEST(StructureCache, LoadsThroughTheCacheEqualLoadsWithout) {
  RomImage rom;
  rom.OpenFromBytes(demo::BuildDemoRom());
  // One cache serves the whole loop, so a later room can be given a structure stored for an
  // earlier one.
  StructureCache cache;
  for (uint32_t number = 0; number < kRoomCount; number += 7) {
    SCOPED_TRACE(number);
    auto plain = std::make_unique<RoomData>();
    auto cached = std::make_unique<RoomData>();
    RecordingReporter r1, r2;
    NullStatus status;
    plain->source.roomNumber = cached->source.roomNumber = number;
    ASSERT_EQ(LoadRoomFromImage(*plain, rom, r1, status), 1);
    ASSERT_EQ(LoadRoomFromImage(*cached, rom, r2, status, &cache), 1);
    for (auto m : {&RoomData::gfx, &RoomData::map16, &RoomData::map32, &RoomData::map, &RoomData::background,
                   &RoomData::mapDir, &RoomData::palette, &RoomData::header}) {
      EXPECT_EQ((*plain.*m).length, (*cached.*m).length);
      EXPECT_TRUE((*plain.*m).bytes == (*cached.*m).bytes);
    }
    EXPECT_TRUE(plain->TilePixels == cached->TilePixels);
    EXPECT_EQ(r1.boxes.size(), r2.boxes.size());
  }
}

TEST(StructureCache, KeysOnOffsetAndCapacity) {
  StructureCache cache;
  DataBlock a(16, 0);
  a.Create();
  a.bytes[3] = 7;
  a.length = 20;  // a stream longer than the buffer keeps its count
  cache.Store(0x1234, a);
  DataBlock same(16, 0), other(32, 0), elsewhere(16, 0);
  ASSERT_TRUE(cache.Find(0x1234, same));
  EXPECT_EQ(same.bytes, a.bytes);
  EXPECT_EQ(same.length, 20);
  // A hit needs both parts of the key: the same offset with capacity 32 instead of 16 misses, and
  // so does the next offset, 0x1235, with capacity 16.
  EXPECT_FALSE(cache.Find(0x1234, other));
  EXPECT_FALSE(cache.Find(0x1235, elsewhere));
}

}  // namespace
}  // namespace varnel
