/*
 * Turns pointer positions into grid squares and colours into SNES words and texts, and stores the
 * edited colours in the room. Storing replaces the room's colours first, because the steps after
 * it work from them.
 */
#include "editing/palette_rules.h"

#include "editing/tile_editor_actions.h"
#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

std::optional<PaletteCell> PaletteCellAt(PalettePoint p) {
  // Negative points are refused before the division, since -5 / 16 is 0 in C++ and would pick the
  // first column.
  if (p.x < 0 || p.y < 0 || p.x >= kPaletteGridWidth || p.y >= kPaletteGridHeight) return std::nullopt;
  return PaletteCell{p.y / 16, p.x / 16};
}

uint16_t SnesWord(uint32_t rgb) { return RgbToBgr555(rgb); }

uint16_t SnesValueShown(uint32_t rgb) {
  uint16_t w = SnesWord(rgb);
  // A word of 0x7C1F is shown as 1F7C.
  return static_cast<uint16_t>(((w & 0xFF) << 8) | (w >> 8));
}

std::string PaletteHoverText(const PaletteWorkingCopy& working, PalettePoint p) {
  const std::optional<PaletteCell> cell = PaletteCellAt(p);
  if (!cell) return {};
  uint32_t s = working[static_cast<size_t>(cell->index())];
  return Format("Palette %X, Color %X (RGB %06X, SNES %04X)", static_cast<unsigned>(cell->row),
                static_cast<unsigned>(cell->colour), static_cast<unsigned>(s),
                static_cast<unsigned>(SnesValueShown(s)));
}

uint32_t SnapChosenColour(uint32_t rgb) { return ChooserToRgb(SnapToSnesColour(RgbToChooser(rgb & 0xFFFFFF))); }

void StorePaletteWorkingCopy(RoomData& room, const PaletteWorkingCopy& working) {
  room.PaletteColours = working;
  // Palette holds rows 1 to 7 only; with no room loaded there is no Palette to write.
  if (room.palette.present()) ColoursToPalette(room);
  BuildRenderColours(room);
  LoadRowColours(room);
}

}  // namespace varnel
