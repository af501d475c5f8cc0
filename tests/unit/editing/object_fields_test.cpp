/*
 * Tests the text fields behind the object dialogs: Load turns a record into strings, and Apply
 * parses them, brings them into range and writes the record back. Most cases build a room, load a
 * record's fields, overwrite some of the text, apply it and read the record again. Load must come
 * before Apply, as it fills the fields that a case does not type itself. Two rules recur: applying
 * unchanged fields to a record already in normal form leaves the header bytes as they were, and
 * sizes are measured from the position that was stored, not from the one typed.
 */
#include "editing/object_fields.h"

#include <gtest/gtest.h>

#include "objects/object_kinds.h"
#include "object_fixture.h"

namespace varnel {
namespace {

using mousetest::Chest;
using mousetest::Entrance;
using mousetest::HeaderBytes;
using mousetest::MakeArea;
using mousetest::MakeRoom;

TEST(ObjectFields, DecimalFieldsReadUnsignedNumbersOnly) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  // The whole text has to be a number: "12a" gives 0 and not 12, though surrounding blanks are
  // accepted. A sign also gives 0. A value one above the 32-bit maximum becomes 0 instead of being
  // cut or held at the maximum. Leading zeros do not mean octal, so "0040" is 40.
  for (const Case& c : {Case{"123", 123}, Case{"", 0}, Case{"abc", 0}, Case{"12a", 0}, Case{" 7 ", 7},
                        Case{"-5", 0}, Case{"+5", 0}, Case{"4294967295", 4294967295u}, Case{"4294967296", 0},
                        Case{"0040", 40}})
    EXPECT_EQ(ReadDecimalField(c.text), c.value) << '"' << c.text << '"';
}

TEST(ObjectFields, HexFieldsReadTheFirst18Characters) {
  struct Case {
    const char* text;
    int64_t value;
  };
  // Unlike decimal fields, hex fields keep the valid digits at the front, so "12zz" is 0x12. They
  // also accept a 0x prefix and a minus sign, which is why the result is signed.
  for (const Case& c : {Case{"1F", 0x1F}, Case{"1f", 0x1F}, Case{"0x2a", 0x2A}, Case{"  C0DE", 0xC0DE},
                        Case{"12zz", 0x12}, Case{"zz", 0}, Case{"", 0}, Case{"-1", -1},
                        Case{"000000000000000001", 1},     // 18 characters
                        Case{"0000000000000000012", 1}})  // the 19th is not read
    EXPECT_EQ(ReadHexField(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ShowHex(0x50C00), "50C00");
  EXPECT_EQ(ShowHex(0), "0");
}

TEST(ObjectFields, OkWithoutChangesKeepsEditorWrittenRecords) {
  // The values are multiples of 16 inside the room, some right at its limits (2016 + 32 = 2048 and
  // 1024 + 1024 = 2048), so rounding and clamping have nothing to change. The other numbers would
  // show a field that is cut too short.
  ChestRecord chest = Chest(128, 64);
  chest.uniqueId = 0xBEEF;
  chest.textIndex = 0x0CA9;
  chest.textIndex2 = 7;
  ExitRecord exit = MakeArea<ExitRecord>(2016, 1024, 32, 1024);
  exit.destinationRoom = 0x1BF;
  exit.destinationEntrance = 3;
  exit.direction = 255;
  EventRecord event = MakeArea<EventRecord>(0, 0, 2048, 16);
  event.okToRun = 0xFFFE;
  event.eventId = 0x12;
  RoomData room = MakeRoom({.entrances = {Entrance(1792, 1824, 2032, 0, 64, 1792, 16, 1600)},
                            .exits = {exit},
                            .events = {event},
                            .chests = {chest}});
  // Comparing the header bytes also covers members that have no check of their own below, and
  // would show a write that landed in a neighbouring record.
  const auto before = HeaderBytes(room);

  CharacterStartFields cs;
  ASSERT_TRUE(LoadCharacterStartFields(room, 0, cs));
  // The dialog shows the full extent of the scroll box, which is one view larger than the distance
  // between the limits.
  EXPECT_EQ(cs.scrollWidth, "1984");   // 1792 + 256 - 64
  EXPECT_EQ(cs.scrollHeight, "1808");  // 1600 + 224 - 16
  ASSERT_TRUE(ApplyCharacterStartFields(room, 0, cs));
  ExitFields ex;
  ASSERT_TRUE(LoadExitFields(room, 0, ex));
  EXPECT_EQ(ex.width, "32");
  EXPECT_EQ(ex.destinationRoom, "1BF");
  ASSERT_TRUE(ApplyExitFields(room, 0, ex));
  EventFields ev;
  ASSERT_TRUE(LoadEventFields(room, 0, ev));
  EXPECT_EQ(ev.okToRun, "FFFE");
  ASSERT_TRUE(ApplyEventFields(room, 0, ev));
  ChestFields ch;
  ASSERT_TRUE(LoadChestFields(room, 0, ch));
  EXPECT_EQ(ch.textPointer, "531FB");  // 0x50C00 + 3 x 0xCA9
  EXPECT_TRUE(ch.visible);
  ASSERT_TRUE(ApplyChestFields(room, 0, ch));
  EXPECT_EQ(HeaderBytes(room), before);

  // No such record: nothing loaded, nothing written.
  EXPECT_FALSE(LoadExitFields(room, 1, ex));
  EXPECT_FALSE(ApplyExitFields(room, 1, ex));
  EXPECT_EQ(HeaderBytes(room), before);
}

TEST(ObjectFields, OkNormalisesLoadedRecords) {
  ChestRecord chest = Chest(37, 5000);
  chest.visibility = 7;
  // Positions go to the nearest multiple of 16, with halves going up: 23 becomes 16, 24 becomes
  // 32, 37 becomes 32 and 40 becomes 48.
  RoomData room = MakeRoom({.entrances = {Entrance(24, 40, 23, 37, 8, 4, 0, 0)},
                            .exits = {MakeArea<ExitRecord>(5, 9, 16, 16)},
                            .chests = {chest}});
  CharacterStartFields cs;
  LoadCharacterStartFields(room, 0, cs);
  ApplyCharacterStartFields(room, 0, cs);
  EntranceRecord e = EntranceRecord::Read(room, ObjectRecord(room, ObjectKind::Entrance, 0));
  EXPECT_EQ(e.characterStartX, 16);
  EXPECT_EQ(e.characterStartY, 32);
  EXPECT_EQ(e.screenStartX, 32);
  EXPECT_EQ(e.screenStartY, 48);
  EXPECT_EQ(e.scrollMinX, 16);  // 8 rounds up
  EXPECT_EQ(e.scrollMaxX, 16);  // a maximum below the minimum gives span 0

  ExitFields ex;
  LoadExitFields(room, 0, ex);
  ApplyExitFields(room, 0, ex);
  // 5 rounds down to 0 and 9 rounds up to 16; the size of 16 x 16 is kept.
  EXPECT_EQ(ExitRecord::Read(room, ObjectRecord(room, ObjectKind::Exit, 0)).Box(), (Rect{0, 16, 16, 32}));

  ChestFields ch;
  LoadChestFields(room, 0, ch);
  // A visibility of 7 counts as not visible, and applying the unchecked box replaces it with the
  // one hidden value. The chest's y of 5000 is held at 2048 - 16 = 2032.
  EXPECT_FALSE(ch.visible);
  ApplyChestFields(room, 0, ch);
  ChestRecord c = ChestRecord::Read(room, ObjectRecord(room, ObjectKind::Chest, 0));
  EXPECT_EQ(c.visibility, ChestRecord::kChestHidden);
  EXPECT_EQ(c.x, 32);
  EXPECT_EQ(c.y, 2032);
}

// Found in review: the width and height steps took the typed position even where the move step
// had brought it into range, so a position past the room stretched the area. They now measure
// from the position the move stored; exits and events alike.
TEST(ObjectFields, AreaFieldsApplyMoveThenWidthThenHeight) {
  struct Case {
    const char* name;
    const char *x, *y, *w, *h;
    Rect expected;
  };
  // For "typed past the edge and wider", the move keeps the old width of 32 and stores 2048 - 32 =
  // 2016. A width of 64 from there would end at 2080, so the left edge is pulled back to 1984. In
  // the last case x does not fit 32 bits and reads as 0, while y and the height do fit; the height
  // is held at 2048, which pulls the top back to 0.
  for (const Case& c : {
           Case{"X 40 rounds up, width kept", "40", "0", "32", "16", {48, 0, 80, 16}},
           Case{"width 0 gives 16", "0", "0", "0", "16", {0, 0, 16, 16}},
           Case{"width past the room", "0", "0", "2100", "16", {0, 0, 2048, 16}},
           Case{"X 2040 ends at the edge", "2040", "0", "32", "16", {2016, 0, 2048, 16}},
           Case{"X 3000 ends at the edge", "3000", "0", "32", "16", {2016, 0, 2048, 16}},
           Case{"Y 3000 ends at the edge", "0", "3000", "32", "16", {0, 2032, 32, 2048}},
           Case{"typed past the edge and wider", "3000", "0", "64", "16", {1984, 0, 2048, 16}},
           Case{"text reads as 0", "abc", "", "x", "16", {0, 0, 16, 16}},
           Case{"huge numbers end at the edge", "99999999999", "4000000000", "32", "4000000000",
                {0, 0, 32, 2048}},
       }) {
    SCOPED_TRACE(c.name);
    // Both areas start at 32 x 16, the size that the move step works with before the typed width
    // and height are applied.
    RoomData room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 32, 16)},
                              .events = {MakeArea<EventRecord>(0, 0, 32, 16)}});
    ExitFields ex;
    LoadExitFields(room, 0, ex);
    // The other fields keep their loaded text, so only the area is under test.
    ex.x = c.x, ex.y = c.y, ex.width = c.w, ex.height = c.h;
    ApplyExitFields(room, 0, ex);
    EXPECT_EQ(ExitRecord::Read(room, ObjectRecord(room, ObjectKind::Exit, 0)).Box(), c.expected);
    EventFields ev;
    LoadEventFields(room, 0, ev);
    ev.x = c.x, ev.y = c.y, ev.width = c.w, ev.height = c.h;
    ApplyEventFields(room, 0, ev);
    EXPECT_EQ(EventRecord::Read(room, ObjectRecord(room, ObjectKind::Event, 0)).Box(), c.expected);
    // What OK stored comes back unchanged from a second OK.
    const auto after = HeaderBytes(room);
    LoadExitFields(room, 0, ex);
    ApplyExitFields(room, 0, ex);
    LoadEventFields(room, 0, ev);
    ApplyEventFields(room, 0, ev);
    EXPECT_EQ(HeaderBytes(room), after);
  }
}

TEST(ObjectFields, ValuesAreCutToTheirFields) {
  RoomData room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 16, 16)},
                            .events = {MakeArea<EventRecord>(0, 0, 16, 16)},
                            .chests = {Chest(0, 0)}});
  ExitFields ex;
  LoadExitFields(room, 0, ex);
  ex.destinationRoom = "12345";
  ex.destinationEntrance = "258";
  ex.direction = "257";
  ApplyExitFields(room, 0, ex);
  ExitRecord exit = ExitRecord::Read(room, ObjectRecord(room, ObjectKind::Exit, 0));
  // Only the low 16 bits are kept, so 0x12345 becomes 0x2345. The entrance and the direction keep
  // 8 bits: 258 - 256 = 2 and 257 - 256 = 1.
  EXPECT_EQ(exit.destinationRoom, 0x2345);
  EXPECT_EQ(exit.destinationEntrance, 2);
  EXPECT_EQ(exit.direction, 1);

  EventFields ev;
  LoadEventFields(room, 0, ev);
  ev.okToRun = "not hex";
  ev.eventId = "1ABCD";
  ApplyEventFields(room, 0, ev);
  EventRecord event = EventRecord::Read(room, ObjectRecord(room, ObjectKind::Event, 0));
  EXPECT_EQ(event.okToRun, 0);
  EXPECT_EQ(event.eventId, 0xABCD);

  struct Pointer {
    const char* text;
    uint16_t index;
  };
  // The index is the distance from 0x50C00 divided by 3, without the remainder: 0x50C06 gives 6 /
  // 3 = 2, and 0x50C01 gives 0. Pointers below the base, including empty text read as 0 and a
  // negative number, give index 0 and do not wrap to a large one.
  for (const Pointer& p : {Pointer{"", 0}, Pointer{"50C01", 0}, Pointer{"50C06", 2}, Pointer{"100", 0},
                           Pointer{"-5", 0}}) {
    ChestFields ch;
    LoadChestFields(room, 0, ch);
    ch.textPointer = p.text;
    ApplyChestFields(room, 0, ch);
    ChestRecord chest = ChestRecord::Read(room, ObjectRecord(room, ObjectKind::Chest, 0));
    EXPECT_EQ(chest.textIndex, p.index) << p.text;
  }
  ChestFields ch;
  LoadChestFields(room, 0, ch);
  // The round trip of index 0: whatever low text was typed, the dialog then shows the base itself.
  EXPECT_EQ(ch.textPointer, "50C00");
}

TEST(ObjectFields, ScrollFieldsMeasureFromTheStoredMinimum) {
  RoomData room = MakeRoom({.entrances = {Entrance(0, 0, 0, 0, 0, 512, 0, 256)}});
  CharacterStartFields f;
  LoadCharacterStartFields(room, 0, f);
  struct Case {
    const char *x, *width, *height;
    int minX, maxX, minY, maxY;
  };
  // 100 is stored as 96. A box width below one view cannot give a negative span, so the maximum
  // equals the minimum. In the last case the span is 2048 - 256 = 1792; starting at 1792 it would
  // leave the room, so the minimum moves back to 0. Heights work the same way with 224: 480 - 224
  // = 256.
  for (const Case& c : {
           Case{"100", "512", "224", 96, 352, 0, 0},   // width from the stored X: 96 + 512 - 256 = 352
           Case{"96", "100", "480", 96, 96, 0, 256},   // a width below 256: maximum = minimum
           Case{"1792", "2048", "224", 0, 1792, 0, 0},  // the widest span starts at 0
       }) {
    // The room and the fields carry over from case to case, so the four scroll fields are typed
    // anew in every pass.
    f.scrollX = c.x, f.scrollY = "0", f.scrollWidth = c.width, f.scrollHeight = c.height;
    ApplyCharacterStartFields(room, 0, f);
    EntranceRecord e = EntranceRecord::Read(room, ObjectRecord(room, ObjectKind::Entrance, 0));
    EXPECT_EQ(e.scrollMinX, c.minX) << c.x << " " << c.width;
    EXPECT_EQ(e.scrollMaxX, c.maxX) << c.x << " " << c.width;
    EXPECT_EQ(e.scrollMinY, c.minY);
    EXPECT_EQ(e.scrollMaxY, c.maxY);
  }
}

// Found in review, as for the areas: the scroll width and height steps took the typed minimum.
TEST(ObjectFields, ScrollSizeStepsStartFromTheStoredMinimum) {
  struct Scroll {
    const char* name;
    EntranceRecord entrance;
    const char *x, *y;  // nullptr: the field as shown
    int minX, maxX, minY, maxY;
  };
  // The largest limits are 2048 - 256 = 1792 and 2048 - 224 = 1824. In the last case 1700 rounds
  // to 1696, and with the span of 512 the maximum would be 2208. The maximum is held at 1792 and
  // the minimum follows to 1792 - 512 = 1280, so the box moves without shrinking. For y the span
  // is 256, which gives 1824 - 256 = 1568.
  for (const Scroll& c : {
           // A new entrance at origin 1984 (the view's top-left corner) and OK unchanged.
           Scroll{"origin past the limits", Entrance(1984, 1984, 1984, 1984, 1984, 1984, 1984, 1984), nullptr,
                  nullptr, 1792, 1792, 1824, 1824},
           Scroll{"typed past the room", Entrance(0, 0, 0, 0, 0, 0, 0, 0), "3000", "3000", 1792, 1792, 1824, 1824},
           Scroll{"span kept", Entrance(0, 0, 0, 0, 0, 512, 0, 256), "1700", "1700", 1280, 1792, 1568, 1824},
       }) {
    SCOPED_TRACE(c.name);
    RoomData room = MakeRoom({.entrances = {c.entrance}});
    CharacterStartFields f;
    LoadCharacterStartFields(room, 0, f);
    if (c.x) f.scrollX = c.x;
    if (c.y) f.scrollY = c.y;
    ApplyCharacterStartFields(room, 0, f);
    EntranceRecord e = EntranceRecord::Read(room, ObjectRecord(room, ObjectKind::Entrance, 0));
    EXPECT_EQ(e.scrollMinX, c.minX);
    EXPECT_EQ(e.scrollMaxX, c.maxX);
    EXPECT_EQ(e.scrollMinY, c.minY);
    EXPECT_EQ(e.scrollMaxY, c.maxY);
    // A second load and apply must change nothing, or a record would creep each time its dialog is
    // confirmed.
    const auto after = HeaderBytes(room);
    LoadCharacterStartFields(room, 0, f);
    ApplyCharacterStartFields(room, 0, f);
    EXPECT_EQ(HeaderBytes(room), after);
  }
}

// Found in review: the check box read the whole visibility word, so a high byte other than 0
// showed a visible chest unchecked and OK hid it.
TEST(ObjectFields, ChestVisibilityIsTheLowByte) {
  struct Case {
    uint16_t stored;
    bool checked;
    uint16_t afterOk;
  };
  // Only a low byte of 2 counts as visible. 0x0200 has its 2 in the high byte and is hidden.
  // Applying writes the whole word, 2 or 4, so a high byte such as the one in 0x0102 is cleared
  // even when the check box was not touched.
  for (const Case& c : {Case{0x0002, true, 2}, Case{0x0102, true, 2}, Case{0xFF02, true, 2}, Case{0x0004, false, 4},
                        Case{0x0204, false, 4}, Case{0x0200, false, 4}}) {
    SCOPED_TRACE(c.stored);
    ChestRecord chest = Chest(0, 0);
    chest.visibility = c.stored;
    RoomData room = MakeRoom({.chests = {chest}});
    ChestFields f;
    ASSERT_TRUE(LoadChestFields(room, 0, f));
    EXPECT_EQ(f.visible, c.checked);
    ApplyChestFields(room, 0, f);
    EXPECT_EQ(ChestRecord::Read(room, ObjectRecord(room, ObjectKind::Chest, 0)).visibility, c.afterOk);
  }
}

TEST(ObjectFields, DeleteRenumbersTheRecordsBehind) {
  RoomData room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 16, 16), MakeArea<ExitRecord>(16, 0, 16, 16),
                                      MakeArea<ExitRecord>(32, 0, 16, 16)},
                            .chests = {Chest(64, 64)}});
  // The exits start at x 0, 16 and 32, so x tells which record ended up where. After the first is
  // removed, index 0 holds 16 and index 1 holds 32; an index remembered from before the delete now
  // names a different exit.
  ASSERT_TRUE(DeleteObject(room, ObjectKind::Exit, 0));
  EXPECT_EQ(ObjectCount(room, ObjectKind::Exit), 2);
  EXPECT_EQ(ExitRecord::Read(room, ObjectRecord(room, ObjectKind::Exit, 0)).x, 16);
  EXPECT_EQ(ExitRecord::Read(room, ObjectRecord(room, ObjectKind::Exit, 1)).x, 32);
  // The chest is checked because closing the gap in the exit list must not disturb another list of
  // the same room.
  EXPECT_EQ(ChestRecord::Read(room, ObjectRecord(room, ObjectKind::Chest, 0)).x, 64);
  // Index 2 was valid before the delete and is now one past the end, so it has to be refused.
  EXPECT_FALSE(DeleteObject(room, ObjectKind::Exit, 2));
}

}  // namespace
}  // namespace varnel
