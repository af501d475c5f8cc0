#pragma once
// The sample ROM's two Map_16 sets: the overworld (grass, beaches, paths, stone walls, fences,
// trees, houses) and the underground and indoor set (cave rock, pools, crystals; the house
// interior is painted into the same set by the room builder). Numbers are Map_16 tile numbers.

#include <array>
#include <cstdint>

#include "demo/tile_sheet.h"

namespace varnel::demo {

// Size of a house in 16x16 tiles.
struct HouseShape {
  int width;      // odd, at least 5; the door is in the middle column
  int roofRows;   // rows of roof above the two rows of wall
};
inline constexpr HouseShape kCottage{5, 2};
inline constexpr HouseShape kHall{7, 3};
inline constexpr int kMaxHouseCells = 7 * 5;

struct OverworldTiles {
  std::array<uint16_t, 4> grass{};      // plain grass variants
  std::array<uint16_t, 4> flowers{};    // grass with flowers
  std::array<uint16_t, 2> crops{};      // a vegetable field
  std::array<uint16_t, 16> shore{};     // by water corners (demo_paint.h corner bits); 15 is open water
  std::array<uint16_t, 16> path{};      // by dirt corners
  std::array<uint16_t, 16> wall{};      // by stone wall corners
  std::array<uint16_t, 16> cliff{};     // by rock corners: crags and outcrops
  std::array<uint16_t, 16> fence{};     // by fence neighbours: bit 0 up, 1 right, 2 down, 3 left
  std::array<uint16_t, 4> tree{};       // 2 x 2: top-left, top-right, bottom-left, bottom-right
  std::array<uint16_t, kMaxHouseCells> cottage{};  // row by row, kCottage
  std::array<uint16_t, kMaxHouseCells> hall{};     // row by row, kHall
  std::array<uint16_t, 4> magicCircle{};           // 2 x 2, a warp
  std::array<uint16_t, 6> caveMouth{};             // 3 x 2, row by row; cell 4 leads inside
  std::array<uint16_t, 4> well{};       // 2 x 2; the bottom row is an event tile
  uint16_t bush = 0;
  uint16_t boulder = 0, sign = 0, bridgeAcross = 0, bridgeAlong = 0;  // bridges run east-west, north-south
  // Full dirt with an exit: walked into northwards, eastwards, westwards, southwards.
  uint16_t exitNorth = 0, exitEast = 0, exitWest = 0, exitSouth = 0;
};

struct CaveTiles {
  std::array<uint16_t, 4> floor{};
  std::array<uint16_t, 16> rock{};     // by rock corners; 15 is solid rock
  std::array<uint16_t, 4> solidRock{};  // variants of solid rock for the inside of rock masses
  std::array<uint16_t, 16> pool{};     // by water corners; 15 is open water
  std::array<uint16_t, 3> crystal{};   // crystal clusters on the floor (event tiles)
  uint16_t stairsUp = 0;               // leaves the cave northwards
};

OverworldTiles BuildOverworldTiles(TileSheet& sheet, Map16Set& set);
CaveTiles BuildCaveTiles(TileSheet& sheet, Map16Set& set);

// Cell (x, y) of a house of the given shape in its tile array.
inline int HouseCell(HouseShape s, int x, int y) { return y * s.width + x; }

}  // namespace varnel::demo
