#pragma once
// The copies the tile editors edit: the 8x8 tile's pixels, the 16x16 tile's Map_16 and Map_Dir
// records, one Background entry. Edits change the copy only; these operations read a copy from
// the room and write it back (F1) or paste it over another element.
//
// The 16x16 selection is the paint brush of the map too, so it lives in RoomData::selection
// (selected16x16, tile16x16Selected, words16x16, attributes16x16, quadrant16x16). The selected
// 8x8 tile number lives there as well (selected8x8), since UnloadRoom resets it.

#include <array>
#include <cstdint>

#include "room/room_data.h"

namespace varnel {

// The 8x8 editor's selection; its tile number is RoomData::selection.selected8x8.
struct Tile8x8Selection {
  bool selected = false;           // set by the first selection, never cleared
  std::array<uint8_t, 64> pixels{};  // edit buffer: colour indices 0-15, row by row
};

// The background editor's selection. Room loads keep it as it is: F1 then writes the old entry
// to the same offset of the new room.
struct BackTileSelection {
  bool selected = false;  // set by the first selection, never cleared
  uint32_t offset = 0;    // byte offset of the entry in Background, even, 0 to 0xFFE
  uint16_t entry = 0;     // copy of the TileWord
};

// 8x8: copies the 64 pixels of GFX tile n (0-1023) into the edit buffer and makes n the
// selected tile.
void Load8x8Selection(const RoomData& room, Tile8x8Selection& selection, int tile);
// Stores the edit buffer into GFX tile `tile` and its TilePixels (F1 and the right-button paste).
// Nothing while no room is loaded.
void Store8x8Selection(RoomData& room, const Tile8x8Selection& selection, int tile);

// 16x16: Select16x16Tile (editing/select16x16.h) takes the copy.
// Writes the selection's words and attributes into the records of tile `tile` (masked).
void Store16x16Selection(RoomData& room, const TileSelections& selection, int tile);
// Quadrant paste: words[target] = words[current quadrant].
void Paste16x16Quadrant(TileSelections& selection, int targetQuadrant);

// Background: the entry at byte offset (masked to the buffer) becomes the selection.
void LoadBackSelection(const RoomData& room, BackTileSelection& selection, uint32_t offset);
void StoreBackSelection(RoomData& room, const BackTileSelection& selection, uint32_t offset);

// Raw 8x8 paste: the tile number of `word` replaced by `tile`; flips, priority and palette kept.
inline uint16_t ReplaceTileNumber(uint16_t word, int tile) {
  return static_cast<uint16_t>((word & ~kTileNumberMask) | (static_cast<uint32_t>(tile) & kTileNumberMask));
}

}  // namespace varnel
