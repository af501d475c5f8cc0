/*
 * Maps pointer positions to palette squares, converts colours to their SNES forms for display, and
 * writes an edited working copy back to the room.
 */
#include "editing/palette_rules.h"

#include "editing/tile_editor_actions.h"
#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

int PaletteGridIndex(int x, int y) {
  if (x < 0 || y < 0 || x >= kPaletteGridWidth || y >= kPaletteGridHeight) return -1;
  // Pointer (35, 20) gives 1 x 16 + 2 = 18: row 1, colour 2.
  return (y / 16) * 16 + x / 16;
}

uint16_t SnesWord(uint32_t rgb) { return RgbToBgr555(rgb); }

uint16_t SnesValueShown(uint32_t rgb) {
  uint16_t w = SnesWord(rgb);
  // The word 0x7C1F is shown as 1F7C.
  return static_cast<uint16_t>(((w & 0xFF) << 8) | (w >> 8));
}

std::string PaletteHoverText(const PaletteWorkingCopy& working, int x, int y) {
  // The mask turns -1 into 65535, which lies outside the grid, so the text is empty.
  int i = PaletteGridIndex(x & 0xFFFF, y & 0xFFFF);
  if (i < 0) return {};
  uint32_t s = working[static_cast<size_t>(i)];
  return Format("Palette %X, Color %X (RGB %06X, SNES %04X)", static_cast<unsigned>(i / 16),
                static_cast<unsigned>(i % 16), static_cast<unsigned>(s), static_cast<unsigned>(SnesValueShown(s)));
}

uint32_t SnapChosenColour(uint32_t rgb) { return ChooserToRgb(SnapToSnesColour(RgbToChooser(rgb & 0xFFFFFF))); }

void StorePaletteWorkingCopy(RoomData& room, const PaletteWorkingCopy& working) {
  room.PaletteColours = working;
  // Palette holds rows 1 to 7 only; with no room loaded there is no Palette to write.
  if (room.palette.present()) ColoursToPalette(room);
  // Both tables are rebuilt last, after the new colours are in place.
  BuildRenderColours(room);
  LoadRowColours(room);
}

}  // namespace varnel
