// The room document on a sample room: what one step costs to record (a paint, a tile write-back,
// an edit that changed nothing) and to undo and redo, and how much of the history budget it holds.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/demo_rom.h"
#include "sample_room.h"
#include "editing/map_paint.h"
#include "editing/room_document.h"
#include "editing/select16x16.h"
#include "room/reporter.h"

namespace {

using varnel::SampleRomPath;

struct OpenRoom {
  varnel::RoomDocument doc;
  varnel::ViewState view;
  varnel::RecordingReporter reporter;
  varnel::NullStatus status;
  OpenRoom() { doc.OpenFromRom(view, SampleRomPath(), 0, reporter, status); }
};

// Map painting: a paste that appends a block and releases the old one, committed, then undone.
void BM_PaintStep(benchmark::State& state) {
  OpenRoom r;
  size_t stepBytes = 0;
  for (auto _ : state) {
    r.doc.BeginEdit("Paste 16x16 tile");
    varnel::RoomData& room = r.doc.edited();
    varnel::Select16x16Tile(room, 0x3FE);
    varnel::PasteMapTile(room, r.view, {5 * 32 + 3, 5 * 32 + 3}, r.reporter);
    r.doc.CommitEdit();
    stepBytes = r.doc.history().bytes();
    r.doc.Undo();
  }
  state.counters["step_bytes"] = static_cast<double>(stepBytes);
}
BENCHMARK(BM_PaintStep)->Unit(benchmark::kMicrosecond);

// An 8x8 tile written back: GFX changes, TilePixels is rebuilt.
void BM_TileWriteStep(benchmark::State& state) {
  OpenRoom r;
  uint8_t value = 0;
  for (auto _ : state) {
    r.doc.BeginEdit("Write 8x8 tile");
    varnel::RoomData& room = r.doc.edited();
    for (uint32_t i = 0; i < 32; ++i) room.gfx.WriteByte(0x40 * 32 + i, ++value);
    r.doc.CommitEdit();
  }
  state.counters["steps_kept"] = static_cast<double>(r.doc.history().undoCount());
}
BENCHMARK(BM_TileWriteStep)->Unit(benchmark::kMicrosecond);

// The cost every edit pays: comparing the whole document with its record.
void BM_CommitWithoutChange(benchmark::State& state) {
  OpenRoom r;
  for (auto _ : state) {
    r.doc.BeginEdit("nothing");
    benchmark::DoNotOptimize(r.doc.CommitEdit());
  }
}
BENCHMARK(BM_CommitWithoutChange)->Unit(benchmark::kMicrosecond);

// Undo and redo of a palette step (colour tables rebuilt each way).
void BM_UndoRedoPalette(benchmark::State& state) {
  OpenRoom r;
  r.doc.BeginEdit("Edit Map Palette");
  r.doc.edited().palette.WriteWord(8, 0x7FFF);
  r.doc.CommitEdit();
  for (auto _ : state) {
    r.doc.Undo();
    r.doc.Redo();
  }
}
BENCHMARK(BM_UndoRedoPalette)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
