// Tiled's own renderer draws an exported map, object layers hidden and over black, exactly as the
// bitmap export draws the room.

#include <gtest/gtest.h>

#include "png/png_export.h"
#include "tiled/tiled_room.h"
#include "tiled_fixture.h"

namespace varnel::testing {
namespace {

void ExpectRasterizedAsExport(const RoomData& room, const ScratchFolder& dir, const std::string& name) {
  const std::string map = dir / (name + ".tmx"), png = dir / (name + "-tiled.png");
  ASSERT_EQ(tiled::ExportTiledMap(room, map, tiled::MapFormat::Tmx), "");
  ASSERT_EQ(RunTiled("tmxrasterizer --no-smoothing --hide-layer Entrances --hide-layer Exits --hide-layer Events "
                     "--hide-layer Chests '" + map + "' '" + png + "'"),
            0);
  int w = 0, h = 0;
  std::vector<uint32_t> drawn = ReadPngPixels(png, w, h);
  ASSERT_EQ(w, kRoomPixels);
  ASSERT_EQ(h, kRoomPixels);
  NullStatus status;
  std::vector<uint32_t> expected;
  ASSERT_TRUE(RenderExportPicture(room, ViewSettings{}, status, expected));
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    // Over black: a transparent pixel is black; every other must be opaque.
    const uint32_t a = drawn[i] >> 24;
    const uint32_t over = a == 0 ? 0 : a == 255 ? drawn[i] & 0xFFFFFF : 0xFF000000u;
    if (over != (expected[i] & 0xFFFFFF) && wrong++ == 0) first = i;
  }
  EXPECT_EQ(wrong, 0u) << name << ": first at (" << first % kRoomPixels << ", " << first / kRoomPixels << "): Tiled 0x"
                       << std::hex << drawn[first] << ", export 0x" << expected[first];
}

TEST(TiledRasterizer, EverySampleRoomDrawsAsTheExport) {
  ScratchFolder dir;
  for (uint32_t r = 0; r < 6; ++r) {
    auto doc = OpenSampleRoom(r);
    ExpectRasterizedAsExport(doc->room(), dir, "room" + std::to_string(r));
  }
}

// Priorities both ways, flips, palette rows, and tile numbers past 1023 in Map_32: the cells the
// composition rule puts background over foreground, and the wrapped tiles.
TEST(TiledRasterizer, PrioritiesFlipsAndWrappedTilesDrawAsTheExport) {
  ScratchFolder dir;
  auto doc = OpenSampleRoom(0);
  doc->BeginEdit("test");  // the commit rebuilds the colours from the palette
  RoomData& room = doc->edited();
  for (uint32_t i = 0; i < 2048; i += 3) {  // background words: priority on a third, flips on some
    uint16_t w = room.background.ReadWord(i * 2);
    w = static_cast<uint16_t>(w | kTilePriority | (i % 2 ? kTileFlipX : 0) | (i % 5 == 0 ? kTileFlipY : 0));
    room.background.WriteWord(i * 2, w);
  }
  for (uint32_t i = 0; i < 4096; i += 7) {  // Map_16 words: priority on some, other palette rows
    uint16_t w = room.map16.ReadWord(i * 2);
    w = static_cast<uint16_t>((w & ~(7 << kTilePaletteShift)) | ((i % 8) << kTilePaletteShift) |
                              (i % 3 == 0 ? kTilePriority : 0) | (i % 2 ? kTileFlipY : 0));
    room.map16.WriteWord(i * 2, w);
  }
  room.map32.WriteWord(Map32EntryOffset(1, 2), static_cast<uint16_t>(room.map32.ReadWord(Map32EntryOffset(1, 2)) + 0x400));
  for (int i = 0; i < 112; ++i) room.palette.WriteWord(static_cast<uint32_t>(i) * 2, static_cast<uint16_t>(i * 0x111 & 0x7FFF));
  doc->CommitEdit();
  ExpectRasterizedAsExport(doc->room(), dir, "edited");
}

}  // namespace
}  // namespace varnel::testing
