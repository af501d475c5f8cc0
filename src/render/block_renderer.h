#pragma once
// The tile-layer renderer behind DrawBlock: the structure buffers it reads, checked once per
// call, and the block drawing itself.

#include <cstddef>
#include <cstdint>

#include "render/render_target.h"
#include "room/room_data.h"
#include "room/view_state.h"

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
};

BlockSources GetBlockSources(const RoomData& room);

// Draws room block (bx, by) (0..63) with its top-left corner at picture pixel (px, py). The
// caller guarantees the 32 x 32 square lies inside the target.
void DrawBlockFrom(const BlockSources& src, const ViewSettings& settings, RenderTarget& target, int px, int py, int bx,
                   int by);

}  // namespace varnel
