/*
 * Checks the image built by demo::BuildDemoRom at two levels: raw bytes and table pointers, and
 * rooms as the real loader reads them. The fixture builds the image once and writes it to a
 * temporary file; byte checks read the copy in memory, while room checks go through
 * LoadRoomFromRom on the file. Small helpers then walk the loaded tables from a pixel to its tile,
 * so the tests can tell whether entrances, exits and chests stand where a player could use them.
 * The tests share the image and path without changing them, so they can run in any order.
 */
#include "demo/demo_rom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "room/load_room.h"
#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/room_data.h"
#include "room/room_header.h"
#include "render/view_state.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// One image for the whole suite, also written to a file for the loader.
class DemoRom : public ::testing::Test {
 protected:
  // The process id in the file name keeps test processes running at the same time from overwriting
  // each other's image. The stream is a temporary object, so it is flushed and closed at the end
  // of its statement, before a test opens the file.
  static void SetUpTestSuite() {
    image_ = new std::vector<uint8_t>(demo::BuildDemoRom());
    path_ = new std::string((fs::temp_directory_path() / ("varnel_demo_" + std::to_string(::getpid()) + ".smc")).string());
    std::ofstream(*path_, std::ios::binary).write(reinterpret_cast<const char*>(image_->data()),
                                                   static_cast<std::streamsize>(image_->size()));
  }
  static void TearDownTestSuite() {
    std::remove(path_->c_str());
    delete image_;
    delete path_;
  }
  // Takes the file offset of a table entry and returns the file offset it points to. The three
  // bytes are stored low byte first: 00 80 C1 is read as 0xC18000 and then converted.
  static uint32_t Pointer(uint32_t entry) {
    const auto& im = *image_;
    return SnesToFileOffset(im[entry] | im[entry + 1] << 8 | im[entry + 2] << 16);
  }
  // Loads a room as the editor does; the reporter must stay empty.
  static bool Load(RoomData& room, uint32_t number, RecordingReporter& reporter) {
    // The room number has to be in room.source before the call, since the loader gets it from
    // there. Only the loader's return value is judged here; message boxes stay in the reporter for
    // the caller to inspect.
    NullStatus status;
    room.source.roomNumber = number;
    return LoadRoomFromRom(room, *path_, reporter, status) == 1;
  }
  static std::vector<uint8_t>* image_;
  static std::string* path_;
};
std::vector<uint8_t>* DemoRom::image_ = nullptr;
std::string* DemoRom::path_ = nullptr;

TEST_F(DemoRom, ImageIsFourMegabytesBehindACopierHeaderWithTheInsertAreaFree) {
  const auto& im = *image_;
  ASSERT_EQ(im.size(), 0x400200u);
  for (uint32_t i = 0; i < kCopierHeaderSize; ++i) ASSERT_EQ(im[i], 0) << "copier header byte " << i;
  for (uint32_t i = demo::kDemoDataEnd; i < im.size(); ++i) ASSERT_EQ(im[i], 0) << "free space at 0x" << std::hex << i;

  // Every entry of the six tables points into the data area.
  struct Table {
    uint32_t first, count, step;
  };
  // Background entries are four bytes apart with the pointer in their last three, hence the start
  // at + 1 and the step of 4.
  for (Table t : {Table{kRoomTable, kRoomCount, 3}, Table{kMapDirTable, kMap16Count, 3},
                  Table{kMap16Table, kMap16Count, 3}, Table{kGfxTable, kGfxCount, 3},
                  Table{kPaletteTable, kPaletteCount, 3}, Table{kBackgroundTable + 1, kRoomCount, 4}})
    for (uint32_t i = 0; i < t.count; ++i) {
      uint32_t p = Pointer(t.first + i * t.step);
      EXPECT_GE(p, demo::kDemoDataBegin) << std::hex << t.first << " entry " << i;
      EXPECT_LT(p, demo::kDemoDataEnd) << std::hex << t.first << " entry " << i;
    }
}

TEST_F(DemoRom, BuildingTwiceGivesIdenticalBytes) { EXPECT_TRUE(demo::BuildDemoRom() == *image_); }

TEST_F(DemoRom, EveryRoomLoadsWithoutAReportAndFillsEveryStructure) {
  for (uint32_t r = 0; r <= kMaxRoomNumber; ++r) {
    SCOPED_TRACE("room 0x" + std::to_string(r));
    RoomData room;
    RecordingReporter reporter;
    ASSERT_TRUE(Load(room, r, reporter));
    for (const auto& box : reporter.boxes) ADD_FAILURE() << box.caption << " " << box.text;
    EXPECT_EQ(room.gfx.length, kGfxCapacity);
    EXPECT_EQ(room.map16.length, kMap16Capacity);
    EXPECT_EQ(room.map.length, kMapCapacity);
    EXPECT_EQ(room.background.length, kBackgroundCapacity);
    EXPECT_EQ(room.mapDir.length, kMapDirCapacity);
    EXPECT_EQ(room.palette.length, kPaletteCapacity);
    EXPECT_GT(room.map32.length, 0);
    EXPECT_LE(room.map32.length, kMap32Capacity);
    // A Map_32 block is four 16-bit tile words, so a length that is no multiple of 8 would end in
    // a partial block.
    EXPECT_EQ(room.map32.length % 8, 0);
  }
}

TEST_F(DemoRom, RoomsZeroToFiveAreDistinctAndTheRestShareThem) {
  std::set<uint32_t> headers;
  for (uint32_t r = 0; r < 6; ++r) headers.insert(Pointer(RoomTableEntry(r)));
  EXPECT_EQ(headers.size(), 6u);
  // The sharing goes by remainder: room 6 uses the header and background of room 0, room 13 those
  // of room 1.
  for (uint32_t r = 6; r <= kMaxRoomNumber; ++r) {
    EXPECT_EQ(Pointer(RoomTableEntry(r)), Pointer(RoomTableEntry(r % 6))) << r;
    EXPECT_EQ(Pointer(BackgroundPointerEntry(r)), Pointer(BackgroundPointerEntry(r % 6))) << r;
  }
}

// The Map_16 tile under a room pixel, read through Map, Map_32 and Map_16 as the renderer does.
uint32_t TileAt(const RoomData& room, int x, int y) {
  uint32_t block = room.map.ReadWord(MapEntryOffset(x / 32, y / 32));
  // Quarters run left to right, then top to bottom. Pixel (48, 16) lies in block column 1, row 0,
  // and has quarter 1 * 2 + 1 = 3, the bottom right.
  int quarter = ((y / 16) % 2) * 2 + (x / 16) % 2;
  return room.map32.ReadWord(Map32EntryOffset(block, quarter));
}
// The first byte of the tile's MapDir record; callers mask the low four bits, where anything but 0
// counts as blocked.
uint8_t WalkBits(const RoomData& room, int x, int y) { return room.mapDir.ReadByte(MapDirRecordOffset(TileAt(room, x, y))); }
// The high four bits of the record's second byte; 0 means the tile is no exit.
int ExitKind(const RoomData& room, int x, int y) {
  return room.mapDir.ReadByte(MapDirRecordOffset(TileAt(room, x, y)) + 1) >> 4;
}

TEST_F(DemoRom, ObjectsSitOnSensibleTilesAndExitsLeadSomewhere) {
  // All six rooms are loaded before any is checked, because an exit is tested against the entrance
  // count of the room it leads to.
  RoomData rooms[6];
  int entranceCount[6];
  for (uint32_t r = 0; r < 6; ++r) {
    RecordingReporter reporter;
    ASSERT_TRUE(Load(rooms[r], r, reporter));
    const RoomData& room = rooms[r];
    // List words are relative to their own field, so the field's offset is added. The entrance
    // count is the gap up to the exit list divided by the 16-byte record, which relies on the
    // exits directly following the entrances.
    int start = kFieldEntrances + ReadWord(room, kFieldEntrances);
    entranceCount[r] = (kFieldExits + ReadWord(room, kFieldExits) - start) / 16;
  }
  for (uint32_t r = 0; r < 6; ++r) {
    SCOPED_TRACE("room " + std::to_string(r));
    const RoomData& room = rooms[r];
    ASSERT_GE(entranceCount[r], 2);
    int entrances = kFieldEntrances + ReadWord(room, kFieldEntrances);
    for (int i = 0; i < entranceCount[r]; ++i) {
      int e = entrances + i * 16;
      int cx = ReadWord(room, e + 4), cy = ReadWord(room, e + 6);
      EXPECT_EQ(WalkBits(room, cx, cy) & 0x0F, 0) << "entrance " << i << " stands on a blocked tile";
      int minX = ReadWord(room, e + 8), maxX = ReadWord(room, e + 10);
      int minY = ReadWord(room, e + 12), maxY = ReadWord(room, e + 14);
      EXPECT_LE(minX, maxX);
      EXPECT_LE(minY, maxY);
      // The limits leave space for the 256 by 224 area added below: 1792 + 256 and 1824 + 224 both
      // come to 2048.
      EXPECT_LE(maxX, 1792);
      EXPECT_LE(maxY, 1824);
      EXPECT_TRUE(cx >= minX && cx < maxX + 256 && cy >= minY && cy < maxY + 224) << "entrance " << i;
    }

    ListCursor exits = OpenListCursor(room, kFieldExits, 10);
    ASSERT_TRUE(exits.hasEntries);
    // last is the index of the final record, not a count, so the loop includes it.
    for (int i = 0; i <= exits.last; ++i) {
      int x = exits.start + i * 10;
      int ex = ReadWord(room, x), ey = ReadWord(room, x + 2);
      // The size bytes hold the number of 16-pixel tiles less one: 0 gives 16 pixels, 3 gives 64.
      int w = (room.header.ReadByte(x + 4) + 1) * 16, h = (room.header.ReadByte(x + 5) + 1) * 16;
      bool exitTile = false;
      for (int py = ey; py < ey + h; py += 16)
        for (int px = ex; px < ex + w; px += 16) exitTile |= ExitKind(room, px, py) != 0;
      EXPECT_TRUE(exitTile) << "exit " << i << " covers no exit tile";
      int to = ReadWord(room, x + 6), entrance = room.header.ReadByte(x + 8);
      // Must stop the test on failure, since the next line uses the room number as an index into
      // entranceCount.
      ASSERT_LT(to, 6) << "exit " << i;
      EXPECT_LT(entrance, entranceCount[to]) << "exit " << i << " to room " << to;
    }

    for (auto [field, size] : {std::pair{kFieldEvents, 10}, std::pair{kFieldChests, 12}})
      EXPECT_TRUE(OpenListCursor(room, field, size).hasEntries) << field;
    ListCursor chests = OpenListCursor(room, kFieldChests, 12);
    for (int i = 0; i <= chests.last; ++i) {
      int c = chests.start + i * 12;
      EXPECT_EQ(WalkBits(room, ReadWord(room, c + 4), ReadWord(room, c + 6)) & 0x0F, 0) << "chest " << i;
    }
  }
}

TEST_F(DemoRom, SpriteAndUnknown2ListsHoldSubListsInTheHeadersBank) {
  for (uint32_t r = 0; r < 6; ++r) {
    SCOPED_TRACE("room " + std::to_string(r));
    RoomData room;
    RecordingReporter reporter;
    ASSERT_TRUE(Load(room, r, reporter));
    uint32_t header = room.source.headerAddress;
    for (auto [field, recordSize] : {std::pair{kFieldSprites, 11}, std::pair{kFieldUnknown2, 4}}) {
      int list = field + ReadWord(room, field);
      int entries = 0;
      // Each entry is four bytes with the sub-list's address in its second word; a first word of
      // 0xFFFF ends the list.
      for (int p = list; ReadWord(room, p) != 0xFFFF; p += 4, ++entries) {
        uint32_t target = DirectToFileOffset(ReadWord(room, p + 2), header);
        // Checked before the subtraction below, which is unsigned and would wrap for a target in
        // front of the header.
        ASSERT_GE(target, header + kHeaderFixedSize);
        // The loaded header keeps the layout it has in the image, so a sub-list's distance from
        // the header address is also its index in room.header.
        int index = static_cast<int>(target - header);
        // The sub-list was copied to its own place and holds at least one record.
        EXPECT_LT(index + recordSize, room.header.length);
        EXPECT_NE(room.header.ReadByte(index), 0xFF);
        EXPECT_EQ(room.header.ReadByte(index), (*image_)[target]);
      }
      EXPECT_GE(entries, 1) << "field " << field;
    }
  }
}

TEST_F(DemoRom, TheArtUsesSeveralRowsFlipsPriorityAndShowsTheBackgroundThrough) {
  RoomData room;
  RecordingReporter reporter;
  ASSERT_TRUE(Load(room, 0, reporter));
  std::set<int> rows;
  int flipped = 0, priority = 0, transparent = 0;
  for (uint32_t off = 0; off < kMap16Capacity; off += 2) {
    uint16_t w = room.map16.ReadWord(off);
    // Empty words are skipped so that they don't add a palette row to the set.
    if (w == 0) continue;
    rows.insert(TilePaletteRow(w));
    flipped += (w & (kTileFlipX | kTileFlipY)) != 0;
    priority += (w & kTilePriority) != 0;
  }
  for (int y = 0; y < kRoomPixels; y += 16)
    for (int x = 0; x < kRoomPixels; x += 16) {
      uint32_t tile = TileAt(room, x, y);
      uint16_t w = room.map16.ReadWord(Map16EntryOffset(tile, 0));
      // Samples just the first pixel of each tile's first quarter, at 64 pixels per graphics tile;
      // colour index 0 lets the background through.
      transparent += room.TilePixels[(w & kTileNumberMask) * 64] == 0;
    }
  EXPECT_GE(rows.size(), 4u);
  EXPECT_GT(flipped, 20);
  EXPECT_GT(priority, 8);
  EXPECT_GT(transparent, 1000) << "the sea is the background showing through";
  int backgroundWords = 0;
  // 2048 bytes are 1024 words, so the count below is reached only if none of them is zero.
  for (uint32_t off = 0; off < 2048; off += 2) backgroundWords += room.background.ReadWord(off) != 0;
  EXPECT_EQ(backgroundWords, 1024) << "page 0 is drawn everywhere";
  // Colours: rows 1 to 7 are not all alike, and lightings differ between rooms.
  RoomData dusk;
  ASSERT_TRUE(Load(dusk, 3, reporter));
  EXPECT_NE(room.palette.bytes, dusk.palette.bytes);
}

}  // namespace
}  // namespace varnel
