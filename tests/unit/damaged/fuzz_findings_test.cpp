// Inputs the fuzz targets found, kept small: each failed (crashed under the sanitizers, or broke
// an invariant) before the fix beside it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codec/compress.h"
#include "room/read_structure.h"
#include "editing/add_object.h"
#include "editing/compact_map32.h"
#include "objects/object_kinds.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"
#include "room/rom_image.h"
#include "room/room_header.h"

namespace varnel {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Decode(const Bytes& stream, int capacity) {
  RomImage rom;
  Bytes image(0x200, 0);
  image.insert(image.end(), stream.begin(), stream.end());
  rom.OpenFromBytes(image);
  DataBlock block(capacity, 0);
  DecoderState state;
  int n = DecompressStructure(state, rom, block, 0x200);
  block.bytes.resize(static_cast<size_t>(n > 0 ? n : 0));
  return block.bytes;
}

// The last byte pair of the input occurs only more than 256 bytes back, twice: the first far
// candidate left the search comparing one byte past the input's end.
TEST(FuzzFindings, CompressorLastPairOnlyFarBack) {
  Bytes input = {1, 2, 1, 2};
  for (int i = 0; i < 300; ++i) input.push_back(static_cast<uint8_t>(0x10 + i % 0xE0));
  input.push_back(1);
  input.push_back(2);
  input.shrink_to_fit();  // no spare capacity behind the last byte for a stray read to hit
  ASSERT_EQ(input.capacity(), input.size());
  auto state = MakeEncoderState();
  Bytes out(0x10000);
  int n = CompressStructure(*state, input.data(), static_cast<int>(input.size()), out.data(), 0x10000);
  ASSERT_GT(n, 0);
  out.resize(static_cast<size_t>(n));
  EXPECT_EQ(Decode(out, static_cast<int>(input.size())), input);
}

// A header whose entrance list is empty: it starts where the exit list starts (both lists at
// index 23, the exit list only its terminator), and the chest list follows.
RoomData NoEntrances(bool withExit) {
  RoomData room;
  room.RoomLoaded = true;
  room.header.Create();
  auto field = [&](int f, int target) { room.header.WriteWord(static_cast<uint32_t>(f), static_cast<uint16_t>(target - f)); };
  int at = kHeaderFixedSize;
  field(kFieldEntrances, at);
  field(kFieldExits, at);
  if (withExit) {
    for (int i = 0; i < ExitRecord::kSize; ++i) room.header.WriteByte(static_cast<uint32_t>(at + i), 0x20);
    at += ExitRecord::kSize;
  }
  room.header.WriteWord(static_cast<uint32_t>(at), 0xFFFF);
  at += 2;
  for (int f : {kFieldUnknown1, kFieldSprites, kFieldUnknown2, kFieldSpritePalettes, kFieldEvents, kFieldChests}) {
    field(f, at);
    room.header.WriteWord(static_cast<uint32_t>(at), 0xFFFF);
    at += 2;
  }
  room.header.length = at;
  return room;
}

// Adding an exit moved the empty entrance list behind it, so the next entrance went into the
// middle of the exit list and cut the exit in two.
TEST(FuzzFindings, NewExitThenNewEntranceInRoomWithoutEntrances) {
  for (bool withExit : {false, true}) {
    SCOPED_TRACE(withExit ? "one exit before" : "no exit before");
    RoomData room = NoEntrances(withExit);
    ViewState view;
    int exits = withExit ? 1 : 0;
    ASSERT_EQ(AddNewObject(room, view, ObjectKind::Exit), exits);
    EXPECT_EQ(ObjectCount(room, ObjectKind::Entrance), 0);
    ASSERT_EQ(AddNewObject(room, view, ObjectKind::Entrance), 0);
    EXPECT_EQ(ObjectCount(room, ObjectKind::Entrance), 1);
    EXPECT_EQ(ObjectCount(room, ObjectKind::Exit), exits + 1);
    // The entrance lies right before the exit list, and every exit is whole.
    EXPECT_EQ(ObjectRecord(room, ObjectKind::Entrance, 0) + EntranceRecord::kSize, ObjectRecord(room, ObjectKind::Exit, 0));
    if (withExit) {
      EXPECT_EQ(ExitRecord::Read(room, ObjectRecord(room, ObjectKind::Exit, 0)).x, 0x2020);
    }
    EXPECT_EQ(ObjectCount(room, ObjectKind::Chest), 0);
  }
}

// Deleting the first exit moved the empty entrance list in front of the exit list, into the
// bytes of whatever lay before it.
TEST(FuzzFindings, DeletingFirstExitKeepsEmptyEntranceListInPlace) {
  RoomData room = NoEntrances(true);
  ASSERT_TRUE(RemoveObject(room, ObjectKind::Exit, 0));
  EXPECT_EQ(kFieldEntrances + ReadWord(room, kFieldEntrances), kHeaderFixedSize);
  EXPECT_EQ(kFieldExits + ReadWord(room, kFieldExits), kHeaderFixedSize);
  EXPECT_EQ(ObjectCount(room, ObjectKind::Exit), 0);
  ViewState view;
  ASSERT_EQ(AddNewObject(room, view, ObjectKind::Entrance), 0);
  EXPECT_EQ(ObjectRecord(room, ObjectKind::Entrance, 0), kHeaderFixedSize);
  EXPECT_EQ(ObjectRecord(room, ObjectKind::Exit, 0), -1);
  EXPECT_EQ(OpenObjectList(room, kFieldExits, ExitRecord::kSize).start, kHeaderFixedSize + EntranceRecord::kSize);
}

// Writing nothing into an empty image in memory copied zero bytes from a null pointer.
TEST(FuzzFindings, EmptyWriteIntoAnEmptyImage) {
  RomImage rom;
  rom.OpenFromBytes({});
  EXPECT_TRUE(rom.Write(0, nullptr, 0));
  EXPECT_EQ(rom.size(), 0u);
  Bytes none;
  EXPECT_TRUE(rom.Write(0x100, none.data(), none.size()));
  EXPECT_EQ(rom.size(), 0u);
}

// A Map_32 stream that produces more than the table holds, every block of it non-zero: the
// compaction left the length at the stream's size, past the table (and not a whole number of
// blocks), where the block walks would take it for the table's end.
TEST(FuzzFindings, FullMap32TableLongerThanItsCapacity) {
  for (int32_t length : {0x5000, 0x3FFF, 5306469}) {
    SCOPED_TRACE(length);
    RoomData room;
    room.map32.Create();
    for (size_t i = 0; i < room.map32.bytes.size(); ++i) room.map32.bytes[i] = static_cast<uint8_t>(i | 1);
    room.map.Create();
    room.map32.length = length;
    const Bytes before = room.map32.bytes;
    CompactMap32(room);
    EXPECT_EQ(room.map32.length, room.map32.capacity);
    EXPECT_EQ(room.map32.bytes, before);
  }
}

}  // namespace
}  // namespace varnel
