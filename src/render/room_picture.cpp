/*
 * Draws a room's blocks straight into a picture, sharing block rows out through ForEachRow.
 */
#include "render/room_picture.h"

#include <algorithm>

#include "render/block_renderer.h"
#include "render/render_threads.h"

namespace varnel {

void RenderRoomRows(const RoomData& room, const ViewSettings& settings, RenderTarget& target, int firstBlockRow) {
  if (!target.pixels || target.rowLength < kRoomPixels || firstBlockRow < 0) return;
  const BlockSources src = GetBlockSources(room);
  // Zero or less once firstBlockRow reaches 64, and ForEachRow then draws nothing; a height of 100
  // gives 3 rows.
  const int rows = std::min(target.height / 32, kRoomBlocks - firstBlockRow);
  ForEachRow(rows, [&](int row) {
    // Rows may run at the same time, so each writes only its own 32 lines.
    DrawBlockRowFrom(src, settings, target, 0, row * 32, 0, firstBlockRow + row, kRoomBlocks);
  });
}

void RenderRoomPicture(const RoomData& room, const ViewSettings& settings, uint32_t* pixels) {
  RenderTarget target{pixels, kRoomPixels, kRoomPixels};
  RenderRoomRows(room, settings, target, 0);
}

}  // namespace varnel
