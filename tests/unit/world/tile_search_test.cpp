// Find in All Rooms over the world's counts: only rooms that load, of the Map_16 number asked,
// showing the tile (its number wrapped at 1024 as the counts are), in room order.

#include "world/tile_search.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(TileSearch, RoomsOfTheMap16NumberThatShowTheTile) {
  World world;
  auto room = [&](uint32_t number, bool loads, uint32_t map16, int tile, uint16_t cells) {
    WorldRoom r;
    r.number = number;
    r.loads = loads;
    r.map16Number = map16;
    if (loads) r.map16Use.assign(1024, 0);
    if (loads && tile >= 0) r.map16Use[static_cast<size_t>(tile)] = cells;
    world.rooms.push_back(r);
  };
  room(0, true, 3, 5, 12);    // found
  room(1, false, 3, -1, 0);   // does not load
  room(2, true, 4, 5, 9);     // another Map_16 number
  room(3, true, 3, 6, 7);     // another tile
  room(4, true, 3, 5, 16384); // the whole room
  const std::vector<TileUseInRoom> found = FindTileInRooms(world, 3, 5);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].room, 0u);
  EXPECT_EQ(found[0].cells, 12);
  EXPECT_EQ(found[1].room, 4u);
  EXPECT_EQ(found[1].cells, 16384);
  EXPECT_EQ(FindTileInRooms(world, 3, 1024 + 5).size(), 2u);  // wrapped as the renderer reads it
  EXPECT_TRUE(FindTileInRooms(world, 7, 5).empty());
  // A world scanned without counts finds nothing rather than reading past them.
  world.rooms[0].map16Use.clear();
  EXPECT_EQ(FindTileInRooms(world, 3, 5).size(), 1u);
}

}  // namespace
}  // namespace varnel
