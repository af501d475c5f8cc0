// The room picture exported into memory as PNG beside the same export as BMP, for a sample room:
// rendering included, the file's bytes appended to a buffer.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "editing/room_document.h"
#include "png/png_export.h"
#include "render/export_bitmap.h"

namespace varnel {
namespace {

// Room 0 of the sample ROM, opened as the editor opens it.
const RoomData& SampleRoom() {
  // The lambda runs once, on the first call, and later calls share the document. It is never
  // deleted, so the returned reference holds until the program ends.
  static RoomDocument* document = [] {
    std::vector<uint8_t> image = demo::BuildDemoRom();
    std::string path =
        (std::filesystem::temp_directory_path() / ("varnel_export_bench_" + std::to_string(::getpid()) + ".smc")).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before OpenFromRom is given its path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                 static_cast<std::streamsize>(image.size()));
    auto* d = new RoomDocument;
    ViewState view;
    RecordingReporter reporter;
    NullStatus status;
    d->OpenFromRom(view, path, 0, reporter, status);
    std::remove(path.c_str());
    return d;
  }();
  return document->room();
}

// Clearing the buffer keeps its capacity, so once the first pass has grown it, later passes append
// without reallocating. The counter reports the size of the last file.
void BM_BmpExport(benchmark::State& state) {
  const RoomData& room = SampleRoom();
  std::vector<uint8_t> file;
  NullStatus status;
  for (auto _ : state) {
    file.clear();
    EncodeBitmap(room, ViewSettings{}, status, [&](const uint8_t* b, size_t n) {
      file.insert(file.end(), b, b + n);
      return true;
    });
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
// Wall time also counts work done on other threads, which the CPU time of the benchmark's own
// thread would miss.
BENCHMARK(BM_BmpExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngExport(benchmark::State& state) {
  const RoomData& room = SampleRoom();
  std::vector<uint8_t> file;
  std::vector<uint32_t> picture;
  NullStatus status;
  for (auto _ : state) {
    file.clear();
    // Rendering stays inside the loop so that the time compares with the BMP export, which renders
    // as well. The picture buffer is reused from pass to pass.
    RenderExportPicture(room, ViewSettings{}, status, picture);
    EncodePng(picture, [&](const uint8_t* b, size_t n) {
      file.insert(file.end(), b, b + n);
      return true;
    });
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PngExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture rendered once, encoded at --png-level N: what each level costs and saves.
void BM_PngEncodeAtLevel(benchmark::State& state) {
  const RoomData& room = SampleRoom();
  std::vector<uint8_t> file;
  std::vector<uint32_t> picture;
  NullStatus status;
  // Rendering before the loop leaves encoding alone in the measured time, so the levels differ
  // only by the encoder's work.
  RenderExportPicture(room, ViewSettings{}, status, picture);
  for (auto _ : state) {
    file.clear();
    EncodePng(picture, [&](const uint8_t* b, size_t n) {
      file.insert(file.end(), b, b + n);
      return true;
    }, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(file.data());
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PngEncodeAtLevel)->Arg(1)->Arg(6)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same into files, as `varnel export` writes them (replaced whole, flushed to disk).
std::string BenchFile(const char* ext) {
  // Shares its stem with the sample ROM's temporary file; the extension keeps the two apart, and
  // the process id separates runs.
  return (std::filesystem::temp_directory_path() / ("varnel_export_bench_" + std::to_string(::getpid()) + ext)).string();
}

void BM_BmpExportToFile(benchmark::State& state) {
  const RoomData& room = SampleRoom();
  const std::string path = BenchFile(".bmp");
  RecordingReporter reporter;
  NullStatus status;
  // Each pass writes to the same path, so from the second on an existing file is replaced.
  for (auto _ : state) ExportBitmap(room, ViewSettings{}, path, reporter, status);
  std::remove(path.c_str());
}
BENCHMARK(BM_BmpExportToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PngExportToFile(benchmark::State& state) {
  const RoomData& room = SampleRoom();
  const std::string path = BenchFile(".png");
  RecordingReporter reporter;
  NullStatus status;
  for (auto _ : state) ExportPng(room, ViewSettings{}, path, reporter, status);
  // The file is removed only after the loop, so deleting it is not part of the measured time.
  std::remove(path.c_str());
}
BENCHMARK(BM_PngExportToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace varnel

// Expands to main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
