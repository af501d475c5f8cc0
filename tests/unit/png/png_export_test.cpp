/*
 * Checks the PNG encoder by reading its output back with libpng and comparing every pixel.
 * Synthetic pictures with a chosen number of colours go through the encoder into a byte vector and
 * from there into the decoder, which also tells whether the file is indexed or RGB. The sample
 * rooms take a second route: the same room is written as a bitmap, and the decoded PNG must match
 * those bytes. The encoder hands its output in pieces to a callback, whose false return must end
 * the encoding with an error code.
 */
#include "png/png_export.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "editing/room_document.h"
#include "render/export_bitmap.h"
#include "room/error_codes.h"

namespace varnel {
namespace {

constexpr size_t kPixels = static_cast<size_t>(kRoomPixels) * kRoomPixels;

struct Decoded {
  // Stays -1, with no pixels, when libpng refuses the header; callers therefore assert the pixel
  // count before they index into the pixels.
  int colourType = -1;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// libpng's own reader, expanding palettes to RGB.
Decoded Decode(const std::vector<uint8_t>& file) {
  Decoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return d;
  EXPECT_EQ(image.width, static_cast<png_uint_32>(kRoomPixels));
  EXPECT_EQ(image.height, static_cast<png_uint_32>(kRoomPixels));
  // The format still describes the file here. It has to be read before the next assignment, which
  // replaces it with the layout wanted for the output.
  d.colourType = (image.format & PNG_FORMAT_FLAG_COLORMAP) ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, top row first, so pixel i starts at byte 3 * i.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return d;
  d.pixels.resize(kPixels);
  for (size_t i = 0; i < kPixels; ++i)
    d.pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return d;
}

std::vector<uint8_t> Encode(const std::vector<uint32_t>& picture, int expect = 1) {
  std::vector<uint8_t> file;
  EXPECT_EQ(EncodePng(picture, [&](const uint8_t* b, size_t n) {
              file.insert(file.end(), b, b + n);
              return true;
            }),
            expect);
  return file;
}

// A picture of blocks in `colours` different colours (the top byte set, which the file ignores).
std::vector<uint32_t> Picture(int colours) {
  // The fixed seed gives the same palette on every run, so the colour counts next to the limit of
  // 256 cannot vary between runs.
  std::mt19937 rng(7);
  std::vector<uint32_t> palette;
  for (int i = 0; i < colours; ++i) palette.push_back(0xFF000000u | (rng() & 0xFFFFFF));
  std::vector<uint32_t> p(kPixels);
  // Pixels 0 to 6 take entry 0, pixels 7 to 13 entry 1, and so on round the palette. The second
  // term moves the pattern on by one more entry with each row.
  for (size_t i = 0; i < kPixels; ++i) p[i] = palette[(i / 7 + i / kRoomPixels) % palette.size()];
  return p;
}

TEST(PngExport, IndexedUpTo256ColoursRgbBeyondSamePixels) {
  // 256 is the last count that fits a palette of one-byte indices and 257 the first that does not;
  // 1 and 2 cover the smallest palettes.
  for (int colours : {1, 2, 128, 256, 257, 1000}) {
    SCOPED_TRACE(colours);
    const std::vector<uint32_t> picture = Picture(colours);
    Decoded d = Decode(Encode(picture));
    EXPECT_EQ(d.colourType, colours <= 256 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB);
    ASSERT_EQ(d.pixels.size(), kPixels);
    // FAIL leaves the test at the first wrong pixel instead of reporting each one of a shifted
    // picture.
    for (size_t i = 0; i < kPixels; ++i)
      if (d.pixels[i] != (picture[i] & 0xFFFFFF)) FAIL() << "pixel " << i;
  }
}

// Every level gives the same pixels, higher levels no larger files; levels outside 1..12 are
// brought into range rather than handed to the compressor.
TEST(PngExport, EveryLevelSamePixelsSmallerAtHigherLevels) {
  for (int colours : {200, 1000}) {
    const std::vector<uint32_t> picture = Picture(colours);
    size_t fastest = 0;
    // Level 1 has to come before 6, 12 and 13, because its file size is the bound they are
    // compared with. Level 0 is checked for its pixels only.
    for (int level : {0, 1, 6, 12, 13}) {
      SCOPED_TRACE(testing::Message() << colours << " colours, level " << level);
      std::vector<uint8_t> file;
      ASSERT_EQ(EncodePng(picture, [&](const uint8_t* b, size_t n) {
                  file.insert(file.end(), b, b + n);
                  return true;
                }, level),
                1);
      Decoded d = Decode(file);
      ASSERT_EQ(d.pixels.size(), kPixels);
      // Mismatches are counted so that a bad level gives one failure with its extent.
      size_t wrong = 0;
      for (size_t i = 0; i < kPixels; ++i) wrong += d.pixels[i] != (picture[i] & 0xFFFFFF);
      EXPECT_EQ(wrong, 0u);
      if (level == 1) {
        fastest = file.size();
      } else if (level >= 6) {
        EXPECT_LE(file.size(), fastest);
      }
    }
  }
}

TEST(PngExport, ARefusedWriteIsDiskFull) {
  int calls = 0;
  // The callback accepts two pieces and refuses the third. A count of exactly 3 afterwards shows
  // that nothing more is handed over once a write was refused.
  EXPECT_EQ(EncodePng(Picture(3), [&](const uint8_t*, size_t) { return ++calls < 3; }), DiskFull);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(EncodePng(std::vector<uint32_t>(10), [](const uint8_t*, size_t) { return true; }), OutOfMemory);
}

// Every room layout of the sample ROM: the PNG shows the BMP's pixels, in a fraction of its bytes.
TEST(PngExport, SampleRoomsEqualTheirBitmapPixelForPixel) {
  std::vector<uint8_t> image = demo::BuildDemoRom();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("varnel_png_" + std::to_string(::getpid()) + ".smc")).string();
  // The temporary stream closes at the end of this statement, so the whole ROM is on disk before
  // the first room is opened from it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                               static_cast<std::streamsize>(image.size()));
  for (uint32_t number : {0u, 1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(number);
    RoomDocument document;
    ViewState view;
    RecordingReporter reporter;
    NullStatus status;
    ASSERT_EQ(document.OpenFromRom(view, path, number, reporter, status), 1);
    ViewSettings settings;
    settings.ShowDirectionTiles = settings.ShowExitTiles = number % 2 == 0;  // markers too
    std::vector<uint8_t> bmp;
    ASSERT_EQ(EncodeBitmap(document.room(), settings, status, [&](const uint8_t* b, size_t n) {
                bmp.insert(bmp.end(), b, b + n);
                return true;
              }),
              1);
    std::vector<uint32_t> picture;
    ASSERT_TRUE(RenderExportPicture(document.room(), settings, status, picture));
    std::vector<uint8_t> png = Encode(picture);
    // The PNG must take less than a twentieth, or 5 percent, of the bitmap's bytes.
    EXPECT_LT(png.size() * 20, bmp.size());
    Decoded d = Decode(png);
    EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(d.pixels.size(), kPixels);
    for (int y = 0; y < kRoomPixels; ++y)
      for (int x = 0; x < kRoomPixels; ++x) {
        // The bitmap stores its bottom row first, so row y of the picture is row kRoomPixels - 1 -
        // y of the file. Each pixel is four bytes, with blue first and red third.
        const uint8_t* p = bmp.data() + kBmpHeaderSize + (static_cast<size_t>(kRoomPixels - 1 - y) * kRoomPixels + x) * 4;
        const uint32_t want = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        if (d.pixels[static_cast<size_t>(y) * kRoomPixels + x] != want) FAIL() << "pixel " << x << ", " << y;
      }
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace varnel
