/*
 * Empties the room workspace and converts between block positions and Map entries, which are
 * stored screen by screen, 8 x 8 blocks each.
 */
#include "room/room_data.h"

namespace varnel {

void UnloadRoom(RoomData& room) {
  room.RoomLoaded = false;
  room.selection.selected8x8 = 0;
  room.selection.selected16x16 = 0;
  for (DataBlock* block : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir,
                           &room.palette, &room.header})
    block->Release();
  room.TilePixels.clear();
  // clear alone would keep the memory.
  room.TilePixels.shrink_to_fit();
}

uint32_t MapEntryOffset(int bx, int by) {
  // Block (9, 1) is in screen 1: 64 + 8 + 1 = entry 73, byte 146.
  uint32_t entry = static_cast<uint32_t>(((by / 8) * 8 + bx / 8) * 64 + (by % 8) * 8 + (bx % 8));
  return (entry * 2) & (kMapCapacity - 1);
}

Rect MapCellBox(int cell) {
  // Cell = ((by / 8) x 8 + bx / 8) x 64 + (by mod 8) x 8 + (bx mod 8): screens of 8 x 8 blocks.
  const int screen = (cell / 64) % 64, within = cell % 64;
  // Cell 73 gives back block (9, 1), the box from (288, 32) to (320, 64).
  const int bx = (screen % 8) * 8 + within % 8, by = (screen / 8) * 8 + within / 8;
  return {bx * kBlockPixels, by * kBlockPixels, (bx + 1) * kBlockPixels, (by + 1) * kBlockPixels};
}

}  // namespace varnel
