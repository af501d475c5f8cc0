// What the image uses, and saves that never place a structure over it.

#include "room/used_map.h"

#include <gtest/gtest.h>

#include <map>

#include "room/load_room.h"
#include "room/reporter.h"
#include "room/save_rom.h"
#include "room/text_format.h"
#include "save_fixture.h"

namespace varnel {
namespace {

using test::PointerAt;
using test::ReadFile;
using test::TempDir;

UsedMap MapOf(const std::vector<uint8_t>& image) {
  RomImage rom;
  rom.OpenFromBytes(image);
  return BuildUsedMap(rom);
}

// Every range of the map, by kind and number (the room for room structures).
std::map<std::pair<UsedKind, uint32_t>, UsedRange> ByKind(const UsedMap& used) {
  std::map<std::pair<UsedKind, uint32_t>, UsedRange> out;
  for (const UsedRange& r : used.ranges()) out[{r.kind, r.number}] = r;
  return out;
}

TEST(UsedMap, NamesEveryStructureThatALoadingRoomReaches) {
  test::TestRom t;
  UsedMap used = MapOf(t.image);
  auto kinds = ByKind(used);
  // Copier header, internal header, tables; three rooms of four structures; two sets of shared ones.
  EXPECT_EQ(used.ranges().size(), 3u + 3 * 4 + 2 * 4);
  EXPECT_EQ(kinds.at({UsedKind::CopierHeader, 0}).begin, 0u);
  EXPECT_EQ(kinds.at({UsedKind::CopierHeader, 0}).end, 0x200u);
  EXPECT_EQ(kinds.at({UsedKind::InternalHeader, 0}).begin, 0x101B0u);
  EXPECT_EQ(kinds.at({UsedKind::InternalHeader, 0}).end, 0x10200u);
  EXPECT_EQ(kinds.at({UsedKind::PointerTables, 0}).begin, kRoomTable);
  EXPECT_EQ(kinds.at({UsedKind::PointerTables, 0}).end, BackgroundSelectorEntry(kRoomCount));
  for (const test::RoomContent& c : t.rooms) {
    SCOPED_TRACE(c.room);
    uint32_t header = PointerAt(t.image, RoomTableEntry(c.room));
    const UsedRange& h = kinds.at({UsedKind::RoomHeader, c.room});
    EXPECT_EQ(h.begin, header);
    EXPECT_EQ(h.end, header + test::kHeaderUsed);
    // The Map_32 and Map streams follow the header; each ends with the last byte decoded.
    EXPECT_EQ(kinds.at({UsedKind::Map32, c.room}).begin, header + test::kHeaderUsed);
    EXPECT_EQ(kinds.at({UsedKind::Map32, c.room}).end, kinds.at({UsedKind::Map, c.room}).begin);
    EXPECT_EQ(kinds.at({UsedKind::Map, c.room}).end - kinds.at({UsedKind::Map, c.room}).begin,
              test::Compress(c.map).size());
    EXPECT_EQ(kinds.at({UsedKind::Background, c.room}).begin, PointerAt(t.image, BackgroundPointerEntry(c.room)));
  }
  // Rooms 0 and 1 share their Map_16, GFX and palette: one range each, under room 0, used twice.
  const UsedRange& gfx = kinds.at({UsedKind::Gfx, 2});
  EXPECT_EQ(gfx.begin, PointerAt(t.image, GfxTableEntry(2)));
  EXPECT_EQ(gfx.room, 0u);
  EXPECT_EQ(gfx.rooms, 2u);
  EXPECT_EQ(DescribeUsed(gfx), "GFX 0x2 (room 0x0 and 1 more)");
  EXPECT_EQ(kinds.at({UsedKind::Palette, 6}).end - kinds.at({UsedKind::Palette, 6}).begin, 0xE0u);
  EXPECT_EQ(DescribeUsed(kinds.at({UsedKind::Map, 2})), "the Map of room 0x2");
}

TEST(UsedMap, RoomsThatDoNotLoadMarkNothing) {
  test::TestRom t;
  // Room 2's Map_32 stream copies from before its first byte: its load fails.
  uint32_t map32 = PointerAt(t.image, RoomTableEntry(2)) + test::kHeaderUsed;
  const std::vector<uint8_t> bad = {0x00, 0x00, 0xFF, 0x00, 0xF0, 0x00};
  std::copy(bad.begin(), bad.end(), t.image.begin() + map32);
  auto kinds = ByKind(MapOf(t.image));
  for (UsedKind k : {UsedKind::RoomHeader, UsedKind::Map32, UsedKind::Map, UsedKind::Background})
    EXPECT_EQ(kinds.count({k, 2}), 0u);
  EXPECT_EQ(kinds.count({UsedKind::Gfx, 5}), 0u) << "only room 2 uses GFX 5";
  EXPECT_EQ(kinds.count({UsedKind::RoomHeader, 1}), 1u);
}

TEST(UsedMap, OverlapsRunToTheFirstFreeByte) {
  UsedMap used;
  used.Add({0x100, 0x200, UsedKind::Map, 1, 1, 1, {}});
  used.Add({0x180, 0x300, UsedKind::Map32, 1, 1, 1, {}});
  used.Add({0x300, 0x310, UsedKind::Background, 1, 1, 1, {}});  // touches: same run
  used.Add({0x400, 0x410, UsedKind::RoomHeader, 2, 2, 1, {}});
  uint32_t runEnd = 0;
  EXPECT_EQ(used.FirstOverlap(0x0, 0x100, runEnd), nullptr);
  const UsedRange* r = used.FirstOverlap(0xF0, 0x101, runEnd);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, UsedKind::Map);
  EXPECT_EQ(runEnd, 0x310u);
  r = used.FirstOverlap(0x2F0, 0x2F1, runEnd);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->kind, UsedKind::Map32);
  EXPECT_EQ(runEnd, 0x310u);
  EXPECT_EQ(used.FirstOverlap(0x310, 0x400, runEnd), nullptr);
  EXPECT_EQ(used.UsedBytes(), 0x210u + 0x10u);
}

struct UsedFitCase {
  uint32_t insert, cont, size;
  uint32_t insertAfter, contAfter;
  std::vector<std::string> texts;  // "Warning....!" boxes in order
};

// No path writes into the copier header: a structure sent there goes behind it.
TEST(FitInBank, NeverPlacesIntoTheCopierHeader) {
  test::TestRom t;
  UsedMap used = MapOf(t.image);
  SaveOptions o;
  o.insertAddress = 0x100;
  RecordingReporter r;
  EXPECT_EQ(FitInBank(o, 0xE0, "palette", r, &used), 1);
  EXPECT_EQ(o.insertAddress, 0x200u);
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_EQ(r.boxes[0].text, "Address 100 is in use by the copier header: writing palette at 200 instead.");
}

TEST(FitInBank, SkipsUsedBytesLikeABankEnd) {
  UsedMap used;
  used.Add({0x88000, 0x88100, UsedKind::RoomHeader, 3, 3, 1, {}});
  used.Add({0x8FF00, 0x90300, UsedKind::Map, 4, 4, 1, {}});  // across a bank end
  used.Add({0x90300, 0x90400, UsedKind::Gfx, 7, 4, 2, {}});
  used.Add({0xA0000, 0xA0100, UsedKind::Gfx, 7, 4, 2, {}});
  const UsedFitCase cases[] = {
      // Free: no box, as always.
      {0x88100, 0x90200, 0x100, 0x88100, 0x90200, {}},
      {0x87F00, 0x90200, 0x100, 0x87F00, 0x90200, {}},
      // Inside, or reaching into, used bytes: to the first byte after them, in the same bank.
      {0x88000, 0x90200, 0x80, 0x88100, 0x90200,
       {"Address 88000 is in use by the header of room 0x3: writing X at 88100 instead."}},
      {0x87F80, 0x90200, 0x100, 0x88100, 0x90200,
       {"Address 87F80 is in use by the header of room 0x3: writing X at 88100 instead."}},
      // Used bytes across a bank end: behind them, in the next bank.
      {0x8FE00, 0x90200, 0x200, 0x90400, 0x90200,
       {"Address 8FE00 is in use by the Map of room 0x4: writing X at 90400 instead."}},
      // Too little left behind the used bytes: on to the continue address, itself in use.
      {0x9FF00, 0x88000, 0x200, 0x88100, 0x90200,
       {"Skipping to address 88100 starting with X.",
        "Address 9FF00 is in use by GFX 0x7 (room 0x4 and 1 more): writing X at 88100 instead."}},
      // Only the continue address is in use.
      {0x801F0, 0x88000, 0x100, 0x88100, 0x90200,
       {"Skipping to address 88100 starting with X.",
        "Address 88000 is in use by the header of room 0x3: writing X at 88100 instead."}},
  };
  for (const UsedFitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.insert << " " << c.cont << " " << c.size);
    SaveOptions o;
    o.insertAddress = c.insert;
    o.continueAddress = c.cont;
    RecordingReporter r;
    EXPECT_EQ(FitInBank(o, c.size, "X", r, &used), 1);
    EXPECT_EQ(o.insertAddress, c.insertAfter);
    EXPECT_EQ(o.continueAddress, c.contAfter);
    ASSERT_EQ(r.boxes.size(), c.texts.size());
    for (size_t i = 0; i < c.texts.size(); ++i) {
      EXPECT_EQ(r.boxes[i].caption, "Warning....!");
      EXPECT_EQ(r.boxes[i].text, c.texts[i]);
    }
  }
}

// Loads a room of an image file.
struct Loaded {
  RoomData room;
  int result = 0;
  std::vector<ShownBox> boxes;
  Loaded(const std::string& path, uint32_t number) {
    room.source.roomNumber = number;
    RecordingReporter reporter;
    NullStatus status;
    result = LoadRoomFromRom(room, path, reporter, status);
    boxes = reporter.boxes;
  }
};

// The first structure whose bytes differ ("" when none does).
std::string FirstDifference(const RoomData& a, const RoomData& b) {
  const std::pair<DataBlock RoomData::*, const char*> blocks[] = {
      {&RoomData::gfx, "GFX"},        {&RoomData::map16, "Map_16"},   {&RoomData::map32, "Map_32"},
      {&RoomData::map, "Map"},        {&RoomData::background, "Background"}, {&RoomData::mapDir, "Map_Dir"},
      {&RoomData::palette, "Palette"}, {&RoomData::header, "header"}};
  for (const auto& [block, name] : blocks)
    if ((a.*block).bytes != (b.*block).bytes) return name;  // GFX saved without its scratchpad is shorter
  return "";
}

// Two rooms saved in two separate runs, each from the default address: the second
// save goes behind the first one's structures, and every room loads with its own content.
TEST(SaveRoomToRomUsed, TwoSavesFromTheDefaultAddressBothLoad) {
  test::TestRom t;
  TempDir dir;
  const std::string rom = dir / "game.smc";
  t.Save(rom);
  Loaded room1Before(rom, 1);
  ASSERT_EQ(room1Before.result, 1);

  std::map<uint32_t, RoomData> saved;
  std::vector<std::vector<ShownBox>> reports;
  for (uint32_t number : {0u, 2u}) {
    Loaded l(rom, number);
    ASSERT_EQ(l.result, 1);
    for (size_t i = 0; i < 64; ++i) l.room.map.bytes[i] = static_cast<uint8_t>(0xA0 + number + i);
    SaveOptions fresh;  // a new run: 0x88000 and 0x90200
    RecordingReporter reporter;
    NullStatus status;
    ASSERT_EQ(SaveRoomToRom(l.room, fresh, rom, reporter, status), SaveResult::Saved);
    reports.push_back(reporter.boxes);
    saved[number] = l.room;
  }
  ASSERT_EQ(reports[0].size(), 1u) << "a fresh image saves as it always did, without a warning";
  ASSERT_GE(reports[1].size(), 2u);
  EXPECT_EQ(reports[1][0].caption, "Warning....!");
  EXPECT_EQ(reports[1][0].text.rfind("Address 88000 is in use by palette 0x3 (room 0x0 and 1 more): writing palette at ", 0),
            0u)
      << reports[1][0].text;
  EXPECT_EQ(reports[1].back().caption, "Map saved to ROM");

  for (uint32_t number : {0u, 2u}) {
    SCOPED_TRACE(number);
    Loaded back(rom, number);
    ASSERT_EQ(back.result, 1);
    EXPECT_TRUE(back.room.map.bytes == saved[number].map.bytes);
    EXPECT_TRUE(back.room.map16.bytes == saved[number].map16.bytes);
    EXPECT_TRUE(back.room.gfx.bytes == saved[number].gfx.bytes);
  }
  // Room 1 shares room 0's Map_16, GFX and palette, saved unchanged: it loads as before.
  Loaded room1(rom, 1);
  ASSERT_EQ(room1.result, 1);
  EXPECT_EQ(FirstDifference(room1.room, room1Before.room), "");
}

// An insert address on the pointer tables or inside a room's structures is moved past them.
TEST(SaveRoomToRomUsed, AnAddressInUseIsSkippedWithAWarning) {
  struct Case {
    uint32_t at;
    const char* text;
  };
  test::TestRom t;
  const uint32_t room1 = PointerAt(t.image, RoomTableEntry(1));
  const Case cases[] = {
      {0x1B000, "Address 1B000 is in use by the pointer tables: writing palette at 1BCD9 instead."},
      {room1 + 8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.at);
    TempDir dir;
    const std::string rom = dir / "game.smc";
    t.Save(rom);
    Loaded l(rom, 2);
    ASSERT_EQ(l.result, 1);
    const UsedMap before = MapOf(t.image);
    SaveOptions options;
    options.insertAddress = c.at;
    RecordingReporter reporter;
    NullStatus status;
    std::vector<SavedStructure> placed;
    ASSERT_EQ(SaveRoomToRom(l.room, options, rom, reporter, status, &placed), SaveResult::Saved);
    ASSERT_GE(reporter.boxes.size(), 2u);
    EXPECT_EQ(reporter.boxes[0].caption, "Warning....!");
    std::string want = c.text ? c.text : Format("Address %X is in use by the header of room 0x1", c.at);
    EXPECT_EQ(reporter.boxes[0].text.rfind(want, 0), 0u) << reporter.boxes[0].text;
    // Nothing placed overlaps what the image used before.
    for (const SavedStructure& s : placed) {
      uint32_t runEnd = 0;
      EXPECT_EQ(before.FirstOverlap(s.address, s.address + s.size, runEnd), nullptr) << s.name;
    }
    Loaded other(rom, 1);
    EXPECT_EQ(other.result, 1);
    EXPECT_TRUE(other.boxes.empty());
  }
}

}  // namespace
}  // namespace varnel
