/*
 * Checks the conversions between packed tile attributes and the values shown in edit fields, in
 * both directions. One pair handles the 16-bit word of an 8x8 tile, the other the four Map_Dir
 * bytes of a 16x16 tile. Unchanged fields must give back the same bits, and any text must yield a
 * value that fits its field.
 */
#include "editing/attribute_rules.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(Attributes8x8, RoundTripKeepsTheTileNumber) {
  // 0x1C05 is tile 5 with palette row 7 in bits 10 to 12.
  TileWordFields f = TileWordToFields(0x1C05);
  EXPECT_FALSE(f.flipX || f.flipY || f.priority);
  EXPECT_EQ(f.palette, "7");
  EXPECT_EQ(FieldsToTileWord(0x1C05, f), 0x1C05);
  f.flipX = f.flipY = true;
  // The two flips are the top bits: 0x1C05 + 0x4000 + 0x8000 = 0xDC05.
  EXPECT_EQ(FieldsToTileWord(0x1C05, f), 0xDC05);
  TileWordFields g = TileWordToFields(0xFFFF);
  EXPECT_TRUE(g.flipX && g.flipY && g.priority);
  EXPECT_EQ(FieldsToTileWord(0xFFFF, g), 0xFFFF);
}

TEST(Attributes8x8, PaletteFieldIsClampedAndUnreadableGivesZero) {
  struct Case { const char* text; int row; };
  // Leading digits count and the rest is ignored. Values above 7 are clamped, not cut to three
  // bits: "9" gives 7, where masking would give 1.
  for (Case c : {Case{"9", 7}, Case{"0", 0}, Case{"", 0}, Case{"abc", 0}, Case{" 3", 3}, Case{"5x", 5},
                 Case{"99999999999999", 7}}) {
    TileWordFields f;
    f.palette = c.text;
    EXPECT_EQ(FieldsToTileWord(0x03FF, f), 0x03FF | (c.row << 10)) << c.text;
  }
}

TEST(Attributes16x16, ExitKindsAreListedInTheirValueOrder) {
  EXPECT_STREQ(kExitKindNames[0], "No Exit");
  EXPECT_STREQ(kExitKindNames[1], "Exit from Below");
  EXPECT_STREQ(kExitKindNames[5], "Fall");
  EXPECT_STREQ(kExitKindNames[10], "Warp from Left");
  EXPECT_STREQ(kExitKindNames[11], "Exit");
  // The kind is stored in four bits, so all 16 values need a name.
  for (int i = 12; i < 16; ++i) EXPECT_STREQ(kExitKindNames[i], "Do Not Use!");
}

TEST(Attributes16x16, FieldsMapEveryBitAndRoundTrip) {
  // 0x11 splits into exit kind 1 in the high half and the first right-hand bit in the low half.
  MapDirFields f = MapDirToFields({0x00, 0x11, 0x00, 0x00});
  EXPECT_FALSE(f.fromRight || f.fromLeft || f.fromBelow || f.fromAbove || f.event);
  EXPECT_EQ(f.exitKind, 1);
  EXPECT_EQ(f.rightBits, (std::array<bool, 4>{true, false, false, false}));
  EXPECT_EQ(f.byte3, "0");
  EXPECT_EQ(FieldsToMapDir(f), (std::array<uint8_t, 4>{0x00, 0x11, 0x00, 0x00}));

  MapDirFields g = MapDirToFields({0x81, 0x08, 0xAB, 0x07});
  EXPECT_TRUE(g.fromRight);
  EXPECT_EQ(g.leftBits, (std::array<bool, 3>{true, false, false}));  // "Bit 1 (?)" is bit 7
  EXPECT_EQ(g.rightBits, (std::array<bool, 4>{false, false, false, true}));
  EXPECT_EQ(g.byte3, "AB");
  EXPECT_EQ(g.byte4, "7");
  // Each of the four bytes takes all 256 values during the loop, so a bit lost in any of them
  // fails.
  for (int v = 0; v < 256; ++v) {
    std::array<uint8_t, 4> bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v),
                                 static_cast<uint8_t>(v ^ 0x5A)};
    ASSERT_EQ(FieldsToMapDir(MapDirToFields(bytes)), bytes) << v;
  }

  MapDirFields h;
  h.exitKind = 10;  // "Warp from Left"
  h.event = true;
  // The event flag is bit 4 of the first byte, and kind 10 becomes 0xA0 in the second.
  EXPECT_EQ(FieldsToMapDir(h), (std::array<uint8_t, 4>{0x10, 0xA0, 0, 0}));
}

TEST(Attributes16x16, HexFieldsReadLikePercentXAndKeepTheLowByte) {
  struct Case { const char* text; uint8_t stored; };
  // Reading stops at the first character that is not a hex digit, so "7g9" gives 7. Larger values
  // lose their upper bits: 0x1FF becomes 0xFF.
  for (Case c : {Case{"1FF", 0xFF}, Case{"zz", 0}, Case{"", 0}, Case{" 3c", 0x3C}, Case{"0x1A", 0x1A},
                 Case{"7g9", 7}, Case{"-1", 0xFF}, Case{"0", 0}, Case{"0x", 0}}) {
    MapDirFields f;
    f.byte3 = c.text;
    f.byte4 = c.text;
    auto bytes = FieldsToMapDir(f);
    EXPECT_EQ(bytes[2], c.stored) << c.text;
    EXPECT_EQ(bytes[3], c.stored) << c.text;
  }
  // Only the first 19 characters are read.
  MapDirFields f;
  // The 5 is the twentieth character, so it is cut off and only zeros are read.
  f.byte3 = std::string(19, '0') + "5";
  EXPECT_EQ(FieldsToMapDir(f)[2], 0);
}

}  // namespace
}  // namespace varnel
