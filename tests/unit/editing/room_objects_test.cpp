/*
 * Checks that the object lists of a room can be read from its header, changed and put back with
 * exact control over the bytes. A sample ROM is written to disk once; the tests load rooms from
 * it, take lists with ReadRoomObjects, hand lists to ReplaceRoomObjects and compare the header
 * with a saved copy or with a room edited through the editor's own functions. An accepted
 * replacement must give the same bytes as the equivalent edits, while a refused one must name the
 * list and record and leave the header as it was.
 */
#include "editing/room_objects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "demo/demo_rom.h"
#include "editing/add_object.h"
#include "objects/object_kinds.h"
#include "editing/object_fields.h"
#include "objects/edit_rules.h"
#include "room/load_room.h"

namespace varnel {
namespace {

namespace fs = std::filesystem;

// The sample ROM, written once for the loader.
class SampleRooms : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::vector<uint8_t> image = demo::BuildDemoRom();
    // The process id keeps test processes that run at the same time from overwriting or deleting
    // one another's ROM file.
    path_ = new std::string((fs::temp_directory_path() / ("varnel_objects_" + std::to_string(::getpid()) + ".smc")).string());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test opens the path.
    std::ofstream(*path_, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                   static_cast<std::streamsize>(image.size()));
  }
  static void TearDownTestSuite() {
    // The file goes first, since its name is read from the string that the next line frees.
    std::remove(path_->c_str());
    delete path_;
  }
  static std::unique_ptr<RoomData> Load(uint32_t number) {
    auto room = std::make_unique<RoomData>();
    RecordingReporter reporter;
    NullStatus status;
    room->source.roomNumber = number;
    // EXPECT, because ASSERT returns without a value and won't compile in a function that returns
    // one. After a failed load the test carries on with what the room holds, and the number tells
    // which load it was.
    EXPECT_EQ(LoadRoomFromRom(*room, *path_, reporter, status), 1) << number;
    return room;
  }
  // Static because gtest builds a new fixture object for each test, while the ROM is written once
  // for the suite. The suite owns it from set-up to tear-down.
  static std::string* path_;
};
std::string* SampleRooms::path_ = nullptr;

TEST_F(SampleRooms, PuttingBackWhatWasReadLeavesEveryHeaderByteAsLoaded) {
  for (uint32_t number = 0; number <= kMaxRoomNumber; ++number) {
    SCOPED_TRACE(number);
    auto room = Load(number);
    const DataBlock before = room->header;
    const RoomObjects objects = ReadRoomObjects(*room);
    // A round trip of empty lists would prove little, so the sample rooms must have exits and
    // sprites.
    EXPECT_FALSE(objects.exits.empty());
    EXPECT_FALSE(objects.sprites.empty());
    ObjectsProblem problem;
    ASSERT_TRUE(ReplaceRoomObjects(*room, objects, &problem)) << problem.list << ": " << problem.what;
    EXPECT_EQ(room->header.length, before.length);
    EXPECT_TRUE(room->header.bytes == before.bytes);
  }
}

TEST_F(SampleRooms, ChangedListsGiveTheBytesOfTheSameEditsInTheEditor) {
  // The editor's way: a moved exit, an added chest, a removed event.
  auto edited = Load(0);
  const RoomObjects original = ReadRoomObjects(*edited);
  ASSERT_GE(original.exits.size(), 2u);
  // With three events or more, deleting record 1 leaves records on both sides of the gap.
  ASSERT_GE(original.events.size(), 3u);
  const Rect exit = original.exits[1].Box();
  SetAreaRect(*edited, ObjectRecord(*edited, ObjectKind::Exit, 1), exit.left + 64, exit.top + 32, exit.right + 64,
              exit.bottom + 32);
  ViewState view;
  view.ScrollX = 10;
  view.ScrollY = 12;
  int chest = AddNewObject(*edited, view, ObjectKind::Chest);
  ASSERT_GE(chest, 0);
  ChestFields fields;
  ASSERT_TRUE(LoadChestFields(*edited, chest, fields));
  fields.uniqueId = "1F0";
  fields.visible = false;
  ASSERT_TRUE(ApplyChestFields(*edited, chest, fields));
  ASSERT_TRUE(DeleteObject(*edited, ObjectKind::Event, 1));

  // The same lists put into a freshly loaded room.
  auto imported = Load(0);
  ObjectsProblem problem;
  // One call has to move an exit, add a chest and drop an event, and still lay out the header as
  // the three separate edits did.
  ASSERT_TRUE(ReplaceRoomObjects(*imported, ReadRoomObjects(*edited), &problem)) << problem.what;
  EXPECT_EQ(imported->header.length, edited->header.length);
  EXPECT_TRUE(imported->header.bytes == edited->header.bytes);

  // And back to the original lists: the header as loaded.
  ASSERT_TRUE(ReplaceRoomObjects(*imported, original, &problem)) << problem.what;
  EXPECT_TRUE(imported->header.bytes == Load(0)->header.bytes);
}

TEST_F(SampleRooms, UneditedListsTakeNewBytesOfTheSameShape) {
  auto room = Load(0);
  RoomObjects objects = ReadRoomObjects(*room);
  ASSERT_GE(objects.sprites.size(), 1u);
  ASSERT_GE(objects.sprites[0].bytes.size(), 4u);
  // Counts and sub-list lengths stay as read and just values change. XOR with a non-zero mask
  // gives a different value whatever the ROM holds.
  objects.sprites[0].head = 0x1234;
  objects.sprites[0].bytes[2] ^= 0x5A;
  objects.spritePalettes[0] ^= 0x01;
  ObjectsProblem problem;
  ASSERT_TRUE(ReplaceRoomObjects(*room, objects, &problem)) << problem.what;
  EXPECT_EQ(ReadRoomObjects(*room), objects);
}

// A room whose Sprite palette list starts on its exit list's second record: the two share bytes.
std::unique_ptr<RoomData> OverlappingLists(std::unique_ptr<RoomData> room) {
  // The word in a list's field counts from the field itself: a field at 20 holding 100 means a
  // list at 120. The next line does the reverse, taking the palette field's own position off the
  // target.
  const int exits = kFieldExits + ReadWord(*room, kFieldExits);
  WriteWord(*room, kFieldSpritePalettes, static_cast<uint16_t>(exits + ExitRecord::kSize - kFieldSpritePalettes));
  return room;
}

TEST_F(SampleRooms, AnEditOfListsThatShareBytesIsJudgedByWhatChanged) {
  auto room = OverlappingLists(Load(0));
  RoomObjects objects = ReadRoomObjects(*room);
  ASSERT_GE(objects.exits.size(), 3u);
  ASSERT_FALSE(objects.spritePalettes.empty());

  // One exit moved, as a drag in the editor moves it: the palette list reads what the exit's
  // bytes now say, and nothing else changes.
  auto dragged = OverlappingLists(Load(0));
  const Rect box = objects.exits[1].Box();
  SetAreaRect(*dragged, ObjectRecord(*dragged, ObjectKind::Exit, 1), box.left + 64, box.top, box.right + 64, box.bottom);
  RoomObjects moved = objects;
  // The lists in moved still carry the palette values read before the drag. They must count as
  // unedited because they equal what the room holds now, not because they read back afterwards.
  moved.exits[1] = ReadRoomObjects(*dragged).exits[1];
  ASSERT_NE(moved.exits[1], objects.exits[1]);
  ObjectsProblem problem;
  ASSERT_TRUE(ReplaceRoomObjects(*room, moved, &problem)) << problem.list << ": " << problem.what;
  EXPECT_TRUE(room->header.bytes == dragged->header.bytes);
  EXPECT_EQ(ReadRoomObjects(*room).exits, moved.exits);

  // Both shared lists given other values: the exit, written last, wins; the palette list that
  // lost is named with the exit it shares bytes with, and nothing changes.
  auto both = OverlappingLists(Load(0));
  const DataBlock before = both->header;
  RoomObjects conflicting = ReadRoomObjects(*both);
  conflicting.exits[1].x ^= 0x10;
  conflicting.spritePalettes[0] ^= 0x01;
  ASSERT_FALSE(ReplaceRoomObjects(*both, conflicting, &problem));
  EXPECT_EQ(problem.list, "spritePalettes");
  // -1 puts the fault on the list as a whole, not on one record.
  EXPECT_EQ(problem.record, -1);
  EXPECT_EQ(problem.what, "would not read back as given: it shares header bytes with exits[1], which the document "
                          "changes too");
  EXPECT_TRUE(both->header.bytes == before.bytes);
}

TEST_F(SampleRooms, RefusalsNameTheListAndRecordAndChangeNothing) {
  struct Case {
    const char* name;
    void (*change)(RoomObjects&);
    const char* list;
    // The record that must be named: an index, -1 for the whole list, or -2, a mark used by this
    // table alone for some index above 0.
    int record;
  };
  const Case cases[] = {
      {"a sprite entry fewer", [](RoomObjects& o) { o.sprites.pop_back(); }, "sprites", -1},
      {"a longer sprite sub-list", [](RoomObjects& o) { o.sprites[1].bytes.push_back(0); }, "sprites", 1},
      {"a shorter ???1 list", [](RoomObjects& o) { o.unknown1.pop_back(); }, "unknown1", -1},
      {"a terminator inside a ???2 sub-list",
       [](RoomObjects& o) { o.unknown2[0].bytes[0] = 0xFF; }, "unknown2", 0},
      {"an exit starting FF FF", [](RoomObjects& o) { o.exits[2].x = 0xFFFF; }, "exits", 2},
      {"more chests than the header holds",
       [](RoomObjects& o) { o.chests.resize(0x10000 / ChestRecord::kSize); }, "chests", -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto room = Load(0);
    const DataBlock before = room->header;
    RoomObjects objects = ReadRoomObjects(*room);
    c.change(objects);
    ObjectsProblem problem;
    EXPECT_FALSE(ReplaceRoomObjects(*room, objects, &problem));
    EXPECT_EQ(problem.list, c.list);
    // Where the chests stop fitting depends on how full the sample header already is, so no exact
    // index is asked for.
    if (c.record != -2) EXPECT_EQ(problem.record, c.record);
    else EXPECT_GT(problem.record, 0);
    EXPECT_FALSE(problem.what.empty());
    EXPECT_EQ(room->header.length, before.length);
    EXPECT_TRUE(room->header.bytes == before.bytes);
  }
}

}  // namespace
}  // namespace varnel
