/*
 * Builds the world in two passes: a scanner reads the rooms one by one, then each exit is judged
 * against the finished list, since it may lead to a room with a higher number. The scanner reuses
 * one room buffer and remembers which streams decode, so shared streams cost little. The queries
 * on the result index rooms by number, which works because they are stored in number order from 0.
 */
#include "world/world.h"

#include <memory>
#include <unordered_map>

#include "objects/object_lists.h"
#include "objects/object_records.h"
#include "room/load_room.h"
#include "room/read_structure.h"
#include "room/reporter.h"
#include "room/room_header.h"
#include "room/text_format.h"
#include "render/tile_usage.h"

namespace varnel {

namespace {

// Swallows the boxes that reading a room header may raise, so a scan over all rooms runs without
// interruption.
class SilentReporter : public Reporter {
 public:
  using Reporter::ShowBox;
  void ShowBox(const std::string&, const std::string&, BoxIcon) override {}
};

constexpr int kRoomTileSide = kRoomPixels / 16;  // 128 cells of 16 x 16 pixels across

class Scanner {
 public:
  // Keeps references to all three arguments, so they must outlive the scanner.
  Scanner(const RomImage& rom, StructureCache& cache, const WorldScanOptions& options)
      : rom_(rom), cache_(cache), options_(options), decoder_(std::make_unique<DecoderState>()) {}

  // Reads one room into the shared buffer and returns early at the first failure, leaving `loads`
  // false and the entrances and exits empty.
  WorldRoom Room(uint32_t r) {
    WorldRoom out;
    out.number = r;
    RoomSource& src = room_.source;
    src = RoomSource{};
    src.roomNumber = r;
    src.headerAddress = ReadRomPointer(rom_, RoomTableEntry(r));
    ReadFixedPart(rom_, src);
    out.headerAddress = src.headerAddress;
    out.map16Number = src.map16Number;
    out.gfxNumber = src.gfxNumber;
    out.paletteNumber = src.paletteNumber;

    // In the loader's order, so the first structure that fails is the one the load reports.
    const bool count = options_.countMap16Use;
    // One structure to check: its stream's offset, the block it decodes into, whether its bytes
    // are read afterwards, and the name reported on failure.
    struct Step {
      uint32_t at;
      DataBlock* block;
      bool needBytes;
      const char* name;
    };
    // Only the map and Map_32 bytes are needed, and only for counting tiles; for the rest it is
    // enough to know that they decode.
    const Step steps[] = {
        {ReadRomPointer(rom_, GfxTableEntry(src.gfxNumber)), &room_.gfx, false, kGfxName},
        {ReadRomPointer(rom_, Map16TableEntry(src.map16Number)), &room_.map16, false, kMap16Name},
        {src.map32Address, &room_.map32, count, kMap32Name},
        {src.mapAddress, &room_.map, count, kMapName},
        {ReadRomPointer(rom_, BackgroundPointerEntry(r)), &room_.background, false, kBackgroundName},
        {ReadRomPointer(rom_, MapDirTableEntry(src.map16Number)), &room_.mapDir, false, kMapDirName},
    };
    for (const Step& s : steps)
      if (!Decodes(s.at, *s.block, s.needBytes)) {
        out.failed = s.name;
        return out;
      }

    // The reporter is shared by all rooms, so the flag must not carry over from an earlier one.
    reporter_.headerProblemReported = false;
    if (!ReadRoomHeader(room_, rom_, reporter_)) {
      out.failed = "Room Header";
      return out;
    }
    out.loads = true;
    out.entrances = GetEntranceExtent(room_).count;
    const ListCursor exits = OpenObjectList(room_, kFieldExits, ExitRecord::kSize);
    out.exits.reserve(static_cast<size_t>(RecordCount(exits)));
    for (int i = 0; i < RecordCount(exits); ++i) {
      const ExitRecord e = ExitRecord::Read(room_, RecordIndex(exits, i, ExitRecord::kSize));
      // The problem stays None until ScanWorld judges it, so `broken()` means nothing yet.
      out.exits.push_back({e.destinationRoom, e.destinationEntrance, e.x, e.y, e.width, e.height, ExitProblem::None});
    }
    if (count) {
      // A single tile filling the whole map counts 128 x 128 = 16384, which fits the 16-bit
      // counters.
      out.map16Use.assign(1024, 0);
      for (int ty = 0; ty < kRoomTileSide; ++ty)
        for (int tx = 0; tx < kRoomTileSide; ++tx)
          ++out.map16Use[static_cast<size_t>(Map16TileAt(room_, tx, ty) & 1023)];
    }
    return out;
  }

 private:
  // Whether the stream at `at` decodes into a block of this capacity to at least one byte. Each
  // stream is decoded once; with `needBytes` the block then holds the decoded bytes.
  bool Decodes(uint32_t at, DataBlock& block, bool needBytes) {
    // Capacity is part of the key because the result holds only for a block of that size: capacity
    // 0x2000 at offset 0x12345 gives 0x200000012345.
    const uint64_t key = (static_cast<uint64_t>(block.capacity) << 32) | at;
    auto known = known_.find(key);
    // A known failure is final, but a known success is not enough when bytes are needed: the
    // shared block may still hold another room's stream, so it is filled again below.
    if (known != known_.end() && (!known->second || !needBytes)) return known->second;
    bool ok;
    if (cache_.Find(at, block)) {
      ok = block.length > 0;
    } else {
      block.length = DecompressStructure(*decoder_, rom_, block, at);
      ok = block.length > 0;
      // Failed streams stay out of the cache; `known_` alone remembers them, for this scan.
      if (ok) cache_.Store(at, block);
    }
    known_[key] = ok;
    return ok;
  }

  const RomImage& rom_;
  StructureCache& cache_;
  const WorldScanOptions& options_;
  std::unique_ptr<DecoderState> decoder_;
  RoomData room_;
  SilentReporter reporter_;
  std::unordered_map<uint64_t, bool> known_;  // (capacity, offset) -> decodes
};

}  // namespace

int WorldRoom::brokenExits() const {
  int n = 0;
  for (const WorldExit& e : exits) n += e.broken();
  return n;
}

int World::brokenExits() const {
  int n = 0;
  for (const WorldRoom& r : rooms) n += r.brokenExits();
  return n;
}

std::vector<uint32_t> World::Unreached() const {
  std::vector<bool> reached(rooms.size(), false);
  for (const WorldRoom& r : rooms)
    for (const WorldExit& e : r.exits)
      if (!e.broken() && e.room != r.number) reached[e.room] = true;
  std::vector<uint32_t> out;
  for (const WorldRoom& r : rooms)
    if (r.loads && !reached[r.number]) out.push_back(r.number);
  return out;
}

ExitProblem JudgeExit(const World& world, uint32_t room, uint32_t entrance) {
  const WorldRoom* to = world.room(room);
  if (!to || room > static_cast<uint32_t>(kMaxRoomNumber)) return ExitProblem::RoomPastLast;
  if (!to->loads) return ExitProblem::RoomDoesNotLoad;
  // With 2 entrances, 0 and 1 pass and 2 fails; a room with none fails every exit.
  if (entrance >= static_cast<uint32_t>(to->entrances)) return ExitProblem::EntrancePastCount;
  return ExitProblem::None;
}

std::string ExitWhy(const World& world, const WorldExit& exit) {
  switch (exit.problem) {
    case ExitProblem::None: return "";
    case ExitProblem::RoomPastLast: return Format("room 0x%X is past 0x%X", exit.room, kMaxRoomNumber);
    case ExitProblem::RoomDoesNotLoad: {
      const WorldRoom* to = world.room(exit.room);
      if (to && !to->failed.empty()) return Format("room 0x%X does not load (%s)", exit.room, to->failed.c_str());
      return Format("room 0x%X does not load", exit.room);
    }
    case ExitProblem::EntrancePastCount: {
      const WorldRoom* to = world.room(exit.room);
      const int count = to ? to->entrances : 0;
      return Format("room 0x%X has no entrance %u (it has %i)", exit.room, exit.entrance, count);
    }
  }
  return "";
}

World ScanWorld(const RomImage& rom, StructureCache* cache, const WorldScanOptions& options) {
  // Declared before the scanner, which may hold a reference to it.
  StructureCache own;
  Scanner scanner(rom, cache ? *cache : own, options);
  World world;
  world.rooms.reserve(kRoomCount);
  for (uint32_t r = 0; r < kRoomCount; ++r) world.rooms.push_back(scanner.Room(r));
  // Destinations are judged once every room is known.
  for (WorldRoom& r : world.rooms)
    for (WorldExit& e : r.exits) e.problem = JudgeExit(world, e.room, e.entrance);
  return world;
}

}  // namespace varnel
