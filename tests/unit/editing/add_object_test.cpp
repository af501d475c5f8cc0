/*
 * Adds objects to in-memory rooms and checks the header bytes that result. Each object kind has
 * its own list, and a new record goes at the end of it, so the index returned equals the old count
 * and records of later lists move. The tests therefore look up a record's offset again after an
 * add. Removal, by cancel or delete, has to restore the earlier bytes exactly, and a refused add
 * returns -1.
 */
#include "editing/add_object.h"

#include <gtest/gtest.h>

#include "objects/object_kinds.h"
#include "editing/object_fields.h"
#include "object_fixture.h"
#include "objects/object_lists.h"

namespace varnel {
namespace {

using mousetest::Chest;
using mousetest::Entrance;
using mousetest::HeaderBytes;
using mousetest::Lists;
using mousetest::MakeArea;
using mousetest::MakeRoom;

// At least one object of each kind, with two exits, so an add has to return the list's own count:
// 2 for an exit, 1 for the others.
Lists SomeObjects() {
  return {.entrances = {Entrance(0, 0, 16, 16, 0, 256, 0, 224)},
          .exits = {MakeArea<ExitRecord>(32, 32, 16, 16), MakeArea<ExitRecord>(64, 64, 32, 16)},
          .events = {MakeArea<EventRecord>(96, 96, 16, 16)},
          .chests = {Chest(128, 128)}};
}

constexpr ObjectKind kAllKinds[] = {ObjectKind::Entrance, ObjectKind::Exit, ObjectKind::Event, ObjectKind::Chest};

TEST(AddObject, CancelAndDeleteLeaveTheHeaderAsBefore) {
  for (const Lists& lists : {Lists{}, SomeObjects()}) {
    for (ObjectKind kind : kAllKinds) {
      SCOPED_TRACE(static_cast<int>(kind));
      RoomData room = MakeRoom(lists);
      ViewState view;
      view.ScrollX = 5;
      const auto before = HeaderBytes(room);
      const int count = ObjectCount(room, kind);

      int index = AddNewObject(room, view, kind);
      ASSERT_EQ(index, count);
      EXPECT_EQ(ObjectCount(room, kind), count + 1);
      // The header grows by one record and nothing else, even when the list was empty.
      EXPECT_EQ(room.header.length, static_cast<int>(before.size()) + ListLayoutOf(kind).recordSize);
      ASSERT_TRUE(CancelNewObject(room, kind, index));
      EXPECT_EQ(HeaderBytes(room), before);
      EXPECT_EQ(room.header.bytes[before.size()], 0);  // nothing left behind past the end

      index = AddNewObject(room, view, kind);
      ASSERT_TRUE(DeleteObject(room, kind, index));
      EXPECT_EQ(HeaderBytes(room), before);
      // Delete already took the record out: the cancel path finds nothing more to remove.
      EXPECT_FALSE(CancelNewObject(room, kind, index));
      EXPECT_EQ(HeaderBytes(room), before);
    }
  }
}

TEST(AddObject, NewEntrancesSitAtTheViewOriginAndShareScrollLimits) {
  RoomData room = MakeRoom();
  ViewState view;
  view.ScrollX = 3;
  view.ScrollY = 7;
  ASSERT_EQ(AddNewObject(room, view, ObjectKind::Entrance), 0);
  EntranceRecord first = EntranceRecord::Read(room, ObjectRecord(room, ObjectKind::Entrance, 0));
  // Scroll positions count 32-pixel steps: 3 * 32 = 96 and 7 * 32 = 224.
  EXPECT_EQ(first.ScreenStartBox().left, 96);
  EXPECT_EQ(first.ScreenStartBox().top, 224);
  EXPECT_EQ(first.CharacterStartBox(), (Rect{96, 224, 112, 240}));
  EXPECT_EQ(first.ScrollLimitBox(), (Rect{96, 224, 96 + 256, 224 + 224}));

  // The second copies the scroll limits of the one before, even when the view moved.
  EntranceRecord changed = first;
  // 800 differs from the default right edge of 96 + 256 = 352, so the match below can only come
  // from copying. The edit is to a local value until Write puts it in the header.
  changed.scrollMaxX = 800;
  changed.Write(room, ObjectRecord(room, ObjectKind::Entrance, 0));
  view.ScrollX = 10;
  ASSERT_EQ(AddNewObject(room, view, ObjectKind::Entrance), 1);
  EntranceRecord second = EntranceRecord::Read(room, ObjectRecord(room, ObjectKind::Entrance, 1));
  EXPECT_EQ(second.characterStartX, 320);
  EXPECT_EQ(second.ScrollLimitBox(), changed.ScrollLimitBox());
}

TEST(AddObject, DefaultRecordsGoBeforeTheTerminator) {
  RoomData room = MakeRoom(SomeObjects());
  ViewState view;
  view.ScrollX = 1;
  view.ScrollY = 2;
  const int eventsBefore = ObjectRecord(room, ObjectKind::Event, 0);
  // Taken before the add, because the new exit must start exactly where the terminator stood.
  const int exitEnd = TerminatorPosition(room, ExitRecord::kField, ExitRecord::kSize);

  ASSERT_EQ(AddNewObject(room, view, ObjectKind::Exit), 2);
  EXPECT_EQ(ObjectRecord(room, ObjectKind::Exit, 2), exitEnd);
  ExitRecord exit = ExitRecord::Read(room, exitEnd);
  EXPECT_EQ(exit.Box(), (Rect{32, 64, 48, 80}));
  EXPECT_EQ(exit.destinationRoom, 0);
  EXPECT_EQ(room.header.ReadWord(exitEnd + 10), 0xFFFF);
  EXPECT_EQ(ObjectRecord(room, ObjectKind::Event, 0), eventsBefore + 10);  // later lists moved up
  EXPECT_EQ(ObjectCount(room, ObjectKind::Chest), 1);

  ASSERT_EQ(AddNewObject(room, view, ObjectKind::Chest), 1);
  int chest = ObjectRecord(room, ObjectKind::Chest, 1);
  // Bytes 4 to 7 hold the view origin as two little-endian words: 1 * 32 = 32 and 2 * 32 = 64.
  const uint8_t expected[12] = {2, 0, 0, 0, 32, 0, 64, 0, 0xA9, 0x0C, 0x0D, 0x0D};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(room.header.bytes[chest + i], expected[i]) << i;

  ASSERT_EQ(AddNewObject(room, view, ObjectKind::Event), 1);
  EventRecord ev = EventRecord::Read(room, ObjectRecord(room, ObjectKind::Event, 1));
  EXPECT_EQ(ev.Box(), (Rect{32, 64, 48, 80}));
  // The OR is zero only if both fields are zero.
  EXPECT_EQ(ev.okToRun | ev.eventId, 0);
}

TEST(AddObject, AFullHeaderOrNoRoomAddsNothing) {
  RoomData room = MakeRoom();
  room.header.length = 0xFFFF - 9;  // 9 bytes left: not enough for an exit
  // Copies the whole buffer, not just the used length, so a stray write past the end would show
  // too.
  const auto before = room.header.bytes;
  ViewState view;
  EXPECT_EQ(AddNewObject(room, view, ObjectKind::Exit), -1);
  EXPECT_EQ(room.header.bytes, before);
  EXPECT_EQ(room.header.length, 0xFFFF - 9);

  // A fresh room with space left, so the refusal can only come from RoomLoaded being false.
  RoomData closed = MakeRoom();
  closed.RoomLoaded = false;
  EXPECT_EQ(AddNewObject(closed, view, ObjectKind::Chest), -1);
}

}  // namespace
}  // namespace varnel
