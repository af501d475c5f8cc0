/*
 * Checks how addresses in a ROM image are computed and how RomImage reads, writes and judges image
 * files. Addresses are file offsets that count a 0x200-byte copier header, whether or not the file
 * has one; pointers inside the image are SNES addresses from 0xC00000 up. RomImage can be filled
 * from bytes or opened from a file, and changes made after OpenForUpdate are checked in the file
 * once Commit has run. The last test compares an image opened from a file with the same bytes held
 * in memory.
 */
#include "room/rom_image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <random>

#include "room/read_structure.h"
#include "room/room_data.h"
#include "test_rom.h"

namespace varnel {
namespace {

using testing::Bytes;
using testing::TestRom;

// The entry just past the end of one table is the first entry of the next. This is why a number
// that is too large still reads a pointer, but one from the wrong table.
TEST(RomAddressing, PointerTablesFollowOneAnother) {
  EXPECT_EQ(RoomTableEntry(0x1BF) + 3, kMapDirTable);
  EXPECT_EQ(MapDirTableEntry(kMap16Count), kMap16Table);
  EXPECT_EQ(Map16TableEntry(kMap16Count), kGfxTable);
  EXPECT_EQ(GfxTableEntry(kGfxCount), kPaletteTable);
  EXPECT_EQ(PaletteTableEntry(kPaletteCount), kBackgroundTable);
  EXPECT_EQ(BackgroundSelectorEntry(kRoomCount), 0x1BCD9u) << "the background table ends where the room table says";
  // Background entries are four bytes apart, not three: room 0x12 has its pointer at 0x1B5DA +
  // 0x48 = 0x1B622.
  EXPECT_EQ(BackgroundPointerEntry(0x12), 0x1B5DAu + 4 * 0x12);
}

// Bank 0xC0 starts at file offset 0x200, so a conversion subtracts one base and adds the other:
// 0xC87E00 - 0xC00000 + 0x200 = 0x88000. Banks therefore begin at 0x200, 0x10200, 0x20200 and so
// on.
TEST(RomAddressing, AddressForms) {
  EXPECT_EQ(FileOffsetToSnes(0x200), 0xC00000u);
  EXPECT_EQ(SnesToFileOffset(0xC87E00), 0x88000u);
  EXPECT_EQ(BankOffset(0x200), 0u);
  EXPECT_EQ(BankOffset(0x101FF), 0xFFFFu);
  EXPECT_EQ(NextBankStart(0x200), 0x10200u);
  EXPECT_EQ(NextBankStart(0x101FF), 0x10200u);
  // An offset that is itself the start of a bank moves on to the following one.
  EXPECT_EQ(NextBankStart(0x10200), 0x20200u);
  // A direct address resolves into the header's bank whatever its value.
  for (uint32_t header : {0x20200u, 0x2FFF0u, 0x301FFu}) {
    for (uint32_t direct : {0x0000u, 0x1234u, 0xFFFFu}) {
      // With any of these headers, 0x1234 becomes 0x20200 + 0x1234 = 0x21434.
      uint32_t offset = DirectToFileOffset(direct, header);
      EXPECT_EQ((offset - 0x200) >> 16, (header - 0x200) >> 16);
      EXPECT_EQ(BankOffset(offset), direct);
    }
  }
}

TEST(RomImage, PointersRoundTrip) {
  RomImage rom;
  rom.OpenFromBytes(Bytes(0x20000, 0));
  // 0x88000 is stored as the SNES address 0xC87E00, lowest byte first: 00 7E C8.
  ASSERT_TRUE(WriteRomPointer(rom, 0x1AE86, 0x88000));
  EXPECT_EQ(rom.bytes()[0x1AE86], 0x00);
  EXPECT_EQ(rom.bytes()[0x1AE87], 0x7E);
  EXPECT_EQ(rom.bytes()[0x1AE88], 0xC8);
  EXPECT_EQ(ReadRomPointer(rom, 0x1AE86), 0x88000u);
}

// Pointers are taken as they are; whatever lies outside the file reads as zero.
TEST(RomImage, ReadsOutsideTheFileDeliverZeros) {
  RomImage rom;
  rom.OpenFromBytes(Bytes{0x11, 0x22, 0x33});
  EXPECT_EQ(rom.ReadWord(1), 0x3322);
  // Only the low byte lies inside the file; the missing high byte counts as 0.
  EXPECT_EQ(rom.ReadWord(2), 0x0033);
  EXPECT_EQ(rom.ReadByte(3), 0);
  EXPECT_EQ(rom.ReadWord(0xFFFFFFFFu), 0) << "must not wrap to the first byte";
  // Filled with 9 so that bytes which Read leaves untouched would show.
  uint8_t buf[4] = {9, 9, 9, 9};
  // In 32-bit arithmetic the third and fourth byte would wrap round to offsets 0 and 1 and fetch
  // 0x11 and 0x22.
  rom.Read(0xFFFFFFFEu, buf, 4);
  EXPECT_EQ(Bytes(buf, buf + 4), Bytes(4, 0));
  rom.Read(1, buf, 4);
  EXPECT_EQ(Bytes(buf, buf + 4), (Bytes{0x22, 0x33, 0, 0}));
  // A pointer below bank 0xC0 wraps to a huge offset: still a zero read.
  TestRom t(0x20000);
  // 0x3F8000 - 0xC00000 + 0x200 wraps to 0xFF7F8200, far behind the end of the image.
  t.Put(0x1AE86, {0x00, 0x80, 0x3F});
  rom.OpenFromBytes(t.bytes);
  uint32_t header = ReadRomPointer(rom, 0x1AE86);
  EXPECT_GT(header, rom.size());
  EXPECT_EQ(rom.ReadWord(header), 0);
}

// OpenForRead does not judge the size: 0x300 bytes would be no valid ROM image, yet they open and
// read at their own offsets.
TEST(RomImage, OpenForReadTakesAnyFileAsItIs) {
  RomImage rom;
  EXPECT_FALSE(rom.OpenForRead("/nonexistent/dir/rom.smc"));
  EXPECT_FALSE(rom.OpenForRead(std::filesystem::temp_directory_path().string())) << "a folder is no image";
  TestRom t(0x300);
  t.Put(0x200, {1, 2, 3, 4});
  std::string path = t.WriteFile("varnel_room_rom_image.smc");
  ASSERT_TRUE(rom.OpenForRead(path));
  EXPECT_EQ(rom.size(), 0x300u);
  EXPECT_EQ(rom.ReadWord(0x202), 0x0403);
  EXPECT_FALSE(rom.WriteByte(0x300, 1)) << "an image never grows";
  std::filesystem::remove(path);
}

// A multiple of 0x8000 is an image without copier header, 0x200 more is one with it, and any other
// size is odd. Only then does the length count: 0x3F8000 is one step of 0x8000 short of the
// smallest accepted size, 0x400000.
TEST(RomImage, ImagesAreJudgedByTheirSize) {
  struct Case {
    uint64_t size;
    ImageCheck check;
    bool headerless;
  };
  const Case cases[] = {
      {0x400200, ImageCheck::Ok, false},       {0x400000, ImageCheck::Ok, true},
      {0x600200, ImageCheck::Ok, false},       {0x408000, ImageCheck::Ok, true},
      {0x400201, ImageCheck::OddSize, false},  {0x4001FF, ImageCheck::OddSize, false},
      {0x400100, ImageCheck::OddSize, false},  {16, ImageCheck::OddSize, false},
      {0x3F8200, ImageCheck::TooShort, false}, {0x3F8000, ImageCheck::TooShort, true},
      {0x200, ImageCheck::TooShort, false},    {0, ImageCheck::TooShort, true},
      {0x1008000, ImageCheck::TooLarge, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Starts as the opposite of the expected value, so the check below fails unless the function
    // sets it.
    bool headerless = !c.headerless;
    EXPECT_EQ(CheckImageSize(c.size, headerless), c.check);
    // For odd sizes the flag is not compared, so the false in those rows is only a filler.
    if (c.check != ImageCheck::OddSize) {
      EXPECT_EQ(headerless, c.headerless);
    }
  }
}

// A headerless image reads and writes as if its copier header were there.
TEST(RomImage, HeaderlessImagesKeepTheAddressesOfImagesWithTheHeader) {
  TestRom t(kRomEnd);
  t.PutPointer(RoomTableEntry(5), 0x88000);
  t.Put(0x88000, {0xAB, 0xCD});
  Bytes headerless(t.bytes.begin() + kCopierHeaderSize, t.bytes.end());
  std::string path;
  {
    TestRom h(0);
    h.bytes = headerless;
    path = h.WriteFile("varnel_headerless.sfc");
  }
  RomImage rom;
  ASSERT_EQ(rom.OpenImage(path), ImageCheck::Ok);
  EXPECT_TRUE(rom.headerless());
  // The size also counts the absent header, so limits are the same for both forms.
  EXPECT_EQ(rom.size(), kRomEnd);
  EXPECT_EQ(ReadRomPointer(rom, RoomTableEntry(5)), 0x88000u);
  EXPECT_EQ(rom.ReadWord(0x88000), 0xCDAB);

  ASSERT_EQ(rom.OpenForUpdate(path), ImageCheck::Ok);
  ASSERT_TRUE(WriteRomPointer(rom, RoomTableEntry(6), 0x88002));
  EXPECT_FALSE(rom.WriteByte(kRomEnd, 1)) << "nothing is written past the end of the image";
  // The file is opened again only after Commit and Close, so the comparison sees what was really
  // written to disk.
  ASSERT_TRUE(rom.Commit());
  rom.Close();
  RomImage again;
  ASSERT_TRUE(again.OpenForRead(path));
  EXPECT_EQ(again.size(), kRomSize) << "written back without the header";
  Bytes expected = headerless;
  // In the file itself everything lies 0x200 lower than its address. The pointer to 0x88002 is
  // stored as 0xC87E02, which gives the three bytes below.
  uint32_t entry = RoomTableEntry(6) - kCopierHeaderSize;
  expected[entry] = 0x02;
  expected[entry + 1] = 0x7E;
  expected[entry + 2] = 0xC8;
  EXPECT_TRUE(std::ranges::equal(again.bytes(), expected));
  std::filesystem::remove(path);
}

// A load reads the image piece by piece as it is touched: every read, every decoded stream and
// the whole image come out as from the image read at once, with and without the copier header.
TEST(RomImage, ALoadReadsPiecesAsTheWholeImageReads) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(19);
  Bytes file(0x600200);  // larger than the addressable part
  for (auto& v : file) v = static_cast<uint8_t>(rng());
  // A stream of literals across several pieces, with no end marker, then random bytes.
  // (A control word, 15 literals; then each next word comes before the last literal of the one
  // before: words at 17 + 18k.)
  file[0x2FFF0] = file[0x2FFF1] = 0xFF;
  // Each pass writes the next control word with all bits set, which keeps the decoder on literals
  // for 0x50000 bytes of input.
  for (uint32_t at = 0x2FFF0 + 17; at < 0x2FFF0 + 0x50000; at += 18) file[at] = file[at + 1] = 0xFF;
  for (bool headerless : {false, true}) {
    SCOPED_TRACE(headerless);
    Bytes image = file;
    if (headerless) image.erase(image.begin(), image.begin() + kCopierHeaderSize);
    TestRom t(0);
    t.bytes = image;
    const std::string path = t.WriteFile("varnel_pieces.smc");
    // The expected image: the file up to kRomEnd, with what lies beyond left out. Without a copier
    // header its first 0x200 bytes must read as zeros.
    Bytes whole(file.begin(), file.begin() + kRomEnd);
    if (headerless) std::fill(whole.begin(), whole.begin() + kCopierHeaderSize, 0);
    RomImage full;
    full.OpenFromBytes(whole);

    RomImage rom;
    ASSERT_EQ(rom.OpenImage(path), ImageCheck::Ok);
    EXPECT_EQ(rom.size(), kRomEnd);
    // Words at the edges: around the end of the copier header, across multiples of 0x10000, and
    // half or wholly outside the image.
    for (uint32_t at : {0u, 0x1FFu, 0x200u, 0xFFFFu, 0x10000u, 0x3FFFFFu, kRomEnd - 1, kRomEnd, 0xFFFFFFFFu})
      EXPECT_EQ(rom.ReadWord(at), full.ReadWord(at)) << at;
    uint8_t a[300], b[300];
    // 300 bytes from 0x1FF00 run to 0x2002C, across 0x20000.
    rom.Read(0x1FF00, a, sizeof a);
    full.Read(0x1FF00, b, sizeof b);
    EXPECT_TRUE(std::equal(a, a + sizeof a, b));
    DecoderState s1, s2;
    // The long literal stream first, then random bytes taken as a stream, two of them starting
    // close to the end of the image.
    for (uint32_t at : {0x2FFF0u, 0x1234u, 0x3FFF00u, 0x400100u}) {
      DataBlock x(0x8000, 0), y(0x8000, 0);
      EXPECT_EQ(DecompressStructure(s1, rom, x, at), DecompressStructure(s2, full, y, at)) << at;
      // Equal output is not enough: both decoders must also stop at the same place in the input.
      EXPECT_EQ(s1.position, s2.position) << at;
      EXPECT_EQ(x.bytes, y.bytes) << at;
    }
    // Asks for the whole image after parts of it have already been read.
    EXPECT_TRUE(std::ranges::equal(rom.bytes(), whole));
    std::filesystem::remove(path);
  }
}

}  // namespace
}  // namespace varnel
