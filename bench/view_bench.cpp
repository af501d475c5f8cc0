// The map view at 2x in a 1920 x 1080 view on sample room 0, every overlay on: what the screen
// needs after a scroll step, a wheel pan and one cell of a paint stroke, each as render plus
// nearest-neighbour scale of the visible part (the editor does the same before it copies the
// scaled picture to the window). Goal: well under one frame (16 ms) for each. Labels are not
// drawn here (no window system); they are a few short texts.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editing/standard_registry.h"
#include "demo/demo_rom.h"
#include "sample_room.h"
#include "editing/compact_map32.h"
#include "editing/map_brush.h"
#include "render/renderer.h"
#include "render/scale_picture.h"
#include "room/load_room.h"

namespace varnel {
namespace {

constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr ScaleFactor kZoom{2, 1};
constexpr int kShownW = kScreenW / 2, kShownH = kScreenH / 2;          // room pixels on screen
constexpr int kPictureW = (kShownW + 31 + 31) / 32 * 32;                // as the map view sizes it
constexpr int kPictureH = (kShownH + 31 + 31) / 32 * 32;

// The view picture and the screen, as the map view keeps them.
struct View {
  RoomData room = LoadSampleRoom();
  ViewState view;
  std::vector<uint32_t> picture = std::vector<uint32_t>(size_t{kPictureW} * kPictureH);
  std::vector<uint32_t> screen = std::vector<uint32_t>(size_t{kScreenW} * kScreenH);
  RenderContext ctx{{picture.data(), kPictureW, kPictureH}, nullptr, true, &DefaultRegistry()};
  PixelImage pic{picture.data(), kPictureW, kPictureW, kPictureH};
  PixelImage scr{screen.data(), kScreenW, kScreenW, kScreenH};

  View() {
    ViewSettings& s = view.settings;
    s.ShowEventAreas = s.ShowEventTiles = s.ShowCharacterStart = s.ShowDirectionTiles = s.ShowExitAreas = true;
    s.ShowExitTiles = s.ShowGrid = s.ShowScreenStart = s.ShowScrollLimits = true;
    view.ViewWidth = kPictureW;
    view.ViewHeight = kPictureH;
    view.pickedTile = {true, 320, 320};
    Select16x16Tile(3);
    RenderArea(room, view, ctx, 0, 0, kPictureW, kPictureH);
  }
  void Select16x16Tile(int tile) {
    room.selection.selected16x16 = tile;
    room.selection.tile16x16Selected = true;
  }
  // Scales the screen rectangle (screen pixels) from the picture.
  void Scale(const Rect& r) {
    ScalePicture(pic, view.PanX, view.PanY, kRoomPixels - 32 * view.ScrollX, kRoomPixels - 32 * view.ScrollY, kZoom,
                 scr, r, 0xC0C0C0);
  }
  // The map view's pan: the picture moves by whole blocks, the uncovered strips are rendered.
  void PanTo(int x, int y) {
    x = std::clamp(x, 0, kRoomPixels - kShownW);
    y = std::clamp(y, 0, kRoomPixels - kShownH);
    const int sx = std::min(x / 32, 64 - kPictureW / 32), sy = std::min(y / 32, 64 - kPictureH / 32);
    const int dx = (sx - view.ScrollX) * 32, dy = (sy - view.ScrollY) * 32;
    view.ScrollX = sx;
    view.ScrollY = sy;
    view.PanX = x - 32 * sx;
    view.PanY = y - 32 * sy;
    if (dx || dy) {
      if (std::abs(dx) >= kPictureW || std::abs(dy) >= kPictureH) {
        RenderArea(room, view, ctx, 0, 0, kPictureW, kPictureH);
      } else {
        const int w = kPictureW - std::abs(dx);
        auto move = [&](int to) {
          std::memmove(&picture[size_t(to) * kPictureW + std::max(0, -dx)],
                       &picture[size_t(to + dy) * kPictureW + std::max(0, dx)], size_t(w) * 4);
        };
        if (dy >= 0)
          for (int r = 0; r < kPictureH - dy; ++r) move(r);
        else
          for (int r = kPictureH - 1; r >= -dy; --r) move(r);
        if (dy > 0) RenderArea(room, view, ctx, 0, kPictureH - dy, kPictureW, kPictureH);
        if (dy < 0) RenderArea(room, view, ctx, 0, 0, kPictureW, -dy);
        const int top = std::max(0, -dy), bottom = std::min(kPictureH, kPictureH - dy);
        if (dx > 0) RenderArea(room, view, ctx, kPictureW - dx, top, kPictureW, bottom);
        if (dx < 0) RenderArea(room, view, ctx, 0, top, -dx, bottom);
      }
    }
    Scale({0, 0, kScreenW, kScreenH});
  }
  int OriginX() const { return 32 * view.ScrollX + view.PanX; }
  int OriginY() const { return 32 * view.ScrollY + view.PanY; }
};

View& TheView() {
  static View v;
  return v;
}

// An arrow key: one block, back and forth across the room.
void BM_ScrollStep2x(benchmark::State& state) {
  View& v = TheView();
  int direction = 32;
  for (auto _ : state) {
    if (v.OriginX() + direction > kRoomPixels - kShownW || v.OriginX() + direction < 0) direction = -direction;
    v.PanTo(v.OriginX() + direction, v.OriginY());
    benchmark::DoNotOptimize(v.screen.data());
  }
}
BENCHMARK(BM_ScrollStep2x)->Unit(benchmark::kMillisecond);

// A wheel notch at 2x: 64 screen pixels are 32 room pixels, at any pixel offset (here 13 in).
void BM_WheelPan2x(benchmark::State& state) {
  View& v = TheView();
  v.PanTo(413, 301);
  int direction = 32;
  for (auto _ : state) {
    if (v.OriginY() + direction > kRoomPixels - kShownH || v.OriginY() + direction < 0) direction = -direction;
    v.PanTo(v.OriginX(), v.OriginY() + direction);
    benchmark::DoNotOptimize(v.screen.data());
  }
}
BENCHMARK(BM_WheelPan2x)->Unit(benchmark::kMillisecond);

// A pan that stays inside the picture's blocks: the scale alone.
void BM_PixelPanWithinABlock2x(benchmark::State& state) {
  View& v = TheView();
  v.PanTo(416, 320);
  int offset = 0;
  for (auto _ : state) {
    offset = (offset + 1) % 16;
    v.PanTo(416 + offset, 320);
    benchmark::DoNotOptimize(v.screen.data());
  }
}
BENCHMARK(BM_PixelPanWithinABlock2x)->Unit(benchmark::kMillisecond);

// One cell of a paint stroke: the tile stored through the Map_32 rules, its block rendered and
// its 64 x 64 screen square scaled.
void BM_PaintStrokeCell2x(benchmark::State& state) {
  View& v = TheView();
  v.PanTo(416, 320);
  int step = 0;
  for (auto _ : state) {
    const RoomTile t{26 + step % 40, 20 + (step / 40) % 20};
    ++step;
    const PaintResult r = PaintTiles(v.room, {t}, static_cast<uint16_t>(step % 7));
    for (const Rect& b : r.changedBlocks) {
      const Rect view{b.left - 32 * v.view.ScrollX, b.top - 32 * v.view.ScrollY, b.right - 32 * v.view.ScrollX,
                      b.bottom - 32 * v.view.ScrollY};
      RenderArea(v.room, v.view, v.ctx, view.left, view.top, view.right, view.bottom);
      v.Scale({(view.left - v.view.PanX) * 2, (view.top - v.view.PanY) * 2, (view.right - v.view.PanX) * 2,
               (view.bottom - v.view.PanY) * 2});
    }
    benchmark::DoNotOptimize(v.screen.data());
  }
}
BENCHMARK(BM_PaintStrokeCell2x)->Unit(benchmark::kMillisecond);

// A zoom change or F1: the whole picture rendered and scaled.
void BM_FullViewRenderAndScale2x(benchmark::State& state) {
  View& v = TheView();
  for (auto _ : state) {
    RenderArea(v.room, v.view, v.ctx, 0, 0, kPictureW, kPictureH);
    v.Scale({0, 0, kScreenW, kScreenH});
    benchmark::DoNotOptimize(v.screen.data());
  }
}
BENCHMARK(BM_FullViewRenderAndScale2x)->Unit(benchmark::kMillisecond);

// The scale alone, at each zoom, of a 1920 x 1080 screen (1/4 and 1/2 from the whole room).
void BM_ScaleOnly(benchmark::State& state) {
  static std::vector<uint32_t> room(size_t{kRoomPixels} * kRoomPixels, 0x123456);
  std::vector<uint32_t> screen(size_t{kScreenW} * kScreenH);
  const ScaleFactor steps[] = {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
  const ScaleFactor f = steps[state.range(0)];
  PixelImage pic{room.data(), kRoomPixels, kRoomPixels, kRoomPixels};
  PixelImage scr{screen.data(), kScreenW, kScreenW, kScreenH};
  for (auto _ : state) {
    ScalePicture(pic, 0, 0, kRoomPixels, kRoomPixels, f, scr, {0, 0, kScreenW, kScreenH}, 0);
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetLabel(std::to_string(f.num) + "/" + std::to_string(f.den));
}
BENCHMARK(BM_ScaleOnly)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace varnel

BENCHMARK_MAIN();
