// Damaged ROM images: each loads or fails with the report it must show, nothing crashes and
// the image file is never written.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "damaged_fixture.h"
#include "room/error_codes.h"
#include "room/load_room.h"
#include "room/reporter.h"

namespace varnel::damaged {
namespace {

using L = SmallRomLayout;

struct Expected {
  std::string caption;
  std::string text;  // the box's text starts with this; the ROM path is written as $ROM
};

struct RomCase {
  const char* name;
  std::function<void(SmallRom&)> damage;
  uint32_t room;
  int result;
  std::vector<Expected> boxes;
};

const char* const kHeaderCorrupt = "Room Header Corrupt!";
const char* const kNotAnImage = "Not a ROM image of the game:";
std::string kOddSize(const char* size) {
  return std::string("$ROM is ") + size +
         " bytes: an image is 0x400000 bytes of ROM, with or without a 512-byte copier header in front (size mod "
         "0x8000 is 0x200 or 0).";
}

std::string Problem(const char* text) { return std::string(text) + "  Note that all other room header errors will not be reported."; }

// A stream whose first token copies from before its start.
const Bytes kCopyBeforeStart = {0x00, 0x00, 0xFF, 0x00, 0xF0, 0x00};
// A stream that is only its end marker: zero bytes.
const Bytes kEmptyStream = {0x02, 0x00, 0x00, 0xF0, 0x00};

std::vector<RomCase> Cases() {
  return {
      // Images of the wrong size: one report before anything is read.
      {"EmptyFile", [](SmallRom& r) { r.bytes.clear(); }, 0, 0,
       {{kNotAnImage, "$ROM holds only 0x0 bytes of ROM: the game's image holds 0x400000."}}},
      {"FewBytes", [](SmallRom& r) { r.bytes = {0x56, 0x78, 0x9A}; }, 0, 0, {{kNotAnImage, kOddSize("0x3")}}},
      {"CutInsideTheRoomTable", [](SmallRom& r) { r.bytes.resize(RoomTableEntry(0) + 1); }, 0, 0,
       {{kNotAnImage, kOddSize("0x1AE87")}}},
      {"CutInsideTheGfxStream", [](SmallRom& r) { r.bytes.resize(L::kGfx + 600); }, 0, 0,
       {{kNotAnImage, kOddSize("0x20458")}}},
      {"OneByteTooMany", [](SmallRom& r) { r.bytes.push_back(0); }, 0, 0, {{kNotAnImage, kOddSize("0x400201")}}},
      {"HalfAnImage", [](SmallRom& r) { r.bytes.resize(0x200200); }, 0, 0,
       {{kNotAnImage, "$ROM holds only 0x200000 bytes of ROM: the game's image holds 0x400000."}}},
      {"HalfAHeaderlessImage", [](SmallRom& r) { r.bytes.resize(0x200000); }, 0, 0,
       {{kNotAnImage, "$ROM holds only 0x200000 bytes of ROM: the game's image holds 0x400000."}}},
      // A header outside the image reads as zeros: numbers 0 (whose pointers are good) and a
      // Map_32 stream of zeros, whose first token copies from before its start.
      {"RoomPointerBelowBankC0", [](SmallRom& r) { r.Put(RoomTableEntry(0), {0x00, 0x80, 0x7F}); }, 0, 0,
       {{kHeaderCorrupt, "Map Address may be invalid!"}, {"Decompression of structure failed: ", "Map_32 Data"}}},
      {"RoomPointerPastTheEnd", [](SmallRom& r) { r.Put(RoomTableEntry(0), {0xF0, 0xFF, 0xFF}); }, 0, 0,
       {{kHeaderCorrupt, "Map Address may be invalid!"}, {"Decompression of structure failed: ", "Map_32 Data"}}},
      {"GfxPointerPastTheEnd", [](SmallRom& r) { r.Pointer(GfxTableEntry(0), 0x3FFFF0); }, 0, 0,
       {{"Decompression of structure failed: ", "Pixel Data"}}},
      // The last room: its entry ends where the Map_Dir table begins.
      {"LastRoomNumber",
       [](SmallRom& r) {
         r.Pointer(RoomTableEntry(kMaxRoomNumber), L::kHeader);
         r.Pointer(BackgroundPointerEntry(kMaxRoomNumber), L::kBackground);
       },
       kMaxRoomNumber, 1, {}},
      // The chest list's offset leads out of the header's bank.
      {"ListOffsetPastTheBank", [](SmallRom& r) { r.Word(L::kHeader + kFieldChests, 0xFFF0); }, 0, 1,
       {{kHeaderCorrupt, "Treasure chest list may be invalid!"}}},
      {"EntranceListEndsBeforeItStarts", [](SmallRom& r) { r.Word(L::kHeader + kFieldEntrances, 0x400); }, 0, 1,
       {{kHeaderCorrupt, "Unexpected Room entrance list format, may be invalid!"}}},
      // An exit list without a terminator: read until the header buffer is full.
      {"ListWithoutTerminator",
       [](SmallRom& r) {
         r.Word(L::kHeader + kFieldExits, 0x1000);
         r.Put(L::kHeader + kFieldExits + 0x1000, Bytes(0x10000, 0x11));
       },
       0, 1, {{kHeaderCorrupt, "Overflow on room header list!"}}},
      {"SubListBeforeTheHeader",
       [](SmallRom& r) {
         uint32_t list = L::kHeader + 43;  // the Sprite list: one entry to a sub-list at bank offset 5
         r.Put(list, {0x01, 0x02, 0x05, 0x00, 0xFF, 0xFF});
       },
       0, 1, {{kHeaderCorrupt, "Direct to indirect address conversion problem..."}}},
      {"StreamCopiesBeforeItsStart", [](SmallRom& r) { r.Put(L::kMap16, kCopyBeforeStart); }, 0, 0,
       {{"Decompression of structure failed: ", "Map_16 Data"}}},
      {"StreamOfZeroBytes", [](SmallRom& r) { r.Put(L::kBackground, kEmptyStream); }, 0, 0,
       {{"Couldn't open file: ", "Background Data"}}},
      // A stream that never ends: literals up to the image's end, then copies of them to the limit.
      {"StreamWithoutEnd",
       [](SmallRom& r) {
         r.Put(L::kSize - 0x2000, Bytes(0x2000, 0xFF));
         r.Pointer(MapDirTableEntry(0), L::kSize - 0x2000);
       },
       0, 1,
       {{"Structure too large, will be truncated", "Map_Dir Data"}}},
  };
}

class DamagedRom : public ::testing::TestWithParam<RomCase> {};

TEST_P(DamagedRom, ReportsAndLeavesTheImageAlone) {
  const RomCase& c = GetParam();
  SmallRom rom;
  c.damage(rom);
  TempDir dir;
  std::string path = dir / "damaged.smc";
  WriteFile(path, rom.bytes);
  Snapshot before = Snapshot::Take(dir.path());

  RoomData room;
  room.source.roomNumber = c.room;
  RecordingReporter reporter;
  RecordingStatus status;
  int result = LoadRoomFromRom(room, path, reporter, status);

  EXPECT_EQ(result, c.result);
  ASSERT_EQ(reporter.boxes.size(), c.boxes.size());
  for (size_t i = 0; i < c.boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reporter.boxes[i].caption, c.boxes[i].caption);
    std::string want = c.boxes[i].caption == kHeaderCorrupt ? Problem(c.boxes[i].text.c_str()) : c.boxes[i].text;
    if (size_t at = want.find("$ROM"); at != std::string::npos) want.replace(at, 4, path);
    EXPECT_EQ(reporter.boxes[i].text, want);
  }
  EXPECT_EQ(room.RoomLoaded, result == 1);
  if (result == 1) {
    EXPECT_LE(room.header.length, kHeaderCapacity);
    EXPECT_EQ(room.TilePixels.size(), 0x10000u);
  }
  EXPECT_TRUE(Snapshot::Take(dir.path()) == before);
}

INSTANTIATE_TEST_SUITE_P(Classes, DamagedRom, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RomCase>& info) { return std::string(info.param.name); });

// Images that cannot be read at all.
TEST(DamagedRomFile, MissingFileOrFolderIsReportedWithItsPath) {
  TempDir dir;
  for (const std::string& path : {dir / "missing.smc", dir.folder(), dir / "file.smc/under-a-file.smc"}) {
    SCOPED_TRACE(path);
    WriteFile(dir / "file.smc", Bytes(16, 0));
    Snapshot before = Snapshot::Take(dir.path());
    RoomData room;
    RecordingReporter reporter;
    RecordingStatus status;
    EXPECT_EQ(LoadRoomFromRom(room, path, reporter, status), 0);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
    // The reason in brackets: the kind of file, or the system's own word.
    const char* reason = path == dir.folder()        ? " (not a regular file)"
                         : path == dir / "missing.smc" ? " (No such file or directory)"
                                                       : " (Not a directory)";
    EXPECT_EQ(reporter.boxes[0].text, path + reason);
    EXPECT_FALSE(room.RoomLoaded);
    EXPECT_TRUE(Snapshot::Take(dir.path()) == before);
  }
}

}  // namespace
}  // namespace varnel::damaged
