// Palette files: both kinds round trip, a GIMP palette as people write them by hand, the kind
// told by the content, refused files, and rows 1 to 7 taken at SNES precision.

#include <gtest/gtest.h>

#include "sheets/palette_file.h"

namespace varnel {
namespace {

// Gives 128 fixed colours whose channels are multiples of 8, since the mask clears the low three
// bits of each. Entry 8 is 0x81828 ^ 0x100000 = 0x181828. Entry 0 is black, which the JASC prefix
// check in the round trip relies on.
PaletteColourSet Sample() {
  PaletteColourSet c{};
  for (size_t i = 0; i < c.size(); ++i) c[i] = static_cast<uint32_t>((i * 0x10305u) ^ (i << 17)) & 0xF8F8F8u;
  return c;
}

TEST(PaletteFile, BothKindsRoundTrip) {
  for (PaletteFileKind kind : {PaletteFileKind::Gimp, PaletteFileKind::Jasc}) {
    // The line break in the name would split a header line if it were written as is; the GIMP
    // header checked below holds a space in its place.
    const std::string text = WritePaletteFile(kind, Sample(), "room 3\nsecond line");
    PaletteColourSet back{};
    std::string error;
    ASSERT_TRUE(ReadPaletteFile(text, back, error)) << error;
    EXPECT_EQ(back, Sample());
  }
  const std::string gimp = WritePaletteFile(PaletteFileKind::Gimp, Sample(), "room 3\nsecond line");
  EXPECT_EQ(gimp.rfind("GIMP Palette\nName: room 3 second line\nColumns: 16\n", 0), 0u);
  const std::string jasc = WritePaletteFile(PaletteFileKind::Jasc, Sample(), "");
  EXPECT_EQ(jasc.rfind("JASC-PAL\r\n0100\r\n128\r\n0 0 0\r\n", 0), 0u);
  // Three header lines and one line per colour, the last one ended as well.
  EXPECT_EQ(std::count(jasc.begin(), jasc.end(), '\n'), 3 + 128);
}

TEST(PaletteFile, HandWrittenGimpPaletteWithCommentsAndNames) {
  std::string text = "GIMP Palette\r\nName: My dungeon\r\nColumns: 8\r\n# made by hand\r\n\r\n";
  for (int i = 0; i < 128; ++i) {
    if (i == 40) text += "   # a comment between entries\n\n";
    // Entry i is (i, 255 - i, 2i mod 256), with a tab and then two spaces as separators, so the
    // reader can't depend on a single kind of gap.
    text += std::to_string(i) + "\t" + std::to_string(255 - i) + "  " + std::to_string(i * 2 % 256);
    if (i % 3 == 0) text += "\tColour " + std::to_string(i) + " with spaces";
    text += i % 2 ? "\n" : "\r\n";
  }
  PaletteColourSet c{};
  std::string error;
  ASSERT_TRUE(ReadPaletteFile(text, c, error)) << error;
  // Entry 0 is (0, 255, 0) and entry 127 is (127, 128, 254), packed as 0xRRGGBB. The last entry
  // also shows that the comment and blank line before entry 40 shifted nothing.
  EXPECT_EQ(c[0], 0x00FF00u);
  EXPECT_EQ(c[127], 0x7F80FEu);
}

TEST(PaletteFile, RefusedFilesSayWhy) {
  // Two header lines come before the colours, so the extra line is line n + 3: 103 after 100
  // colours, 8 after 5.
  auto gimpOf = [](int n, const std::string& extra = "") {
    std::string t = "GIMP Palette\nName: x\n";
    for (int i = 0; i < n; ++i) t += "1 2 3\n";
    return t + extra;
  };
  std::string jasc127 = "JASC-PAL\n0100\n127\n";
  std::string jascShort = "JASC-PAL\n0100\n128\n";
  for (int i = 0; i < 127; ++i) jascShort += "1 2 3\n";
  const struct {
    const char* name;
    std::string text;
    // Only the start of the message is compared, so a case may leave out its tail.
    const char* error;
  } cases[] = {
      {"neither kind", "RIFF....PAL data", "not a palette file: the first line is neither \"GIMP Palette\" nor \"JASC-PAL\""},
      {"empty", "", "not a palette file"},
      {"127 GIMP colours", gimpOf(127), "the palette has 127 colours; a room palette has 128 (8 rows of 16)"},
      {"129 GIMP colours", gimpOf(129), "the palette has 129 colours"},
      {"a value past 255", gimpOf(100, "1 256 3\n"), "line 103 has the value 256; channels go from 0 to 255"},
      {"a word for a value", gimpOf(5, "1 two 3\n"), "line 8 is not \"R G B\""},
      {"JASC count 127", jasc127, "the palette has 127 colours"},
      {"JASC with fewer lines than its count", jascShort, "the palette has 127 colours"},
      {"JASC version", "JASC-PAL\n0200\n128\n", "line 2 is not \"0100\""},
      {"JASC with a name after a colour", "JASC-PAL\n0100\n128\n1 2 3 red\n", "line 4 is not \"R G B\""},
  };
  for (const auto& c : cases) {
    // Filled beforehand so that colours stored before the bad line was met would show up in the
    // last check.
    PaletteColourSet colours = Sample();
    std::string error;
    EXPECT_FALSE(ReadPaletteFile(c.text, colours, error)) << c.name;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    EXPECT_EQ(colours, Sample()) << c.name << ": a refused file changed the colours";
  }
}

TEST(PaletteFile, RowsOneToSevenAtSnesPrecisionRowZeroKept) {
  PaletteColourSet file{};
  // Channels go to the nearest multiple of 8, at most 0xF8: 0x7B gives 0x78, 0x7C gives 0x80, and
  // 0xFF would round to 0x100.
  for (size_t i = 0; i < file.size(); ++i) file[i] = 0x7B7CFF;  // down, up, clamped
  PaletteColourSet target = Sample();
  const PaletteColourSet result = WithFileRows(target, file);
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(result[i], target[i]);
  for (size_t i = 16; i < 128; ++i) EXPECT_EQ(result[i], 0x7880F8u);
  EXPECT_EQ(PaletteKindForName("a/B.GPL"), PaletteFileKind::Gimp);
  EXPECT_EQ(PaletteKindForName("b.pal"), PaletteFileKind::Jasc);
  EXPECT_EQ(PaletteKindForName("b.act"), std::nullopt);
}

}  // namespace
}  // namespace varnel
