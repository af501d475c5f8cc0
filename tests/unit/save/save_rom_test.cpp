/*
 * Checks FitInBank by itself, then whole saves of a hand-filled room into a zeroed image on disk,
 * and last the backup files a save leaves beside the image. The expected bytes are built
 * separately with the fixture's Compress and compared with the file read back. SaveOptions carries
 * state from one save to the next: a successful save moves the insert address past what it wrote,
 * so tests that expect a fixed address start from fresh options. Halted saves must leave the
 * image, the options and the list of placed structures as they were, with one box giving the
 * reason.
 */
#include "room/save_rom.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "room/error_codes.h"
#include "save_fixture.h"

namespace varnel {
namespace {

using test::Compress;
using test::DecodeAt;
using test::PointerAt;
using test::ReadFile;
using test::TempDir;
using test::WordAt;

// The size is 0x400200 bytes: 4 MiB behind a 0x200-byte copier header. Offset 0x400200 is
// therefore the first one past the end, which the out-of-room cases below rely on.
constexpr uint32_t kImageSize = kRomEnd;

// One call of FitInBank: the two addresses and the size going in, then the return value (1 to go
// on, -1 to halt) and both addresses as the call must leave them. All addresses are file offsets.
struct FitCase {
  uint32_t insert, cont, size;
  int result;
  uint32_t insertAfter, contAfter;
  const char* caption;  // nullptr: no box
  const char* text;
};

TEST(FitInBank, FitsSkipsOrHalts) {
  // Banks start at 0x200 past a multiple of 0x10000, because of the copier header. In the fifth
  // case, 0x8FF00 is 0xFD00 into its bank, so 0xFFF0 bytes don't fit. The continue address 0x90300
  // is 0x100 into the next, and 0x100 + 0xFFF0 = 0x100F0 is too much as well. The structure goes
  // to 0xA0200, and the continue address moves one bank beyond it, to 0xB0200.
  const FitCase cases[] = {
      {0x88000, 0x90200, 0xE0, 1, 0x88000, 0x90200, nullptr, nullptr},
      // A whole bank from a bank start.
      {0x10200, 0x90200, 0x10000, 1, 0x10200, 0x90200, nullptr, nullptr},
      {0x10201, 0x90200, 0x10000, 1, 0x90200, 0xA0200, "Warning....!", "Skipping to address 90200 starting with X."},
      {0x10200, 0x90200, 0x10001, -1, 0x10200, 0x90200, "Error saving to ROM:",
       "Size of X is larger than an SNES HiROM bank!  Saving to ROM halted."},
      // The continue address lacks room itself: it moves to the next bank first.
      {0x8FF00, 0x90300, 0xFFF0, 1, 0xA0200, 0xB0200, "Warning....!", "Skipping to address A0200 starting with X."},
      {0x3FFF00, 0x3FFF00, 0x400, -1, 0x3FFF00, 0x400200, "Error saving to ROM:",
       "Out of room to save X.  Saving to ROM halted."},
      {0x8FF00, 0x400200, 0x400, -1, 0x8FF00, 0x400200, "Error saving to ROM:",
       "Out of room to save X.  Saving to ROM halted."},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.insert << " " << c.cont << " " << c.size);
    SaveOptions o;
    o.insertAddress = c.insert;
    o.continueAddress = c.cont;
    RecordingReporter r;
    EXPECT_EQ(FitInBank(o, c.size, "X", r), c.result);
    // On a halt the insert address stays put, but the continue address may already have moved: the
    // sixth case ends with 0x400200 instead of 0x3FFF00.
    EXPECT_EQ(o.insertAddress, c.insertAfter);
    EXPECT_EQ(o.continueAddress, c.contAfter);
    if (!c.caption) {
      EXPECT_TRUE(r.boxes.empty());
    } else {
      // A skip shows a box just as a halt does, so the box alone doesn't tell failure; the return
      // value does. The assertion stops the case before boxes[0] is read from an empty list.
      ASSERT_EQ(r.boxes.size(), 1u);
      EXPECT_EQ(r.boxes[0].caption, c.caption);
      EXPECT_EQ(r.boxes[0].text, c.text);
    }
  }
}

// Gives each test its own folder, a zeroed image and a room filled without the loader. Tests
// change room, options or rom first and then call Save.
class SaveRoomTest : public testing::Test {
 protected:
  void SetUp() override {
    test::FillRoom(room);
    rom = dir / "game.smc";
    test::WriteFile(rom, std::vector<uint8_t>(kImageSize, 0));
  }
  // options is passed by reference and keeps the advanced insert address, so a second call in the
  // same test writes behind the first unless options is reset.
  SaveResult Save() { return SaveRoomToRom(room, options, rom, reporter, status, &placed); }
  std::vector<uint8_t> Image() const { return ReadFile(rom); }
  void ExpectOnlyHalt(const std::string& textStart) {
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, "Error saving to ROM:");
    // With a start position of 0, rfind can match only at index 0, which makes this a prefix test.
    // Callers can thus pass just the start of a long message.
    EXPECT_EQ(reporter.boxes[0].text.rfind(textStart, 0), 0u) << reporter.boxes[0].text;
    EXPECT_NE(reporter.boxes[0].text.find("Saving to ROM halted."), std::string::npos);
  }

  TempDir dir;
  std::string rom;
  RoomData room;
  SaveOptions options;
  RecordingReporter reporter;
  RecordingStatus status;
  // Filled by a successful save with one entry per structure, in writing order; tests expect it to
  // stay empty after a halt.
  std::vector<SavedStructure> placed;
};

// The room block as it must appear at `at`: fixed part, header from byte 7 with the sub-list
// addresses moved into the block's bank, Map_32 stream, Map stream.
std::vector<uint8_t> ExpectedRoomBlock(const RoomData& room, uint32_t at) {
  // Only the first `length` bytes of Map_32 are in use (0x40 in the fixture), whereas Map is
  // compressed as a whole buffer.
  std::vector<uint8_t> m32 = Compress({room.map32.bytes.begin(), room.map32.bytes.begin() + room.map32.length});
  std::vector<uint8_t> m = Compress(room.map.bytes);
  uint32_t used = static_cast<uint32_t>(room.header.length);
  std::vector<uint8_t> block(room.header.bytes.begin(), room.header.bytes.begin() + used);
  // Map's position counted from the block's start: the header's used length, 102 in the fixture,
  // plus the size of the Map_32 stream.
  uint32_t mapOffset = used + static_cast<uint32_t>(m32.size());
  block[0] = static_cast<uint8_t>(mapOffset);
  block[1] = static_cast<uint8_t>(mapOffset >> 8);
  // This offset counts from its own position at byte 2, not from the block's start: 2 + (102 - 2)
  // = 102, where the Map_32 stream begins.
  block[2] = static_cast<uint8_t>(used - 2);
  block[3] = static_cast<uint8_t>((used - 2) >> 8);
  block[4] = static_cast<uint8_t>(room.source.map16Number);
  block[5] = static_cast<uint8_t>(room.source.gfxNumber);
  block[6] = static_cast<uint8_t>(room.source.paletteNumber);
  for (uint32_t entry : {test::kSpriteEntry, test::kUnknown2Entry}) {
    // Sub-list addresses are 16-bit positions within a bank, so they shift by the distance between
    // the old and new bank offsets. With the header loaded from 0x21A00 (bank offset 0x1800), the
    // first sub-list is at 0x1800 + 84 = 0x1854. In a block at 0x88000 (bank offset 0x7E00) it
    // becomes 0x7E54. The mask wraps a negative difference back into 16 bits.
    uint32_t direct = (room.header.ReadWord(entry + 2) - BankOffset(room.source.headerAddress) + BankOffset(at)) &
                      0xFFFF;
    block[entry + 2] = static_cast<uint8_t>(direct);
    block[entry + 3] = static_cast<uint8_t>(direct >> 8);
  }
  block.insert(block.end(), m32.begin(), m32.end());
  block.insert(block.end(), m.begin(), m.end());
  return block;
}

TEST_F(SaveRoomTest, WritesEveryStructureInOrderBehindItsPointer) {
  // Starting from the image as it is and adding only the expected writes lets the final comparison
  // catch a stray byte anywhere in the file.
  std::vector<uint8_t> expected = Image();
  uint32_t at = 0x88000;
  std::vector<SavedStructure> want;
  // Mirrors one step of the save: the data at the running address, its pointer in the table, a
  // record of the placement, then the address moved on by the data's size.
  auto put = [&](const char* name, const std::vector<uint8_t>& data, uint32_t entry) {
    std::copy(data.begin(), data.end(), expected.begin() + at);
    // 0x88000 less the 0x200-byte copier header is 0x87E00, and HiROM maps it from 0xC00000,
    // giving 0xC87E00. The entry stores it low byte first: 00 7E C8.
    uint32_t snes = FileOffsetToSnes(at);
    expected[entry] = static_cast<uint8_t>(snes);
    expected[entry + 1] = static_cast<uint8_t>(snes >> 8);
    expected[entry + 2] = static_cast<uint8_t>(snes >> 16);
    want.push_back({name, at, static_cast<uint32_t>(data.size()), entry});
    at += static_cast<uint32_t>(data.size());
  };
  // The order of these calls must match the save's own, since each address depends on the sizes
  // before it. The palette is the one structure stored uncompressed.
  put("palette", room.palette.bytes, PaletteTableEntry(0x20));
  put("compressed Map_Dir", Compress(room.mapDir.bytes), MapDirTableEntry(5));
  put("compressed background", Compress(room.background.bytes), BackgroundPointerEntry(0x12));
  // The selector is a single byte in its own table, written along with the background; it has no
  // entry in the list of placed structures.
  expected[BackgroundSelectorEntry(0x12)] = 3;
  put("compressed Map_16", Compress(room.map16.bytes), Map16TableEntry(5));
  // ExpectedRoomBlock is evaluated before put runs, so `at` is still the block's own address
  // there, as the relocated sub-list addresses need.
  put("room header, compressed Map_32, and compressed Map", ExpectedRoomBlock(room, at), RoomTableEntry(0x12));
  // By default the scratchpad tiles are left out, so only the first 0x6000 bytes are compressed.
  put("compressed GFX", Compress({room.gfx.bytes.begin(), room.gfx.bytes.begin() + 0x6000}), GfxTableEntry(0x0A));

  ASSERT_EQ(Save(), SaveResult::Saved);
  std::vector<uint8_t> image = Image();
  ASSERT_EQ(image.size(), expected.size());
  EXPECT_TRUE(image == expected);
  // The palette pointer for 0x88000 is SNES 0xC87E00.
  EXPECT_EQ(image[PaletteTableEntry(0x20)], 0x00);
  EXPECT_EQ(image[PaletteTableEntry(0x20) + 1], 0x7E);
  EXPECT_EQ(image[PaletteTableEntry(0x20) + 2], 0xC8);

  ASSERT_EQ(placed.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(placed[i].name, want[i].name);
    EXPECT_EQ(placed[i].address, want[i].address);
    EXPECT_EQ(placed[i].size, want[i].size);
    EXPECT_EQ(placed[i].pointerEntry, want[i].pointerEntry);
  }
  EXPECT_EQ(options.insertAddress, at);
  // Everything fitted in the bank that ends at 0x90200, so the continue address was not used up.
  EXPECT_EQ(options.continueAddress, 0x90200u);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Map saved to ROM");
  EXPECT_EQ(reporter.boxes[0].text, rom);
  ASSERT_EQ(status.entries.size(), 2u);
  EXPECT_EQ(status.entries[0].part, 1);
  EXPECT_EQ(status.entries[0].text, "Compressing to ROM: " + rom + "...");
  EXPECT_EQ(status.entries[1].text, "Map saved to ROM: " + rom);
}

TEST_F(SaveRoomTest, SecondSaveContinuesBehindTheFirstAndRelocatesFromTheSameBase) {
  options = SaveOptions{};
  options.insertPalette = options.insertMap16 = options.insertBackground = options.insertGfx = false;
  // Relocation must happen in a copy. If the save wrote the moved addresses back into the room,
  // the next one would shift them again from the unchanged headerAddress: 0x7E54 instead of 0x1854
  // would land 0x6600 too high.
  std::vector<uint8_t> headerBefore = room.header.bytes;
  ASSERT_EQ(Save(), SaveResult::Saved);
  uint32_t second = options.insertAddress;
  ASSERT_EQ(Save(), SaveResult::Saved);
  EXPECT_EQ(room.header.bytes, headerBefore);

  std::vector<uint8_t> image = Image();
  std::vector<uint8_t> block = ExpectedRoomBlock(room, second);
  // The block has the same size at either address, because relocation changes only the values of
  // the sub-list words and not the streams.
  EXPECT_EQ(second, 0x88000u + block.size());
  EXPECT_EQ(options.insertAddress, second + block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), image.begin() + second));
  EXPECT_EQ(PointerAt(image, RoomTableEntry(0x12)), second);
  // Each sub-list address points at the copy's own sub-list.
  EXPECT_EQ(DirectToFileOffset(WordAt(image, second + test::kSpriteEntry + 2), second),
            second + test::kSpriteSubList);
  EXPECT_EQ(DirectToFileOffset(WordAt(image, second + test::kUnknown2Entry + 2), second),
            second + test::kUnknown2SubList);
}

TEST_F(SaveRoomTest, NothingChosenChangesNothingAndStillSucceeds) {
  options.insertRoom = options.insertPalette = options.insertMap16 = options.insertBackground = options.insertGfx =
      false;
  std::vector<uint8_t> before = Image();
  EXPECT_EQ(Save(), SaveResult::Saved);
  EXPECT_TRUE(Image() == before);
  EXPECT_EQ(options.insertAddress, 0x88000u);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Map saved to ROM");
}

TEST_F(SaveRoomTest, GfxStreamFollowsScratchpadAndEncoderChoice) {
  for (bool scratchpad : {false, true}) {
    for (bool optimal : {false, true}) {
      SCOPED_TRACE(testing::Message() << "scratchpad " << scratchpad << " optimal " << optimal);
      // Each round needs fresh options: the previous save moved the insert address, and the checks
      // below expect the stream at 0x88000. The image itself carries over, so only the stream's
      // own length is compared.
      options = SaveOptions{};
      options.insertRoom = options.insertPalette = options.insertMap16 = options.insertBackground = false;
      options.insertScratchpad = scratchpad;
      options.optimalCompression = optimal;
      ASSERT_EQ(Save(), SaveResult::Saved);
      size_t n = scratchpad ? 0x8000 : 0x6000;
      std::vector<uint8_t> input(room.gfx.bytes.begin(), room.gfx.bytes.begin() + n);
      std::vector<uint8_t> stream = Compress(input, optimal);
      std::vector<uint8_t> image = Image();
      EXPECT_TRUE(std::equal(stream.begin(), stream.end(), image.begin() + 0x88000));
      EXPECT_EQ(options.insertAddress, 0x88000u + stream.size());
      // Decoding through the table entry checks pointer and stream together. The capacity is the
      // full GFX size, so without the scratchpad the decoder itself must stop at 0x6000 bytes.
      std::vector<uint8_t> decoded = DecodeAt(image, PointerAt(image, GfxTableEntry(0x0A)), kGfxCapacity);
      EXPECT_TRUE(decoded == input);
    }
  }
}

TEST_F(SaveRoomTest, SkipsToTheContinueAddressWithAWarning) {
  room.mapDir.bytes = test::Noise(kMapDirCapacity, 99);  // compresses to more than 0x300 bytes
  options.insertRoom = options.insertPalette = options.insertBackground = options.insertGfx = false;
  // Leaves 0x300 bytes in the bank, too few for the noisy Map_Dir, which is the first structure
  // still chosen.
  options.insertAddress = 0x90200 - 0x300;
  options.continueAddress = 0x90200;
  ASSERT_EQ(Save(), SaveResult::Saved);
  ASSERT_EQ(reporter.boxes.size(), 2u);
  EXPECT_EQ(reporter.boxes[0].caption, "Warning....!");
  EXPECT_EQ(reporter.boxes[0].text, "Skipping to address 90200 starting with compressed Map_Dir.");
  EXPECT_EQ(reporter.boxes[1].caption, "Map saved to ROM");
  std::vector<uint8_t> image = Image();
  EXPECT_EQ(PointerAt(image, MapDirTableEntry(5)), 0x90200u);
  size_t dirSize = Compress(room.mapDir.bytes).size();
  // Map_16 follows directly behind Map_Dir in the new bank: one skip moves everything that comes
  // after it, with no second warning.
  EXPECT_EQ(PointerAt(image, Map16TableEntry(5)), 0x90200u + dirSize);
  EXPECT_EQ(options.continueAddress, 0xA0200u);
  // Nothing was written in the bank that was left.
  for (uint32_t i = 0x90200 - 0x300; i < 0x90200; ++i) ASSERT_EQ(image[i], 0) << std::hex << i;
}

// A save that halts part-way writes nothing at all: no structure lands without the others.
TEST_F(SaveRoomTest, OutOfRoomHaltsAndWritesNothing) {
  room.mapDir.bytes = test::Noise(kMapDirCapacity, 99);
  // The palette comes first and still fits here, so the halt at Map_Dir happens with one structure
  // already placed. If the palette had skipped, a warning would make a second box and
  // ExpectOnlyHalt would fail.
  options.insertAddress = 0x40010;  // 0x1F0 bytes before its bank ends
  // Only 0x300 bytes remain here, and the next bank would start at 0x400200, the end of the image.
  options.continueAddress = 0x3FFF00;
  std::vector<uint8_t> before = Image();
  EXPECT_EQ(Save(), SaveResult::Halted);
  ExpectOnlyHalt("Out of room to save compressed Map_Dir.  Saving to ROM halted.");
  EXPECT_TRUE(Image() == before);
  EXPECT_EQ(options.insertAddress, 0x40010u);
  // FitInBank moves this address to 0x400200 before it gives up, so a halted save must not pass
  // that change on to the caller's options.
  EXPECT_EQ(options.continueAddress, 0x3FFF00u);
  EXPECT_TRUE(placed.empty());
}

TEST_F(SaveRoomTest, RoomBlockLargerThanABankHalts) {
  room.header.length = kHeaderCapacity;  // a full header leaves no room for its streams
  options.insertPalette = options.insertMap16 = options.insertBackground = options.insertGfx = false;
  options.insertAddress = 0x10200;
  std::vector<uint8_t> before = Image();
  EXPECT_EQ(Save(), SaveResult::Halted);
  ExpectOnlyHalt(
      "Size of room header, compressed Map_32, and compressed Map is larger than an SNES HiROM bank!  Saving to ROM "
      "halted.");
  EXPECT_TRUE(Image() == before);
}

TEST_F(SaveRoomTest, FailedWritesHaltWithoutSuccess) {
  struct Case {
    const char* what;
    uint32_t insertAddress;
    uint32_t paletteNumber;
    uint32_t roomNumber;
    bool onlyRoom;
    const char* textStart;
  };
  // The numbers in the messages are hexadecimal, as are those in the cases: the last valid palette
  // is 0x62 and the last valid room 0x1BF.
  const Case cases[] = {
      {"data past the image's end", 0x400200, 0x20, 0x12, false, "Couldn't write palette at 400200"},
      // A number past its table would redirect another table's entry (or bytes past them all).
      {"palette number past its table", 0x88000, 0x63, 0x12, false, "Palette number 63 is outside its pointer table (0 to 62)."},
      {"room number past its table", 0x88000, 0x20, 0x1C0, true, "Room number 1C0 is outside its pointer table (0 to 1BF)."},
      {"pointer entry past the end", 0x88000, 0x200000, 0x12, false, "Palette number 200000 is outside its pointer table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(rom, std::vector<uint8_t>(kImageSize, 0));
    std::vector<uint8_t> before = Image();
    reporter.boxes.clear();
    placed.clear();
    options = SaveOptions{};
    options.insertAddress = c.insertAddress;
    // The background's pointer is also found by room number and is written before the room block.
    // With it switched off, the bad number is first met at the room's own table.
    if (c.onlyRoom) options.insertPalette = options.insertMap16 = options.insertBackground = options.insertGfx = false;
    room.source.paletteNumber = c.paletteNumber;
    room.source.roomNumber = c.roomNumber;
    EXPECT_EQ(Save(), SaveResult::Halted);
    ExpectOnlyHalt(c.textStart);
    EXPECT_TRUE(placed.empty());
    EXPECT_EQ(options.insertAddress, c.insertAddress);
    EXPECT_TRUE(Image() == before);
  }
}

TEST_F(SaveRoomTest, AHaltedSaveLeavesTheImageAsItWas) {
  // The palette's data fits but its pointer entry lies outside the image.
  room.source.paletteNumber = 0x200000;
  std::vector<uint8_t> before = Image();
  EXPECT_EQ(Save(), SaveResult::Halted);
  EXPECT_TRUE(Image() == before);
}

TEST_F(SaveRoomTest, DeviceIsNotOpened) {
  // On Linux this device can be opened, but writes to it fail for lack of space. The expected
  // result is a refusal by file type, before any write is tried.
  rom = "/dev/full";
  EXPECT_EQ(Save(), SaveResult::NotOpened);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
  EXPECT_EQ(reporter.boxes[0].text, "/dev/full (not a regular file)");
}

TEST_F(SaveRoomTest, ImageThatCannotBeOpenedIsReportedOnce) {
  std::string readOnly = dir / "readonly.smc";
  test::WriteFile(readOnly, std::vector<uint8_t>(16, 0));
  test::fs::permissions(readOnly, test::fs::perms::owner_read, test::fs::perm_options::replace);
  // Where the permission bits don't stop this process, the read-only case can't fail as expected
  // and is skipped below.
  bool readOnlyHolds = std::fopen(readOnly.c_str(), "r+b") == nullptr;  // root writes anyway
  for (std::string path : {dir / "missing.smc", dir.path().string(), readOnly}) {
    if (path == readOnly && !readOnlyHolds) continue;
    SCOPED_TRACE(path);
    rom = path;
    reporter.boxes.clear();
    EXPECT_EQ(Save(), SaveResult::NotOpened);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
    // The directory is turned down by its file type, like the device above; the other two reasons
    // are the system's own error texts.
    const char* reason = path == dir.path().string() ? " (not a regular file)"
                         : path == readOnly          ? " (Permission denied)"
                                                     : " (No such file or directory)";
    EXPECT_EQ(reporter.boxes[0].text, path + reason);
  }
  EXPECT_EQ(ReadFile(readOnly), std::vector<uint8_t>(16, 0));
}

TEST_F(SaveRoomTest, AbsentStructureHaltsBeforeTouchingTheImage) {
  // GFX is written last, yet its absence must stop the save before the structures ahead of it
  // reach the file.
  room.gfx.Release();
  std::vector<uint8_t> before = Image();
  EXPECT_EQ(Save(), SaveResult::Halted);
  ExpectOnlyHalt("GFX is not loaded.");
  EXPECT_TRUE(Image() == before);
}

}  // namespace
}  // namespace varnel

namespace varnel {
namespace {

// The image as it was before the run's first save into it is kept as NAME.bak; later saves of
// the run leave that backup alone, and with the option off none is made.
TEST(SaveRoomBackup, OnePerImageAndRunHoldingTheOldBytes) {
  TempDir dir;
  const std::string rom = dir / "game.smc";
  const std::vector<uint8_t> original(kRomEnd, 0x11);
  test::WriteFile(rom, original);
  RoomData room;
  test::FillRoom(room);
  SaveOptions options;  // kept for the run, as the editor keeps it
  RecordingReporter reporter;
  NullStatus status;
  ASSERT_EQ(SaveRoomToRom(room, options, rom, reporter, status), SaveResult::Saved);
  EXPECT_EQ(BackupPath(rom), dir / "game.bak");
  // Names the backup made by the latest save and is empty when that save made none, as after the
  // second one below.
  EXPECT_EQ(options.backupWritten, dir / "game.bak");
  EXPECT_TRUE(ReadFile(dir / "game.bak") == original);
  const std::vector<uint8_t> first = ReadFile(rom);
  ASSERT_EQ(SaveRoomToRom(room, options, rom, reporter, status), SaveResult::Saved);
  EXPECT_TRUE(options.backupWritten.empty());
  EXPECT_TRUE(ReadFile(dir / "game.bak") == original) << "the second save of the run keeps the first backup";
  // The second save puts its structures behind the first ones and redirects the pointers, so the
  // image changes while the backup must not.
  EXPECT_FALSE(ReadFile(rom) == first);

  const std::string other = dir / "other.smc";
  test::WriteFile(other, original);
  // This image has had no backup in this run, so a missing other.bak can only come from the
  // option.
  options.keepBackup = false;
  ASSERT_EQ(SaveRoomToRom(room, options, other, reporter, status), SaveResult::Saved);
  EXPECT_FALSE(test::fs::exists(dir / "other.bak"));
  // A name that already ends in .bak gets a second one, so the backup path differs from the
  // image's own.
  EXPECT_EQ(BackupPath(dir / "x.bak"), dir / "x.bak.bak");
}

// Later runs (the editor started again) never replace NAME.bak: each takes the next number, and
// of the numbered ones the newest keepBackups stay; numbers left by hand are counted on from.
TEST(SaveRoomBackup, LaterRunsNumberTheirBackupsAndDropOnlyTheOldestNumbered) {
  TempDir dir;
  const std::string rom = dir / "game.smc";
  test::WriteFile(rom, std::vector<uint8_t>(kRomEnd, 0x11));
  RoomData room;
  test::FillRoom(room);
  RecordingReporter reporter;
  NullStatus status;
  std::vector<std::vector<uint8_t>> before;
  for (int run = 1; run <= 5; ++run) {
    SCOPED_TRACE(run);
    SaveOptions options;  // a new run
    options.keepBackups = 2;
    options.insertAddress += static_cast<uint32_t>(run) * 0x100;  // every run changes the image
    // Taken before the save, so before[n - 1] holds what run n must have backed up.
    before.push_back(ReadFile(rom));
    ASSERT_EQ(SaveRoomToRom(room, options, rom, reporter, status), SaveResult::Saved);
    // The first run takes the plain name and the second starts the numbers at 2. With two kept,
    // run 4 leaves 3 and 4, and run 5 leaves 4 and 5; game.bak doesn't count towards the two.
    EXPECT_EQ(options.backupWritten, run == 1 ? dir / "game.bak" : dir / ("game." + std::to_string(run) + ".bak"));
  }
  EXPECT_TRUE(ReadFile(dir / "game.bak") == before[0]);
  EXPECT_TRUE(ReadFile(dir / "game.4.bak") == before[3]);
  EXPECT_TRUE(ReadFile(dir / "game.5.bak") == before[4]);
  EXPECT_EQ(NumberedBackups(rom), (std::vector<uint64_t>{4, 5}));

  test::WriteFile(dir / "game.17.bak", {1});
  test::WriteFile(dir / "game.017.bak", {1});  // not one of ours: no leading zeros
  // The next number is one above the highest found, 17 + 1, and doesn't fill the gap after 5.
  EXPECT_EQ(NextBackupPath(rom, 9), dir / "game.18.bak");
  EXPECT_EQ(NextBackupPath(rom, 0), "") << "no numbered backups wanted, and game.bak is there";
  // Keeping one removes 4 and 5. The plain game.bak and the name with a leading zero are not in
  // the numbered list, so they stay.
  DropOldBackups(rom, 1);
  EXPECT_EQ(NumberedBackups(rom), (std::vector<uint64_t>{17}));
  EXPECT_TRUE(test::fs::exists(dir / "game.bak"));
  EXPECT_TRUE(test::fs::exists(dir / "game.017.bak"));
}

}  // namespace
}  // namespace varnel
