// A whole room load from the sample ROM: the image read, six decodes, the palette, conversions
// and the Map_32 compaction, as the editor's open command runs them; and the map of what the
// image uses, built before every save; and the world of the image.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "sample_room.h"
#include "editing/compact_map32.h"
#include "room/load_room.h"
#include "room/reporter.h"
#include "room/used_map.h"
#include "world/world.h"

namespace {

using varnel::SampleRomPath;

void BM_RoomLoad(benchmark::State& state) {
  const std::string& path = SampleRomPath();
  varnel::RoomData room;
  varnel::RecordingReporter reporter;
  varnel::NullStatus status;
  for (auto _ : state) {
    varnel::UnloadRoom(room);
    room.source.roomNumber = static_cast<uint32_t>(state.range(0));
    if (!varnel::LoadRoomFromRom(room, path, reporter, status)) state.SkipWithError("load failed");
    varnel::CompactMap32(room);
    benchmark::DoNotOptimize(room.TilePixels.data());
  }
}
BENCHMARK(BM_RoomLoad)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

// The sample ROM with every room given streams of its own: each of the 0x1C0 room table
// entries (and background entries) leads to a separate copy of one of the sample's rooms, so
// nothing is decoded only once for many rooms. The worst case for the used-bytes map.
std::vector<uint8_t> DistinctRoomsImage() {
  using namespace varnel;
  std::vector<uint8_t> bytes = demo::BuildDemoRom();
  RomImage sample;
  sample.OpenFromBytes(bytes);
  UsedMap used = BuildUsedMap(sample);
  // Per sample room: the span of its header, Map and Map_32, and its Background.
  struct Span {
    uint32_t room = 0, begin = UINT32_MAX, end = 0, bgBegin = 0, bgEnd = 0;
  };
  std::vector<Span> rooms;
  for (uint32_t r = 0; r < kRoomCount; ++r) {
    Span s;
    s.room = r;
    for (const UsedRange& u : used.ranges()) {
      if (u.room != r) continue;
      if (u.kind == UsedKind::RoomHeader || u.kind == UsedKind::Map || u.kind == UsedKind::Map32) {
        s.begin = std::min(s.begin, u.begin);
        s.end = std::max(s.end, u.end);
      } else if (u.kind == UsedKind::Background) {
        s.bgBegin = u.begin;
        s.bgEnd = u.end;
      }
    }
    if (s.end > 0 && s.bgEnd > 0) rooms.push_back(s);
  }
  if (rooms.empty()) return bytes;
  uint32_t at = 0x40200;
  auto place = [&](uint32_t begin, uint32_t end) {
    uint32_t n = end - begin;
    if (BankOffset(at) + n > kBankSize) at = NextBankStart(at);
    if (at + n > kRomEnd) return 0u;
    std::copy(bytes.begin() + begin, bytes.begin() + end, bytes.begin() + at);
    uint32_t placed = at;
    at += n;
    return placed;
  };
  auto pointer = [&](uint32_t entry, uint32_t offset) {
    uint32_t snes = FileOffsetToSnes(offset);
    bytes[entry] = static_cast<uint8_t>(snes);
    bytes[entry + 1] = static_cast<uint8_t>(snes >> 8);
    bytes[entry + 2] = static_cast<uint8_t>(snes >> 16);
  };
  for (uint32_t r = 0; r < kRoomCount; ++r) {
    const Span& s = rooms[r % rooms.size()];
    uint32_t header = ReadRomPointer(sample, RoomTableEntry(s.room));
    uint32_t block = place(s.begin, s.end), background = place(s.bgBegin, s.bgEnd);
    if (block == 0 || background == 0) break;
    pointer(RoomTableEntry(r), block + (header - s.begin));
    pointer(BackgroundPointerEntry(r), background);
  }
  return bytes;
}

// The map of what the whole 4 MiB image uses, as every save builds it before placing anything:
// all 0x1C0 rooms' headers and streams (arg 0: the sample ROM, whose rooms share streams;
// arg 1: every room with streams of its own).
void BM_UsedMap(benchmark::State& state) {
  varnel::RomImage rom;
  if (state.range(0) == 0) {
    if (rom.OpenImage(SampleRomPath()) != varnel::ImageCheck::Ok) state.SkipWithError("open failed");
  } else {
    rom.OpenFromBytes(DistinctRoomsImage());
  }
  size_t ranges = 0;
  for (auto _ : state) {
    varnel::UsedMap used = varnel::BuildUsedMap(rom);
    ranges = used.ranges().size();
    benchmark::DoNotOptimize(used.ranges().data());
  }
  state.counters["ranges"] = static_cast<double>(ranges);
}
BENCHMARK(BM_UsedMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The world of the whole image on one core: every room's loads, entrances and exits, each
// stream decoded once (arg 0: the sample ROM; arg 1: every room with streams of its own).
void BM_World(benchmark::State& state) {
  varnel::RomImage rom;
  if (state.range(0) == 0) {
    if (rom.OpenImage(SampleRomPath()) != varnel::ImageCheck::Ok) state.SkipWithError("open failed");
  } else {
    rom.OpenFromBytes(DistinctRoomsImage());
  }
  size_t exits = 0;
  for (auto _ : state) {
    varnel::StructureCache cache;
    varnel::World world = varnel::ScanWorld(rom, &cache);
    exits = 0;
    for (const varnel::WorldRoom& r : world.rooms) exits += r.exits.size();
    benchmark::DoNotOptimize(world.rooms.data());
  }
  state.counters["exits"] = static_cast<double>(exits);
}
BENCHMARK(BM_World)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
