#pragma once
// Laying out a room on its 128 x 128 grid of 16x16 tiles. Terrain that blends (water, dirt,
// stone walls, cave rock) lives on the grid's corners, so each tile is chosen from a corner
// set by the four corners around it; objects (trees, houses, signs) are placed on tiles and
// take precedence over terrain.

#include <array>
#include <cstdint>
#include <vector>

#include "demo/demo_tiles.h"
#include "demo/room_block.h"

namespace varnel::demo {

inline constexpr int kCorners = kRoomTiles + 1;

// Coarse value noise over the room: [-1, 1], smooth on a lattice of `cell` tiles.
double RoomNoise(double x, double y, double cell, uint32_t seed);

class RoomLayout {
 public:
  enum Terrain : uint8_t { kNone = 0, kWater = 1, kDirt = 2, kStone = 4, kRock = 8 };

  RoomLayout();

  // Corner grid, 0 to 128 on each axis.
  uint8_t CornerAt(int x, int y) const;
  void SetCorner(int x, int y, uint8_t terrain);
  void ClearCorner(int x, int y, uint8_t terrain);
  // Sets the terrain on every corner of [x0, x1] x [y0, y1] (inclusive).
  void CornerRect(int x0, int y0, int x1, int y1, uint8_t terrain);
  // Sets it on every corner inside the circle.
  void CornerDisc(double cx, double cy, double r, uint8_t terrain);
  void ClearDisc(double cx, double cy, double r, uint8_t terrain);
  // A stone wall along the outline of a corner rectangle, leaving `gaps` (x ranges on the
  // bottom side, inclusive) open.
  void WallRing(int x0, int y0, int x1, int y1, int gapX0, int gapX1);

  // Tile grid.
  bool HasObject(int x, int y) const;
  void Place(int x, int y, uint16_t tile);
  // A tile counts as free when it holds no object, no terrain on its corners and no fence.
  bool Free(int x, int y) const;
  bool FreeRect(int x0, int y0, int w, int h) const;
  bool PlaceTree(const OverworldTiles& t, int x, int y);  // 2 x 2 tiles; false when not free
  void PlaceHouse(const std::array<uint16_t, kMaxHouseCells>& cells, HouseShape s, int x, int y);
  void PlaceFence(int x, int y);
  void FenceRect(int x0, int y0, int x1, int y1, int gapX0, int gapX1);  // gap in the bottom side

  // Chooses every tile: objects, then fences, water, stone, dirt, then grass with flowers where
  // flowerChance (per free tile) says so. `flowerBed` raises it inside a rectangle.
  std::vector<uint16_t> Resolve(const OverworldTiles& t, double flowerChance, uint32_t seed) const;
  // The same for the cave set: stone (and rock) corners are rock, water corners are pools.
  std::vector<uint16_t> ResolveCave(const CaveTiles& t, uint32_t seed) const;

  void FlowerBed(int x0, int y0, int x1, int y1) { beds_.push_back({x0, y0, x1, y1}); }
  // The water corners around a tile (0 when dry).
  int WaterMask(int x, int y) const { return Mask(x, y, kWater); }

 private:
  int Mask(int x, int y, uint8_t terrain) const;
  std::vector<uint8_t> corners_;
  std::vector<int32_t> objects_;  // -1 for none
  std::vector<uint8_t> fences_;
  std::vector<std::array<int, 4>> beds_;
};

// Pixel position of a tile.
inline uint16_t Px(int tile) { return static_cast<uint16_t>(tile * 16); }

}  // namespace varnel::demo
