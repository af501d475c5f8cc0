#pragma once
// The rules of the "Edit Map Palette" dialog: its grid of 8 rows x 16 colours, the texts it
// shows for the colour under the pointer, the rounding of a chosen colour and what OK stores.
//
// Grid positions are client pixels of the dialog: square (row r, colour c) covers
// [16c, 16c + 16) x [16r, 16r + 16).

#include <array>
#include <cstdint>
#include <string>

#include "room/room_data.h"

namespace varnel {

using PaletteWorkingCopy = std::array<uint32_t, 128>;  // 0x00RRGGBB, index row x 16 + colour

inline constexpr int kPaletteGridWidth = 256;
inline constexpr int kPaletteGridHeight = 128;

// Index row x 16 + colour of the square under (x, y), or -1 outside the grid.
int PaletteGridIndex(int x, int y);
// The SNES word of an 0x00RRGGBB colour (each channel truncated to 5 bits).
uint16_t SnesWord(uint32_t rgb);
// The SNES value as the dialog shows it: the word's two bytes exchanged, i.e. the two bytes as
// stored in the ROM read as one number.
uint16_t SnesValueShown(uint32_t rgb);
// The status line for pointer position (x, y): "Palette %X, Color %X (RGB %06X, SNES %04X)"
// inside the grid, empty outside.
std::string PaletteHoverText(const PaletteWorkingCopy& working, int x, int y);

// 0x00RRGGBB <-> the chooser's 0x00BBGGRR.
inline uint32_t RgbToChooser(uint32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
inline uint32_t ChooserToRgb(uint32_t chooser) { return RgbToChooser(chooser); }
// A colour the user chose (0x00RRGGBB) rounded to SNES precision, as the working copy keeps it.
uint32_t SnapChosenColour(uint32_t rgb);

// OK: PaletteColours = the working copy (row 0 included), rows 1 to 7 stored into Palette, the
// render and row colours rebuilt.
void StorePaletteWorkingCopy(RoomData& room, const PaletteWorkingCopy& working);

}  // namespace varnel
