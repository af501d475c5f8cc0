/*
 * Tests loading a room from a ROM image and placing the view on its first entrance. A RoomRom
 * holds the header lists, numbers and compressed streams of one room; a test changes those
 * members, then Write lays them out in an image, links them through the pointer tables and saves a
 * temporary file. Load runs the loader on that file and keeps the result, message boxes and status
 * texts for the checks, and the LoadRoomTest fixture deletes the files afterwards. The
 * PositionViewOnFirstEntrance tests need no image: they write header words straight into a
 * RoomData.
 */
#include "room/load_room.h"
#include "render/view_state.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "room/room_header.h"
#include "test_rom.h"

namespace varnel {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::HeaderImage;
using testing::StreamWriter;
using testing::TestRom;
using testing::Words;

constexpr uint32_t kRoom = 0x12;
constexpr uint32_t kHeader = 0x21000;
// The header reaches these two through 16-bit offsets, so both must lie less than 0x10000 past
// kHeader: the map's offset is 0x2C000 - 0x21000 = 0xB000.
constexpr uint32_t kMap32At = 0x2A000, kMapAt = 0x2C000;  // in the header's bank
constexpr uint32_t kGfxAt = 0x30000, kMap16At = 0x38000, kBackgroundAt = 0x3C000, kMapDirAt = 0x3E000;
constexpr uint32_t kPaletteAt = 0x40000;

Bytes Tile0() {
  Bytes t(32, 0);
  t[0] = 0x80;   // row 0 plane 0: pixel 0
  t[17] = 0x80;  // row 0 plane 3: pixel 0 -> index 9
  return t;
}

// A room of one ROM image: header with entrances, exits, events and chests, six streams and
// a palette, reached through the pointer tables.
struct RoomRom {
  TestRom rom;
  HeaderImage h;
  // Change these and the streams below before calling Write, which uses them to choose the table
  // entries. map16Number selects both the Map_16 and the Map_Dir entry.
  uint8_t map16Number = 5, gfxNumber = 0x0A, paletteNumber = 0x20;
  // 32 literal bytes plus a run of 0x8000 - 32 decode to exactly 0x8000 bytes, so the default
  // image raises no size report.
  Bytes gfx = StreamWriter().Literals(Tile0()).Run(0, 0x8000 - 32).End();
  Bytes map16 = StreamWriter().Run(0x11, 0x2000).End();
  Bytes map32 = StreamWriter().Literals(Words({1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8})).End();
  Bytes map = StreamWriter().Run(0, 0x2000).End();
  Bytes background = StreamWriter().Run(0x22, 0x1000).End();
  Bytes mapDir = StreamWriter().Run(0x33, 0x1000).End();
  // 0xE0 bytes are 112 two-byte colours, seven rows of 16. Only the first two are set: full red
  // (0x001F) and full blue (0x7C00).
  Bytes palette = Cat({Words({0x001F, 0x7C00}), Bytes(0xE0 - 4, 0)});
  uint16_t scrollMinX = 56 * 32, scrollMinY = 50 * 32;
  bool entrances = true;

  // Appends the lists to h, so call it once per RoomRom; a test that needs further changes edits
  // rom.bytes and writes the file from rom directly.
  std::string Write(const std::string& name) {
    h.Numbers(map16Number, gfxNumber, paletteNumber);
    // The entrance list has no terminator: it ends where the exit list starts. The exits must
    // therefore follow it directly, whereas the other lists close with 0xFFFF.
    int ent = h.Here();
    if (entrances) h.Append(Words({16, 32, 48, 64, scrollMinX, scrollMinX, scrollMinY, scrollMinY}));
    int exits = h.Append(Cat({Words({0x20, 0x30}), Bytes{1, 0}, Words({0x13}), Bytes{2, 3}, Words({0xFFFF})}));
    int empty = h.Append({0xFF, 0xFF});  // ???1, Sprite, ???2 and Sprite palette share it
    int events = h.Append(Words({0xFFFF}));
    int chests = h.Append(Cat({Words({2, 0x55, 0x100, 0x120, 3, 4}), Words({0xFFFF})}));
    h.Field(kFieldEntrances, ent);
    h.Field(kFieldExits, exits);
    for (int f : {kFieldUnknown1, kFieldSprites, kFieldUnknown2, kFieldSpritePalettes}) h.Field(f, empty);
    h.Field(kFieldEvents, events);
    h.Field(kFieldChests, chests);
    h.Word(kFieldMapOffset, static_cast<uint16_t>(kMapAt - kHeader));
    // This offset counts from two bytes past the header's start: 0x21000 + 2 + 0x8FFE = 0x2A000.
    h.Word(kFieldMap32Offset, static_cast<uint16_t>(kMap32At - kHeader - 2));
    rom.Put(kHeader, h.bytes);

    rom.PutPointer(RoomTableEntry(kRoom), kHeader);
    rom.PutPointer(Map16TableEntry(map16Number), kMap16At);
    rom.PutPointer(MapDirTableEntry(map16Number), kMapDirAt);
    rom.PutPointer(GfxTableEntry(gfxNumber), kGfxAt);
    rom.PutPointer(PaletteTableEntry(paletteNumber), kPaletteAt);
    // The background's selector and pointer are looked up by room number, not by a number stored
    // in the header.
    rom.PutByte(BackgroundSelectorEntry(kRoom), 0x07);
    rom.PutPointer(BackgroundPointerEntry(kRoom), kBackgroundAt);
    rom.Put(kGfxAt, gfx);
    rom.Put(kMap16At, map16);
    rom.Put(kMap32At, map32);
    rom.Put(kMapAt, map);
    rom.Put(kBackgroundAt, background);
    rom.Put(kMapDirAt, mapDir);
    rom.Put(kPaletteAt, palette);
    return rom.WriteFile(name);
  }
};

// One room with everything its loads report. The reporter and status are not cleared between runs,
// so a second Run adds to the boxes of the first. The initial result of -100 differs from both
// outcomes the tests expect, 0 for failure and 1 for success.
struct Load {
  RoomData room;
  RecordingReporter reporter;
  RecordingStatus status;
  int result = -100;
  explicit Load(uint32_t roomNumber = kRoom) { room.source.roomNumber = roomNumber; }
  int Run(const std::string& path) {
    // The room number set in the constructor has to survive UnloadRoom, because the load that
    // follows uses it to find the room.
    UnloadRoom(room);
    return result = LoadRoomFromRom(room, path, reporter, status);
  }
};

// Collects the path of each file a test uses and removes them in TearDown, which also runs when an
// ASSERT has ended the test early.
class LoadRoomTest : public ::testing::Test {
 protected:
  // The path TestRom::WriteFile gives `name`, removed after the test.
  std::string Path(const char* name) {
    std::string p = TestRom::TempPath(name);
    paths_.push_back(p);
    return p;
  }
  std::string Write(RoomRom& r, const char* name) {
    // Called only to register the path for removal, before the file exists.
    Path(name);
    return r.Write(name);
  }
  void TearDown() override {
    // Removing a file that was never created is not an error, so a path registered for a missing
    // image is fine here.
    for (const std::string& p : paths_) std::filesystem::remove(p);
  }
  std::vector<std::string> paths_;
};

TEST_F(LoadRoomTest, LoadsEveryStructureAndConvertsIt) {
  RoomRom r;
  std::string path = Write(r, "varnel_load_ok.smc");
  Load l;
  ASSERT_EQ(l.Run(path), 1);
  // The streamed operands are evaluated only when the check fails, that is when boxes has an
  // element 0 to read.
  EXPECT_TRUE(l.reporter.boxes.empty()) << l.reporter.boxes[0].caption << l.reporter.boxes[0].text;
  ASSERT_EQ(l.status.entries.size(), 2u);
  EXPECT_EQ(l.status.entries[0].part, 1);
  EXPECT_EQ(l.status.entries[0].text, "Decompressing " + path + "...");
  EXPECT_EQ(l.status.entries[1].part, 0);
  EXPECT_EQ(l.status.entries[1].text, "Converting...");

  const RoomSource& s = l.room.source;
  EXPECT_EQ(s.headerAddress, kHeader);
  EXPECT_EQ(s.mapAddress, kMapAt);
  EXPECT_EQ(s.map32Address, kMap32At);
  EXPECT_EQ(s.map16Number, 5u);
  EXPECT_EQ(s.map16Address, kMap16At);
  EXPECT_EQ(s.mapDirAddress, kMapDirAt);
  EXPECT_EQ(s.gfxNumber, 0x0Au);
  EXPECT_EQ(s.gfxAddress, kGfxAt);
  EXPECT_EQ(s.paletteNumber, 0x20u);
  EXPECT_EQ(s.paletteAddress, kPaletteAt);
  EXPECT_EQ(s.backgroundAddress, kBackgroundAt);
  EXPECT_EQ(s.backgroundSelector, 7u);

  EXPECT_EQ(l.room.gfx.length, 0x8000);
  EXPECT_EQ(l.room.map16.length, 0x2000);
  EXPECT_EQ(l.room.map32.length, 24);
  EXPECT_EQ(l.room.map.length, 0x2000);
  EXPECT_EQ(l.room.background.length, 0x1000);
  EXPECT_EQ(l.room.mapDir.length, 0x1000);
  EXPECT_EQ(l.room.palette.length, 0xE0);
  // The chest list is appended last, so the expected length runs through its 0xFFFF terminator.
  EXPECT_EQ(l.room.header.length, static_cast<int>(r.h.bytes.size()));
  EXPECT_EQ(l.room.map16.ReadByte(0x1FFF), 0x11);
  // Byte 16 is the start of the third 8-byte block, whose first word is 5.
  EXPECT_EQ(l.room.map32.ReadWord(16), 5);

  EXPECT_TRUE(l.room.RoomLoaded);
  EXPECT_TRUE(l.room.MapFileNameNeeded);
  // 0x8000 bytes at 32 per tile make 1024 tiles, and 64 pixels each give 0x10000 entries.
  ASSERT_EQ(l.room.TilePixels.size(), 0x10000u);
  EXPECT_EQ(l.room.TilePixels[0], 9);
  // The ROM palette starts at row 1, index 16. Five-bit channels are shifted left by three, so 31
  // becomes 0xF8. In RenderColours the first colour of the row is black instead of the palette's
  // red.
  EXPECT_EQ(l.room.PaletteColours[16], 0xF80000u);
  EXPECT_EQ(l.room.PaletteColours[17], 0x0000F8u);
  EXPECT_EQ(l.room.RenderColours[16], 0u);
  EXPECT_EQ(l.room.RowColours[1], 0x0000F8u) << "row 1 is the row shown first";

  // First entrance's scroll limits at block (56, 50): a 13-block view opened there stops at
  // column 51.
  ViewState view;
  PositionViewOnFirstEntrance(l.room, view);
  EXPECT_EQ(view.ScrollX, 51);
  EXPECT_EQ(view.ScrollY, 50);
}

TEST_F(LoadRoomTest, UnopenableImageIsReportedWithItsPath) {
  Load l;
  std::string path = Path("varnel_load_missing.smc");
  EXPECT_EQ(l.Run(path), 0);
  ASSERT_EQ(l.reporter.boxes.size(), 1u);
  EXPECT_EQ(l.reporter.boxes[0].caption, "Couldn't open file: ");
  EXPECT_EQ(l.reporter.boxes[0].text, path + " (No such file or directory)");
  EXPECT_FALSE(l.room.RoomLoaded);
}

// An empty or undecodable structure ends the load with 0, while one that is too long is only
// reported and the load still returns 1. Boxes appear in loading order, so Map_16 comes before
// Map_Dir.
TEST_F(LoadRoomTest, JudgesEachStructureInLoadingOrder) {
  struct Case {
    const char* name;
    void (*change)(RoomRom&);
    int result;
    std::vector<std::pair<std::string, std::string>> boxes;
  } cases[] = {
      {"GFX decodes to nothing", [](RoomRom& r) { r.gfx = StreamWriter().End(); }, 0,
       {{"Couldn't open file: ", "Pixel Data"}}},
      {"Map copies from before its first byte", [](RoomRom& r) { r.map = StreamWriter().Literal(1).LongCopy(5, 3).End(); },
       0, {{"Decompression of structure failed: ", "Map Data"}}},
      {"Map_16 and Map_Dir too long", [](RoomRom& r) {
         // One byte over the 0x2000 limit is enough to be reported.
         r.map16 = StreamWriter().Run(0x11, 0x2001).End();
         r.mapDir = StreamWriter().Run(0x33, 0x1100).End();
       },
       1, {{"Structure too large, will be truncated", "Map_16 Data"}, {"Structure too large, will be truncated", "Map_Dir Data"}}},
      // A too long structure is reported even when a later one fails.
      {"Map_32 too long, Background empty", [](RoomRom& r) {
         r.map32 = StreamWriter().Run(0x44, 0x4008).End();
         r.background = StreamWriter().End();
       },
       0, {{"Structure too large, will be truncated", "Map_32 Data"}, {"Couldn't open file: ", "Background Data"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoomRom r;
    c.change(r);
    // Each case gets its own file, since files are removed only after the whole test.
    std::string name = "varnel_load_judge" + std::to_string(n++) + ".smc";
    std::string path = Write(r, name.c_str());
    Load l;
    EXPECT_EQ(l.Run(path), c.result);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(l.reporter.boxes.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(l.reporter.boxes[i].caption, c.boxes[i].first);
      EXPECT_EQ(l.reporter.boxes[i].text, c.boxes[i].second);
    }
    EXPECT_EQ(l.room.RoomLoaded, c.result == 1);
  }
}

TEST_F(LoadRoomTest, TruncatedStructureKeepsItsLengthAndFirstBytes) {
  RoomRom r;
  // The extra byte differs from the run, so a last kept byte of 0x11 shows that 0x99 was dropped.
  // length still gives the decoded size, 0x2001, and can exceed bytes.size().
  r.map16 = StreamWriter().Run(0x11, 0x2000).Literal(0x99).End();
  std::string path = Write(r, "varnel_load_long.smc");
  Load l;
  ASSERT_EQ(l.Run(path), 1);
  EXPECT_EQ(l.room.map16.length, 0x2001);
  EXPECT_EQ(l.room.map16.bytes.size(), 0x2000u);
  EXPECT_EQ(l.room.map16.bytes.back(), 0x11);
}

TEST_F(LoadRoomTest, AStreamWithoutEndStopsAtTheImageLimit) {
  // GFX points at 0xFF bytes up to the end of the largest image: literals only, never an end.
  RoomRom r;
  Write(r, "varnel_load_endless.smc");
  // Cuts or extends the image to 0x48000, above the palette at 0x40000, so the 0xFF filling starts
  // exactly where the GFX pointer will lead.
  r.rom.bytes.resize(0x48000);
  r.rom.bytes.resize(kRomEnd, 0xFF);
  r.rom.PutPointer(GfxTableEntry(r.gfxNumber), 0x48000);
  std::string path = r.rom.WriteFile("varnel_load_endless.smc");
  Load l;
  ASSERT_EQ(l.Run(path), 1);
  ASSERT_EQ(l.reporter.boxes.size(), 1u);
  EXPECT_EQ(l.reporter.boxes[0].caption, "Structure too large, will be truncated");
  EXPECT_EQ(l.reporter.boxes[0].text, "Pixel Data");
  // Decoding goes on to the image limit and counts what it produces, though only the first 0x8000
  // bytes are kept.
  EXPECT_GT(l.room.gfx.length, 0x300000);
  EXPECT_EQ(l.room.gfx.bytes.size(), 0x8000u);
  // With every byte 0xFF all four bit planes are set: 1 + 2 + 4 + 8 = 15.
  EXPECT_EQ(l.room.TilePixels[0], 15);
}

// Numbers past their tables read the entries that follow; the first problem shows, once per load.
TEST_F(LoadRoomTest, HeaderProblemsShowOneBoxPerLoad) {
  RoomRom r;
  r.map16Number = 27;  // Map_16 entry 27 is GFX entry 0; Map_Dir entry 27 is Map_16 entry 0
  r.gfxNumber = 24;    // GFX entry 24 is palette entry 0
  std::string path = Write(r, "varnel_load_numbers.smc");
  Load l;
  // Both numbers are out of range, yet each load adds a single box, for Map_16. The second pass
  // shows that the suppression of later reports starts afresh with each load.
  for (int load = 1; load <= 2; ++load) {
    ASSERT_EQ(l.Run(path), 1);
    ASSERT_EQ(l.reporter.boxes.size(), static_cast<size_t>(load));
    EXPECT_EQ(l.reporter.boxes.back().caption, "Room Header Corrupt!");
    EXPECT_EQ(l.reporter.boxes.back().text,
              "Map_16 # may be invalid!  Note that all other room header errors will not be reported.");
  }
  EXPECT_EQ(l.room.source.map16Address, kMap16At);
  EXPECT_EQ(l.room.source.mapDirAddress, kMapDirAt);
  EXPECT_EQ(l.room.source.gfxAddress, kGfxAt);
}

// Images of the wrong size are refused with one report before any byte is used.
TEST_F(LoadRoomTest, ImagesOfTheWrongSizeAreRefused) {
  RoomRom r;
  std::string cut = Write(r, "varnel_load_cut.smc");
  // Ends the file 0x100 bytes after the room header's start, well before the streams.
  std::filesystem::resize_file(cut, kHeader + 0x100);
  std::string half = Path("varnel_load_half.smc");
  TestRom(0x200200).WriteFile("varnel_load_half.smc");
  std::string emptyPath = Path("varnel_load_empty.smc");
  TestRom(0).WriteFile("varnel_load_empty.smc");

  for (const std::string& path : {cut, half, emptyPath}) {
    SCOPED_TRACE(path);
    Load l;
    EXPECT_EQ(l.Run(path), 0);
    ASSERT_EQ(l.reporter.boxes.size(), 1u);
    EXPECT_EQ(l.reporter.boxes[0].caption, "Not a ROM image of the game:");
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the path and leaves the rest open.
    EXPECT_EQ(l.reporter.boxes[0].text.rfind(path + " ", 0), 0u) << l.reporter.boxes[0].text;
    EXPECT_FALSE(l.room.RoomLoaded);
  }
}

// The same image without its copier header loads the same room from the same addresses.
TEST_F(LoadRoomTest, HeaderlessImageLoadsLikeTheImageWithTheHeader) {
  RoomRom r;
  std::string withHeader = Write(r, "varnel_load_with_header.smc");
  TestRom bare(0);
  // Write has already filled r.rom.bytes, so this copies the finished image minus its leading
  // copier header.
  bare.bytes.assign(r.rom.bytes.begin() + kCopierHeaderSize, r.rom.bytes.end());
  std::string headerless = Path("varnel_load_headerless.sfc");
  bare.WriteFile("varnel_load_headerless.sfc");

  Load a, b;
  ASSERT_EQ(a.Run(withHeader), 1);
  ASSERT_EQ(b.Run(headerless), 1);
  EXPECT_TRUE(b.reporter.boxes.empty());
  EXPECT_EQ(b.room.source.headerAddress, a.room.source.headerAddress);
  EXPECT_EQ(b.room.source.gfxAddress, a.room.source.gfxAddress);
  for (auto block : {&RoomData::gfx, &RoomData::map16, &RoomData::map32, &RoomData::map, &RoomData::background,
                     &RoomData::mapDir, &RoomData::palette, &RoomData::header}) {
    EXPECT_EQ((b.room.*block).length, (a.room.*block).length);
    EXPECT_TRUE((b.room.*block).bytes == (a.room.*block).bytes);
  }
}

// The origin is the scroll minimum in whole 32-pixel blocks, limited so that the view stays within
// 64 blocks. Minimum 100 gives 100 / 32 = 3; a 640-pixel view is 20 blocks wide, so column 56 is
// cut to 64 - 20 = 44; a 2048-pixel view leaves only 0.
TEST(PositionViewOnFirstEntrance, PlacesTheOriginOnTheScrollLimits) {
  struct Case {
    int minX, minY, viewW, viewH;
    int scrollX, scrollY;
  } cases[] = {
      {56 * 32, 50 * 32, 416, 416, 51, 50},
      {100, 70, 416, 416, 3, 2},
      {1792, 1824, 2048, 2048, 0, 0},
      {56 * 32, 56 * 32, 640, 416, 44, 51},
      {0, 0, 416, 416, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minX * 10000 + c.minY);
    RoomData room;
    room.header.Create();
    // List fields hold distances from their own position. The entrance field is at 7, so 16 leads
    // to 23; the exit field is two bytes later, at 9, and 46 leads to 55, which is 23 plus two
    // 16-byte entrances.
    WriteWord(room, kFieldEntrances, 16);
    WriteWord(room, kFieldExits, 16 - 2 + 32);  // two entrances
    // Order: screen start x and y, character start x and y, then scroll minimum and maximum for x
    // and for y. The maxima 320 and 400 play no part in the expected origins.
    const int record[8] = {16, 32, 48, 64, c.minX, 320, c.minY, 400};
    for (int i = 0; i < 8; ++i) WriteWord(room, 23 + 2 * i, static_cast<uint16_t>(record[i]));
    room.header.length = 23 + 32 + 2;
    ViewState view;
    view.ViewWidth = c.viewW;
    view.ViewHeight = c.viewH;
    // Starts away from 0 so that the cases expecting 0 show the origin was really written.
    view.ScrollX = view.ScrollY = 9;
    PositionViewOnFirstEntrance(room, view);
    EXPECT_EQ(view.ScrollX, c.scrollX);
    EXPECT_EQ(view.ScrollY, c.scrollY);
  }
}

TEST(PositionViewOnFirstEntrance, WithoutEntrancesTheViewStartsAtTheOrigin) {
  RoomData room;
  room.header.Create();
  // 7 + 16 and 9 + 14 both give 23, so the entrance list has length zero.
  WriteWord(room, kFieldEntrances, 16);
  WriteWord(room, kFieldExits, 14);  // the exit list starts where the entrances would
  room.header.length = 25;
  ViewState view;
  view.ScrollX = 7;
  view.ScrollY = 3;
  PositionViewOnFirstEntrance(room, view);
  EXPECT_EQ(view.ScrollX, 0);
  EXPECT_EQ(view.ScrollY, 0);
}

}  // namespace
}  // namespace varnel
