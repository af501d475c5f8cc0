// The world scan against the sample ROM read the plain way, and each kind of broken exit on a
// damaged copy of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "codec/decompress.h"
#include "demo/demo_rom.h"
#include "room/read_structure.h"
#include "room/rom_image.h"
#include "room/text_format.h"
#include "unit/room/test_rom.h"
#include "world/thumbnail.h"
#include "world/world.h"

namespace varnel {
namespace {

using testing::Bytes;
using testing::StreamWriter;

// Builds the sample image in memory, scans it into a World and checks each room against a second
// reading taken straight from the bytes. Further tests scan damaged, cut and blank images, and
// judge a small world filled in by hand, to pin when an exit is broken and which rooms count as
// unreached. A structure cache can be shared between scans and is also handed to the thumbnail
// renderer. The image is built once and shared read-only, so tests that damage it work on their
// own copies.
const Bytes& SampleBytes() {
  static const Bytes bytes = demo::BuildDemoRom();
  return bytes;
}

// Taking the bytes by value lets a caller pass the shared sample and leave it untouched. The image
// lives only for this call, so the returned World has to be usable without it.
World ScanBytes(Bytes bytes, StructureCache* cache = nullptr, WorldScanOptions options = {}) {
  RomImage rom;
  rom.OpenFromBytes(std::move(bytes));
  return ScanWorld(rom, cache, options);
}

// The sample ROM's rooms as the bytes say, read without the editor's header reader or lists.
struct PlainRoom {
  bool loads = false;
  int entrances = 0;
  std::vector<std::pair<int, int>> exits;  // (room, entrance)
};

// A table entry is a 3-byte SNES address, low byte first, turned into a file offset so that it can
// index the bytes directly.
uint32_t Pointer(const Bytes& b, uint32_t entry) {
  return SnesToFileOffset(b[entry] | (b[entry + 1] << 8) | (b[entry + 2] << 16));
}
// Low byte first: the bytes 34 12 read as 0x1234.
int Word(const Bytes& b, uint32_t at) { return b[at] | (b[at + 1] << 8); }

// Stops at the first stream that does not decode, leaving loads false and the lists empty, which
// is the state the scan is expected to give such a room.
PlainRoom ReadPlain(const Bytes& b, const RomImage& rom, uint32_t r) {
  PlainRoom out;
  const uint32_t h = Pointer(b, 0x1AE86 + 3 * r);
  const int map16 = b[h + 4], gfx = b[h + 5];
  // Each pair is a stream's file offset and the size of the block it decodes into. The third and
  // fourth are found through header words that count from their own position: 0x20 stored at h + 2
  // puts the stream at h + 0x22. The others go through pointer tables, and the one indexed by room
  // steps 4 bytes an entry instead of 3.
  const uint32_t streams[6][2] = {{Pointer(b, 0x1B468 + 3 * gfx), 0x8000}, {Pointer(b, 0x1B417 + 3 * map16), 0x2000},
                                  {h + 2 + Word(b, h + 2), 0x4000},        {h + Word(b, h), 0x2000},
                                  {Pointer(b, 0x1B5DA + 4 * r), 0x1000},   {Pointer(b, 0x1B3C6 + 3 * map16), 0x1000}};
  auto decoder = std::make_unique<DecoderState>();
  for (const auto& s : streams) {
    DataBlock block(static_cast<int32_t>(s[1]), 0);
    if (DecompressStructure(*decoder, rom, block, s[0]) <= 0) return out;
  }
  out.loads = true;
  // The entrance list is taken to run up to the exit list, 16 bytes a record, so lists that start
  // 48 bytes apart mean 3 entrances.
  const uint32_t entrances = h + 7 + Word(b, h + 7), exits = h + 9 + Word(b, h + 9);
  out.entrances = static_cast<int>(exits - entrances) / 16;
  // Exit records are 10 bytes each, and two 0xFF bytes at the start of a record end the list; one
  // alone does not.
  for (uint32_t at = exits; !(b[at] == 0xFF && b[at + 1] == 0xFF); at += 10)
    out.exits.push_back({Word(b, at + 6), b[at + 8]});
  return out;
}

TEST(World, SampleRomMatchesItsRecordsReadThePlainWay) {
  const Bytes& b = SampleBytes();
  RomImage rom;
  rom.OpenFromBytes(b);
  const World world = ScanWorld(rom);
  ASSERT_EQ(world.rooms.size(), 448u);
  int loading = 0, exits = 0;
  for (uint32_t r = 0; r < 448; ++r) {
    SCOPED_TRACE(r);
    const PlainRoom plain = ReadPlain(b, rom, r);
    const WorldRoom& w = world.rooms[r];
    EXPECT_EQ(w.number, r);
    ASSERT_EQ(w.loads, plain.loads);
    if (!plain.loads) continue;
    ++loading;
    EXPECT_EQ(w.entrances, plain.entrances);
    // Fatal on a mismatch, because the loop below indexes both lists by the same i. It also fixes
    // the order: exits must come in record order.
    ASSERT_EQ(w.exits.size(), plain.exits.size());
    for (size_t i = 0; i < plain.exits.size(); ++i) {
      EXPECT_EQ(w.exits[i].room, plain.exits[i].first);
      EXPECT_EQ(w.exits[i].entrance, plain.exits[i].second);
    }
    exits += static_cast<int>(w.exits.size());
  }
  // Without these two checks the test would also pass if both readers failed on every room or
  // found no exits.
  EXPECT_EQ(loading, 448);
  EXPECT_GT(exits, 0);
  EXPECT_EQ(world.brokenExits(), 0);  // the sample's exits all lead somewhere
}

// The first exit of the sample ROM, and the room it leads to.
struct FirstExit {
  uint32_t room = 0, record = 0;  // record: file offset of the exit record
  uint32_t to = 0;
};
// A list that opens with its end marker is empty, so the search moves to the next room. If no room
// has an exit the record stays 0, which the caller tests for.
FirstExit FindFirstExit(const Bytes& b) {
  for (uint32_t r = 0; r < 448; ++r) {
    const uint32_t h = Pointer(b, 0x1AE86 + 3 * r);
    const uint32_t exits = h + 9 + Word(b, h + 9);
    if (!(b[exits] == 0xFF && b[exits + 1] == 0xFF)) return {r, exits, static_cast<uint32_t>(Word(b, exits + 6))};
  }
  return {};
}

TEST(World, EachKindOfBrokenExitSaysWhy) {
  const FirstExit first = FindFirstExit(SampleBytes());
  ASSERT_NE(first.record, 0u);
  struct Case {
    const char* name;
    std::function<void(testing::TestRom&)> damage;
    ExitProblem problem;
    std::string why;
  };
  // An empty stream (it decodes to no byte) where nothing else lies.
  const uint32_t empty = 0x3F0000;
  // An exit record keeps its room as a word at offset 6 and its entrance as a byte at offset 8, so
  // each of the first two cases damages one field. The third leaves the record alone and breaks
  // the room it leads to. An empty reason means the text depends on the sample's numbers and is
  // checked further down.
  const Case cases[] = {
      {"room past 0x1BF", [&](testing::TestRom& t) { t.PutWord(first.record + 6, 0x1C5); }, ExitProblem::RoomPastLast,
       "room 0x1C5 is past 0x1BF"},
      {"entrance past the count", [&](testing::TestRom& t) { t.PutByte(first.record + 8, 200); },
       ExitProblem::EntrancePastCount, ""},
      {"room that no longer loads",
       [&](testing::TestRom& t) {
         t.Put(empty, StreamWriter().End());
         t.PutPointer(BackgroundPointerEntry(first.to), empty);
       },
       ExitProblem::RoomDoesNotLoad, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one case's damage does not carry into the next.
    testing::TestRom t;
    t.bytes = SampleBytes();
    c.damage(t);
    const World world = ScanBytes(t.bytes);
    const WorldExit& e = world.rooms[first.room].exits[0];
    EXPECT_EQ(e.problem, c.problem);
    EXPECT_TRUE(e.broken());
    // Only the damaged record breaks (in every room that shares its header), or every exit into
    // the room that no longer loads.
    for (const WorldRoom& r : world.rooms)
      for (size_t i = 0; i < r.exits.size(); ++i) {
        // Rooms with the same header address read the same exit list, so damage to the first
        // record shows up as exit 0 in each of them.
        const bool damaged = i == 0 && r.headerAddress == world.rooms[first.room].headerAddress;
        const bool intoDead = c.problem == ExitProblem::RoomDoesNotLoad && r.exits[i].room == first.to;
        EXPECT_EQ(r.exits[i].broken(), damaged || intoDead) << r.number << " " << i;
      }
    const std::string why = ExitWhy(world, e);
    if (!c.why.empty()) {
      EXPECT_EQ(why, c.why);
    }
    if (c.problem == ExitProblem::EntrancePastCount) {
      EXPECT_EQ(why, Format("room 0x%X has no entrance 200 (it has %i)", e.room, world.rooms[e.room].entrances));
    }
    if (c.problem == ExitProblem::RoomDoesNotLoad) {
      EXPECT_FALSE(world.rooms[first.to].loads);
      EXPECT_EQ(world.rooms[first.to].failed, "Background Data");
      EXPECT_TRUE(world.rooms[first.to].exits.empty());
      EXPECT_EQ(world.rooms[first.to].entrances, 0);
      EXPECT_EQ(why, Format("room 0x%X does not load (Background Data)", first.to));
    }
  }
}

TEST(World, DamagedAndShortImagesScanWithoutReadingOutsideThem) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  Bytes pointers = SampleBytes();
  // Every room table entry aimed at the last bytes of the image: headers and lists run off it.
  for (uint32_t r = 0; r < 448; ++r) {
    // A header placed here has only its first 3 bytes inside the image; the fields after them lie
    // past its end.
    const uint32_t snes = FileOffsetToSnes(kRomEnd - 3);
    for (int i = 0; i < 3; ++i) pointers[0x1AE86 + 3 * r + i] = static_cast<uint8_t>(snes >> (8 * i));
  }
  const Case cases[] = {{"zeros", Bytes(kRomEnd, 0)},
                        {"all FF", Bytes(kRomEnd, 0xFF)},
                        {"cut inside the tables", Bytes(SampleBytes().begin(), SampleBytes().begin() + 0x1B000)},
                        {"headers at the end", pointers}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const World world = ScanBytes(c.bytes);
    ASSERT_EQ(world.rooms.size(), 448u);
    for (const WorldRoom& r : world.rooms) {
      if (!r.loads) {
        EXPECT_FALSE(r.failed.empty());
        EXPECT_TRUE(r.exits.empty());
      }
      // The stored verdict must equal one worked out again from the finished world.
      for (const WorldExit& e : r.exits) EXPECT_EQ(e.problem, JudgeExit(world, e.room, e.entrance));
    }
  }
}

TEST(World, ACacheIsFilledOnceAndGivesTheSameWorld) {
  StructureCache cache;
  // The first option turns on the counting of Map_16 tiles. Both scans get the same cache, and the
  // second must give the same exit counts and tile counts as the first.
  const World a = ScanBytes(SampleBytes(), &cache, {true});
  const World b = ScanBytes(SampleBytes(), &cache, {true});
  for (uint32_t r = 0; r < 448; ++r) {
    ASSERT_EQ(a.rooms[r].exits.size(), b.rooms[r].exits.size());
    ASSERT_EQ(a.rooms[r].map16Use, b.rooms[r].map16Use);
    // Every one of the map's 128 x 128 cells is counted once.
    uint32_t cells = 0;
    for (uint16_t n : a.rooms[r].map16Use) cells += n;
    EXPECT_EQ(cells, 128u * 128u);
  }
  // Without the option nothing is counted.
  EXPECT_TRUE(ScanBytes(SampleBytes()).rooms[0].map16Use.empty());
}

TEST(World, UnreachedRoomsAreThoseNoWorkingExitOfAnotherRoomLeadsTo) {
  World w;
  w.rooms.resize(4);
  for (uint32_t r = 0; r < 4; ++r) {
    w.rooms[r].number = r;
    w.rooms[r].loads = r != 3;
    w.rooms[r].entrances = 1;
  }
  w.rooms[0].exits = {{1, 0}, {2, 5}};  // room 2's entrance 5 does not exist
  w.rooms[2].exits = {{2, 0}};          // itself
  // No scan ran here, so the exits are judged by hand, and only once every room is filled in,
  // since the verdict depends on the target's loads and entrances.
  for (WorldRoom& r : w.rooms)
    for (WorldExit& e : r.exits) e.problem = JudgeExit(w, e.room, e.entrance);
  EXPECT_EQ(w.rooms[0].exits[1].problem, ExitProblem::EntrancePastCount);
  // Room 1 is reached from room 0. Room 2 is not, as its only exits in are a broken one and its
  // own. Room 3 does not load and is left out.
  EXPECT_EQ(w.Unreached(), (std::vector<uint32_t>{0, 2}));
  // Entrance 0 is within room 3's count of 1, so only the failure to load can decide this. 0x1C0
  // is 448, the first number past the last room.
  EXPECT_EQ(JudgeExit(w, 3, 0), ExitProblem::RoomDoesNotLoad);
  EXPECT_EQ(JudgeExit(w, 0x1C0, 0), ExitProblem::RoomPastLast);
}

TEST(World, ThumbnailsOfEveryRoomAreRenderedAndShowTheMap) {
  RomImage rom;
  rom.OpenFromBytes(SampleBytes());
  StructureCache cache;
  std::vector<uint32_t> rooms(448);
  for (uint32_t r = 0; r < 448; ++r) rooms[r] = r;
  std::mutex mutex;
  std::map<uint32_t, std::vector<uint32_t>> got;
  RenderThumbnails(rom, cache, rooms, [&](uint32_t r, std::vector<uint32_t> pixels) {
    // The callback may run on several threads at once, so the map is filled under a lock.
    std::lock_guard<std::mutex> lock(mutex);
    got[r] = std::move(pixels);
  });
  ASSERT_EQ(got.size(), 448u);
  for (const auto& [r, pixels] : got) {
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kThumbnailSide * kThumbnailSide));
    // A room's map is not one flat colour.
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels[0]), static_cast<long>(pixels.size())) << r;
  }
  // Already set before the call, so no thumbnail may be delivered at all.
  std::atomic<bool> stop{true};
  int calls = 0;
  RenderThumbnails(rom, cache, rooms, [&](uint32_t, std::vector<uint32_t>) { ++calls; }, &stop);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace varnel

#include "world/room_history.h"

namespace varnel {
namespace {

// Walks one history through visits, steps back and forward, and a flood of new rooms. An entry is
// identified by image and room together and carries the view it was left with; a visit to a
// different room adds an entry after the current one and discards those ahead. Peek looks at a
// neighbour without moving, while Step moves.
TEST(RoomHistory, GoesBackAndForwardAndDropsWhatLayAheadOnANewVisit) {
  RoomHistory h;
  EXPECT_FALSE(h.canGoBack());
  h.Visit({"a.smc", 1, 0, 0});
  // Changes the view of the current entry, room 1, before the next visit leaves it; the peek back
  // below expects these values.
  h.SetView(64, 96);
  h.Visit({"a.smc", 2, 10, 20});
  h.Visit({"a.smc", 2, 30, 40});  // the same room again: one entry, its new view
  EXPECT_EQ(h.size(), 2u);
  EXPECT_EQ(h.current()->x, 30);
  ASSERT_TRUE(h.canGoBack());
  EXPECT_FALSE(h.canGoForward());
  const RoomPlace* back = h.Peek(-1);
  EXPECT_EQ(back->room, 1u);
  EXPECT_EQ(back->x, 64);  // the view it was left with
  EXPECT_EQ(back->y, 96);
  h.Step(-1);
  EXPECT_TRUE(h.canGoForward());
  h.Visit({"b.smc", 2, 0, 0});  // another image's room 2: a new room, the forward entry goes
  EXPECT_EQ(h.size(), 2u);
  EXPECT_FALSE(h.canGoForward());
  EXPECT_EQ(h.Peek(-1)->room, 1u);
  h.Step(5);  // nothing there: nothing changes
  EXPECT_EQ(h.current()->rom, "b.smc");
  // Each visit is to a different room, so none merges with the one before, and the 300 are meant
  // to overrun the limit.
  for (uint32_t r = 0; r < 300; ++r) h.Visit({"c.smc", r % 448, 0, 0});
  EXPECT_EQ(h.size(), RoomHistory::kMostEntries);
}

}  // namespace
}  // namespace varnel
