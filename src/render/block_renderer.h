#pragma once
// The tile-layer renderer behind DrawBlock: the structure buffers it reads, checked once per
// call, and the block drawing itself.

#include <cstddef>
#include <cstdint>

#include "render/render_target.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

// Read-only views of the buffers DrawBlock reads, each at least its structure's capacity (an
// absent or short buffer is replaced by zeros), so masked entry offsets are always inside.
struct BlockSources {
  const uint8_t* map;         // kMapCapacity bytes
  const uint8_t* map32;       // kMap32Capacity
  const uint8_t* map16;       // kMap16Capacity
  const uint8_t* background;  // kBackgroundCapacity
  const uint8_t* mapDir;      // kMapDirCapacity
  const uint8_t* tilePixels;  // kTileCount * 64
  const uint32_t* colours;    // RenderColours, 128 entries
  // RenderColours split into byte planes, palette row r at [r]: what the vector path looks
  // colours up in, 16 pixels at a time.
  alignas(16) uint8_t blue[8][16];
  alignas(16) uint8_t green[8][16];
  alignas(16) uint8_t red[8][16];
};

BlockSources GetBlockSources(const RoomData& room);

// Draws room block (bx, by) (0..63) with its top-left corner at picture pixel (px, py). The
// caller guarantees the 32 x 32 square lies inside the target.
void DrawBlockFrom(const BlockSources& src, const ViewSettings& settings, RenderTarget& target, int px, int py, int bx,
                   int by);

// The same pixels as DrawBlockFrom for `count` neighbouring blocks (bx, by), (bx + 1, by), ...
// drawn from picture pixel (px, py) rightwards, one 8-pixel row of cells across all of them at
// a time so that the picture is written row by row.
void DrawBlockRowFrom(const BlockSources& src, const ViewSettings& settings, RenderTarget& target, int px, int py,
                      int bx, int by, int count);

// Cells are drawn with the widest vector instructions the processor has (AVX-512 with byte
// permutes, else AVX2), else with portable code; every path gives the same pixels. Turning the
// vector cells off lets tests and benchmarks check the portable ones. Returns whether vector
// cells are now in use.
bool UseVectorCells(bool on);

enum class CellPath { Portable, Avx2, Avx512 };
// Draws cells with the given path from now on; false (nothing changed) when this processor
// cannot run it.
bool UseCellPath(CellPath path);

}  // namespace varnel
