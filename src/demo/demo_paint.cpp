/*
 * Computes repeatable per-pixel values for 16x16 tiles, with no stored state, so calls can come in
 * any order. Hash is the source of all variation: Hash01 scales it to a fraction, TileNoise blends
 * those fractions, and CornerField adds the noise to its interpolated corners. GrassAt places
 * tufts and specks straight from the hash.
 */
#include "demo/demo_paint.h"

#include <algorithm>
#include <cmath>

#include "demo/demo_palette.h"

namespace varnel::demo {

uint32_t Hash(int x, int y, uint32_t seed) {
  // Unsigned wraparound keeps negative coordinates well defined.
  uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// Keeps the top 24 bits, so the largest result is 16777215/16777216, just below 1.
double Hash01(int x, int y, uint32_t seed) { return (Hash(x, y, seed) >> 8) / 16777216.0; }

// Mask 5 (both left corners) mirrored horizontally becomes 10 (both right corners).
int MirrorCorners(int mask, bool horizontal, bool vertical) {
  int tl = mask & 1, tr = (mask >> 1) & 1, bl = (mask >> 2) & 1, br = (mask >> 3) & 1;
  if (horizontal) {
    std::swap(tl, tr);
    std::swap(bl, br);
  }
  if (vertical) {
    std::swap(tl, bl);
    std::swap(tr, br);
  }
  return tl | tr << 1 | bl << 2 | br << 3;
}

namespace {

// Smooth value noise on a 4-pixel lattice inside one tile.
double TileNoise(double x, double y, uint32_t seed) {
  double gx = x / 4.0, gy = y / 4.0;
  int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  double fx = gx - ix, fy = gy - iy;
  // Smoothstep flattens the slope at lattice points, which avoids creases between cells.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto v = [&](int a, int b) { return Hash01(a, b, seed) * 2 - 1; };
  double top = v(ix, iy) * (1 - fx) + v(ix + 1, iy) * fx;
  double bottom = v(ix, iy + 1) * (1 - fx) + v(ix + 1, iy + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

}  // namespace

double CornerField(int mask, int x, int y, uint32_t seed, double wobble) {
  double u = (x + 0.5) / 16.0, w = (y + 0.5) / 16.0;
  double tl = mask & 1, tr = (mask >> 1) & 1, bl = (mask >> 2) & 1, br = (mask >> 3) & 1;
  double v = (1 - u) * (1 - w) * tl + u * (1 - w) * tr + (1 - u) * w * bl + u * w * br;
  const double pi = 3.14159265358979323846;
  // Near 1 mid-tile; at x = 0, u is 0.03125 and its sine only about 0.098.
  double taper = std::sin(pi * u) * std::sin(pi * w);
  return v + wobble * taper * TileNoise(x, y, seed);
}

int QuadrantCorner(int x, int y) {
  x = std::clamp(x, 0, 15);
  y = std::clamp(y, 0, 15);
  // Pixel (9, 3) gives 1 << 1 = 2, top right.
  return 1 << ((x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0));
}

uint8_t GrassAt(int x, int y, int variant) {
  using namespace ink;
  // Four tufts per tile, kept inside so that they never cross into a neighbour.
  for (int t = 0; t < 4; ++t) {
    // tx is 2 to 13 and ty 3 to 13, so a tuft, one pixel wider each side and two taller, stays
    // within columns 1 to 14 and rows 1 to 13. Where tufts overlap, the lowest t wins.
    int tx = 2 + static_cast<int>(Hash(t, variant, 71) % 12);
    int ty = 3 + static_cast<int>(Hash(t, variant, 72) % 11);
    int dx = x - tx, dy = y - ty;
    if (dy == -2 && dx == 0) return kGrassTip;
    if (dy == -1 && (dx == -1 || dx == 1)) return dx < 0 ? kGrassLight : kGrassTip;
    if (dy == -1 && dx == 0) return kGrassLight;
    if (dy == 0 && dx >= -1 && dx <= 1) return kGrassShadow;
  }
  // Outside the tufts, about 7% of pixels turn light and 4% shadow.
  double h = Hash01(x, y, 31 + variant * 7);
  if (h < 0.07) return kGrassLight;
  if (h < 0.11) return kGrassShadow;
  return kGrass;
}

}  // namespace varnel::demo
