#pragma once
// The room's 1024 8x8 tiles as one PNG "tile sheet" of 128 x 512 pixels, both ways (libpng).
//
// Sheet pixels: tile t sits at column t % 16, row t / 16 of 8 x 8 cells, so pixel (x, y) of the
// sheet is pixel (x % 8, y % 8) of tile (y / 8) x 16 + x / 8. The sheet is written indexed, each
// pixel its colour index 0 to 15 and the PNG's palette the 16 colours of one palette row, so a
// pixel editor in indexed mode keeps the indices as they are.
//
// Reading takes any PNG of the right size: an indexed sheet whose palette is the row (at SNES
// precision) keeps its indices; any other sheet is read by colour, each pixel taking the lowest
// index of the row with its colour at SNES precision (alpha 0 is index 0). libpng runs with
// limits, so a hostile file costs a bounded amount of memory and time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "room/room_data.h"

namespace varnel {

inline constexpr int kSheetWidth = 128;   // sheet pixels: 16 tiles
inline constexpr int kSheetHeight = 512;  // 64 tiles
inline constexpr int kSheetColumns = kSheetWidth / 8;
// A tile sheet file is never near this; anything larger is refused before libpng sees it.
inline constexpr size_t kMaxSheetFileSize = 8u << 20;

using RowPalette = std::array<uint32_t, 16>;  // 0x00RRGGBB

// Row `row` (0 to 7) of the room's PaletteColours: colour 0 is the row's real colour 0.
RowPalette PaletteRow(const RoomData& room, int row);

// The byte of a TilePixels-layout buffer (64 bytes per tile) that sheet pixel (x, y) is.
inline size_t SheetPixelOffset(int x, int y) {
  const int tile = (y / 8) * kSheetColumns + x / 8;
  return static_cast<size_t>(tile) * 64 + static_cast<size_t>((y % 8) * 8 + x % 8);
}

// The room's tiles (from TilePixels) as an indexed PNG with `palette`. False when libpng could
// not be started.
bool EncodeTileSheet(const RoomData& room, const RowPalette& palette, std::vector<uint8_t>& png);

// Reads a tile sheet into `pixels` (kTileCount x 64 bytes, the TilePixels layout) with the
// colours of palette row `rowNumber` (`palette`). False with `error` set to one sentence (no
// file name) when the data is not a PNG, not 128 x 512, has an index above 15 or a colour that
// is not in the row.
bool DecodeTileSheet(const uint8_t* data, size_t size, const RowPalette& palette, int rowNumber,
                     std::vector<uint8_t>& pixels, std::string& error);

}  // namespace varnel
