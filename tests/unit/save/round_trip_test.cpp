// A room goes from the ROM to a map definition and back into a copy of the ROM.

#include <gtest/gtest.h>

#include "editing/compact_map32.h"
#include "objects/object_lists.h"
#include "room/load_room.h"
#include "room/map_definition.h"
#include "room/save_rom.h"
#include "save_fixture.h"

namespace varnel {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

struct Loaded {
  std::unique_ptr<RoomData> room = std::make_unique<RoomData>();
};

Loaded Load(const std::string& rom, uint32_t number, bool compact) {
  Loaded l;
  RecordingReporter r;
  NullStatus s;
  l.room->source.roomNumber = number;
  EXPECT_EQ(LoadRoomFromRom(*l.room, rom, r, s), 1) << number;
  EXPECT_TRUE(r.boxes.empty()) << (r.boxes.empty() ? "" : r.boxes[0].caption + r.boxes[0].text);
  if (compact) CompactMap32(*l.room);
  return l;
}

// Everything a room shows: its structures' bytes (Map_32 up to its length) and its numbers.
void ExpectSameContent(const RoomData& a, const RoomData& b) {
  for (auto m : {&RoomData::gfx, &RoomData::map16, &RoomData::map, &RoomData::background, &RoomData::mapDir,
                 &RoomData::palette})
    EXPECT_TRUE((a.*m).bytes == (b.*m).bytes);
  ASSERT_EQ(a.map32.length, b.map32.length);
  EXPECT_TRUE(std::equal(a.map32.bytes.begin(), a.map32.bytes.begin() + a.map32.length, b.map32.bytes.begin()));
  EXPECT_EQ(a.header.length, b.header.length);
  // The header from its list offsets on; the sub-list addresses follow the header's position.
  for (int32_t i = 4; i < a.header.length; ++i) {
    if (i == int32_t(test::kSpriteEntry + 2) || i == int32_t(test::kUnknown2Entry + 2)) {
      EXPECT_EQ(DirectToFileOffset(a.header.ReadWord(i), a.source.headerAddress) - a.source.headerAddress,
                DirectToFileOffset(b.header.ReadWord(i), b.source.headerAddress) - b.source.headerAddress);
      ++i;
      continue;
    }
    ASSERT_EQ(a.header.bytes[i], b.header.bytes[i]) << "header byte " << i;
  }
  EXPECT_EQ(a.source.backgroundSelector, b.source.backgroundSelector);
}

TEST(RoundTrip, MapDefinitionBackIntoTheRom) {
  TempDir dir;
  test::TestRom image;
  std::string original = dir / "original.smc", copy = dir / "copy.smc";
  image.Save(original);
  image.Save(copy);

  std::vector<Loaded> before;
  for (uint32_t n = 0; n < 3; ++n) before.push_back(Load(original, n, true));

  // "Save to Map as..." of room 0.
  fs::create_directories(dir.path() / "maps");
  RecordingReporter reporter;
  NullStatus status;
  MapDefinition def;
  ASSERT_EQ(SaveMapDefinition(*before[0].room, def, dir / "maps/room0.vnm", reporter), 1);
  ASSERT_EQ(WriteStructureFiles(*before[0].room, def, reporter), 1);

  // "Open from Map..." and "Save to ROM..." into the copy.
  Loaded opened;
  MapDefinition openedDef;
  ASSERT_EQ(OpenMapDefinition(*opened.room, openedDef, dir / "maps/room0.vnm", reporter, status), 1);
  SaveOptions options;
  std::vector<SavedStructure> placed;
  ASSERT_EQ(SaveRoomToRom(*opened.room, options, copy, reporter, status, &placed), SaveResult::Saved);
  ASSERT_EQ(placed.size(), 6u);
  uint32_t blockAt = placed[4].address;

  // Room 0 now lives at the new places and holds what was saved.
  Loaded again = Load(copy, 0, false);
  EXPECT_EQ(again.room->source.headerAddress, blockAt);
  EXPECT_EQ(again.room->source.map32Address, blockAt + test::kHeaderUsed);
  EXPECT_EQ(again.room->source.paletteAddress, 0x88000u);
  ExpectSameContent(*opened.room, *again.room);
  EXPECT_EQ(FirstEntranceOrigin(*opened.room), FirstEntranceOrigin(*before[0].room));
  for (uint32_t entry : {test::kSpriteEntry, test::kUnknown2Entry}) {
    uint32_t sub = DirectToFileOffset(again.room->header.ReadWord(entry + 2), blockAt);
    EXPECT_EQ(sub - blockAt, entry == test::kSpriteEntry ? test::kSpriteSubList : test::kUnknown2SubList);
  }

  // Every room, the one saved and the two others (one of them sharing its Map_16, GFX and
  // palette), opens in the editor with the content it had.
  for (uint32_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    Loaded after = Load(copy, n, true);
    ExpectSameContent(*before[n].room, *after.room);
  }
  std::vector<uint8_t> a = test::ReadFile(original), b = test::ReadFile(copy);
  // The other rooms' own pointers are untouched.
  for (uint32_t entry : {RoomTableEntry(1), RoomTableEntry(2), Map16TableEntry(4), GfxTableEntry(5)})
    EXPECT_EQ(test::PointerAt(a, entry), test::PointerAt(b, entry));
}

}  // namespace
}  // namespace varnel
