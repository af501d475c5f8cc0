#pragma once
// Small deterministic painting helpers for the sample ROM's pixel art. Everything here is
// tile-periodic: textures depend only on the position inside a 16x16 tile, so repeated tiles
// are identical and the tile pools can share them.

#include <cstdint>

namespace varnel::demo {

// A well-mixed 32-bit hash of two coordinates and a seed.
uint32_t Hash(int x, int y, uint32_t seed);
// Hash as a fraction in [0, 1).
double Hash01(int x, int y, uint32_t seed);

// Corners of a 16x16 tile in a two-terrain set: bit 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right.
inline constexpr int kCornerTL = 1, kCornerTR = 2, kCornerBL = 4, kCornerBR = 8;
// The corner mask seen after mirroring the tile.
int MirrorCorners(int mask, bool horizontal, bool vertical);

// How much of the second terrain pixel (x, y) of a tile (0 to 15) holds: the corners
// interpolated, plus a wobble that vanishes at the tile's edges so neighbours always meet.
double CornerField(int mask, int x, int y, uint32_t seed, double wobble);
// The corner whose quadrant holds pixel (x, y), as a mask bit (x, y clamped to the tile).
int QuadrantCorner(int x, int y);

// Grass texture of one of four variants at pixel (x, y) of a tile: a colour index of the
// shared grass shades (see demo_palette.h).
uint8_t GrassAt(int x, int y, int variant);

}  // namespace varnel::demo
