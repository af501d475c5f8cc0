/*
 * Checks how palette colours are located, converted and stored. A client point picks a cell in a
 * grid of 16 colours per row, and the cell's index picks an RGB value from the working copy.
 * Storing the copy updates the room's colours and its palette bytes.
 */
#include "editing/palette_rules.h"

#include <gtest/gtest.h>

#include "unit/editing/tile_fixture.h"

namespace varnel {
namespace {

using tiletest::FakeHost;
using tiletest::MakeTileRoom;
using tiletest::Request;

TEST(PaletteRules, HoverTextNamesTheSquareAndItsValues) {
  PaletteWorkingCopy working{};
  working[127] = 0x0000F8;
  working[1] = 0x550000;
  // Column 255 / 16 = 15 and row 127 / 16 = 7 give index 7 * 16 + 15 = 127.
  EXPECT_EQ(PaletteHoverText(working, PaletteClientPoint(255, 127)), "Palette 7, Color F (RGB 0000F8, SNES 007C)");
  EXPECT_EQ(PaletteHoverText(working, PaletteClientPoint(16, 15)), "Palette 0, Color 1 (RGB 550000, SNES 0A00)");
  EXPECT_EQ(PaletteHoverText(working, PaletteClientPoint(256, 0)), "");
  EXPECT_EQ(PaletteHoverText(working, PaletteClientPoint(0, 128)), "");
  EXPECT_EQ(PaletteHoverText(working, PaletteClientPoint(-1, 0)), "");  // as unsigned 16 bits: far right
}

TEST(PaletteRules, EveryPointOfTheGridIsInTheRectangleOfItsCell) {
  for (int y = 0; y < kPaletteGridHeight; ++y)
    for (int x = 0; x < kPaletteGridWidth; ++x) {
      const std::optional<PaletteCell> cell = PaletteCellAt({x, y});
      // The && keeps an empty cell from being dereferenced, and ASSERT stops before the next line
      // would do so.
      ASSERT_TRUE(cell && PaletteCellRect(*cell).Contains(x, y)) << x << "," << y;
      ASSERT_EQ(cell->index(), (y / 16) * 16 + x / 16);
    }
  EXPECT_EQ(PaletteCellAt(PaletteClientPoint(0, -1)), std::nullopt);
}

TEST(PaletteRules, SnesValueIsTheStoredBytesReadAsOneNumber) {
  struct Case { uint32_t rgb; uint16_t word, shown; };
  // Green F8 is 31, and 31 << 5 = 0x03E0, stored low byte first as E0 03. The low three bits of a
  // channel are dropped, so 07 gives 0.
  for (Case c : {Case{0xF80000, 0x001F, 0x1F00}, Case{0x00F800, 0x03E0, 0xE003}, Case{0x0000F8, 0x7C00, 0x007C},
                 Case{0xFFFFFF, 0x7FFF, 0xFF7F}, Case{0x070707, 0x0000, 0x0000}}) {
    EXPECT_EQ(SnesWord(c.rgb), c.word) << std::hex << c.rgb;
    EXPECT_EQ(SnesValueShown(c.rgb), c.shown) << std::hex << c.rgb;
  }
}

TEST(PaletteRules, ChosenColoursAreRoundedToSnesPrecision) {
  // Each channel goes to the nearest multiple of 8, halves up, capped at F8: 13 to 10, 0C to 10,
  // FF to F8.
  EXPECT_EQ(SnapChosenColour(0x130CFF), 0x1010F8u);
  PaletteWorkingCopy working{};
  working[0] = SnapChosenColour(0x130CFF);
  EXPECT_EQ(PaletteHoverText(working, PaletteClientPoint(0, 0)), "Palette 0, Color 0 (RGB 1010F8, SNES 427C)");
  EXPECT_EQ(SnapChosenColour(0x7B7CF7), 0x7880F8u);
  EXPECT_EQ(RgbToChooser(0x123456), 0x563412u);
}

TEST(PaletteRules, OkStoresRowsOneToSevenAndNeverRowZero) {
  RoomData room = MakeTileRoom();
  // RowColours holds the current row, so row 3 must be current for the edit below to appear there.
  room.CurrentPaletteRow = 3;
  std::vector<uint8_t> before = room.palette.bytes;
  PaletteWorkingCopy working = room.PaletteColours;
  working[5] = 0x808080;        // row 0: shown everywhere, never stored
  working[3 * 16 + 2] = 0xF80000;  // row 3, colour 2 = Palette word 34
  StorePaletteWorkingCopy(room, working);
  EXPECT_EQ(room.PaletteColours, working);
  EXPECT_EQ(room.RenderColours[5], 0x808080u);
  EXPECT_EQ(room.RenderColours[3 * 16], 0u);
  EXPECT_EQ(room.RowColours[2], 0xF80000u);
  EXPECT_EQ(room.palette.ReadWord(34 * 2), 0x001F);
  // Index 50 less the 16 unstored colours is word 34. Comparing the whole block also proves that
  // the row 0 change reached no byte.
  before[34 * 2] = 0x1F;
  before[34 * 2 + 1] = 0x00;
  EXPECT_EQ(room.palette.bytes, before);
}

}  // namespace
}  // namespace varnel
