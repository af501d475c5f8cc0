// Stamps and flood fill over the whole room on sample room 0, as the editor runs them: one step
// of the document each (the undo record included), every cell through the Map_32 sharing rules.
// Goal: at most 50 ms each. The stamp is the whole room put down again moved by 0, 1 (odd
// positions combine quarters of two blocks: many new combinations) and 2 cells; the flood fill
// covers a room that shows one tile everywhere.

#include <benchmark/benchmark.h>

#include "editing/room_document.h"
#include "editing/stamp_commands.h"
#include "sample_room.h"

namespace varnel {
namespace {

struct Document {
  RoomDocument doc;
  Document() {
    doc.Adopt(LoadSampleRoom());
  }
};

void BM_StampWholeRoom(benchmark::State& state) {
  Document d;
  const Stamp room = CopyTiles(d.doc.room(), {0, 0, kRoomTiles, kRoomTiles});
  const int shift = static_cast<int>(state.range(0));
  for (auto _ : state) {
    StampStrokeCommand stroke;
    StampView out;
    stroke.Press(d.doc, room, {kRoomTiles / 2 + shift, kRoomTiles / 2 + shift}, out);
    stroke.End(d.doc);
    if (out.tableFull) state.SkipWithError("the table ran out");
    state.PauseTiming();
    d.doc.Undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StampWholeRoom)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FloodFillWholeRoom(benchmark::State& state) {
  Document d;
  RoomDocument& doc = d.doc;
  doc.BeginEdit("meadow");
  FillRect(doc.edited(), {0, 0, kRoomTiles, kRoomTiles}, 5);
  doc.CommitEdit();
  for (auto _ : state) {
    StampView out;
    FloodFillAt(doc, {40, 70}, 6, out);
    state.PauseTiming();
    doc.Undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FloodFillWholeRoom)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
