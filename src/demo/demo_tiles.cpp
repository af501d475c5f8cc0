/*
 * Paints the sample ROM's terrain, buildings and props pixel by pixel and registers them as 16x16
 * tiles with collision and exit attributes. Terrain comes from functions that turn a corner or
 * neighbour mask and a position into an ink; CornerSet runs the corner-based ones over all sixteen
 * masks. Larger objects are painted whole on one canvas, which the two Build functions cut into
 * cells. Variation comes from position hashes with fixed seeds. The path set must exist before the
 * exit tiles, which reuse its full-dirt tile with other attributes.
 */
#include "demo/demo_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "demo/demo_paint.h"
#include "demo/demo_palette.h"

namespace varnel::demo {
namespace {

using namespace ink;
using PixelFn = std::function<uint8_t(int mask, int x, int y)>;
using AttrFn = std::function<TileAttr(int mask)>;

constexpr TileAttr kOpen{};
constexpr TileAttr kSolid{kBlockedAll};

int Quadrants(int mask) { return (mask & 1) + ((mask >> 1) & 1) + ((mask >> 2) & 1) + ((mask >> 3) & 1); }

// The sixteen tiles of a two-terrain corner set. With `mirrored`, only one tile of each mirror
// class is painted and the others are its mirror images, which the sheet stores as flipped
// references to the same 8x8 tiles.
std::array<uint16_t, 16> CornerSet(TileSheet& sheet, Map16Set& set, int row, const PixelFn& paint,
                                   const AttrFn& attr, bool mirrored) {
  // One mask per mirror class: none, all, one corner, three corners, and the three pairs that
  // contain bit 0. The classes hold 1, 1, 4, 4, 2, 2 and 2 masks, 16 in all, so the search below
  // finds a source for each mask.
  static constexpr int kCanonical[] = {0, 15, 1, 14, 3, 5, 9};
  std::array<uint16_t, 16> out{};
  for (int mask = 0; mask < 16; ++mask) {
    int source = mask;
    bool fh = false, fv = false;
    if (mirrored) {
      bool found = false;
      for (int c : kCanonical)
        for (int f = 0; f < 4 && !found; ++f)
          if (MirrorCorners(c, f & 1, f & 2) == mask) {
            // The two bits that mirrored the corners also flip the canvas, so picture and mask
            // turn together. Flip 0 is tried first, so a canonical mask keeps its own unflipped
            // painting.
            source = c;
            fh = f & 1;
            fv = f & 2;
            found = true;
          }
    }
    Canvas canvas(16, 16, row);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) canvas.Set(x, y, paint(source, x, y));
    // The pixels come from source, but the attributes follow the tile's real mask, since flipping
    // the canvas does not touch them.
    out[mask] = set.Add(sheet, canvas.Flipped(fh, fv), 0, 0, attr(mask));
  }
  return out;
}

// The field grows towards the water corners, and the thresholds cut it into bands: transparent
// water, wet sand, dry sand, a thin grass shadow, grass. Just inside the water some pixels become
// foam, so v = 0.63 gives foam or a transparent pixel, while v = 0.70 is transparent whatever the
// hash.
uint8_t Shore(int mask, int x, int y) {
  double v = CornerField(mask, x, y, 11, 0.16);
  if (v > 0.60) return (v < 0.66 && Hash01(x, y, 12) < 0.55) ? kFoam : 0;  // open water shows the layer below
  if (v > 0.55) return kSandDark;  // wet sand
  if (v > 0.24) {
    double h = Hash01(x, y, 13);
    return h < 0.10 ? kSandLight : h < 0.15 ? kSandDark : kSand;
  }
  if (v > 0.19) return kGrassShadow;
  return GrassAt(x, y, 0);
}

uint8_t Dirt(int x, int y) {
  double h = Hash01(x, y, 21);
  if (h < 0.04) return kPebble;
  if (h < 0.15) return kDirtLight;
  if (h < 0.23) return kDirtDark;
  return kDirt;
}

uint8_t Path(int mask, int x, int y) {
  double v = CornerField(mask, x, y, 22, 0.14);
  if (v > 0.53) return Dirt(x, y);
  if (v > 0.46) return kDirtDark;
  if (v > 0.42) return kGrassShadow;
  return GrassAt(x, y, 1);
}

// Stone walls: square blocks on the corner grid, a cobbled top and a bricked front face.
uint8_t Wall(int mask, int x, int y) {
  // Answers from this tile's mask alone. The probes below reach up to six rows past the bottom
  // edge and cannot see which corners the neighbouring tile has.
  auto stone = [mask](int px, int py) { return (mask & QuadrantCorner(px, py)) != 0; };
  if (!stone(x, y)) {
    if (stone(x, y - 1) || stone(x, y - 2)) return kGrassShadow;  // shadow below the face
    return GrassAt(x, y, 2);
  }
  // Distance down to the first pixel without stone, 1 to 6, or 0 if none is that near. This makes
  // the front face six rows high: if the stone ends above row 8, row 7 is the outline, rows 2 to 6
  // are bricks and row 1 is already the top.
  int below = 0;
  for (int k = 1; k <= 6; ++k)
    if (!stone(x, y + k)) {
      below = k;
      break;
    }
  bool side = !stone(x - 1, y) || !stone(x + 1, y);
  if (below) {  // front face
    if (below == 1 || side) return kOutline;
    if (y % 3 == 0) return kStoneDark;
    // Bricks are 6 wide and each course moves by half a brick: rows 4 and 5 have joints at x = 3,
    // 9 and 15, rows 7 and 8 at 0, 6 and 12.
    return ((x + (y / 3) * 3) % 6 == 0) ? kStoneDark : kStone;
  }
  if (side || !stone(x, y - 1)) return kOutline;
  if (!stone(x, y - 2) || !stone(x - 2, y) || !stone(x + 2, y)) return kStoneTop;
  if (y % 4 == 0 || (x + (y / 4) * 4) % 8 == 0) return kStone;
  return Hash01(x, y, 31) < 0.06 ? kMoss : kStoneLight;
}

uint8_t Fence(int neighbours, int x, int y) {
  bool up = neighbours & 1, right = neighbours & 2, down = neighbours & 4, left = neighbours & 8;
  // The post is drawn for any mask, so mask 0 is a lone post. Rails have no limit on the
  // neighbour's side: py = -1 still counts as wood when up is set. The shading probes therefore
  // see the rail go on, and no lit edge appears at the seam between two tiles.
  auto wood = [&](int px, int py) {
    if (px >= 6 && px <= 9 && py >= 3 && py <= 12) return true;  // the post
    bool railRow = (py >= 5 && py <= 6) || (py >= 9 && py <= 10);
    if (railRow && ((left && px < 6) || (right && px > 9))) return true;
    bool railCol = px >= 7 && px <= 8;
    if (railCol && ((up && py < 3) || (down && py > 12))) return true;
    return false;
  };
  if (wood(x, y)) {
    if (!wood(x, y - 1)) return kDirtLight;  // sunlit top edge
    if ((x == 6 || x == 9) && y >= 3 && y <= 12) return kDirtDark;
    return kFenceWood;
  }
  if (wood(x, y - 1)) return kOutline;
  if (wood(x - 1, y - 1) || wood(x, y - 2)) return kGrassShadow;
  return GrassAt(x, y, 3);
}

// 0xA selects the right and left rails, 0x5 the upper and lower ones. A straight run, or the end
// of one such as mask 2, blocks only movement across it; corners, junctions and the lone post
// block from all sides.
TileAttr FenceAttr(int neighbours) {
  bool horizontal = neighbours & 0xA, vertical = neighbours & 0x5;
  if (horizontal && !vertical) return {kBlockedFromAbove | kBlockedFromBelow};
  if (vertical && !horizontal) return {kBlockedFromLeft | kBlockedFromRight};
  return kSolid;
}

// Rows of cabbages in furrowed soil.
uint8_t Crops(int variant, int x, int y) {
  int ly = y % 8, lx = (x + variant * 4) % 8;
  double dx = lx - 3.5, dy = ly - 3.0;
  double d = dx * dx + dy * dy;
  if (d < 9.5) {
    if (d > 6.0) return kGrassShadow;
    if (dx + dy < -1.5) return kGrassTip;
    return (lx + ly) % 3 == 0 ? kGrass : kGrassLight;
  }
  // Reached only outside the plant's disc. In row 6, lx 3 and 4 give d = 9.25 and are already rim,
  // so the shadow shows at lx 2 and 5, where d = 11.25.
  if (ly == 6 && d < 13) return kOutline;  // the plant's shadow
  if (ly == 7) return kDirtDark;           // furrow
  return Hash01(x, y, 141 + variant) < 0.12 ? kDirtLight : kDirt;
}

// Cells of 16x16 alternate like a chessboard between variant and variant + 1, with coordinates
// reduced to the cell. A 32x32 canvas with variant 0 gets grass 0 at top left and bottom right and
// grass 1 in the other two cells.
void PaintGrass(Canvas& c, int variant) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) c.Set(x, y, GrassAt(x % 16, y % 16, variant + (x / 16 + y / 16) % 2));
}

// (x, y) is the upper left pixel of the 2x2 heart. The flower covers x - 2 to x + 3 and y - 2 to y
// + 4, so on a 16x16 tile x must be 2 to 12 and y 2 to 11.
void PaintFlower(Canvas& c, int x, int y, uint8_t petal) {
  // A blossom of four 2x2 petals round a yellow heart, with a leaf and a shadow.
  static constexpr int kPetals[4][2] = {{0, -2}, {-2, 0}, {2, 0}, {0, 2}};
  c.Set(x - 2, y + 3, kLeaf);
  c.Set(x - 1, y + 3, kLeaf);
  c.Set(x + 2, y + 3, kLeafLight);
  for (const auto& p : kPetals)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) c.Set(x + p[0] + dx, y + p[1] + dy, petal);
  c.Set(x, y, kFlowerYellow);
  c.Set(x + 1, y, kFlowerYellow);
  c.Set(x, y + 1, kFlowerYellow);
  c.Set(x + 1, y + 1, kBarkDark);
  // The shadow replaces only inks numbered below kLeafDark, so this line depends on the order of
  // the ink constants.
  for (int dx = -2; dx <= 3; ++dx)
    if (c.Get(x + dx, y + 4) < kLeafDark) c.Set(x + dx, y + 4, kGrassShadow);
}

// Painted from back to front: grass, ground shadow, trunk, crown. The crown must come last because
// it covers the top of the trunk, which starts at row 19.
void PaintTree(Canvas& c) {
  PaintGrass(c, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double sx = (x - 16.0) / 11.5, sy = (y - 28.0) / 3.5;
      if (sx * sx + sy * sy < 1.0) c.Set(x, y, kGrassShadow);
    }
  for (int y = 19; y < 30; ++y)
    for (int x = 13; x < 19; ++x) {
      bool root = y >= 27 && (x == 13 || x == 18);
      if (y >= 28 && !root && (x == 13 || x == 18)) continue;
      c.Set(x, y, (x == 13 || x == 17 || (x + y) % 5 == 0) ? kBarkDark : kBark);
    }
  c.Set(12, 29, kBarkDark);
  c.Set(19, 29, kBarkDark);
  for (int y = 0; y < 28; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x + 0.5 - 16, dy = y + 0.5 - 13.5;
      double d = std::sqrt(dx * dx + dy * dy);
      double angle = std::atan2(dy, dx);
      // Seven large and three small waves shape the edge. The radius stays between 12.2 and 15.0,
      // which with the centre at 16 leaves columns 0 and 31 free of leaves.
      double r = 13.6 + 1.0 * std::sin(7 * angle) + 0.4 * std::sin(3 * angle + 1);
      if (d > r) continue;
      if (d > r - 1.2) {
        c.Set(x, y, kOutline);
        continue;
      }
      // Positive towards the upper left, where the light comes from. At dx = dy = -6 and r = 13.6
      // the slope alone gives 0.97, a light leaf; the opposite point gives -0.97, a dark one.
      double light = -(dx + dy * 1.2) / r + 0.35 * (Hash01(x / 3, y / 3, 41) - 0.5);
      uint8_t ink = light > 0.55 ? kLeafLight : light < -0.45 ? kLeafDark : kLeaf;
      // Leaf clusters: little arcs of darker leaves.
      if (ink != kLeafDark && (static_cast<int>(d * 1.6 + 3 * std::sin(angle * 5)) % 5 == 0) &&
          Hash01(x, y, 42) < 0.6)
        ink = ink == kLeafLight ? kLeaf : kLeafDark;
      if (Hash01(x, y, 43) < 0.03 && light > 0) ink = kGrassTip;
      c.Set(x, y, ink);
    }
}

// A house seen from above the street: shingled roof over timber-framed plaster, windows either
// side, the door in the middle. Symmetric, so the right half reuses the left half's tiles.
void PaintHouse(Canvas& c, HouseShape s) {
  int w = s.width * 16, roofH = s.roofRows * 16, h = roofH + 32;
  // Folds the columns onto the left half: with w = 80, x = 79 becomes 0 and x = 40 becomes 39. One
  // test on mx thus paints both sides.
  auto mirrorX = [w](int x) { return x < w / 2 ? x : w - 1 - x; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int mx = mirrorX(x);
      uint8_t ink;
      if (y < roofH) {
        if (mx == 0 || y == 0) ink = kOutline;
        else if (y <= 3) ink = y == 1 ? kRoofLight : kRoofDark;  // ridge
        else if (y >= roofH - 3) ink = y == roofH - 1 ? kOutline : kRoofDark;  // eave
        else {
          int k = (y - 4) / 5, ly = (y - 4) % 5;
          if (ly == 4) ink = kRoofDark;
          else if ((mx + (k % 2) * 4) % 8 == 0) ink = kRoofDark;
          else if (ly == 0) ink = kRoofLight;
          else ink = (mx < 3) ? kRoofDark : kRoof;
        }
      } else {
        int wy = y - roofH;
        if (mx == 0 || y == h - 1) ink = kOutline;
        else if (wy <= 1) ink = kWallShadow;
        else if (mx <= 2) ink = mx == 1 ? kWoodDark : kWood;
        else if (wy >= 2 && wy <= 3) ink = wy == 2 ? kWood : kWoodDark;
        else if (wy >= 29) ink = kWallShadow;
        else ink = (Hash01(mx, wy, 51) < 0.05) ? kWallLight : kWall;
        // Windows either side of the door.
        int wx0 = 13 + (s.width > 5 ? 8 : 0), wx1 = wx0 + 12;
        // Twelve columns wide, starting at 13, or at 21 in houses wider than 5 tiles. On the
        // cottage that is 13 to 24, and the fold puts the second window on 55 to 66.
        if (mx >= wx0 && mx < wx1 && wy >= 8 && wy < 21) {
          bool frame = mx == wx0 || mx == wx1 - 1 || wy == 8 || wy == 20;
          bool bar = mx == wx0 + 6 || wy == 14;
          if (frame) ink = kWoodDark;
          else if (bar) ink = kWood;
          else ink = ((mx - wx0) + (wy - 8) < 7) ? kGlass : kGlassDark;
        }
        if (wy == 21 && mx >= wx0 - 1 && mx <= wx1) ink = kWoodDark;  // sill
        // The door.
        int dx = x - (w / 2 - 6);
        // The door uses x instead of mx because its knob sits on one side only. Its columns, 34 to
        // 45 on the cottage, stay inside the middle tile, so the tiles beside it remain mirror
        // images.
        if (dx >= 0 && dx < 12 && wy >= 6 && wy < 31) {
          bool frame = dx == 0 || dx == 11 || wy == 6;
          if (frame) ink = kOutline;
          else if (dx == 8 && wy == 19) ink = kWallLight;  // knob
          else ink = (dx % 3 == 1) ? kWoodDark : kWood;
        }
      }
      c.Set(x, y, ink);
    }
}

void PaintSign(Canvas& c) {
  PaintGrass(c, 2);
  for (int y = 8; y < 15; ++y) {
    c.Set(7, y, kSignDark);
    c.Set(8, y, kSign);
  }
  c.Set(9, 14, kGrassShadow);
  for (int y = 2; y < 10; ++y)
    for (int x = 2; x < 14; ++x) {
      bool edge = x == 2 || x == 13 || y == 2 || y == 9;
      uint8_t ink = edge ? kSignDark : kParchment;
      if (!edge && (y == 4 || y == 6) && x >= 4 && x <= 11 && Hash01(x, y, 61) < 0.75) ink = kSignDark;
      c.Set(x, y, ink);
    }
  for (int x = 3; x < 14; ++x) c.Set(x, 10, kGrassShadow);
}

void PaintBoulder(Canvas& c) {
  PaintGrass(c, 1);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      double dx = (x + 0.5 - 8) / 6.8, dy = (y + 0.5 - 8.5) / 5.6;
      double d = dx * dx + dy * dy;
      if (d < 1.0) {
        // kGrassShadow is only a marker for the lower right side here; the next line turns it into
        // kOutline.
        uint8_t ink = d > 0.78 ? kOutline : (dx + dy < -0.5) ? kRockLight : (dx + dy > 0.6) ? kGrassShadow : kRock;
        if (ink == kGrassShadow) ink = kOutline;
        if (ink == kRock && Hash01(x, y, 71) < 0.08) ink = kRockLight;
        c.Set(x, y, ink);
      } else if (y >= 12 && d < 1.5) {
        c.Set(x, y, kGrassShadow);
      }
    }
}

void PaintBush(Canvas& c) {
  PaintGrass(c, 2);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      double dx = (x + 0.5 - 8) / 7.0, dy = (y + 0.5 - 8) / 6.2;
      double d = dx * dx + dy * dy;
      if (d < 1.0) {
        double light = -(dx + dy) + 0.4 * (Hash01(x / 2, y / 2, 151) - 0.5);
        uint8_t ink = d > 0.8 ? kOutline : light > 0.7 ? kLeafLight : light < -0.5 ? kLeafDark : kLeaf;
        if (ink == kLeaf && Hash01(x, y, 152) < 0.15) ink = kLeafDark;
        c.Set(x, y, ink);
      } else if (y >= 11 && d < 1.6) {
        c.Set(x, y, kGrassShadow);
      }
    }
}

// A stone well with a wooden crossbeam and a bucket, seen from above.
void PaintWell(Canvas& c) {
  PaintGrass(c, 1);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x + 0.5 - 16, dy = y + 0.5 - 17;
      double d = std::sqrt(dx * dx + dy * dy);
      uint8_t ink = 0;
      if (d < 7.5) ink = d < 6.5 ? (dx + dy > 3 ? kStoneDark : kOutline) : kStoneDark;  // the shaft
      else if (d < 12.5) {
        double a = std::atan2(dy, dx);
        // Adding 4 pi keeps the argument of fmod positive, since atan2 can go down to -pi and fmod
        // keeps the sign. Joints come every 0.6 radians, and the outer ring is turned by 0.3 so
        // that its joints fall between the inner ones.
        bool joint = std::fmod(a + 4 * 3.14159265358979 + (d > 10 ? 0.3 : 0), 0.6) < 0.09 || std::fabs(d - 10) < 0.5;
        ink = joint ? kStone : (dy < 0 ? kStoneTop : kStoneLight);
      } else if (d < 13.5) ink = kOutline;
      else if (d < 15 && dy > 0) ink = kGrassShadow;
      if (ink) c.Set(x, y, ink);
    }
  for (int x = 3; x < 29; ++x) {  // the beam on two posts
    c.Set(x, 9, kDirtLight);
    c.Set(x, 10, kFenceWood);
    c.Set(x, 11, kOutline);
  }
  for (int y = 6; y < 18; ++y)
    for (int x : {3, 4, 27, 28}) c.Set(x, y, x % 2 ? kFenceWood : kDirtDark);
  for (int y = 12; y < 18; ++y) c.Set(16, y, kDirtDark);  // rope and bucket
  c.Fill(14, 18, 19, 22, kFenceWood);
  c.Fill(14, 18, 19, 19, kDirtLight);
}

void PaintBridge(Canvas& c, bool across) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Swapping the axes makes both bridges from one pattern. Planks repeat every 4 pixels, which
      // divides 16, so they run on from tile to tile.
      int along = across ? x : y, side = across ? y : x;
      uint8_t ink;
      if (side <= 1 || side >= 14) ink = (side == 0 || side == 15) ? kOutline : kPlankDark;  // rails
      else if (along % 4 == 3) ink = kPlankDark;
      else ink = (side == 2 || Hash01(x, y, 81) < 0.06) ? kSandDark : kPlank;
      c.Set(x, y, ink);
    }
}

void PaintMagicCircle(Canvas& c) {
  PaintGrass(c, 3);
  const double pi = 3.14159265358979323846;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
      double d = std::sqrt(dx * dx + dy * dy);
      double a = std::atan2(dy, dx);
      uint8_t ink = 0;
      if (d > 13.5 && d < 15) ink = kMagicDark;
      else if (d >= 12 && d <= 13.5) ink = kMagic;
      else if (d < 12) {
        // A six-pointed star inside a glowing disc.
        double star = std::cos(3 * a);
        // The absolute cosine peaks six times per turn, so the rim swings between radius 6.5 and
        // 11 and stays inside the ring that starts at 12.
        double rim = 6.5 + 4.5 * std::fabs(star);
        if (std::fabs(d - rim) < 0.9) ink = kMagicCyan;
        else if (d < 3) ink = kGlow;
        else if (d < 4.5) ink = kMagicCyan;
        else ink = (std::fmod(a + pi, pi / 6) < 0.12) ? kMagic : kMagicDark;
      }
      if (ink) c.Set(x, y, ink);
    }
}

void PaintCaveMouth(Canvas& c) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      double dx = (x + 0.5 - 24) / 24, dy = (y + 0.5 - 32) / 31;
      double d = dx * dx + dy * dy;
      uint8_t ink;
      if (d > 1.0) ink = GrassAt(x % 16, y % 16, 0);
      else if (d > 0.9) ink = kOutline;
      else {
        ink = (Hash01(x / 3, y / 2, 91) < 0.5) ? kStone : kStoneLight;
        if (Hash01(x, y, 92) < 0.08) ink = kStoneDark;
        if (dx + dy < -0.9) ink = kStoneTop;
        if (Hash01(x, y, 93) < 0.03) ink = kMoss;
      }
      // The opening.
      double ox = (x + 0.5 - 24) / 7.5, oy = (y + 0.5 - 32) / 19;
      // A half ellipse 7.5 wide to each side and 19 high: columns 17 to 30, from row 13 down. It
      // stays in the middle column of cells, whose lower cell carries the exit.
      double o = ox * ox + oy * oy;
      if (o < 1.0) ink = o > 0.8 ? kStoneDark : kOutline;
      c.Set(x, y, ink);
    }
}

// The inks of a rock mass and of the ground around it.
struct RockInks {
  uint8_t deep, mid, light, top, moss, groundShadow;
  // Paints the pixels beside the rock. A plain function pointer, unlike std::function, can be part
  // of the constexpr tables below.
  uint8_t (*ground)(int x, int y);
};

// Lumpy rock: 4-pixel boulders lit from the top left. Variants shift the lumps so that large
// rock masses do not show a repeating pattern.
uint8_t RockLumps(const RockInks& k, int x, int y, int variant) {
  // Lumps are 4x4 pixels, and one hash per lump picks its shape. Variant 1 moves the grid by 5 and
  // 3 pixels, so its lumps begin at x = 3, 7, 11 and 15.
  int gx = (x + variant * 5) / 4, gy = (y + variant * 3) / 4;
  int lx = (x + variant * 5) % 4, ly = (y + variant * 3) % 4;
  double h = Hash01(gx, gy, 125 + variant);
  if (h < 0.35) return (lx == 3 || ly == 3) ? k.deep : (lx + ly == 0 ? k.light : k.mid);
  if (h < 0.45) return (lx == 0 && ly < 2) ? k.light : k.mid;
  return Hash01(x, y, 126) < 0.04 ? k.mid : k.deep;
}

// A rock mass on the corner grid with a rough outline, a lit rim and a striated face.
uint8_t Rock(const RockInks& k, int mask, int x, int y, int variant) {
  // Probes outside the tile are clamped to its edge, so the rock seems to go on unchanged past the
  // border. Otherwise an outline could appear along a seam where the next tile continues the mass.
  auto rock = [mask](int px, int py) {
    return CornerField(mask, std::clamp(px, 0, 15), std::clamp(py, 0, 15), 121, 0.22) > 0.5;
  };
  if (!rock(x, y)) {
    if (rock(x, y - 1) || rock(x, y - 2)) return k.groundShadow;
    return k.ground(x, y);
  }
  // As in Wall, the face is six rows high. Rock that still fills row 15 counts as going on below
  // because of the clamp, so it shows no face there.
  int below = 0;
  for (int d = 1; d <= 6; ++d)
    if (!rock(x, y + d)) {
      below = d;
      break;
    }
  if (below) {  // the face
    if (below == 1) return kOutline;
    if (below == 2) return k.deep;
    return ((x * 3 + y) % 7 == 0 || Hash01(x, y, 122) < 0.12) ? k.deep : k.mid;
  }
  if (!rock(x, y - 1) || !rock(x - 1, y) || !rock(x + 1, y)) return kOutline;
  if (!rock(x, y - 2)) return k.top;
  if (!rock(x, y - 3)) return k.light;
  uint8_t ink = RockLumps(k, x, y, variant);
  return (ink == k.deep && Hash01(x, y, 124) < 0.02) ? k.moss : ink;
}

uint8_t CliffGround(int x, int y) { return GrassAt(x, y, 1); }
constexpr RockInks kCliff{kStoneDark, kStone, kStoneLight, kStoneTop, kMoss, kGrassShadow, CliffGround};

uint8_t CaveFloor(int x, int y, int variant) {
  double h = Hash01(x, y, 111 + variant);
  if (h < 0.06) return kCaveFloorLight;
  if (h < 0.14) return kCaveFloorDark;
  // In some 4x4 blocks of variant 1 the light ink spreads further. Lower values have already
  // returned, so this touches only h from 0.14 to 0.30.
  if (variant == 1 && Hash01(x / 4, y / 4, 112) < 0.2 && h < 0.3) return kCaveFloorLight;
  return kCaveFloor;
}

uint8_t CaveGround(int x, int y) { return CaveFloor(x, y, 0); }
constexpr RockInks kCaveRockInks{kRockDeep, kCaveRock, kCaveRockLight, kCaveRockTop, kCaveMoss, kCaveFloorDark, CaveGround};

}  // namespace

OverworldTiles BuildOverworldTiles(TileSheet& sheet, Map16Set& set) {
  OverworldTiles t;
  for (int v = 0; v < 4; ++v) {
    Canvas c(16, 16, kRowNature);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) c.Set(x, y, GrassAt(x, y, v));
    t.grass[v] = set.Add(sheet, c, 0, 0, kOpen);
  }
  static constexpr uint8_t kPetals[4] = {kFlowerRed, kFlowerWhite, kFlowerRed, kFlowerWhite};
  for (int v = 0; v < 4; ++v) {
    Canvas c(16, 16, kRowNature);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) c.Set(x, y, GrassAt(x, y, v));
    // Two or three blossoms, spread over the tile's quarters so they never touch.
    static constexpr int kSpots[4][2] = {{3, 3}, {10, 4}, {4, 10}, {11, 10}};
    int n = 2 + v % 2;
    for (int f = 0; f < n; ++f) {
      const int* s = kSpots[(f + v) % 4];
      // The jitter adds 0 or 1. The furthest spot becomes (12, 11), and a flower there ends
      // exactly at column 15 and row 15.
      int fx = s[0] + static_cast<int>(Hash(f, v, 101) % 2), fy = s[1] + static_cast<int>(Hash(f, v, 102) % 2);
      PaintFlower(c, fx, fy, f == 2 ? kFlowerYellow : kPetals[(v + f) % 4]);
    }
    t.flowers[v] = set.Add(sheet, c, 0, 0, kOpen);
  }
  for (int v = 0; v < 2; ++v) {
    Canvas c(16, 16, kRowPath);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) c.Set(x, y, Crops(v, x, y));
    t.crops[v] = set.Add(sheet, c, 0, 0, kOpen);
  }
  // A tile blocks from two water corners up, so mask 1 can be walked on and mask 3 cannot. The
  // bands have no upper or lower side, so mirroring is possible.
  t.shore = CornerSet(sheet, set, kRowShore, Shore,
                      [](int m) { return Quadrants(m) >= 2 ? kSolid : kOpen; }, true);
  t.path = CornerSet(sheet, set, kRowPath, Path, [](int) { return kOpen; }, true);
  // Not mirrored: Wall draws its front face along the lower edge of the stone, and a vertical flip
  // would move it to the upper one. The same holds for the cliffs below.
  t.wall = CornerSet(sheet, set, kRowPath, Wall,
                     [](int m) { return Quadrants(m) >= 2 ? kSolid : kOpen; }, false);
  t.cliff = CornerSet(sheet, set, kRowPath, [](int m, int x, int y) { return Rock(kCliff, m, x, y, 0); },
                      [](int m) { return Quadrants(m) >= 2 ? kSolid : kOpen; }, false);
  for (int n = 0; n < 16; ++n) {
    Canvas c(16, 16, kRowPath);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) c.Set(x, y, Fence(n, x, y));
    t.fence[n] = set.Add(sheet, c, 0, 0, FenceAttr(n));
  }
  {
    Canvas c(32, 32, kRowNature);
    PaintTree(c);
    // The canopy hides whoever walks behind it; the trunk blocks the way.
    t.tree[0] = set.Add(sheet, c, 0, 0, kOpen, kPriorityAll);
    t.tree[1] = set.Add(sheet, c, 16, 0, kOpen, kPriorityAll);
    t.tree[2] = set.Add(sheet, c, 0, 16, kSolid, kPriorityTop);
    t.tree[3] = set.Add(sheet, c, 16, 16, kSolid, kPriorityTop);
  }
  // The canvas height has to match h in PaintHouse. The cottage fills 5 x 4 = 20 of the 35 entries
  // and leaves the rest 0; the hall fills all 35.
  auto house = [&](HouseShape s, std::array<uint16_t, kMaxHouseCells>& cells) {
    Canvas c(s.width * 16, (s.roofRows + 2) * 16, kRowBuilding);
    PaintHouse(c, s);
    for (int y = 0; y < s.roofRows + 2; ++y)
      for (int x = 0; x < s.width; ++x) {
        bool door = x == s.width / 2 && y == s.roofRows + 1;
        TileAttr a = door ? TileAttr{0, kExitFromBelow} : kSolid;
        cells[HouseCell(s, x, y)] = set.Add(sheet, c, x * 16, y * 16, a, y < s.roofRows ? kPriorityAll : 0);
      }
  };
  house(kCottage, t.cottage);
  house(kHall, t.hall);
  {
    Canvas c(32, 32, kRowAccent);
    PaintMagicCircle(c);
    TileAttr warp{kEventTile, kWarp};
    for (int q = 0; q < 4; ++q) t.magicCircle[q] = set.Add(sheet, c, (q & 1) * 16, (q >> 1) * 16, warp);
  }
  {
    Canvas c(48, 32, kRowPath);
    PaintCaveMouth(c);
    for (int q = 0; q < 6; ++q) {
      TileAttr a = q == 4 ? TileAttr{0, kExitFromBelow} : kSolid;
      t.caveMouth[q] = set.Add(sheet, c, (q % 3) * 16, (q / 3) * 16, a);
    }
  }
  {
    Canvas c(16, 16, kRowAccent);
    PaintSign(c);
    t.sign = set.Add(sheet, c, 0, 0, {kBlockedAll | kEventTile});
  }
  {
    Canvas c(16, 16, kRowNature);
    PaintBush(c);
    t.bush = set.Add(sheet, c, 0, 0, kSolid);
  }
  {
    Canvas c(32, 32, kRowPath);
    PaintWell(c);
    // The cast below is needed because braces do not accept an int that is known only at run time
    // where it would narrow to a byte.
    for (int q = 0; q < 4; ++q)
      t.well[q] = set.Add(sheet, c, (q & 1) * 16, (q >> 1) * 16, {static_cast<uint8_t>(kBlockedAll | (q >= 2 ? kEventTile : 0))},
                          q < 2 ? kPriorityAll : 0);
  }
  {
    Canvas c(16, 16, kRowNature);
    PaintBoulder(c);
    t.boulder = set.Add(sheet, c, 0, 0, kSolid);
  }
  {
    Canvas a(16, 16, kRowShore), b(16, 16, kRowShore);
    PaintBridge(a, true);
    PaintBridge(b, false);
    t.bridgeAcross = set.Add(sheet, a, 0, 0, {kBlockedFromAbove | kBlockedFromBelow});
    t.bridgeAlong = set.Add(sheet, b, 0, 0, {kBlockedFromLeft | kBlockedFromRight});
  }
  // These reuse the look of full dirt with other attributes, so path must be filled first. The
  // constant names the side the tile is entered from: walking north means coming from below.
  t.exitNorth = set.WithAttr(t.path[15], {0, kExitFromBelow});
  t.exitEast = set.WithAttr(t.path[15], {0, kExitFromLeft});
  t.exitWest = set.WithAttr(t.path[15], {0, kExitFromRight});
  t.exitSouth = set.WithAttr(t.path[15], {0, kExitFromAbove});
  return t;
}

namespace {

// Works like Shore, with ink 0 for open water. The dry side is CaveFloor variant 0, the same
// pixels as floor[0].
uint8_t CavePool(int mask, int x, int y) {
  double v = CornerField(mask, x, y, 131, 0.18);
  if (v > 0.58) return (v < 0.63 && Hash01(x, y, 132) < 0.4) ? kPoolLight : 0;
  if (v > 0.53) return kPool;
  if (v > 0.47) return kCaveFloorDark;
  return CaveFloor(x, y, 0);
}

void PaintCrystal(Canvas& c, int variant) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) c.Set(x, y, CaveFloor(x, y, 1));
  // Three shards leaning out of one root.
  static constexpr int kShards[3][4] = {{5, 13, 4, 3}, {9, 13, 8, 1}, {12, 14, 11, 6}};
  for (int s = 0; s < 3; ++s) {
    if (variant == 1 && s == 2) continue;
    int bx = kShards[s][0] + (variant == 2 ? -1 : 0), by = kShards[s][1], tx = kShards[s][2], ty = kShards[s][3];
    for (int y = ty; y <= by; ++y) {
      // Runs from 0 at the tip to 1 at the root, so the tip must lie above the root or this
      // divides by zero. In variant 0 the first shard at y = 8 has f = 0.5 and cx = int(4 + 0.5 +
      // 0.5) = 5, covering columns 4 to 6.
      double f = static_cast<double>(y - ty) / (by - ty);
      int cx = static_cast<int>(tx + (bx - tx) * f + 0.5);
      int half = y - ty < 2 ? 0 : 1;
      for (int x = cx - half; x <= cx + half; ++x)
        c.Set(x, y, x < cx ? kCrystalLight : x > cx ? kCrystalDark : kCrystal);
    }
    c.Set(tx, ty, kCrystalLight);
  }
  for (int x = 3; x < 14; ++x) c.Set(x, 15, kOutline);
}

void PaintStairs(Canvas& c) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t ink;
      if (x <= 1 || x >= 14) ink = (x == 0 || x == 15) ? kOutline : kCaveRock;
      else if (y % 4 == 0) ink = kCaveRockTop;
      else if (y % 4 == 3) ink = kRockDeep;
      else ink = kCaveRockLight;
      // Replaces the treads of the top four rows; the side walls keep their inks.
      if (y < 4 && x > 1 && x < 14) ink = y % 4 == 0 ? kCaveRock : kOutline;  // dark way up
      c.Set(x, y, ink);
    }
}

}  // namespace

CaveTiles BuildCaveTiles(TileSheet& sheet, Map16Set& set) {
  CaveTiles t;
  for (int v = 0; v < 4; ++v) {
    Canvas c(16, 16, kRowCave);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) c.Set(x, y, CaveFloor(x, y, v));
    t.floor[v] = set.Add(sheet, c, 0, 0, kOpen);
  }
  t.rock = CornerSet(sheet, set, kRowCave, [](int m, int x, int y) { return Rock(kCaveRockInks, m, x, y, 0); },
                     [](int m) { return Quadrants(m) >= 2 ? kSolid : kOpen; }, false);
  // RockLumps is called directly, not through Rock, so these tiles have no outline, face or moss.
  for (int v = 0; v < 4; ++v) {
    Canvas c(16, 16, kRowCave);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) c.Set(x, y, RockLumps(kCaveRockInks, x, y, v));
    t.solidRock[v] = set.Add(sheet, c, 0, 0, kSolid);
  }
  t.pool = CornerSet(sheet, set, kRowCave, CavePool,
                     [](int m) { return Quadrants(m) >= 2 ? kSolid : kOpen; }, true);
  for (int v = 0; v < 3; ++v) {
    Canvas c(16, 16, kRowCave);
    PaintCrystal(c, v);
    t.crystal[v] = set.Add(sheet, c, 0, 0, {kBlockedAll | kEventTile});
  }
  {
    Canvas c(16, 16, kRowCave);
    PaintStairs(c);
    t.stairsUp = set.Add(sheet, c, 0, 0, {0, kExitFromBelow});
  }
  return t;
}

}  // namespace varnel::demo
