#include "room/room_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "test_rom.h"

namespace varnel {
namespace {

using testing::Bytes;
using testing::Cat;
using testing::HeaderImage;
using testing::Le16;
using testing::TestRom;
using testing::Words;

constexpr uint32_t kHeaderAt = 0x21000;  // bank offset 0x0E00

// A header with every list kind, laid out as the game does: fixed part, the eight lists one
// after another, then the sub-lists of the two indirect lists. Three bytes between ???1 and the
// Sprite list belong to no list.
struct SampleHeader {
  HeaderImage h;
  int entrances, exits, unknown1, gap, sprites, unknown2, spritePalettes, events, chests;
  int sub1, sub2, sub3;
  uint32_t address;

  explicit SampleHeader(uint32_t headerAddress = kHeaderAt) : address(headerAddress) {
    h.Numbers(5, 0x0A, 0x20);
    entrances = h.Append(Cat({Words({16, 32, 48, 64, 0, 256, 0, 224}), Words({1792, 1824, 2032, 2032, 8, 9, 10, 11})}));
    // An exit whose first byte is FF but second is not: not a terminator.
    exits = h.Append(Cat({Bytes{0xFF, 0x00, 0x20, 0x00, 0x01, 0x02}, Le16(0x1BF), Bytes{3, 4}, Bytes{0xFF, 0xFF}}));
    unknown1 = h.Append({0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF});
    gap = h.Append({0xEE, 0xEE, 0xEE});
    sprites = h.Append(Bytes(4 * 2 + 2, 0));
    unknown2 = h.Append(Bytes(4 + 2, 0));
    // 2-byte records with a one-byte terminator.
    spritePalettes = h.Append({0x11, 0x12, 0x13, 0x14, 0xFF});
    events = h.Append(Cat({Words({0x40, 0x60}), Bytes{1, 2}, Words({0x1234, 0x0042}), Bytes{0xFF, 0xFF}}));
    chests = h.Append(Cat({Words({2, 0x77, 0x100, 0x200, 5, 6}), Words({4, 0x78, 0x110, 0x210, 7, 8}), Bytes{0xFF, 0xFF}}));
    sub1 = h.Append(Cat({Bytes(11, 0x5A), Bytes{0xFF, 0xFF}}));
    sub2 = h.Append({0xFF, 0xFF});
    sub3 = h.Append({0x21, 0x22, 0xFF, 0x24, 0x31, 0x32, 0x33, 0x34, 0xFF});  // FF inside a record is data
    // Indirect entries: two carried bytes, then the direct address of a sub-list.
    PutEntry(sprites, 0xAAAA, sub1);
    PutEntry(sprites + 4, 0xBBBB, sub2);
    h.Word(sprites + 8, 0xFFFF);
    PutEntry(unknown2, 0xCCCC, sub3);
    h.Word(unknown2 + 4, 0xFFFF);
    // sub3 is two records of 4 bytes and a one-byte terminator: 9 bytes.
    h.Field(kFieldEntrances, entrances);
    h.Field(kFieldExits, exits);
    h.Field(kFieldUnknown1, unknown1);
    h.Field(kFieldSprites, sprites);
    h.Field(kFieldUnknown2, unknown2);
    h.Field(kFieldSpritePalettes, spritePalettes);
    h.Field(kFieldEvents, events);
    h.Field(kFieldChests, chests);
    h.Word(kFieldMapOffset, static_cast<uint16_t>(h.Here()));
    h.Word(kFieldMap32Offset, static_cast<uint16_t>(h.Here() + 0x40 - 2));
  }
  uint16_t Direct(int index) const { return static_cast<uint16_t>(BankOffset(address) + index); }
  void PutEntry(int at, uint16_t carried, int subList) {
    h.Word(at, carried);
    h.Word(at + 2, Direct(subList));
  }
  int size() const { return h.Here(); }
  // The image in a ROM with junk after it, so reads beyond the lists would show.
  TestRom Rom() const {
    TestRom rom(0x40000);
    for (uint32_t i = 0; i < 0x400; ++i) rom.bytes[address + i] = 0x99;
    rom.Put(address, h.bytes);
    return rom;
  }
};

struct Loaded {
  RoomData room;
  RecordingReporter reporter;
  std::string FirstProblem() const { return reporter.boxes.empty() ? "" : reporter.boxes[0].text; }
};

void Read(Loaded& out, const TestRom& t, uint32_t headerAddress) {
  RomImage rom;
  rom.OpenFromBytes(t.bytes);
  out.room.source.headerAddress = headerAddress;
  ASSERT_TRUE(ReadRoomHeader(out.room, rom, out.reporter));
}

std::string Problem(const std::string& text) {
  return text + "  Note that all other room header errors will not be reported.";
}

Bytes HeaderBytes(const RoomData& room, int from, int n) {
  return Bytes(room.header.bytes.begin() + from, room.header.bytes.begin() + from + n);
}

TEST(ReadRoomHeader, CopiesEveryListToItsOwnIndex) {
  SampleHeader s;
  Loaded l;
  Read(l, s.Rom(), s.address);
  EXPECT_TRUE(l.reporter.boxes.empty()) << l.FirstProblem();
  EXPECT_EQ(l.room.header.length, s.size());
  Bytes expected = s.h.bytes;
  std::fill(expected.begin() + s.gap, expected.begin() + s.gap + 3, 0);  // belongs to no list
  EXPECT_EQ(HeaderBytes(l.room, 0, s.size()), expected);
  EXPECT_EQ(HeaderBytes(l.room, s.size(), 0x100), Bytes(0x100, 0)) << "nothing past the last list is read";
  ASSERT_EQ(l.room.header.bytes.size(), 0xFFFFu);

  const RoomSource& src = l.room.source;
  EXPECT_EQ(src.mapAddress, s.address + s.size());
  EXPECT_EQ(src.map32Address, s.address + s.size() + 0x40);
  EXPECT_EQ(src.map16Number, 5u);
  EXPECT_EQ(src.gfxNumber, 0x0Au);
  EXPECT_EQ(src.paletteNumber, 0x20u);
}

// Each case changes the sample and names the problem shown first ("" for none).
struct ProblemCase {
  const char* name;
  void (*change)(SampleHeader&);
  const char* problem;
  uint32_t address = kHeaderAt;
};

const ProblemCase kProblemCases[] = {
    {"map offset below 23", [](SampleHeader& s) { s.h.Word(0, 22); }, "Map Address may be invalid!"},
    {"map offset 23", [](SampleHeader& s) { s.h.Word(0, 23); }, ""},
    {"map offset at the bank's last byte", [](SampleHeader& s) { s.h.Word(0, 0xFFFF - 0x0E00); }, ""},
    {"map offset past the bank", [](SampleHeader& s) { s.h.Word(0, 0x10000 - 0x0E00); }, "Map Address may be invalid!"},
    {"map32 offset below 21", [](SampleHeader& s) { s.h.Word(2, 20); }, "Map_32 Address may be invalid!"},
    {"map32 offset 21", [](SampleHeader& s) { s.h.Word(2, 21); }, ""},
    {"map32 offset past the bank", [](SampleHeader& s) { s.h.Word(2, 0xFFFF - 0x0E00 - 1); },
     "Map_32 Address may be invalid!"},
    {"Map_16 26", [](SampleHeader& s) { s.h.bytes[4] = 26; }, ""},
    {"Map_16 27", [](SampleHeader& s) { s.h.bytes[4] = 27; }, "Map_16 # may be invalid!"},
    {"GFX 24", [](SampleHeader& s) { s.h.bytes[5] = 24; }, "GFX # may be invalid!"},
    {"palette 98", [](SampleHeader& s) { s.h.bytes[6] = 98; }, ""},
    {"palette 99", [](SampleHeader& s) { s.h.bytes[6] = 99; }, "Palette # may be invalid!"},
    {"entrance list of negative size", [](SampleHeader& s) { s.h.Field(7, s.exits + 1); },
     "Unexpected Room entrance list format, may be invalid!"},
    // With the entrance list at index 7 its size can never be negative: each list's own test shows.
    {"exit offset 13", [](SampleHeader& s) {
       s.h.Word(7, 0);
       s.h.Word(9, 13);
     }, "Room Exit list may be invalid!"},
    {"???1 offset 11", [](SampleHeader& s) { s.h.Word(11, 11); }, "???1 list may be invalid!"},
    {"Sprite offset 9", [](SampleHeader& s) { s.h.Word(13, 9); }, "Sprite list may be invalid!"},
    {"???2 offset 7", [](SampleHeader& s) { s.h.Word(15, 7); }, "???2 list may be invalid!"},
    {"Sprite palette offset 5", [](SampleHeader& s) { s.h.Word(17, 5); }, "Sprite palette list may be invalid!"},
    {"Monster area offset 3", [](SampleHeader& s) { s.h.Word(19, 3); }, "Monster area list may be invalid!"},
    {"Treasure chest offset 1", [](SampleHeader& s) { s.h.Word(21, 1); }, "Treasure chest list may be invalid!"},
    {"Treasure chest list past the bank", [](SampleHeader& s) { s.h.Word(21, 0x10000 - 0x0E00 - 21); },
     "Treasure chest list may be invalid!"},
    {"sub-list before the header", [](SampleHeader& s) { s.h.Word(s.sprites + 2, 0x0D00); },
     "Direct to indirect address conversion problem..."},
    // At a bank's start the offset is valid, but the records would reach index 0xFFFF.
    {"list that would reach the buffer's end", [](SampleHeader& s) { s.h.Word(21, 0xFFFF - 21 - 12); },
     "Overflow on room header list!", 0x20200},
};

TEST(ReadRoomHeader, ReportsTheFirstProblemWithItsExactText) {
  for (const ProblemCase& c : kProblemCases) {
    SCOPED_TRACE(c.name);
    SampleHeader s(c.address);
    c.change(s);
    Loaded l;
    Read(l, s.Rom(), s.address);
    if (*c.problem == 0) {
      EXPECT_TRUE(l.reporter.boxes.empty()) << l.FirstProblem();
    } else {
      ASSERT_EQ(l.reporter.boxes.size(), 1u);
      EXPECT_EQ(l.reporter.boxes[0].caption, "Room Header Corrupt!");
      EXPECT_EQ(l.FirstProblem(), Problem(c.problem));
    }
    EXPECT_LE(l.room.header.length, 0xFFFF);
  }
}

TEST(ReadRoomHeader, NegativeEntranceSizeCopiesNoEntranceButReadsTheOtherLists) {
  SampleHeader s;
  s.h.Field(7, s.exits + 2);
  Loaded l;
  Read(l, s.Rom(), s.address);
  EXPECT_EQ(HeaderBytes(l.room, s.entrances, 32), Bytes(32, 0));
  EXPECT_EQ(HeaderBytes(l.room, s.exits, 12), Bytes(s.h.bytes.begin() + s.exits, s.h.bytes.begin() + s.exits + 12));
  EXPECT_EQ(l.room.header.length, s.size());
}

TEST(ReadRoomHeader, TerminatorsEndTheirListsExactly) {
  SampleHeader s;
  // Junk right after each terminator must stay unread; for the one-byte terminator a record
  // starting FF 12 already ends the list.
  s.h.bytes[s.spritePalettes + 2] = 0xFF;
  s.h.bytes[s.spritePalettes + 3] = 0x12;
  s.h.bytes[s.spritePalettes + 4] = 0x77;
  Loaded l;
  Read(l, s.Rom(), s.address);
  EXPECT_TRUE(l.reporter.boxes.empty()) << l.FirstProblem();
  EXPECT_EQ(HeaderBytes(l.room, s.spritePalettes, 5), (Bytes{0x11, 0x12, 0xFF, 0, 0}));
  // The sub-list of 4-byte records with a one-byte terminator: 2 x 4 + 1 bytes.
  EXPECT_EQ(HeaderBytes(l.room, s.sub3, 9), (Bytes{0x21, 0x22, 0xFF, 0x24, 0x31, 0x32, 0x33, 0x34, 0xFF}));
}

TEST(ReadRoomHeader, SubListBeforeTheFixedPartGoesToIndex0x500) {
  SampleHeader s;
  s.h.Word(s.sprites + 2, s.Direct(-0x100));
  TestRom t = s.Rom();
  Bytes sub = Cat({Bytes(11, 0x3C), Bytes(11, 0x3D), Bytes{0xFF, 0xFF}});
  t.Put(s.address - 0x100, sub);
  Loaded l;
  Read(l, t, s.address);
  EXPECT_EQ(l.FirstProblem(), Problem("Direct to indirect address conversion problem..."));
  EXPECT_EQ(HeaderBytes(l.room, 0x500, static_cast<int>(sub.size())), sub);
  EXPECT_EQ(ReadWord(l.room, s.sprites + 2), s.Direct(-0x100)) << "the direct address is kept as read";
  EXPECT_EQ(l.room.header.length, 0x500 + static_cast<int>(sub.size()));
}

// Entries naming one sub-list that lands on the entries themselves: each copy overwrites the
// entries copied so far, and each entry read afterwards overwrites the copy.
TEST(ReadRoomHeader, RepeatedSubListsOverEntriesEndAsIfEachWereCopied) {
  SampleHeader s;
  s.h.Field(kFieldSprites, kMisplacedSubListIndex);
  s.h.bytes.resize(kMisplacedSubListIndex, 0);
  for (int i = 0; i < 4; ++i) s.h.Append(Cat({Le16(static_cast<uint16_t>(0x1100 + i)), Le16(s.Direct(-0x100))}));
  s.h.Append({0xFF, 0xFF});
  TestRom t = s.Rom();
  Bytes sub = Cat({Bytes(11, 0x41), Bytes(11, 0x42), Bytes(11, 0x43), Bytes{0xFF, 0xFF}});
  t.Put(s.address - 0x100, sub);
  Loaded l;
  Read(l, t, s.address);
  EXPECT_EQ(l.FirstProblem(), Problem("Direct to indirect address conversion problem..."));
  Bytes expected = sub;
  expected[16] = expected[17] = 0xFF;  // the terminating entry, read after the last copy
  EXPECT_EQ(HeaderBytes(l.room, kMisplacedSubListIndex, static_cast<int>(sub.size())), expected);
  EXPECT_EQ(l.room.header.length, kMisplacedSubListIndex + static_cast<int>(sub.size()));
}

TEST(ReadRoomHeader, AListThatNeverEndsIsCutBeforeTheBufferEnd) {
  // The chest list is the last thing in a ROM that ends with the header: reads past the file
  // deliver zeros, which never form a terminator.
  SampleHeader s(0x20200);
  s.h.Word(s.sprites, 0xFFFF);
  s.h.Word(s.unknown2, 0xFFFF);
  TestRom t(0);
  t.Put(s.address, Bytes(s.h.bytes.begin(), s.h.bytes.begin() + s.chests));
  Loaded l;
  Read(l, t, s.address);
  EXPECT_EQ(l.FirstProblem(), Problem("Overflow on room header list!"));
  EXPECT_GT(l.room.header.length, 0xFFFF - 12);
  EXPECT_LT(l.room.header.length, 0xFFFF);
  EXPECT_EQ((l.room.header.length - s.chests) % 12, 0);
}

TEST(ReadRoomHeader, IndirectListRunningPastTheImageEndReadsAsIfTheZerosWereThere) {
  // The Sprite (or ???2) list is cut by the end of the image at each place of an entry; the
  // zeros read from there on must give exactly what zeros really in the image give.
  for (int field : {kFieldSprites, kFieldUnknown2}) {
    const SampleHeader s(0x20200);
    const int list = field == kFieldSprites ? s.sprites : s.unknown2;
    for (int cut : {0, 1, 2, 3, 4, 6, 8}) {
      SCOPED_TRACE(::testing::Message() << "field " << field << ", image ends " << cut << " bytes into the list");
      TestRom shortRom(0);
      shortRom.Put(s.address, Bytes(s.h.bytes.begin(), s.h.bytes.begin() + list + cut));
      TestRom zeros = shortRom;
      zeros.bytes.resize(zeros.bytes.size() + 0x20000, 0);
      Loaded a, b;
      Read(a, shortRom, s.address);
      Read(b, zeros, s.address);
      EXPECT_EQ(a.FirstProblem(), b.FirstProblem());
      ASSERT_EQ(a.room.header.length, b.room.header.length);
      EXPECT_EQ(a.room.header.bytes, b.room.header.bytes);
    }
  }
}

TEST(ReadRoomHeader, HeaderOutsideTheFileReadsAsZerosAndEnds) {
  // A room pointer past the end of a short image, and one below bank 0xC0.
  for (uint32_t address : {0x50000u, SnesToFileOffset(0x3F8000)}) {
    SCOPED_TRACE(address);
    TestRom t(0x30000);
    Loaded l;
    Read(l, t, address);
    EXPECT_EQ(l.FirstProblem(), Problem("Map Address may be invalid!"));
    EXPECT_LE(l.room.header.length, 0xFFFF);
    EXPECT_GE(l.room.header.length, 23);
  }
}

// The header reader as first described: every list and sub-list copied in order, byte by byte.
struct ReferenceHeader {
  Bytes bytes = Bytes(0xFFFF, 0);
  int length = 23;
  std::string firstProblem;
  const TestRom& rom;
  uint32_t base;

  uint8_t At(uint32_t offset) const { return offset < rom.bytes.size() ? rom.bytes[offset] : 0; }
  void Warn(const char* p) {
    if (firstProblem.empty()) firstProblem = p;
  }
  int Terminated(uint32_t from, int d, int r, int w) {
    if (d + r >= 0xFFFF) {
      Warn("Overflow on room header list!");
      return d;
    }
    for (;;) {
      bool first = At(from) == 0xFF;
      bytes[d++] = At(from++);
      bool second = true;
      if (w == 2) {
        second = At(from) == 0xFF;
        bytes[d++] = At(from++);
      }
      if (first && second) break;
      for (int i = 0; i < r - w; ++i) bytes[d++] = At(from++);
      if (d + r >= 0xFFFF) {
        Warn("Overflow on room header list!");
        break;
      }
    }
    length = std::max(length, d);
    return d;
  }
  void Indirect(int p, int r, int w) {
    if (p + 4 >= 0xFFFF) {
      Warn("Overflow on room header list!");
      return;
    }
    for (;;) {
      bool end = At(base + p) == 0xFF && At(base + p + 1) == 0xFF;
      bytes[p] = At(base + p);
      bytes[p + 1] = At(base + p + 1);
      p += 2;
      if (end) break;
      uint16_t direct = static_cast<uint16_t>(At(base + p) | (At(base + p + 1) << 8));
      bytes[p] = At(base + p);
      bytes[p + 1] = At(base + p + 1);
      p += 2;
      uint32_t from = DirectToFileOffset(direct, base);
      int64_t index = static_cast<int64_t>(from) - base;
      if (index < 23) {
        Warn("Direct to indirect address conversion problem...");
        index = 0x500;
      }
      Terminated(from, static_cast<int>(std::min<int64_t>(index, 0xFFFF)), r, w);
      if (p + 4 >= 0xFFFF) {
        Warn("Overflow on room header list!");
        break;
      }
    }
    length = std::max(length, p);
  }
};

// Indirect lists whose many entries name overlapping sub-lists (some never ending, some
// misplaced before the fixed part, some repeated) leave exactly the bytes, used length and first
// problem that copying every sub-list in order leaves.
TEST(ReadRoomHeader, IndirectListsMatchCopyingEverySubListInOrder) {
  std::mt19937 random(13);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const uint32_t base = 0x20200 + 0x100 * (random() % 0x80);
    TestRom t(0x40200);
    // Junk with FF here and there (often, rarely or never), so sub-lists end at varied places.
    const int ffEvery = std::array<int, 4>{3, 40, 900, 0}[round % 4];
    for (uint32_t i = 0x20200; i < t.bytes.size(); ++i)
      t.bytes[i] = ffEvery && random() % ffEvery == 0 ? 0xFF : static_cast<uint8_t>(random() % 0xFF);
    HeaderImage h;
    for (int field = 7; field < 23; field += 2) h.Field(field, 23 + 2 * (field - 7));  // empty lists at 23, 27, ... 51
    auto direct = [&](int64_t index) { return static_cast<uint16_t>(BankOffset(base) + index); };
    for (int field : {kFieldSprites, kFieldUnknown2}) {
      int p = 0x100 + (field == kFieldUnknown2 ? 0x600 : 0);
      h.Field(field, p);
      const int entries = 1 + static_cast<int>(random() % (round < 30 ? 40 : 300));
      const int64_t hot[2] = {0x80 + static_cast<int>(random() % 0x40), 0x1000 + static_cast<int>(random() % 0x400)};
      for (int e = 0; e < entries; ++e) {
        int64_t index;
        switch (random() % 4) {
          case 0: index = hot[random() % 2]; break;                                      // repeated
          case 1: index = hot[random() % 2] + static_cast<int>(random() % 64); break;    // overlapping
          case 2: index = -static_cast<int64_t>(random() % 0x200); break;                 // before the header
          default: index = 23 + static_cast<int>(random() % 0xF000); break;              // anywhere
        }
        h.Word(p + 4 * e, static_cast<uint16_t>(random()));
        if (h.bytes[p + 4 * e] == 0xFF && h.bytes[p + 4 * e + 1] == 0xFF) h.bytes[p + 4 * e] = 0;
        h.Word(p + 4 * e + 2, direct(index));
      }
      h.Word(p + 4 * entries, 0xFFFF);
    }
    for (int i = 23; i < 23 + 4 * 8; i += 4) h.Word(i, 0xFFFF);
    t.Put(base, h.bytes);

    Loaded l;
    Read(l, t, base);
    ReferenceHeader ref{.rom = t, .base = base};
    std::copy(h.bytes.begin(), h.bytes.begin() + 23, ref.bytes.begin());
    // The other lists, each only its terminator (the entrance list is 4 bytes up to the exits).
    for (int i : {23, 24, 27, 28, 31, 32, 43, 47, 48, 51, 52}) ref.bytes[i] = 0xFF;
    ref.length = 53;
    ref.Indirect(kFieldSprites + h.bytes[kFieldSprites] + 256 * h.bytes[kFieldSprites + 1], 11, 2);
    ref.Indirect(kFieldUnknown2 + h.bytes[kFieldUnknown2] + 256 * h.bytes[kFieldUnknown2 + 1], 4, 1);
    ASSERT_EQ(l.room.header.length, ref.length);
    auto diff = std::mismatch(ref.bytes.begin(), ref.bytes.end(), l.room.header.bytes.begin());
    ASSERT_EQ(diff.first, ref.bytes.end()) << "first difference at header index " << (diff.first - ref.bytes.begin());
    if (!ref.firstProblem.empty() && l.FirstProblem().find("Map") == std::string::npos) {
      EXPECT_EQ(l.FirstProblem(), Problem(ref.firstProblem));
    }
  }
}

TEST(ListCursor, CountsRecordsUpToTheTerminator) {
  SampleHeader s;
  Loaded l;
  Read(l, s.Rom(), s.address);
  ListCursor exits = OpenListCursor(l.room, kFieldExits, 10);
  EXPECT_EQ(exits.start, s.exits);
  EXPECT_EQ(exits.last, 0);
  EXPECT_TRUE(exits.hasEntries);
  EXPECT_EQ(exits.selected, -1);
  EXPECT_EQ(OpenListCursor(l.room, kFieldChests, 12).last, 1);
  EXPECT_EQ(OpenListCursor(l.room, kFieldEvents, 10).last, 0);

  WriteWord(l.room, s.exits, 0xFFFF);
  ListCursor empty = OpenListCursor(l.room, kFieldExits, 10);
  EXPECT_EQ(empty.last, -1);
  EXPECT_FALSE(empty.hasEntries);
}

TEST(ListCursor, NeverCountsPastTheBuffer) {
  RoomData room;
  room.header.Create();
  room.header.length = 0xFFFF;
  WriteWord(room, kFieldChests, 0xFFF0);  // starts at 0x10011, beyond the buffer
  EXPECT_FALSE(OpenListCursor(room, kFieldChests, 12).hasEntries);

  WriteWord(room, kFieldChests, 0xFF00 - kFieldChests);  // no terminator up to the end
  ListCursor c = OpenListCursor(room, kFieldChests, 12);
  EXPECT_EQ(c.start, 0xFF00);
  EXPECT_EQ(c.last, 20);  // record 20 ends at 0xFFFC; record 21 would reach the end
  EXPECT_LE(c.start + (c.last + 1) * 12, 0xFFFF);
}

TEST(EntranceCursor, CountsWholeRecordsInsideTheUsedLength) {
  RoomData room;
  room.header.Create();
  room.header.length = 200;
  struct Case {
    int entranceOffset, exitOffset;
    int size;
    bool hasEntries;
  } cases[] = {
      {16, 16 - 2 + 40, 32, true},  // 40 bytes: two records, 8 bytes left over
      {16, 16 - 2 + 15, 0, false},  // shorter than a record
      {100, 50, 0, false},          // ends before it starts
      {170, 0xFFF0, 16, true},      // damaged end: only whole records before the used length
      {200, 0xFFF0, 0, false},      // starts at the used length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entranceOffset * 100000 + c.exitOffset);
    WriteWord(room, kFieldEntrances, static_cast<uint16_t>(c.entranceOffset));
    WriteWord(room, kFieldExits, static_cast<uint16_t>(c.exitOffset));
    EntranceCursor e = OpenEntranceCursor(room);
    EXPECT_EQ(e.start, 7 + c.entranceOffset);
    EXPECT_EQ(e.size, c.size);
    EXPECT_EQ(e.hasEntries, c.hasEntries);
  }
}

// Moves the header bytes as an insertion or deletion does, after the offsets were repaired.
void InsertBytes(RoomData& room, int at, const Bytes& data) {
  auto& b = room.header.bytes;
  std::memmove(b.data() + at + data.size(), b.data() + at, room.header.length - at);
  std::copy(data.begin(), data.end(), b.begin() + at);
  room.header.length += static_cast<int>(data.size());
}
void DeleteBytes(RoomData& room, int at, int n) {
  auto& b = room.header.bytes;
  std::memmove(b.data() + at, b.data() + at + n, room.header.length - at - n);
  std::fill(b.begin() + room.header.length - n, b.begin() + room.header.length, 0);
  room.header.length -= n;
}

// Writes the in-memory header back to a ROM and reads it again: consistent offsets give the same
// lists without a problem.
void Reread(const RoomData& room, Loaded& out) {
  TestRom t(0x40000);
  t.Put(room.source.headerAddress, HeaderBytes(room, 0, room.header.length));
  Read(out, t, room.source.headerAddress);
}

TEST(FixListOffsets, DeletingTheFirstExitMovesEverythingAfterIt) {
  SampleHeader s;
  Loaded l;
  Read(l, s.Rom(), s.address);
  RoomData& room = l.room;
  FixListOffsets(room, -10, s.exits, kFieldExits);
  EXPECT_EQ(ReadWord(room, kFieldExits), s.exits - kFieldExits) << "the changed list keeps its start";
  EXPECT_EQ(ReadWord(room, kFieldEntrances), s.entrances - kFieldEntrances) << "before the deletion";
  EXPECT_EQ(ReadWord(room, kFieldChests), s.chests - kFieldChests - 10);
  EXPECT_EQ(ReadWord(room, kFieldSprites), s.sprites - kFieldSprites - 10);
  EXPECT_EQ(ReadWord(room, s.sprites + 2), s.Direct(s.sub1 - 10)) << "sub-list addresses follow";
  EXPECT_EQ(ReadWord(room, s.unknown2 + 2), s.Direct(s.sub3 - 10));
  EXPECT_EQ(ReadWord(room, s.sprites), 0xAAAA) << "carried bytes are no offsets";
  DeleteBytes(room, s.exits, 10);

  Loaded again;
  Reread(room, again);
  EXPECT_TRUE(again.reporter.boxes.empty()) << again.FirstProblem();
  EXPECT_EQ(again.room.header.length, s.size() - 10);
  EXPECT_EQ(HeaderBytes(again.room, 0, again.room.header.length), HeaderBytes(room, 0, room.header.length));
  EXPECT_FALSE(OpenListCursor(again.room, kFieldExits, 10).hasEntries);
  EXPECT_EQ(HeaderBytes(again.room, s.sub1 - 10, 13), Cat({Bytes(11, 0x5A), Bytes{0xFF, 0xFF}}));
}

TEST(FixListOffsets, InsertingAChestKeepsEveryListReadable) {
  SampleHeader s;
  Loaded l;
  Read(l, s.Rom(), s.address);
  RoomData& room = l.room;
  int terminator = s.chests + 24;
  FixListOffsets(room, +12, s.chests, kFieldChests);
  InsertBytes(room, terminator, Words({2, 0x99, 0x300, 0x400, 1, 1}));

  Loaded again;
  Reread(room, again);
  EXPECT_TRUE(again.reporter.boxes.empty()) << again.FirstProblem();
  EXPECT_EQ(OpenListCursor(again.room, kFieldChests, 12).last, 2);
  EXPECT_EQ(ReadWord(again.room, s.chests + 24 + 4), 0x300);
  EXPECT_EQ(HeaderBytes(again.room, s.sub3 + 12, 9), (Bytes{0x21, 0x22, 0xFF, 0x24, 0x31, 0x32, 0x33, 0x34, 0xFF}));
  EXPECT_EQ(ReadWord(again.room, kFieldExits), s.exits - kFieldExits) << "lists before it keep their offsets";
}

TEST(RelocateIndirectList, RewritesDirectAddressesForTheNewBankPosition) {
  SampleHeader s;
  Loaded l;
  Read(l, s.Rom(), s.address);
  const uint32_t moved = 0x35000;  // bank offset 0x4E00
  TestRom t(0x40000);
  t.Put(moved, HeaderBytes(l.room, 0, l.room.header.length));
  RomImage rom;
  rom.OpenFromBytes(t.bytes);
  ASSERT_TRUE(RelocateIndirectList(l.room, rom, kFieldSprites, moved));
  ASSERT_TRUE(RelocateIndirectList(l.room, rom, kFieldUnknown2, moved));
  EXPECT_EQ(rom.ReadWord(moved + s.sprites + 2), 0x4E00 + s.sub1);
  EXPECT_EQ(rom.ReadWord(moved + s.sprites + 6), 0x4E00 + s.sub2);
  EXPECT_EQ(rom.ReadWord(moved + s.sprites), 0xAAAA);
  EXPECT_EQ(ReadWord(l.room, s.sprites + 2), s.Direct(s.sub1)) << "the workspace is unchanged";

  Loaded again;
  TestRom back;
  back.bytes.assign(rom.bytes().begin(), rom.bytes().end());
  Read(again, back, moved);
  EXPECT_TRUE(again.reporter.boxes.empty()) << again.FirstProblem();
  EXPECT_EQ(HeaderBytes(again.room, s.sub1, s.size() - s.sub1), HeaderBytes(l.room, s.sub1, s.size() - s.sub1));
}

TEST(RelocateIndirectList, ReportsAFailedWrite) {
  SampleHeader s;
  Loaded l;
  Read(l, s.Rom(), s.address);
  RomImage rom;
  rom.OpenFromBytes(Bytes(0x100, 0));
  EXPECT_FALSE(RelocateIndirectList(l.room, rom, kFieldSprites, kRomEnd - 8));
  // An empty indirect list writes nothing and succeeds.
  WriteWord(l.room, s.sprites, 0xFFFF);
  EXPECT_TRUE(RelocateIndirectList(l.room, rom, kFieldSprites, kRomEnd - 8));
}

}  // namespace
}  // namespace varnel
