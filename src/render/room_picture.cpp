#include "render/room_picture.h"

#include "render/block_renderer.h"

namespace varnel {

void RenderRoomRows(const RoomData& room, const ViewSettings& settings, RenderTarget& target, int firstBlockRow) {
  if (!target.pixels || target.rowLength < kRoomPixels || firstBlockRow < 0) return;
  const BlockSources src = GetBlockSources(room);
  for (int row = 0; row < target.height / 32 && firstBlockRow + row < kRoomBlocks; ++row)
    for (int bx = 0; bx < kRoomBlocks; ++bx) DrawBlockFrom(src, settings, target, bx * 32, row * 32, bx, firstBlockRow + row);
}

void RenderRoomPicture(const RoomData& room, const ViewSettings& settings, uint32_t* pixels) {
  RenderTarget target{pixels, kRoomPixels, kRoomPixels};
  RenderRoomRows(room, settings, target, 0);
}

}  // namespace varnel
