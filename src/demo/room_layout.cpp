/*
 * Collects terrain, objects and fences in separate grids and turns them into tile numbers at the
 * end. Painting only sets or clears bits on corners, so terrains may overlap; Resolve and
 * ResolveCave settle which one shows by the order of their tests. Free consults the three grids,
 * so terrain and fences have to be laid before trees are placed for the trees to avoid them.
 */
#include "demo/room_layout.h"

#include <cmath>

#include "demo/demo_paint.h"

namespace varnel::demo {

// Blends random values at the four surrounding lattice points. The weights are eased so that the
// slope is zero at lattice lines: x = 6 with cell 8 gives fx = 0.75, eased to 0.84375. Flooring,
// unlike a plain cast, keeps the fractions in [0, 1) for negative coordinates too. `cell` must not
// be 0.
double RoomNoise(double x, double y, double cell, uint32_t seed) {
  double gx = x / cell, gy = y / cell;
  int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  double fx = gx - ix, fy = gy - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto v = [&](int a, int b) { return Hash01(a, b, seed) * 2 - 1; };
  double top = v(ix, iy) * (1 - fx) + v(ix + 1, iy) * fx;
  double bottom = v(ix, iy + 1) * (1 - fx) + v(ix + 1, iy + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Objects start at -1 because 0 is a usable tile number.
RoomLayout::RoomLayout()
    : corners_(static_cast<size_t>(kCorners) * kCorners, 0),
      objects_(static_cast<size_t>(kRoomTiles) * kRoomTiles, -1),
      fences_(static_cast<size_t>(kRoomTiles) * kRoomTiles, 0) {}

uint8_t RoomLayout::CornerAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= kCorners || y >= kCorners) return 0;
  return corners_[static_cast<size_t>(y) * kCorners + x];
}

// Adds the bit and keeps terrain already on the corner. Writes outside the grid are dropped, so
// shapes may run over the room's edge.
void RoomLayout::SetCorner(int x, int y, uint8_t terrain) {
  if (x < 0 || y < 0 || x >= kCorners || y >= kCorners) return;
  corners_[static_cast<size_t>(y) * kCorners + x] |= terrain;
}

void RoomLayout::ClearCorner(int x, int y, uint8_t terrain) {
  if (x < 0 || y < 0 || x >= kCorners || y >= kCorners) return;
  corners_[static_cast<size_t>(y) * kCorners + x] &= static_cast<uint8_t>(~terrain);
}

void RoomLayout::CornerRect(int x0, int y0, int x1, int y1, uint8_t terrain) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) SetCorner(x, y, terrain);
}

// The loop bounds reach one corner further to make up for the truncating casts; the distance test
// decides. For cx = 10 and r = 2.5, x runs from 6 to 13, but only 8 to 12 can pass.
void RoomLayout::CornerDisc(double cx, double cy, double r, uint8_t terrain) {
  for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
    for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) SetCorner(x, y, terrain);
}

void RoomLayout::ClearDisc(double cx, double cy, double r, uint8_t terrain) {
  for (int y = static_cast<int>(cy - r) - 1; y <= cy + r + 1; ++y)
    for (int x = static_cast<int>(cx - r) - 1; x <= cx + r + 1; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) ClearCorner(x, y, terrain);
}

// The gap counts corners, not tiles: 10 to 12 leaves tiles 10 and 11 without stone along that
// side. The vertical sides still set both ends of the bottom row, so a gap cannot open the ring's
// corners. With gapX0 greater than gapX1 the ring is closed.
void RoomLayout::WallRing(int x0, int y0, int x1, int y1, int gapX0, int gapX1) {
  for (int x = x0; x <= x1; ++x) {
    SetCorner(x, y0, kStone);
    if (x < gapX0 || x > gapX1) SetCorner(x, y1, kStone);
  }
  for (int y = y0; y <= y1; ++y) {
    SetCorner(x0, y, kStone);
    SetCorner(x1, y, kStone);
  }
}

// Outside the room counts as occupied, which keeps Free and PlaceTree within the grid.
bool RoomLayout::HasObject(int x, int y) const {
  if (x < 0 || y < 0 || x >= kRoomTiles || y >= kRoomTiles) return true;
  return objects_[static_cast<size_t>(y) * kRoomTiles + x] >= 0;
}

void RoomLayout::Place(int x, int y, uint16_t tile) {
  if (x < 0 || y < 0 || x >= kRoomTiles || y >= kRoomTiles) return;
  objects_[static_cast<size_t>(y) * kRoomTiles + x] = tile;
}

bool RoomLayout::Free(int x, int y) const {
  // HasObject must be tested first: it is true outside the room, so fences_ is not indexed out of
  // range.
  if (HasObject(x, y) || fences_[static_cast<size_t>(y) * kRoomTiles + x]) return false;
  return !(CornerAt(x, y) | CornerAt(x + 1, y) | CornerAt(x, y + 1) | CornerAt(x + 1, y + 1));
}

bool RoomLayout::FreeRect(int x0, int y0, int w, int h) const {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (!Free(x, y)) return false;
  return true;
}

bool RoomLayout::PlaceTree(const OverworldTiles& t, int x, int y) {
  // All four tiles are tested before the first is written, so a tree is never placed in part.
  if (!FreeRect(x, y, 2, 2)) return false;
  Place(x, y, t.tree[0]);
  Place(x + 1, y, t.tree[1]);
  Place(x, y + 1, t.tree[2]);
  Place(x + 1, y + 1, t.tree[3]);
  return true;
}

// Overwrites whatever is there without asking Free; cells outside the room are dropped. A shape
// with 3 roof rows and width 4 covers 5 rows, 20 tiles.
void RoomLayout::PlaceHouse(const std::array<uint16_t, kMaxHouseCells>& cells, HouseShape s, int x, int y) {
  for (int dy = 0; dy < s.roofRows + 2; ++dy)
    for (int dx = 0; dx < s.width; ++dx) Place(x + dx, y + dy, cells[HouseCell(s, dx, dy)]);
}

void RoomLayout::PlaceFence(int x, int y) {
  if (x < 0 || y < 0 || x >= kRoomTiles || y >= kRoomTiles) return;
  fences_[static_cast<size_t>(y) * kRoomTiles + x] = 1;
}

void RoomLayout::FenceRect(int x0, int y0, int x1, int y1, int gapX0, int gapX1) {
  for (int x = x0; x <= x1; ++x) {
    PlaceFence(x, y0);
    if (x < gapX0 || x > gapX1) PlaceFence(x, y1);
  }
  for (int y = y0; y <= y1; ++y) {
    PlaceFence(x0, y);
    PlaceFence(x1, y);
  }
}

// `terrain` may combine several bits; a corner counts when it has at least one of them.
int RoomLayout::Mask(int x, int y, uint8_t terrain) const {
  return ((CornerAt(x, y) & terrain) ? kCornerTL : 0) | ((CornerAt(x + 1, y) & terrain) ? kCornerTR : 0) |
         ((CornerAt(x, y + 1) & terrain) ? kCornerBL : 0) | ((CornerAt(x + 1, y + 1) & terrain) ? kCornerBR : 0);
}

std::vector<uint16_t> RoomLayout::Resolve(const OverworldTiles& t, double flowerChance, uint32_t seed) const {
  std::vector<uint16_t> tiles(static_cast<size_t>(kRoomTiles) * kRoomTiles, 0);
  auto fence = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < kRoomTiles && y < kRoomTiles && fences_[static_cast<size_t>(y) * kRoomTiles + x];
  };
  for (int y = 0; y < kRoomTiles; ++y)
    for (int x = 0; x < kRoomTiles; ++x) {
      uint16_t& out = tiles[static_cast<size_t>(y) * kRoomTiles + x];
      int32_t object = objects_[static_cast<size_t>(y) * kRoomTiles + x];
      if (object >= 0) {
        out = static_cast<uint16_t>(object);
      } else if (fence(x, y)) {
        // Neighbours add 1 above, 2 right, 4 below and 8 left. The top-left post of a fence
        // rectangle joins right and below, so it uses fence[6].
        int n = (fence(x, y - 1) ? 1 : 0) | (fence(x + 1, y) ? 2 : 0) | (fence(x, y + 1) ? 4 : 0) |
                (fence(x - 1, y) ? 8 : 0);
        out = t.fence[n];
      } else if (int m = Mask(x, y, kWater)) {
        // One wet corner is enough to get here, and other terrain on the tile is then ignored. The
        // mask is never 0 in these branches, as 0 falls through to the next test.
        out = t.shore[m];
      } else if (int m2 = Mask(x, y, kStone)) {
        out = t.wall[m2];
      } else if (int m4 = Mask(x, y, kRock)) {
        // Rock ranks below stone and above dirt.
        out = t.cliff[m4];
      } else if (int m3 = Mask(x, y, kDirt)) {
        out = t.path[m3];
      } else {
        // Inside a bed, edges included, 0.7 replaces the room-wide chance.
        double chance = flowerChance;
        for (const auto& b : beds_)
          if (x >= b[0] && x <= b[2] && y >= b[1] && y <= b[3]) chance = 0.7;
        uint32_t h = Hash(x, y, seed);
        // The upper 24 bits, scaled to [0, 1), decide on a flower and the lowest two pick the
        // variant, so the choices share no bits. h = 0x40000002 gives 0.25 and variant 2.
        if ((h >> 8) / 16777216.0 < chance) out = t.flowers[h % 4];
        else out = t.grass[h % 4];
      }
    }
  return tiles;
}

// Fences, dirt and flower beds have no effect here. Stone and rock are merged into one mask, so
// they join without a seam; a tile with all four corners set takes one of four solid variants,
// others an edge tile.
std::vector<uint16_t> RoomLayout::ResolveCave(const CaveTiles& t, uint32_t seed) const {
  std::vector<uint16_t> tiles(static_cast<size_t>(kRoomTiles) * kRoomTiles, 0);
  for (int y = 0; y < kRoomTiles; ++y)
    for (int x = 0; x < kRoomTiles; ++x) {
      uint16_t& out = tiles[static_cast<size_t>(y) * kRoomTiles + x];
      int32_t object = objects_[static_cast<size_t>(y) * kRoomTiles + x];
      if (object >= 0) out = static_cast<uint16_t>(object);
      else if (int m = Mask(x, y, kWater)) out = t.pool[m];
      else if (int m2 = Mask(x, y, kStone | kRock)) out = m2 == 15 ? t.solidRock[Hash(x, y, seed + 1) % 4] : t.rock[m2];
      else out = t.floor[Hash(x, y, seed) % 4];
    }
  return tiles;
}

}  // namespace varnel::demo
