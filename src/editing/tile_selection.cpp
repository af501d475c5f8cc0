/*
 * Moves tile data between the room and the copies being edited. Loads fill a selection from the
 * room and stores write it back to a target passed separately, so the same store serves both
 * writing back and pasting onto another element.
 */
#include "editing/tile_selection.h"

#include "room/tile_formats.h"

namespace varnel {

// The room is const here, so this fills the pixels but does not record the tile number; pixels
// past the end of TilePixels read as 0.
void Load8x8Selection(const RoomData& room, Tile8x8Selection& selection, int tile) {
  tile &= kTileNumberMask;
  size_t base = static_cast<size_t>(tile) * 64;
  for (size_t i = 0; i < 64; ++i)
    selection.pixels[i] = base + i < room.TilePixels.size() ? room.TilePixels[base + i] : 0;
  selection.selected = true;
}

void Store8x8Selection(RoomData& room, const Tile8x8Selection& selection, int tile) {
  tile &= kTileNumberMask;
  // All 64 pixels of the tile must exist: tile 2 needs at least 192 entries in TilePixels.
  if (!room.RoomLoaded || room.TilePixels.size() < static_cast<size_t>(tile + 1) * 64 || !room.gfx.present()) return;
  PixelsToTile(room, tile, selection.pixels.data());
}

void Store16x16Selection(RoomData& room, const TileSelections& selection, int tile) {
  uint32_t n = static_cast<uint32_t>(tile);
  for (int q = 0; q < 4; ++q) room.map16.WriteWord(Map16EntryOffset(n, q), selection.words16x16[q]);
  for (uint32_t i = 0; i < 4; ++i) room.mapDir.WriteByte(MapDirRecordOffset(n) + i, selection.attributes16x16[i]);
}

// Masking with 3 keeps both indices inside the four words.
void Paste16x16Quadrant(TileSelections& selection, int targetQuadrant) {
  selection.words16x16[targetQuadrant & 3] = selection.words16x16[selection.quadrant16x16 & 3];
}

void LoadBackSelection(const RoomData& room, BackTileSelection& selection, uint32_t offset) {
  selection.offset = offset & kBackgroundMask;
  selection.entry = room.background.ReadWord(selection.offset);
  selection.selected = true;
}

void StoreBackSelection(RoomData& room, const BackTileSelection& selection, uint32_t offset) {
  room.background.WriteWord(offset & kBackgroundMask, selection.entry);
}

}  // namespace varnel
