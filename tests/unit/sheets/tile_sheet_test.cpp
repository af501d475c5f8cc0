// Tile sheets: the export read back, sheets edited the ways pixel editors save them (indexed,
// RGB, RGBA, another row's palette) against the tiles they must give, refused inputs, and the
// import as one undoable step of the document.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "demo/demo_rom.h"
#include "editing/room_document.h"
#include "room/rom_image.h"
#include "room/tile_formats.h"
#include "sheets/sheet_edits.h"
#include "sheets/tile_sheet.h"

namespace varnel {
namespace {

// A room of the sample ROM, opened as the editor opens it.
struct Room {
  RoomDocument doc;
  Room() {
    RomImage rom;
    rom.OpenFromBytes(demo::BuildDemoRom());
    ViewState view;
    RecordingReporter reporter;
    NullStatus status;
    EXPECT_EQ(doc.OpenFromImage(view, rom, "sample.smc", 3, reporter, status), 1);
  }
  const RoomData& room() const { return doc.room(); }
};

// A PNG written with libpng as a pixel editor might save it. `rows` holds one byte per sample
// (bitDepth 8) or two, big-endian (bitDepth 16); packed depths below 8 are packed here.
struct PngSpec {
  int width = kSheetWidth, height = kSheetHeight;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<png_byte> trns;
  std::vector<uint8_t> samples;  // width x channels (x 2 for 16 bits) per row
};

void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> WritePngBytes(const PngSpec& s) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng failed writing a fixture";
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_check_for_invalid_index(png, 0);  // a fixture may hold an index past its palette
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
               s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.trns.empty()) png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
  png_write_info(png, info);
  if (s.bitDepth < 8) png_set_packing(png);
  const int passes = png_set_interlace_handling(png);
  const size_t rowBytes = s.samples.size() / static_cast<size_t>(s.height);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < s.height; ++y) png_write_row(png, s.samples.data() + static_cast<size_t>(y) * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A sheet of RGB(A) pixels given by a function of the sheet pixel.
template <typename F>
PngSpec RgbSheet(bool alpha, F colourAt) {
  PngSpec s;
  s.colourType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  const int channels = alpha ? 4 : 3;
  s.samples.resize(static_cast<size_t>(kSheetWidth) * kSheetHeight * static_cast<size_t>(channels));
  for (int y = 0; y < kSheetHeight; ++y)
    for (int x = 0; x < kSheetWidth; ++x) {
      const uint32_t argb = colourAt(x, y);  // 0xAARRGGBB
      uint8_t* p = &s.samples[(static_cast<size_t>(y) * kSheetWidth + static_cast<size_t>(x)) * channels];
      p[0] = static_cast<uint8_t>(argb >> 16);
      p[1] = static_cast<uint8_t>(argb >> 8);
      p[2] = static_cast<uint8_t>(argb);
      if (alpha) p[3] = static_cast<uint8_t>(argb >> 24);
    }
  return s;
}

PngSpec IndexedSheet(const std::vector<uint32_t>& palette, const std::vector<uint8_t>& tilePixels) {
  PngSpec s;
  s.colourType = PNG_COLOR_TYPE_PALETTE;
  for (uint32_t c : palette)
    s.palette.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  s.samples.resize(static_cast<size_t>(kSheetWidth) * kSheetHeight);
  for (int y = 0; y < kSheetHeight; ++y)
    for (int x = 0; x < kSheetWidth; ++x)
      s.samples[static_cast<size_t>(y) * kSheetWidth + static_cast<size_t>(x)] = tilePixels[SheetPixelOffset(x, y)];
  return s;
}

// A row whose colours 3 and 9 are the same, colour 0 its own, all at SNES precision.
RowPalette TestRow() {
  RowPalette row{};
  for (size_t i = 0; i < 16; ++i) row[i] = static_cast<uint32_t>(0x080000 * i + 0x000810 + 0x10 * i);
  row[9] = row[3];
  return row;
}

std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> p(static_cast<size_t>(kTileCount) * 64);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>((i * 7 + i / 64) % 16);
  return p;
}

bool Decode(const std::vector<uint8_t>& png, const RowPalette& row, std::vector<uint8_t>& pixels, std::string& error) {
  return DecodeTileSheet(png.data(), png.size(), row, 1, pixels, error);
}

TEST(TileSheet, ExportIsIndexed128x512AndReadsBackToTheSameTiles) {
  Room r;
  std::vector<uint8_t> png;
  for (int row : {0, 1, 5}) {
    ASSERT_TRUE(EncodeTileSheet(r.room(), PaletteRow(r.room(), row), png));
    std::vector<uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(DecodeTileSheet(png.data(), png.size(), PaletteRow(r.room(), row), row, pixels, error)) << error;
    EXPECT_EQ(pixels, r.room().TilePixels) << "row " << row;
  }
  // Bit depth 4, colour type 3, 128 x 512, and a PLTE of the row's 16 colours (colour 0 real).
  ASSERT_GT(png.size(), 0x21u + 12 + 48);
  EXPECT_EQ(png[24], 4);
  EXPECT_EQ(png[25], 3);
  EXPECT_EQ((png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19]), kSheetWidth);
  EXPECT_EQ((png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23]), kSheetHeight);
  const uint8_t* plte = &png[0x21];
  EXPECT_EQ(std::memcmp(plte + 4, "PLTE", 4), 0);
  EXPECT_EQ(plte[3], 48);
  const uint32_t c0 = r.room().PaletteColours[80];
  EXPECT_EQ(plte[8], static_cast<uint8_t>(c0 >> 16));
  EXPECT_EQ(plte[9], static_cast<uint8_t>(c0 >> 8));
  EXPECT_EQ(plte[10], static_cast<uint8_t>(c0));
}

TEST(TileSheet, EditedSheetsGiveTheExpectedTiles) {
  const RowPalette row = TestRow();
  const std::vector<uint8_t> pattern = Pattern();
  // What a sheet of the pattern must read as when it is saved by colour: 9 becomes 3, the
  // lowest index with that colour.
  std::vector<uint8_t> byColour = pattern;
  for (uint8_t& v : byColour)
    if (v == 9) v = 3;
  auto colourOf = [&](int x, int y) { return 0xFF000000u | row[pattern[SheetPixelOffset(x, y)]]; };

  struct Case {
    const char* name;
    PngSpec sheet;
    std::vector<uint8_t> expected;
  };
  std::vector<Case> cases;
  cases.push_back({"indexed in the row's colours keeps 3 and 9 apart",
                   IndexedSheet(std::vector<uint32_t>(row.begin(), row.end()), pattern), pattern});
  {
    // The same, saved by an editor that dropped the unused entries: the palette it keeps is the row's.
    std::vector<uint8_t> low = pattern;
    for (uint8_t& v : low) v &= 7;
    cases.push_back({"indexed with a short palette of the row",
                     IndexedSheet(std::vector<uint32_t>(row.begin(), row.begin() + 8), low), low});
  }
  cases.push_back({"RGB with a colour repeated in the row", RgbSheet(false, colourOf), byColour});
  {
    // Within the rounding: channels 3 below a colour meet it at SNES precision.
    PngSpec near = RgbSheet(false, [&](int x, int y) {
      const uint32_t c = row[pattern[SheetPixelOffset(x, y)]];
      return ((c >> 16 & 0xFF) >= 3 ? c - 0x030000 : c);
    });
    cases.push_back({"RGB within the rounding", near, byColour});
  }
  {
    // Transparent pixels are 0 whatever their colour; opaque ones go by colour.
    std::vector<uint8_t> expected = byColour;
    PngSpec rgba = RgbSheet(true, [&](int x, int y) {
      return (x + y) % 5 == 0 ? 0x00ABCDEFu : colourOf(x, y);
    });
    for (int y = 0; y < kSheetHeight; ++y)
      for (int x = 0; x < kSheetWidth; ++x)
        if ((x + y) % 5 == 0) expected[SheetPixelOffset(x, y)] = 0;
    cases.push_back({"RGBA with transparent pixels", rgba, expected});
  }
  {
    // A sheet exported with another row's palette: its palette names the colours, reordered
    // here against our row, so indices are looked up by colour.
    std::vector<uint32_t> other(16);
    std::vector<uint8_t> indices(pattern.size());
    for (size_t i = 0; i < 16; ++i) other[i] = row[15 - i];
    for (size_t i = 0; i < pattern.size(); ++i) indices[i] = static_cast<uint8_t>(15 - pattern[i]);
    cases.push_back({"indexed with another row's palette", IndexedSheet(other, indices), byColour});
  }
  {
    // 16 bits a channel, scaled to 8 with rounding.
    PngSpec deep;
    deep.bitDepth = 16;
    deep.samples.resize(static_cast<size_t>(kSheetWidth) * kSheetHeight * 6);
    for (int y = 0; y < kSheetHeight; ++y)
      for (int x = 0; x < kSheetWidth; ++x) {
        const uint32_t c = row[pattern[SheetPixelOffset(x, y)]];
        uint8_t* p = &deep.samples[(static_cast<size_t>(y) * kSheetWidth + static_cast<size_t>(x)) * 6];
        for (int k = 0; k < 3; ++k) p[2 * k] = p[2 * k + 1] = static_cast<uint8_t>(c >> (16 - 8 * k));
      }
    cases.push_back({"RGB of 16 bits a channel", deep, byColour});
  }
  {
    PngSpec interlaced = RgbSheet(false, colourOf);
    interlaced.interlaced = true;
    cases.push_back({"RGB interlaced", interlaced, byColour});
  }
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(Decode(WritePngBytes(c.sheet), row, pixels, error)) << c.name << ": " << error;
    EXPECT_EQ(pixels, c.expected) << c.name;
  }
}

TEST(TileSheet, RefusedSheetsSayWhy) {
  const RowPalette row = TestRow();
  std::vector<uint8_t> good = WritePngBytes(IndexedSheet(std::vector<uint32_t>(row.begin(), row.end()), Pattern()));
  std::vector<uint8_t> damaged = good;
  damaged[good.size() / 2] ^= 0x55;  // inside IDAT: its CRC fails
  PngSpec small = RgbSheet(false, [&](int, int) { return row[0]; });
  small.height = 256;
  small.samples.resize(small.samples.size() / 2);
  PngSpec big = IndexedSheet(std::vector<uint32_t>(row.begin(), row.end()), Pattern());
  big.palette.push_back({1, 2, 3});
  big.samples[static_cast<size_t>(17) * kSheetWidth + 42] = 16;  // index 16 at (42, 17): tile 0x25
  PngSpec foreign = RgbSheet(false, [&](int x, int y) { return x == 100 && y == 300 ? 0x123456u : row[2]; });
  PngSpec outside = IndexedSheet({row[0], row[1]}, std::vector<uint8_t>(static_cast<size_t>(kTileCount) * 64, 1));
  outside.palette[0] = {0x12, 0x34, 0x56};  // not the row's: read by colour
  outside.samples[5] = 7;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG file"},
      {"empty", {}, "not a PNG file"},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3)),
       "not a readable PNG (the file ends early)"},
      {"damaged", damaged, "not a readable PNG ("},
      {"too small", WritePngBytes(small), "the picture is 128 x 256 pixels; a tile sheet is 128 x 512"},
      {"index 16", WritePngBytes(big), "pixel (42, 17) of tile 0x25 has colour index 16; a tile has only indices 0 to 15"},
      {"colour not in the row", WritePngBytes(foreign),
       "pixel (100, 300) of tile 0x25C has colour #123456, which is not in palette row 1"},
      {"index past the PNG's palette", WritePngBytes(outside),
       "pixel (5, 0) of tile 0x0 has colour index 7, which the PNG's palette does not hold"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> pixels(3, 9);
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, row, pixels, error)) << c.name;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
  }
}

TEST(TileSheet, HostileHeaderIsRefusedBeforeAnyPixelIsRead) {
  // A PNG whose header claims 60000 x 60000 pixels: refused from the header alone.
  PngSpec huge = RgbSheet(false, [](int, int) { return 0u; });
  std::vector<uint8_t> png = WritePngBytes(huge);
  const uint32_t side = 60000;
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b < 4; ++b) png[16 + 4 * k + b] = static_cast<uint8_t>(side >> (24 - 8 * b));
  const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
  for (int b = 0; b < 4; ++b) png[29 + b] = static_cast<uint8_t>(crc >> (24 - 8 * b));
  std::vector<uint8_t> pixels;
  std::string error;
  EXPECT_FALSE(Decode(png, TestRow(), pixels, error));
  EXPECT_EQ(error, "the picture is 60000 x 60000 pixels; a tile sheet is 128 x 512");
}

// A PNG put together by hand: an RGB sheet of one colour whose one IDAT stream holds the rows
// and then `extra` more zero bytes, as a decompression bomb does.
std::vector<uint8_t> SheetWithExtraData(uint32_t rgb, size_t extra) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < kSheetHeight; ++y) {
    raw.push_back(0);  // filter None
    for (int x = 0; x < kSheetWidth; ++x) raw.insert(raw.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
  }
  raw.resize(raw.size() + extra, 0);
  std::vector<uint8_t> z(compressBound(static_cast<uLong>(raw.size())));
  uLongf zSize = static_cast<uLongf>(z.size());
  compress2(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()), 9);
  z.resize(zSize);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int b = 3; b >= 0; --b) png.push_back(static_cast<uint8_t>(n >> (8 * b)));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(4 + data.size())));
    for (int b = 3; b >= 0; --b) png.push_back(static_cast<uint8_t>(crc >> (8 * b)));
  };
  chunk("IHDR", {0, 0, 0, kSheetWidth, 0, 0, kSheetHeight >> 8, 0, 8, 2, 0, 0, 0});
  chunk("IDAT", z);
  chunk("IEND", {});
  return png;
}

TEST(TileSheet, CompressedDataAfterTheRowsIsNeverInflated) {
  // 16 MiB of zeros behind the rows (a file of 16 KiB): read as the sheet it starts with. The
  // reader stops at the last row (the rest would cost seconds to inflate; see the note there).
  const RowPalette row = TestRow();
  const std::vector<uint8_t> png = SheetWithExtraData(row[4], 16u << 20);
  EXPECT_LT(png.size(), 100000u);
  std::vector<uint8_t> pixels;
  std::string error;
  ASSERT_TRUE(Decode(png, row, pixels, error)) << error;
  EXPECT_EQ(pixels, std::vector<uint8_t>(static_cast<size_t>(kTileCount) * 64, 4));
}

TEST(TileSheet, ImportIsOneStepThatUndoRestores) {
  Room r;
  const std::vector<uint8_t> gfxBefore = r.room().gfx.bytes;
  const std::vector<uint8_t> pixelsBefore = r.room().TilePixels;
  const std::vector<uint8_t> pattern = Pattern();
  ASSERT_TRUE(ImportTileSheet(r.doc, pattern));
  EXPECT_EQ(r.room().TilePixels, pattern);
  EXPECT_EQ(r.doc.UndoName(), kStepImportSheet);
  // Tile 1's first row packs pixels 64..71 of the pattern.
  uint8_t plane0 = 0;
  for (int x = 0; x < 8; ++x) plane0 |= static_cast<uint8_t>((pattern[64 + static_cast<size_t>(x)] & 1) << (7 - x));
  EXPECT_EQ(r.room().gfx.bytes[32], plane0);
  ASSERT_TRUE(r.doc.Undo());
  EXPECT_EQ(r.room().gfx.bytes, gfxBefore);
  EXPECT_EQ(r.room().TilePixels, pixelsBefore);
  EXPECT_FALSE(r.doc.CanUndo());
  EXPECT_TRUE(r.doc.MatchesHistory());
  // The room's own tiles change nothing: no step.
  EXPECT_FALSE(ImportTileSheet(r.doc, pixelsBefore));
}

}  // namespace
}  // namespace varnel
