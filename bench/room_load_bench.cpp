// A whole room load from the sample ROM: the image read, six decodes, the palette, conversions
// and the Map_32 compaction, as the editor's open command runs them.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/demo_rom.h"
#include "editing/compact_map32.h"
#include "room/load_room.h"
#include "room/reporter.h"

namespace {

const std::string& SampleRomPath() {
  static const std::string path = [] {
    std::string p = "/tmp/varnel_bench_sample_" + std::to_string(::getpid()) + ".smc";
    auto bytes = varnel::demo::BuildDemoRom();
    if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    std::atexit([] { std::remove(SampleRomPath().c_str()); });
    return p;
  }();
  return path;
}

void BM_RoomLoad(benchmark::State& state) {
  const std::string& path = SampleRomPath();
  varnel::RoomData room;
  varnel::ViewState view;
  varnel::RecordingReporter reporter;
  varnel::NullStatus status;
  for (auto _ : state) {
    varnel::UnloadRoom(room);
    room.source.roomNumber = static_cast<uint32_t>(state.range(0));
    if (!varnel::LoadRoomFromRom(room, view, path, reporter, status)) state.SkipWithError("load failed");
    varnel::CompactMap32(room);
    benchmark::DoNotOptimize(room.TilePixels.data());
  }
}
BENCHMARK(BM_RoomLoad)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
