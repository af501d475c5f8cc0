// Object records: their byte layout, list extents and counting, insertion and removal, and the
// edit rules.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "objects/edit_rules.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"
#include "unit/render/room_fixture.h"

namespace varnel {
namespace {

using test::Entrance;
using test::TestRoom;

// Reads the header word at a kField position. For a list this word locates its data, so the tests
// compare it before and after an edit to see whether the list moved.
int Field(const RoomData& room, int field) { return ReadWord(room, static_cast<uint32_t>(field)); }

// Bytes 1, 2, 3, ... at a record's header index: every member reads the little-endian value at
// its documented offset, and writing the record elsewhere gives the same bytes back.
TEST(Records, FieldsReadAndWriteTheirOwnBytes) {
  RoomData room;
  room.header.Create();
  constexpr int kAt = 0x100, kCopy = 0x200;
  for (int i = 0; i < 16; ++i) room.header.WriteByte(kAt + i, static_cast<uint8_t>(i + 1));
  // The expected word follows from the ramp: offset 6 holds bytes 7 and 8, which read low byte
  // first as 0x0807.
  auto word = [](int offset) { return static_cast<uint16_t>((offset + 1) | (offset + 2) << 8); };
  auto same = [&](int size) {
    for (int i = 0; i < size; ++i)
      if (room.header.ReadByte(kAt + i) != room.header.ReadByte(kCopy + i)) return false;
    return true;
  };

  const EntranceRecord e = EntranceRecord::Read(room, kAt);
  EXPECT_EQ(e.screenStartX, word(0));
  EXPECT_EQ(e.screenStartY, word(2));
  EXPECT_EQ(e.characterStartX, word(4));
  EXPECT_EQ(e.characterStartY, word(6));
  EXPECT_EQ(e.scrollMinX, word(8));
  EXPECT_EQ(e.scrollMaxX, word(10));
  EXPECT_EQ(e.scrollMinY, word(12));
  EXPECT_EQ(e.scrollMaxY, word(14));
  e.Write(room, kCopy);
  EXPECT_TRUE(same(16));

  const ExitRecord x = ExitRecord::Read(room, kAt);
  EXPECT_EQ(x.x, word(0));
  EXPECT_EQ(x.y, word(2));
  // Width and height are single bytes at offsets 4 and 5, between two words, so the ramp gives 5
  // and 6 here and not a combined value.
  EXPECT_EQ(x.width, 5);
  EXPECT_EQ(x.height, 6);
  EXPECT_EQ(x.destinationRoom, word(6));
  EXPECT_EQ(x.destinationEntrance, 9);
  EXPECT_EQ(x.direction, 10);
  x.Write(room, kCopy);
  EXPECT_TRUE(same(10));

  const EventRecord v = EventRecord::Read(room, kAt);
  EXPECT_EQ(v.x, word(0));
  EXPECT_EQ(v.width, 5);
  EXPECT_EQ(v.height, 6);
  EXPECT_EQ(v.okToRun, word(6));
  EXPECT_EQ(v.eventId, word(8));
  // Exits and events both begin with x, y, width and height. AreaRecord reads just that shared
  // start, which is why one rectangle rule can serve either list.
  const AreaRecord a = AreaRecord::Read(room, kAt);
  EXPECT_EQ(a.Box(), v.Box());
  EXPECT_EQ(a.Box(), x.Box());
  v.Write(room, kCopy);
  EXPECT_TRUE(same(10));

  const ChestRecord c = ChestRecord::Read(room, kAt);
  EXPECT_EQ(c.visibility, word(0));
  EXPECT_EQ(c.uniqueId, word(2));
  EXPECT_EQ(c.x, word(4));
  EXPECT_EQ(c.y, word(6));
  EXPECT_EQ(c.textIndex, word(8));
  EXPECT_EQ(c.textIndex2, word(10));
  c.Write(room, kCopy);
  EXPECT_TRUE(same(12));
}

// What the dialogs and the objects document take from the tables: each control once, each
// plain key once and each pair key twice (x then y).
template <typename Record>
void ExpectDistinctControlsAndKeys() {
  std::map<int, int> controls;
  std::map<std::string, std::vector<int>> keys;
  for (const RecordField<Record>& f : FieldsOf<Record>()) {
    // A control of 0 means the field has no dialog control and is skipped. A new map entry starts
    // at 0, so the first use counts to 1 and a repeated control fails.
    if (f.control) EXPECT_EQ(++controls[f.control], 1) << f.member;
    // jsonPair is -1 for a plain key, 0 for x and 1 for y. The values are kept in table order, so
    // a pair listed y first fails as well as one with a missing half.
    keys[f.jsonKey].push_back(f.jsonPair);
  }
  for (const auto& [key, pairs] : keys)
    EXPECT_TRUE(pairs == std::vector<int>{-1} || pairs == (std::vector<int>{0, 1})) << key;
}

TEST(Records, TablesNameEachControlAndKeyOnce) {
  ExpectDistinctControlsAndKeys<EntranceRecord>();
  ExpectDistinctControlsAndKeys<ExitRecord>();
  ExpectDistinctControlsAndKeys<EventRecord>();
  ExpectDistinctControlsAndKeys<ChestRecord>();
}

// Round16 goes to the nearest multiple of 16 and sends halves upward: 24 becomes 32, but -24
// becomes -16. Snap16 drops the remainder towards zero, so -5 gives 0 and not -16. The two differ
// for half of the positive values, so swapping them in a rule moves objects by a whole square.
TEST(Rules, Round16AndSnap16) {
  struct Case {
    int v, round, snap;
  } cases[] = {{0, 0, 0},     {7, 0, 0},      {8, 16, 0},     {23, 16, 16},   {24, 32, 16},
               {37, 32, 32},  {40, 48, 32},   {-5, 0, 0},     {-8, 0, 0},     {-20, -16, -16},
               {-24, -16, -16}, {2039, 2032, 2032}, {2040, 2048, 2032}};
  for (const Case& c : cases) {
    EXPECT_EQ(Round16(c.v), c.round) << c.v;
    EXPECT_EQ(Snap16(c.v), c.snap) << c.v;
  }
  EXPECT_EQ(Round16(INT32_MAX) % 16, 0);  // no overflow at the top
}

// A room with one entrance, one exit, one chest; records at their list starts.
struct OneOfEach : TestRoom {
  // Header indices of the records, in the form the edit rules take them. They hold only while no
  // record is inserted or removed in front of them.
  int entrance, exit, chest;
  OneOfEach() {
    // The fields behind the rectangle get non-zero values, so that a rectangle edit spilling into
    // them is noticed.
    ExitRecord e = test::Exit(0, 0, 0, 0);
    e.destinationRoom = 0x123;
    e.destinationEntrance = 4;
    e.direction = 9;
    SetLists({.entrances = {Entrance(0, 0, 0, 0, 0, 0, 0, 0)}, .exits = {e}, .chests = {test::Chest(0, 0)}});
    // The indices can be looked up only after SetLists has laid out the header.
    entrance = GetEntranceExtent(room).start;
    exit = OpenObjectList(room, kFieldExits, ExitRecord::kSize).start;
    chest = OpenObjectList(room, kFieldChests, ChestRecord::kSize).start;
  }
};

TEST(Rules, PointsSnapOrRoundAndClamp) {
  OneOfEach r;
  // Character starts snap: 23 becomes 16 and 37 becomes 32.
  EXPECT_TRUE(SetCharacterStart(r.room, r.entrance, 23, 37));
  EntranceRecord e = EntranceRecord::Read(r.room, r.entrance);
  EXPECT_EQ(e.characterStartX, 16);
  EXPECT_EQ(e.characterStartY, 32);
  // 31 and 47 snap to the stored 16 and 32. The result tells whether the record changed, not
  // whether the input was accepted.
  EXPECT_FALSE(SetCharacterStart(r.room, r.entrance, 31, 47));  // same values: nothing written

  // Screen starts round instead, so 24 and 40 go up to 32 and 48 where snapping would give 16 and
  // 32.
  EXPECT_TRUE(SetScreenStart(r.room, r.entrance, 24, 40));
  e = EntranceRecord::Read(r.room, r.entrance);
  EXPECT_EQ(e.screenStartX, 32);
  EXPECT_EQ(e.screenStartY, 48);
  // The limits differ by axis: x stops at 1792, which is 2048 - 256, and y at 1824, which is 2048
  // - 224. Negative input becomes 0.
  EXPECT_TRUE(SetScreenStart(r.room, r.entrance, 5000, -300));
  e = EntranceRecord::Read(r.room, r.entrance);
  EXPECT_EQ(e.screenStartX, 1792);
  EXPECT_EQ(e.screenStartY, 0);
  EXPECT_TRUE(SetScreenStart(r.room, r.entrance, 0, 1830));
  EXPECT_EQ(EntranceRecord::Read(r.room, r.entrance).screenStartY, 1824);

  // A chest may reach 2032, the last multiple of 16 below 2048.
  EXPECT_TRUE(SetChestPosition(r.room, r.chest, 5000, 5000));
  ChestRecord c = ChestRecord::Read(r.room, r.chest);
  EXPECT_EQ(c.x, 2032);
  EXPECT_EQ(c.y, 2032);
  EXPECT_TRUE(SetChestPosition(r.room, r.chest, -5, -40));
  c = ChestRecord::Read(r.room, r.chest);
  EXPECT_EQ(c.x, 0);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(c.visibility, ChestRecord::kChestVisible);  // other fields untouched
}

// Width and height bytes hold the number of 16-pixel squares less one. The rectangle (17, 33, 64,
// 100) starts at (16, 32) and is 48 x 64 pixels, so the bytes are 2 and 3. At the room's edge the
// position gives way and the size stays: a width of 32 allows x up to 2048 - 32 = 2016. In the
// last case right minus left does not fit in an int, yet the result must still be the full width.
TEST(Rules, AreaRectangles) {
  struct Case {
    int l, t, r, b;
    int x, y, w, h;  // stored X, Y and width / height bytes
  } cases[] = {
      {0, 0, 2100, 16, 0, 0, 127, 0},         // 2048 pixels wide
      {2040, 0, 2072, 16, 2016, 0, 1, 0},     // pushed back inside the room
      {100, 100, 50, 50, 96, 96, 0, 0},       // right edge left of the left: width 16
      {-40, -40, -8, -8, 0, 0, 1, 1},         // negative positions become 0
      {17, 33, 64, 100, 16, 32, 2, 3},
      {INT32_MIN, 0, INT32_MAX, 16, 0, 0, 127, 0},
  };
  for (const Case& c : cases) {
    // A new room for each case keeps one rectangle from hiding the result of the next.
    OneOfEach r;
    SetAreaRect(r.room, r.exit, c.l, c.t, c.r, c.b);
    ExitRecord e = ExitRecord::Read(r.room, r.exit);
    EXPECT_EQ(e.x, c.x) << c.l;
    EXPECT_EQ(e.y, c.y) << c.l;
    EXPECT_EQ(e.width, c.w) << c.l;
    EXPECT_EQ(e.height, c.h) << c.l;
    EXPECT_EQ(e.destinationRoom, 0x123);
    EXPECT_EQ(e.destinationEntrance, 4);
    EXPECT_EQ(e.direction, 9);
  }
  OneOfEach r;
  EXPECT_FALSE(SetAreaRect(r.room, r.exit, 0, 0, 16, 16));  // already the stored 16 x 16 at (0, 0)
  EXPECT_TRUE(SetAreaRect(r.room, r.exit, 0, 0, 32, 16));
}

// The maximum is stored as the minimum plus a span of at least 0. For 1700 to 2000 the span
// becomes 304, and the minimum moves back to 1792 - 304 = 1488 so that the maximum stays in range.
// For -100 to -50 the minimum becomes 0 but the span of 48 is kept.
TEST(Rules, ScrollLimits) {
  struct Case {
    int x0, y0, x1, y1;
    int minX, minY, maxX, maxY;
  } cases[] = {
      {100, 100, 50, 50, 96, 96, 96, 96},          // maximum below minimum: span 0
      {1700, 0, 2000, 0, 1488, 0, 1792, 0},        // kept inside the room
      {0, 0, 5000, 5000, 0, 0, 1792, 1824},        // spans clamped
      {-100, 1900, -50, 1900, 0, 1824, 48, 1824},
  };
  for (const Case& c : cases) {
    OneOfEach r;
    SetScrollLimits(r.room, r.entrance, c.x0, c.y0, c.x1, c.y1);
    EntranceRecord e = EntranceRecord::Read(r.room, r.entrance);
    EXPECT_EQ(e.scrollMinX, c.minX) << c.x0;
    EXPECT_EQ(e.scrollMinY, c.minY) << c.x0;
    EXPECT_EQ(e.scrollMaxX, c.maxX) << c.x0;
    EXPECT_EQ(e.scrollMaxY, c.maxY) << c.x0;
  }
  OneOfEach r;
  EXPECT_FALSE(SetScrollLimits(r.room, r.entrance, 0, 0, 0, 0));
}

// An index counts three-byte entries from 0x50C00, and an address inside an entry belongs to that
// entry: 17 bytes in gives 17 / 3 = 5. Addresses below the base give 0. Going back, the product 3
// * 0xFFFF needs more than 16 bits.
TEST(Rules, ChestTextIndices) {
  EXPECT_EQ(ChestTextIndex(0x50C01), 0);
  EXPECT_EQ(ChestTextPointer(ChestTextIndex(0x50C01)), 0x50C00u);
  EXPECT_EQ(ChestTextIndex(0x50C00 + 3 * 5 + 2), 5);
  EXPECT_EQ(ChestTextIndex(0x100), 0);
  EXPECT_EQ(ChestTextIndex(0x50C00 + 3 * 0x10005), 5);  // cut to 16 bits
  EXPECT_EQ(ChestTextPointer(0xFFFF), 0x50C00u + 3 * 0xFFFF);
}

// Entrances have no terminator. Their number comes from the distance to the exit list divided by
// 16, so the exit offset also acts as the end of this list and damage to it changes the count. The
// values 1 and 2 in screenStartX tell the records apart.
TEST(Lists, EntranceExtent) {
  TestRoom t;
  t.SetLists({.entrances = {Entrance(1, 0, 0, 0, 0, 0, 0, 0), Entrance(2, 0, 0, 0, 0, 0, 0, 0)}});
  EntranceExtent ext = GetEntranceExtent(t.room);
  EXPECT_EQ(ext.start, 23);
  EXPECT_EQ(ext.count, 2);
  EXPECT_EQ(EntranceRecord::Read(t.room, ext.RecordIndex(1)).screenStartX, 2);

  // 40 bytes up to the exit list: two records, the last 8 bytes belong to none.
  WriteWord(t.room, kFieldExits, static_cast<uint16_t>(Field(t.room, kFieldExits) + 8));
  EXPECT_EQ(GetEntranceExtent(t.room).count, 2);
  EXPECT_EQ(GetEntranceExtent(t.room).length, 32);

  // The exit list before the entrance list: empty.
  WriteWord(t.room, kFieldExits, 0);
  EXPECT_TRUE(GetEntranceExtent(t.room).empty());

  // Damaged offsets reaching past the used length or the buffer: only records inside count.
  WriteWord(t.room, kFieldExits, 0xFFFF);
  ext = GetEntranceExtent(t.room);
  EXPECT_EQ(ext.start + ext.length <= t.room.header.length, true);
  // The exact count depends on how much header follows, since later bytes are then read as
  // entrances; the two real ones must still be among them.
  EXPECT_GE(ext.count, 2);
  WriteWord(t.room, kFieldEntrances, 0xFFF0);
  EXPECT_TRUE(GetEntranceExtent(t.room).empty());

  TestRoom none;
  EXPECT_TRUE(GetEntranceExtent(none.room).empty());
}

// A new exit takes the terminator's place and pushes the terminator back by 10 bytes, so existing
// exits keep their numbers. Lists in front of the insertion point keep their offsets, and those
// behind it move by the record size.
TEST(Lists, InsertAtTheTerminatorShiftsTheListsBehind) {
  TestRoom t;
  t.SetLists({.entrances = {Entrance(0, 0, 0, 0, 0, 0, 0, 0)},
              .exits = {test::Exit(16, 0, 0, 0), test::Exit(32, 0, 0, 0)},
              .chests = {test::Chest(48, 0)}});
  const RoomData before = t.room;
  const int at = TerminatorPosition(t.room, kFieldExits, ExitRecord::kSize);
  ASSERT_TRUE(InsertRecord(t.room, kFieldExits, at, ExitRecord::kSize));
  EXPECT_EQ(t.room.header.length, before.header.length + 10);
  EXPECT_EQ(Field(t.room, kFieldEntrances), Field(before, kFieldEntrances));
  EXPECT_EQ(Field(t.room, kFieldExits), Field(before, kFieldExits));
  for (int f : {kFieldUnknown1, kFieldSprites, kFieldUnknown2, kFieldSpritePalettes, kFieldEvents, kFieldChests})
    EXPECT_EQ(Field(t.room, f), Field(before, f) + 10) << f;
  // The lists are opened again after the change, because a cursor's start is an index into the
  // header and the chest list has moved.
  ListCursor exits = OpenObjectList(t.room, kFieldExits, ExitRecord::kSize);
  EXPECT_EQ(RecordCount(exits), 3);
  EXPECT_EQ(ExitRecord::Read(t.room, RecordIndex(exits, 1, 10)).x, 32);
  EXPECT_EQ(ExitRecord::Read(t.room, RecordIndex(exits, 2, 10)).x, 0);  // the new zero record
  ListCursor chests = OpenObjectList(t.room, kFieldChests, ChestRecord::kSize);
  ASSERT_EQ(RecordCount(chests), 1);
  EXPECT_EQ(ChestRecord::Read(t.room, chests.start).x, 48);

  // Removing it again gives back the header byte for byte.
  ASSERT_TRUE(RemoveRecord(t.room, kFieldExits, at, ExitRecord::kSize));
  EXPECT_EQ(t.room.header.length, before.header.length);
  // This compares the whole buffer, not just the used length, so removal must also clear the bytes
  // it frees at the end.
  EXPECT_EQ(t.room.header.bytes, before.header.bytes);
}

TEST(Lists, NewEntranceGoesBeforeTheExitList) {
  TestRoom t;
  t.SetLists({.entrances = {Entrance(5, 0, 0, 0, 0, 0, 0, 0)}, .exits = {test::Exit(16, 0, 0, 0)}});
  const int exitsBefore = Field(t.room, kFieldExits);
  // The new record lands behind the last entrance and in front of the first exit. The exit offset
  // must therefore move by 16, or the exit list would begin inside the new entrance.
  ASSERT_TRUE(InsertRecord(t.room, kFieldEntrances, EntranceInsertPosition(t.room), EntranceRecord::kSize));
  EXPECT_EQ(GetEntranceExtent(t.room).count, 2);
  EXPECT_EQ(Field(t.room, kFieldExits), exitsBefore + 16);
  EXPECT_EQ(ExitRecord::Read(t.room, OpenObjectList(t.room, kFieldExits, 10).start).x, 16);
  EXPECT_EQ(EntranceRecord::Read(t.room, 23).screenStartX, 5);
}

TEST(Lists, RemoveFirstRecordRenumbersTheRest) {
  TestRoom t;
  t.SetLists({.events = {test::Event(16, 0, 0, 0), test::Event(32, 0, 0, 0), test::Event(48, 0, 0, 0)},
              .chests = {test::Chest(64, 0)}});
  const int chestsBefore = Field(t.room, kFieldChests), length = t.room.header.length;
  ListCursor events = OpenObjectList(t.room, kFieldEvents, EventRecord::kSize);
  // Removing at the list's own start must leave the events offset alone: the records behind slide
  // down into the gap, so the events at 32 and 48 become numbers 0 and 1. Any record number held
  // from before is then out of date.
  ASSERT_TRUE(RemoveRecord(t.room, kFieldEvents, events.start, EventRecord::kSize));
  events = OpenObjectList(t.room, kFieldEvents, EventRecord::kSize);
  ASSERT_EQ(RecordCount(events), 2);
  EXPECT_EQ(EventRecord::Read(t.room, RecordIndex(events, 0, 10)).x, 32);
  EXPECT_EQ(EventRecord::Read(t.room, RecordIndex(events, 1, 10)).x, 48);
  EXPECT_EQ(Field(t.room, kFieldChests), chestsBefore - 10);
  EXPECT_EQ(ChestRecord::Read(t.room, OpenObjectList(t.room, kFieldChests, 12).start).x, 64);
  EXPECT_EQ(t.room.header.length, length - 10);
  EXPECT_EQ(t.room.header.ReadByte(static_cast<uint32_t>(length - 1)), 0);  // the freed tail is cleared
}

TEST(Lists, RefusedChangesLeaveTheHeaderAlone) {
  TestRoom t;
  t.SetLists({.exits = {test::Exit(16, 0, 0, 0)}});
  const int at = TerminatorPosition(t.room, kFieldExits, ExitRecord::kSize);
  // The used length may not exceed 0xFFFF: 0xFFFA + 10 is 0x10004, so the insertion is refused.
  t.room.header.length = 0xFFFF - 5;
  const RoomData before = t.room;
  EXPECT_FALSE(InsertRecord(t.room, kFieldExits, at, ExitRecord::kSize));  // would pass 0xFFFF
  t.room.header.length = 100;
  EXPECT_FALSE(InsertRecord(t.room, kFieldExits, 101, ExitRecord::kSize));  // past the used length
  EXPECT_FALSE(InsertRecord(t.room, kFieldExits, 10, ExitRecord::kSize));   // inside the fixed part
  // The start at 95 is inside the 100 used bytes, but the record would end at 105, so the end has
  // to be checked too.
  EXPECT_FALSE(RemoveRecord(t.room, kFieldExits, 95, ExitRecord::kSize));   // runs past the used length
  t.room.header.length = before.header.length;
  // A refusal has to come before the first byte is moved; a check made halfway would leave the
  // lists shifted.
  EXPECT_EQ(t.room.header.bytes, before.header.bytes);
}

}  // namespace
}  // namespace varnel
