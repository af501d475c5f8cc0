/*
 * Draws a stamp by packing its tiles into a scratch map and block table, then running the block
 * drawing on these with the room's other sources. Each pass fills the table with as many block
 * rows as fit, draws them into a strip and copies the strip's visible part into the picture. The
 * room itself is only read.
 */
#include "editing/stamp_picture.h"

#include <algorithm>
#include <cstring>

#include "render/block_renderer.h"

namespace varnel {

std::vector<uint32_t> RenderStampPicture(const RoomData& room, const Stamp& stamp) {
  if (stamp.Empty()) return {};
  const int width = stamp.width * 16, height = stamp.height * 16;
  std::vector<uint32_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  // The stamp is drawn as a map of its own: its tiles laid into blocks of a scratch Map and Map_32,
  // each block its own number, as many block rows at a time as the table holds.
  const int blocksAcross = (stamp.width + 1) / 2, blocksDown = (stamp.height + 1) / 2;
  // Block numbers must stay below the table's size, so a tall stamp takes several passes, each
  // numbering its blocks from 0 again.
  const int rowsPerPass = std::min(blocksDown, kMap32MaxBlocks / blocksAcross);
  std::vector<uint8_t> map(kMapCapacity), map32(kMap32Capacity);
  std::vector<uint32_t> strip(static_cast<size_t>(blocksAcross) * 32 * static_cast<size_t>(rowsPerPass) * 32);
  BlockSources src = GetBlockSources(room);
  src.map = map.data();
  src.map32 = map32.data();
  ViewSettings settings;  // the foreground alone, no markers
  settings.ShowForeground = true;
  settings.ShowBackground = settings.PriorityView = false;
  settings.ShowEventTiles = settings.ShowDirectionTiles = settings.ShowExitTiles = false;
  // Low byte first: 0x0123 is stored as 23 01.
  auto put = [](std::vector<uint8_t>& bytes, uint32_t offset, uint16_t v) {
    bytes[offset] = static_cast<uint8_t>(v);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
  };
  for (int firstRow = 0; firstRow < blocksDown; firstRow += rowsPerPass) {
    const int rows = std::min(rowsPerPass, blocksDown - firstRow);
    std::fill(map32.begin(), map32.end(), 0);
    for (int by = 0; by < rows; ++by)
      for (int bx = 0; bx < blocksAcross; ++bx) {
        const int block = by * blocksAcross + bx;
        put(map, MapEntryOffset(bx, by), static_cast<uint16_t>(block));
        for (int q = 0; q < 4; ++q) {
          const int tx = bx * 2 + q % 2, ty = (firstRow + by) * 2 + q / 2;
          // Cells past an odd right or bottom edge get tile 0; the copy below leaves them out.
          const uint16_t tile = tx < stamp.width && ty < stamp.height ? stamp.At(tx, ty) : 0;
          put(map32, Map32EntryOffset(static_cast<uint32_t>(block), q), tile);
        }
      }
    RenderTarget target{strip.data(), blocksAcross * 32, rows * 32};
    for (int by = 0; by < rows; ++by) DrawBlockRowFrom(src, settings, target, 0, by * 32, 0, by, blocksAcross);
    // A 5x3 stamp takes 3x2 blocks: drawn in one pass that is 96x64 pixels, of which 80x48 are
    // copied, row by row because the strip is wider than the picture.
    const int top = firstRow * 32, shownRows = std::min(rows * 32, height - top);
    for (int y = 0; y < shownRows; ++y)
      std::memcpy(&picture[static_cast<size_t>(top + y) * static_cast<size_t>(width)],
                  &strip[static_cast<size_t>(y) * static_cast<size_t>(target.rowLength)], static_cast<size_t>(width) * 4);
  }
  return picture;
}

}  // namespace varnel
