/*
 * Loads one tile's four Map_16 words and four Map_Dir bytes into the shared selection; the room's
 * tables are only read.
 */
#include "editing/select16x16.h"

namespace varnel {

void Select16x16Tile(const RoomData& room, TileSelections& sel, int tile) {
  auto n = static_cast<uint32_t>(tile);
  for (int q = 0; q < 4; ++q) sel.words16x16[q] = room.map16.ReadWord(Map16EntryOffset(n, q));
  for (int b = 0; b < 4; ++b) sel.attributes16x16[b] = room.mapDir.ReadByte(MapDirRecordOffset(n) + b);
  sel.selected16x16 = tile;
  sel.quadrant16x16 = 0;
  sel.tile16x16Selected = true;
  // Rises even when the same tile is picked again.
  ++sel.selectionSerial16x16;
}

}  // namespace varnel
