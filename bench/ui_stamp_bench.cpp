// A stamp of 32 x 32 cells following the pointer at 2x zoom in a 1920 x 1080 map view, in the
// real main window (offscreen): each frame the pointer moves by one cell and the view repaints
// what changed (the picture scaled under the old and the new place, the translucent stamp and its
// frame over it). Goal: within one frame, 16 ms.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "editing/map_stamp.h"
#include "sample_room.h"
#include "ui/main_window.h"
#include "ui/stamp_tool.h"

namespace varnel::ui {
namespace {

void BM_StampFollowsPointer2x(benchmark::State& state) {
  MainWindow w;
  w.resize(1920 + 40, 1080 + 80);
  w.show();
  QCoreApplication::processEvents();
  if (!w.OpenRom(SampleRomPath(), 0)) {
    state.SkipWithError("the sample room did not open");
    return;
  }
  MapView* view = w.mapView();
  view->resize(1920, 1080);
  view->SetZoom(3);  // 2x
  QCoreApplication::processEvents();
  w.stampTool()->Float(CopyTiles(w.shared().room, {0, 0, 32, 32}));
  int step = 0;
  for (auto _ : state) {
    // Back and forth across the view, one cell (32 widget pixels) a frame.
    const int x = 400 + 32 * (step % 20), y = 300 + 32 * ((step / 20) % 8);
    ++step;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), QPointF(view->mapToGlobal(QPoint(x, y))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    view->repaint();
  }
  state.SetLabel(std::to_string(view->width()) + "x" + std::to_string(view->height()));
}
BENCHMARK(BM_StampFollowsPointer2x)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel::ui

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
