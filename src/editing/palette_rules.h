#pragma once
// The rules of the "Edit Map Palette" dialog: its grid of 8 rows x 16 colours, the texts it
// shows for the colour under the pointer, the rounding of a chosen colour and what OK stores.
//
// Positions are palette points, client pixels of the dialog: square (row r, colour c) of the
// grid covers [16c, 16c + 16) x [16r, 16r + 16).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "geometry/geometry.h"
#include "room/room_data.h"

namespace varnel {

using PaletteWorkingCopy = std::array<uint32_t, 128>;  // 0x00RRGGBB, index row x 16 + colour

inline constexpr int kPaletteGridWidth = 256;
inline constexpr int kPaletteGridHeight = 128;

// Client pixels of the dialog, each coordinate taken as an unsigned 16-bit value (a position left
// of or above the dialog is far to the right or below, outside the grid).
struct PalettePoint {
  int x = 0, y = 0;
  bool operator==(const PalettePoint&) const = default;
};
// The dialog's mouse position as a palette point.
inline PalettePoint PaletteClientPoint(int x, int y) { return {x & 0xFFFF, y & 0xFFFF}; }

// A square of the grid: palette row 0-7 and colour 0-15.
struct PaletteCell {
  int row = 0, colour = 0;
  int index() const { return row * 16 + colour; }  // into a PaletteWorkingCopy
  bool operator==(const PaletteCell&) const = default;
};
// The square under `p`, none outside the grid; and a square's rectangle (client pixels).
std::optional<PaletteCell> PaletteCellAt(PalettePoint p);
inline Rect PaletteCellRect(PaletteCell cell) {
  return {cell.colour * 16, cell.row * 16, cell.colour * 16 + 16, cell.row * 16 + 16};
}

// The SNES word of an 0x00RRGGBB colour (each channel truncated to 5 bits).
uint16_t SnesWord(uint32_t rgb);
// The SNES value as the dialog shows it: the word's two bytes exchanged, i.e. the two bytes as
// stored in the ROM read as one number.
uint16_t SnesValueShown(uint32_t rgb);
// The status line for pointer position `p`: "Palette %X, Color %X (RGB %06X, SNES %04X)" inside
// the grid, empty outside.
std::string PaletteHoverText(const PaletteWorkingCopy& working, PalettePoint p);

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
