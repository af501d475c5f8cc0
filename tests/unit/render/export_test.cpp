// The bitmap export: header bytes, row order, pixel bytes, failures, and the in-memory picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/export_bitmap.h"
#include "render/room_picture.h"
#include "room/error_codes.h"
#include "unit/render/room_fixture.h"

namespace varnel {
namespace {

using test::TestColour;
using test::TestRoom;

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty vector, which the callers' size checks then
  // report.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string TempPath(const char* name) {
  // The process id keeps test runs going on at the same time from writing to each other's files.
  return (std::filesystem::temp_directory_path() / (std::string("varnel_") + std::to_string(getpid()) + name)).string();
}

// Block (0, 0) in colour A, block (63, 63) in colour B, everything else black; some variety.
TestRoom CornerRoom() {
  TestRoom t;
  t.FillTile(1, 3);
  t.FillTile(2, 5);
  // Tile 2 is index 5 except for this pixel in the left column of its bottom row. The word for
  // tile 2 below sets the horizontal flip, 0x4000, which moves it to the right column, so it ends
  // up at the room's last pixel, (2047, 2047).
  t.SetTilePixel(2, 0, 7, 7);
  t.SetBlock(0, 0, 1);
  t.SetBlock(63, 63, 2);
  for (int q = 0; q < 4; ++q) {
    t.SetMap32(1, q, 1);
    t.SetMap32(2, q, 2);
    for (int c = 0; c < 4; ++c) {
      // The low bits hold the tile number and the palette row starts at bit 10: this is tile 1 in
      // row 1, and the next line is tile 2 in row 2, flipped.
      t.SetMap16(1, c, 1 | (1 << 10));
      t.SetMap16(2, c, 2 | (2 << 10) | 0x4000);
    }
  }
  return t;
}

TEST(ExportBitmap, HeaderBytes) {
  // The size field 0x01000036 is 16777270: 54 header bytes plus 2048 * 2048 pixels of 4 bytes.
  // Width and height are both 0x0800, and the positive height means that rows are stored from the
  // bottom up.
  const uint8_t expect[54] = {'B', 'M', 0x36, 0x00, 0x00, 0x01, 0, 0, 0, 0, 54, 0, 0, 0,
                              40, 0, 0, 0, 0x00, 0x08, 0, 0, 0x00, 0x08, 0, 0, 1, 0, 32, 0,
                              0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0};
  auto h = BmpHeader();
  EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.end()), std::vector<uint8_t>(expect, expect + 54));
}

TEST(ExportBitmap, FileHoldsTheRoomBottomRowFirst) {
  TestRoom t = CornerRoom();
  // A shorter file already stands at the path. The exact size check and the pixels below show that
  // the export replaces its contents.
  std::string path = TempPath("_rows.bmp");
  { std::ofstream(path) << "an older file of another size"; }
  RecordingReporter reporter;
  RecordingStatus status;
  ASSERT_EQ(ExportBitmap(t.room, ViewSettings{}, path, reporter, status), 1);
  std::vector<uint8_t> file = ReadFile(path);
  std::remove(path.c_str());
  ASSERT_EQ(file.size(), 16777270u);

  auto pixel = [&](int row, int x) {  // file pixel row (0 first), column x, as 0x00RRGGBB
    // File row r holds room row 2047 - r, so file row 2016 is room row 31, the last one of block
    // (0, 0). The fourth byte of each pixel read must be 0.
    size_t at = 54 + (static_cast<size_t>(row) * 2048 + x) * 4;
    EXPECT_EQ(file[at + 3], 0);
    return static_cast<uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16);
  };
  EXPECT_EQ(pixel(0, 2047), TestColour(2, 7));  // room row 2047: block (63, 63), flipped tile
  // Column 2040 is the left edge of the last 8-pixel cell. The flip shows the tile's right column
  // there, which has index 5.
  EXPECT_EQ(pixel(0, 2040), TestColour(2, 5));
  EXPECT_EQ(pixel(0, 0), 0u);
  EXPECT_EQ(pixel(2047, 0), TestColour(1, 3));  // room row 0
  EXPECT_EQ(pixel(2047, 2047), 0u);
  EXPECT_EQ(pixel(2016, 31), TestColour(1, 3));  // room row 31
  EXPECT_EQ(pixel(2015, 31), 0u);                // room row 32

  std::vector<std::string> texts;
  for (auto& e : status.entries) texts.push_back(e.text);
  // The final empty text clears the progress message once the export is done.
  EXPECT_EQ(texts, (std::vector<std::string>{"Bitmap at 0 percent...", "Bitmap at 25 percent...",
                                             "Bitmap at 50 percent...", "Bitmap at 75 percent...", ""}));
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Bitmap saved to file");
  EXPECT_EQ(reporter.boxes[0].text, path);
}

TEST(ExportBitmap, FileMatchesTheInMemoryPictureWithMarkers) {
  TestRoom t = CornerRoom();
  // Since 7 and 64 share no factor, the 64 blocks land in 64 different rows, one in each column,
  // alternating between blocks 1 and 2. Column 0 keeps block 1 at (0, 0), which the marker checks
  // below rely on.
  for (int i = 0; i < 64; ++i) t.SetBlock(i, (i * 7) % 64, static_cast<uint16_t>(1 + i % 2));
  t.SetMapDir(1, 0x10, 0x30);  // the tile of block (0, 0)
  ViewSettings s;
  s.ShowDirectionTiles = s.ShowExitTiles = s.ShowEventTiles = true;
  std::vector<uint32_t> picture(2048 * 2048);
  RenderRoomPicture(t.room, s, picture.data());
  EXPECT_EQ(picture[7], 0x00FF00u);             // green top arrow at room (7, 0)
  EXPECT_EQ(picture[7 * 2048 + 15], 0xFF0000u);  // red right arrow (exit from right)
  std::string path = TempPath("_same.bmp");
  RecordingReporter reporter;
  NullStatus status;
  ASSERT_EQ(ExportBitmap(t.room, s, path, reporter, status), 1);
  std::vector<uint8_t> file = ReadFile(path);
  std::remove(path.c_str());
  ASSERT_EQ(file.size(), 16777270u);
  for (int row = 0; row < 2048; ++row)
    for (int x = 0; x < 2048; ++x) {
      size_t at = 54 + (static_cast<size_t>(row) * 2048 + x) * 4;
      // The comparison covers the whole picture value against three file bytes, so it also
      // requires the top byte of each rendered pixel to be 0.
      uint32_t p = picture[static_cast<size_t>(2047 - row) * 2048 + x];
      ASSERT_EQ(file[at] | file[at + 1] << 8 | file[at + 2] << 16, static_cast<int>(p)) << row << "," << x;
    }
}

TEST(ExportBitmap, LaterFailuresAreReportedInsteadOfSuccess) {
  TestRoom t;
  struct Case {
    std::string path;
    int code;
    const char* caption;
    std::string reason;
  } cases[] = {
      {"/nonexistent-folder/room.bmp", OpenFailed, "Couldn't open file: ", " (No such file or directory)"},
      // A device is written as a stream, and its failure said with the reason.
      {"/dev/full", DiskFull, "Out of Hard Drive Space!", " (No space left on device)"},
  };
  for (const Case& c : cases) {
    // Only some systems, such as Linux, have this device, on which every write fails for lack of
    // space; elsewhere the case is skipped.
    if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;
    RecordingReporter reporter;
    RecordingStatus status;
    EXPECT_EQ(ExportBitmap(t.room, ViewSettings{}, c.path, reporter, status), c.code);
    // One box only: a failure must not be followed by the message that the bitmap was saved.
    ASSERT_EQ(reporter.boxes.size(), 1u) << c.path;
    EXPECT_EQ(reporter.boxes[0].caption, c.caption);
    EXPECT_EQ(reporter.boxes[0].text, c.path + c.reason);
    // No progress text may remain in the status after a failure.
    EXPECT_EQ(status.Last(0), "");
  }
}

}  // namespace
}  // namespace varnel
