// Rendering speed: the whole 2048 x 2048 room beside a memset and a memcpy of the same 16 MiB,
// the bitmap export into memory, and the 32-pixel strip of one scroll step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "editing/standard_registry.h"
#include "demo/demo_rom.h"
#include "sample_room.h"
#include "editing/compact_map32.h"
#include "objects/object_records.h"
#include "room/load_room.h"
#include "render/block_renderer.h"
#include "render/export_bitmap.h"
#include "render/render_threads.h"
#include "render/renderer.h"
#include "render/room_picture.h"
#include "room/room_header.h"

namespace varnel {
namespace {

constexpr size_t kPictureBytes = static_cast<size_t>(kRoomPixels) * kRoomPixels * 4;

// A loaded room with random but valid structures: varied tiles with transparent pixels, flips,
// palette rows and priorities in both layers, attributes, and a few objects of each kind.
RoomData MakeRoom() {
  RoomData room;
  std::mt19937 rng(12345);
  auto fill = [&](DataBlock& b) {
    b.Create();
    b.length = b.capacity;
  };
  for (DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir, &room.palette})
    fill(*b);
  room.TilePixels.resize(static_cast<size_t>(kTileCount) * 64);
  for (uint8_t& p : room.TilePixels) p = (rng() % 4 == 0) ? 0 : static_cast<uint8_t>(rng() % 16);
  for (int i = 0; i < 128; ++i) room.RenderColours[i] = (i % 16) ? (rng() & 0xF8F8F8) : 0;
  for (int i = 0; i < 4096; ++i) room.map.WriteWord(i * 2, static_cast<uint16_t>(rng() % 600));
  for (int i = 0; i < 0x2000; ++i) room.map32.WriteWord(i * 2, static_cast<uint16_t>(rng() % 1024));
  for (int i = 0; i < 0x1000; ++i) room.map16.WriteWord(i * 2, static_cast<uint16_t>(rng()));
  for (int i = 0; i < 0x800; ++i) room.background.WriteWord(i * 2, static_cast<uint16_t>(rng()));
  for (int i = 0; i < 0x1000; ++i) room.mapDir.WriteByte(i, static_cast<uint8_t>(rng()));

  // Header: 6 entrances, 8 exits, empty middle lists, 8 events, 12 chests.
  DataBlock& h = room.header;
  h.Create();
  int at = kHeaderFixedSize;
  auto field = [&](int f) { h.WriteWord(f, static_cast<uint16_t>(at - f)); };
  auto term = [&](int n) {
    for (int i = 0; i < n; ++i) h.WriteByte(at++, 0xFF);
  };
  auto pos = [&](int max) { return static_cast<uint16_t>(rng() % (max / 16) * 16); };
  field(kFieldEntrances);
  for (int i = 0; i < 6; ++i, at += 16) {
    EntranceRecord e;
    e.screenStartX = pos(1792);
    e.screenStartY = pos(1824);
    e.characterStartX = pos(2032);
    e.characterStartY = pos(2032);
    e.scrollMinX = e.scrollMaxX = pos(1792);
    e.scrollMinY = e.scrollMaxY = pos(1824);
    e.Write(room, at);
  }
  field(kFieldExits);
  for (int i = 0; i < 8; ++i, at += 10) ExitRecord{pos(2000), pos(2000), 1, 2, 0, 0, 0}.Write(room, at);
  term(2);
  for (int f : {kFieldUnknown1, kFieldSprites, kFieldUnknown2}) {
    field(f);
    term(2);
  }
  field(kFieldSpritePalettes);
  term(1);
  field(kFieldEvents);
  for (int i = 0; i < 8; ++i, at += 10) EventRecord{pos(2000), pos(2000), 3, 1, 0, 0}.Write(room, at);
  term(2);
  field(kFieldChests);
  for (int i = 0; i < 12; ++i, at += 12) ChestRecord{2, 0, pos(2032), pos(2032), 0, 0}.Write(room, at);
  term(2);
  h.length = at;
  room.RoomLoaded = true;
  return room;
}

// The threads a render uses when set to `threads`.
double RenderThreadsFor(int threads) {
  SetRenderThreads(threads);
  const int used = RenderThreads();
  SetRenderThreads(0);
  return used;
}

const RoomData& Room() {
  static const RoomData room = MakeRoom();
  return room;
}

const RoomData& SampleRoom() {
  static const RoomData room = LoadSampleRoom();
  return room;
}

void BM_Memset16MiB(benchmark::State& state) {
  PixelBuffer picture(kPictureBytes / 4);
  int v = 0;
  for (auto _ : state) {
    std::memset(picture.data(), ++v & 0xFF, kPictureBytes);
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}
BENCHMARK(BM_Memset16MiB)->Unit(benchmark::kMillisecond);

void BM_Memcpy16MiB(benchmark::State& state) {
  PixelBuffer from(kPictureBytes / 4), to(kPictureBytes / 4);
  std::fill_n(from.data(), from.size(), 1u);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPictureBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}
BENCHMARK(BM_Memcpy16MiB)->Unit(benchmark::kMillisecond);

// The whole room into a 64-byte aligned picture, on every render thread as the editor and the
// export draw (BM_FullRender) or on one (BM_FullRenderOneThread). Arg 0: the start-up settings;
// 1: priority view; 2: all three tile markers on; 3: the start-up settings with the portable
// cells; 4 and 5: the start-up settings with the AVX2 and the AVX-512 cells.
void FullRender(benchmark::State& state, int threads) {
  PixelBuffer picture(kPictureBytes / 4);
  ViewSettings s;
  const int64_t arg = state.range(0);
  if (arg == 1) s.PriorityView = true;
  if (arg == 2) s.ShowDirectionTiles = s.ShowExitTiles = s.ShowEventTiles = true;
  UseVectorCells(arg != 3);
  if ((arg == 4 && !UseCellPath(CellPath::Avx2)) || (arg == 5 && !UseCellPath(CellPath::Avx512))) {
    state.SkipWithError("this processor has no such cells");
    return;
  }
  SetRenderThreads(threads);
  for (auto _ : state) {
    RenderRoomPicture(Room(), s, picture.data());
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  SetRenderThreads(0);
  UseVectorCells(true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
  state.counters["threads"] = RenderThreadsFor(threads);
}
void BM_FullRender(benchmark::State& state) { FullRender(state, 0); }
void BM_FullRenderOneThread(benchmark::State& state) { FullRender(state, 1); }
BENCHMARK(BM_FullRender)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRenderOneThread)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void SampleRoomRender(benchmark::State& state, int threads) {
  if (!SampleRoom().RoomLoaded) {
    state.SkipWithError("the sample room did not load");
    return;
  }
  PixelBuffer picture(kPictureBytes / 4);
  SetRenderThreads(threads);
  for (auto _ : state) {
    RenderRoomPicture(SampleRoom(), ViewSettings{}, picture.data());
    benchmark::DoNotOptimize(picture.data());
    benchmark::ClobberMemory();
  }
  SetRenderThreads(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPictureBytes);
}
void BM_FullRenderSampleRoom(benchmark::State& state) { SampleRoomRender(state, 0); }
void BM_FullRenderSampleRoomOneThread(benchmark::State& state) { SampleRoomRender(state, 1); }
BENCHMARK(BM_FullRenderSampleRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRenderSampleRoomOneThread)->Unit(benchmark::kMillisecond);

// The editor's whole-view render (RenderArea with the start-up overlays) of a view of
// size x size pixels, on 1, 2, 4 or every (0) render thread.
void BM_RenderView(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
  ViewState view;
  view.ViewWidth = view.ViewHeight = size;
  PixelBuffer pixels(static_cast<size_t>(size) * size);
  RenderContext ctx{{pixels.data(), size, size}, nullptr, true, &DefaultRegistry()};
  SetRenderThreads(threads);
  for (auto _ : state) {
    RenderArea(Room(), view, ctx, 0, 0, size, size);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  SetRenderThreads(0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size * size * 4);
  state.counters["threads"] = RenderThreadsFor(threads);
}
BENCHMARK(BM_RenderView)
    ->ArgsProduct({{256, 512, 1024, 2048}, {1, 2, 4, 0}})
    ->ArgNames({"size", "threads"})
    ->Unit(benchmark::kMicrosecond);

void BM_ExportIntoMemory(benchmark::State& state) {
  std::vector<uint8_t> file;
  file.reserve(kBmpFileSize);
  NullStatus status;
  for (auto _ : state) {
    file.clear();
    EncodeBitmap(Room(), ViewSettings{}, status, [&](const uint8_t* bytes, size_t size) {
      file.insert(file.end(), bytes, bytes + size);
      return true;
    });
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBmpFileSize);
}
BENCHMARK(BM_ExportIntoMemory)->Unit(benchmark::kMillisecond);

// One scroll step of the 416 x 416 start-up view: the bottom 32-pixel strip, with the start-up
// overlays (arg 0) or every overlay and marker on (arg 1).
void BM_ScrollStrip(benchmark::State& state) {
  ViewState view;
  view.ScrollX = 10;
  view.ScrollY = 20;
  if (state.range(0) == 1) {
    ViewSettings& s = view.settings;
    s.ShowEventAreas = s.ShowEventTiles = s.ShowCharacterStart = s.ShowDirectionTiles = s.ShowExitAreas =
        s.ShowExitTiles = s.ShowGrid = s.ShowScreenStart = s.ShowScrollLimits = true;
    view.pickedTile = {true, 400, 700};
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(view.ViewWidth) * view.ViewHeight);
  RenderContext ctx{{pixels.data(), view.ViewWidth, view.ViewHeight}, nullptr, true, &DefaultRegistry()};
  for (auto _ : state) {
    RenderArea(Room(), view, ctx, 0, view.ViewHeight - 32, view.ViewWidth, view.ViewHeight);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScrollStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
