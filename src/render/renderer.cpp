#include "render/renderer.h"

#include <algorithm>

#include "render/block_renderer.h"
#include "render/overlays.h"
#include "render/render_threads.h"
#include "room/text_format.h"

namespace varnel {

namespace {

bool BlockFits(const RenderTarget& t, int px, int py) {
  return t.pixels && px >= 0 && py >= 0 && px + 32 <= t.rowLength && py + 32 <= t.height;
}

// Areas of fewer blocks are drawn on the calling thread alone.
constexpr int kSharedBlocks = 64;

int FloorTo32(int v) { return v >= 0 ? v / 32 * 32 : -((-v + 31) / 32 * 32); }
int CeilTo32(int v) { return -FloorTo32(-v); }

}  // namespace

void DrawBlock(const RoomData& room, const ViewSettings& settings, RenderTarget& target, int px, int py, int bx,
               int by) {
  if (!BlockFits(target, px, py) || bx < 0 || by < 0 || bx >= kRoomBlocks || by >= kRoomBlocks) return;
  DrawBlockFrom(GetBlockSources(room), settings, target, px, py, bx, by);
}

void RenderArea(const RoomData& room, const ViewState& view, RenderContext& ctx, int left, int top, int right,
                int bottom) {
  if (!room.RoomLoaded || !ctx.target.pixels) return;
  const Rect area = Intersect({left, top, right, bottom}, PictureRect(ctx.target));
  const BlockSources src = GetBlockSources(room);
  // Block positions keep the area's 32-pixel phase; only those inside the picture are visited.
  const int x0 = left < 0 ? left + CeilTo32(-left) : left, y0 = top < 0 ? top + CeilTo32(-top) : top;
  const int x1 = std::min(right, ctx.target.rowLength), y1 = std::min(bottom, ctx.target.height);
  // Block rows are drawn on every render thread when there are enough blocks to share out;
  // a scroll step's strip or a pasted block is over before a thread would have woken.
  const int rows = y1 > y0 ? (y1 - y0 + 31) / 32 : 0;
  const int columns = x1 > x0 ? (x1 - x0 + 31) / 32 : 0;
  auto drawRow = [&](int row) {
    const int y = y0 + 32 * row;
    const int by = y / 32 + view.ScrollY;
    // Neighbouring blocks of the room are drawn together, a row of cells at a time.
    int runX = 0, runBx = 0, run = 0;
    auto flush = [&] {
      if (run) DrawBlockRowFrom(src, view.settings, ctx.target, runX, y, runBx, by, run);
      run = 0;
    };
    for (int x = x0; x < x1; x += 32) {
      if (!BlockFits(ctx.target, x, y)) continue;
      const int bx = x / 32 + view.ScrollX;
      if (bx >= 0 && by >= 0 && bx < kRoomBlocks && by < kRoomBlocks) {
        if (run == 0) {
          runX = x;
          runBx = bx;
        }
        ++run;
      } else {
        flush();
        // Past the room's edge (a scroll origin out of range): nothing to show.
        for (int r = 0; r < 32; ++r)
          std::fill_n(ctx.target.pixels + static_cast<ptrdiff_t>(y + r) * ctx.target.rowLength + x, 32, 0u);
      }
    }
    flush();
  };
  if (rows * columns >= kSharedBlocks) {
    ForEachRow(rows, drawRow);
  } else {
    for (int row = 0; row < rows; ++row) drawRow(row);
  }
  DrawOverlays(room, view, ctx, area);
}

void RenderView(const RoomData& room, const ViewState& view, RenderContext& ctx, StatusSink& status) {
  status.SetStatus(0, Format("Rendering room 0x%X...", room.source.roomNumber));
  RenderArea(room, view, ctx, 0, 0, view.ViewWidth, view.ViewHeight);
  status.SetStatus(0, "");
}

void RefreshAfterMove(const RoomData& room, const ViewState& view, RenderContext& ctx, bool frameOnly,
                      const Rect& newRect, const Rect& oldRect, const std::function<void(const Rect&)>& present) {
  const int ox = view.ScrollX * 32, oy = view.ScrollY * 32;
  const int width = std::min(view.ViewWidth, ctx.target.rowLength);
  const int height = std::min(view.ViewHeight, ctx.target.height);
  // A view rectangle widened to whole blocks and clamped to the picture.
  auto widen = [&](const Rect& r) {
    return Rect{std::clamp(FloorTo32(r.left), 0, width), std::clamp(FloorTo32(r.top), 0, height),
                std::clamp(CeilTo32(r.right), 0, width), std::clamp(CeilTo32(r.bottom), 0, height)};
  };
  const Rect n = Offset(newRect, -ox, -oy), o = Offset(oldRect, -ox, -oy);
  const Rect wn = widen(n), wo = widen(o);
  const Rect u{std::min(wn.left, wo.left), std::min(wn.top, wo.top), std::max(wn.right, wo.right),
               std::max(wn.bottom, wo.bottom)};
  auto refresh = [&](const Rect& r) {
    if (r.Area() == 0) return;  // nothing of the picture to redo or show
    RenderArea(room, view, ctx, r.left, r.top, r.right, r.bottom);
    if (present) present(r);
  };

  if (frameOnly) {
    // Bands holding the frames and the top-left labels of both rectangles.
    const int th = view.LabelTextHeight;
    const int minL = std::min(n.left, o.left), maxL = std::max(n.left, o.left);
    const int minR = std::min(n.right, o.right), maxR = std::max(n.right, o.right);
    const int minT = std::min(n.top, o.top), maxT = std::max(n.top, o.top);
    const int minB = std::min(n.bottom, o.bottom), maxB = std::max(n.bottom, o.bottom);
    const Rect topBand = widen({minL, minT, maxR, maxT + th + 4});
    const Rect bottomBand = widen({minL, minB - 4, maxR, maxB});
    const Rect leftBand = widen({minL, maxT + th + 4, maxL + 4, minB - 4});
    const Rect rightBand = widen({minR - 4, maxT + th + 4, maxR, minB - 4});
    const int bands = topBand.Area() + bottomBand.Area() + leftBand.Area() + rightBand.Area();
    if (u.Area() > bands) {
      for (const Rect& band : {topBand, leftBand, rightBand, bottomBand}) refresh(band);
      return;
    }
  }
  if (wo.Area() + wn.Area() <= u.Area()) {
    refresh(wo);
    refresh(wn);
    return;
  }
  refresh(u);
}

}  // namespace varnel
