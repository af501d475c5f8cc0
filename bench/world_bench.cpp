// The room browser's thumbnails: after an image is opened, the world is scanned and every room
// is loaded and shrunk to its thumbnail over the render threads. The figure is the time until
// all 448 are ready, from a cold cache.

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

#include "sample_room.h"
#include "world/thumbnail.h"
#include "world/world.h"

namespace {

void BM_AllThumbnails(benchmark::State& state) {
  varnel::RomImage rom;
  if (rom.OpenImage(varnel::SampleRomPath()) != varnel::ImageCheck::Ok) state.SkipWithError("open failed");
  std::atomic<int> ready{0};
  for (auto _ : state) {
    varnel::StructureCache cache;
    varnel::World world = varnel::ScanWorld(rom, &cache);
    std::vector<uint32_t> rooms;
    for (const varnel::WorldRoom& r : world.rooms)
      if (r.loads) rooms.push_back(r.number);
    ready = 0;
    varnel::RenderThumbnails(rom, cache, rooms, [&](uint32_t, std::vector<uint32_t> pixels) {
      benchmark::DoNotOptimize(pixels.data());
      ++ready;
    });
  }
  state.counters["thumbnails"] = ready.load();
}
BENCHMARK(BM_AllThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
