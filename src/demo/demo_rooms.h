#pragma once
// The six hand-laid rooms of the sample ROM:
//   0 a village on an island: cottages and a hall round a pond, a fenced flower garden, roads
//     leaving north, east and west
//   1 the forest coast north of it: ruins behind a stone wall, a river with a bridge, a cave
//   2 an autumn meadow round a lake, pastures behind fences, a shrine with a warp circle
//   3 a walled fort at dusk inside a moat
//   4 the inside of a house (every door leads here)
//   5 the cave under the forest coast, lit by crystals

#include <cstdint>
#include <vector>

#include "demo/demo_tiles.h"
#include "demo/room_block.h"
#include "demo/tile_sheet.h"

namespace varnel::demo {

// What shows through the transparent pixels of a room's foreground.
enum class Backdrop { Sea, CavePool, Void };
inline constexpr int kBackdropCount = 3;

struct DemoRoom {
  std::vector<uint16_t> tiles;  // kRoomTiles x kRoomTiles Map_16 numbers, row by row
  RoomObjects objects;
  uint8_t map16Number = 0;
  uint8_t gfxNumber = 0;
  uint8_t paletteNumber = 0;
  Backdrop backdrop = Backdrop::Sea;
  uint8_t backgroundSelector = 0;
};


// Builds rooms 0 to 5. The house interior is painted into `indoor` (the set of `caves`).
std::vector<DemoRoom> BuildDemoRooms(const OverworldTiles& outdoor, const CaveTiles& caves, TileSheet& sheet,
                                     Map16Set& indoor);

// The Background structure (0x1000 bytes, two pages) of a backdrop; its tiles go into the sheet.
std::vector<uint8_t> BuildBackdrop(Backdrop backdrop, TileSheet& sheet);

}  // namespace varnel::demo
