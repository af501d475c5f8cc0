/*
 * Paints the tints, boxes, labels, grid and chests that lie over an already rendered view picture.
 * DrawOverlays is the entry point: it tints tile cells first, then runs the draw functions of the
 * registry's switched-on View items, and draws the picked-tile and fill-preview frames last. The
 * record passes read boxes in room pixels, convert them with RoomToView and pass them to DrawBox
 * or DrawChest. Pixel writes are cut to both the rendered area and the picture. Tints add to what
 * is there, so an area's blocks must be drawn anew before it is overlaid again.
 */
#include "render/overlays.h"

#include <algorithm>

#include "objects/object_lists.h"
#include "objects/object_records.h"
#include "render/chest_picture.h"
#include "render/tile_usage.h"
#include "render/registry.h"
#include "room/text_format.h"

namespace varnel {

// Rectangles that don't meet give left >= right or top >= bottom. The pixel loops treat that as
// empty, since they run only while the position is below the far edge.
Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
Rect Shrink(const Rect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

namespace {

// Computed as ptrdiff_t so that y times rowLength can't overflow int. Nothing is checked here:
// callers must clip to the picture first.
uint32_t* Pixel(RenderTarget& t, int x, int y) { return t.pixels + static_cast<ptrdiff_t>(y) * t.rowLength + x; }

// A row y over columns [x0, x1), inside clip only (clip is already within the picture).
void Row(RenderTarget& t, const Rect& clip, int y, int x0, int x1, uint32_t colour) {
  if (y < clip.top || y >= clip.bottom) return;
  x0 = std::max(x0, clip.left);
  x1 = std::min(x1, clip.right);
  if (x0 >= x1) return;
  std::fill(Pixel(t, x0, y), Pixel(t, x1, y), colour);
}

void Column(RenderTarget& t, const Rect& clip, int x, int y0, int y1, uint32_t colour) {
  if (x < clip.left || x >= clip.right) return;
  y0 = std::max(y0, clip.top);
  y1 = std::min(y1, clip.bottom);
  for (int y = y0; y < y1; ++y) *Pixel(t, x, y) = colour;
}

// Sums each colour byte on its own, so an overflow can't carry into the next one: 0xF0 + 0x64 is
// 0x154 and is held at 0xFF. The top byte comes out 0.
inline uint32_t AddSaturated(uint32_t pixel, uint32_t colour) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t sum = ((pixel >> shift) & 0xFF) + ((colour >> shift) & 0xFF);
    out |= std::min<uint32_t>(sum, 0xFF) << shift;
  }
  return out;
}

bool Shown(const RenderTarget& t) { return t.pixels && t.rowLength > 0 && t.height > 0; }

// One box overlay: tint inside the frame, the frame, the label.
// Labels of screen starts and scroll limits sit inside the frame, the others right of the box's
// top-right corner.
enum class LabelAt { Inside, Side };

// The tint must come before the label: an inside label lies on the tinted part, and tinting
// afterwards would change the text's colours.
void DrawBox(RenderContext& ctx, const Rect& box, const Rect& clip, uint32_t tint, uint32_t frame, LabelAt at,
             const std::string& text, uint32_t textColour) {
  TintRect(ctx.target, Shrink(box, kFrameWidth), clip, tint);
  DrawFrame(ctx.target, box, clip, kBlack, frame);
  if (at == LabelAt::Inside)
    DrawLabel(ctx, box.left + kFrameWidth, box.top + kFrameWidth, clip, text, textColour, frame);
  else
    DrawLabel(ctx, box.right, box.top, clip, text, textColour, frame);
}

}  // namespace

void DrawChestOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view) {
  if (!ctx.chestsLoaded) return;
  ListCursor list = OpenObjectList(room, ChestRecord::kField, ChestRecord::kSize);
  for (int i = 0; i < RecordCount(list); ++i) {
    const Rect box = RoomToView(view, ChestRecord::Read(room, RecordIndex(list, i, ChestRecord::kSize)).Box());
    // Clipped to the area like every other overlay, so a chest across the area's edge looks the
    // same whichever strip was rendered last.
    DrawChest(ctx.target, box.left, box.top, area);
  }
}

void DrawScrollLimitOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view) {
  EntranceExtent list = GetEntranceExtent(room);
  // Consecutive entrances with the same limits form one run, drawn once.
  int runStart = 0;
  for (int i = 0; i < list.count; ++i) {
    Rect box = EntranceRecord::Read(room, list.RecordIndex(i)).ScrollLimitBox();
    // The last entrance ends its run by the first test alone, so no record past the list's end is
    // read.
    bool runEnds = i + 1 == list.count || EntranceRecord::Read(room, list.RecordIndex(i + 1)).ScrollLimitBox() != box;
    if (!runEnds) continue;
    // With equal limits on entrances 0 and 1 and others on 2, i = 0 is skipped, i = 1 gives
    // "Screen Scroll 0-1" and i = 2 the single form. Equal limits that aren't adjacent stay
    // separate runs.
    std::string text = runStart == i ? Format("Screen Scroll %i   ", i) : Format("Screen Scroll %i-%i", runStart, i);
    DrawBox(ctx, RoomToView(view, box), area, kScreenTint, kScreenColour, LabelAt::Inside, text, kWhite);
    runStart = i + 1;
  }
}

void DrawScreenStartOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view) {
  EntranceExtent list = GetEntranceExtent(room);
  for (int i = 0; i < list.count; ++i) {
    Rect box = RoomToView(view, EntranceRecord::Read(room, list.RecordIndex(i)).ScreenStartBox());
    DrawBox(ctx, box, area, kScreenTint, kScreenColour, LabelAt::Inside, Format("Screen Start %i    ", i), kWhite);
  }
}

void DrawCharacterStartOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view) {
  EntranceExtent list = GetEntranceExtent(room);
  for (int i = 0; i < list.count; ++i) {
    Rect box = RoomToView(view, EntranceRecord::Read(room, list.RecordIndex(i)).CharacterStartBox());
    DrawBox(ctx, box, area, kStartTint, kStartFrame, LabelAt::Side, Format("Start %i", i), kWhite);
  }
}

void DrawExitOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view) {
  ListCursor list = OpenObjectList(room, ExitRecord::kField, ExitRecord::kSize);
  for (int i = 0; i < RecordCount(list); ++i) {
    Rect box = RoomToView(view, ExitRecord::Read(room, RecordIndex(list, i, ExitRecord::kSize)).Box());
    DrawBox(ctx, box, area, kExitTint, kExitFrame, LabelAt::Side, Format("Exit %i", i), kWhite);
  }
}

void DrawEventOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view) {
  ListCursor list = OpenObjectList(room, EventRecord::kField, EventRecord::kSize);
  for (int i = 0; i < RecordCount(list); ++i) {
    Rect box = RoomToView(view, EventRecord::Read(room, RecordIndex(list, i, EventRecord::kSize)).Box());
    DrawBox(ctx, box, area, kEventTint, kEventFrame, LabelAt::Side, Format("Event %i", i), kBlack);
  }
}

void DrawGridOverlay(const RoomData&, RenderContext& ctx, const Rect& area, const ViewState&) {
  DrawGrid(ctx.target, area);
}


// The clip is more than a saving here: adding isn't repeatable, so a pixel outside the area would
// grow brighter each time a neighbouring area is rendered.
void TintRect(RenderTarget& target, const Rect& rect, const Rect& clip, uint32_t colour) {
  if (!Shown(target)) return;
  Rect r = Intersect(Intersect(rect, clip), PictureRect(target));
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* p = Pixel(target, 0, y);
    for (int x = r.left; x < r.right; ++x) p[x] = AddSaturated(p[x], colour);
  }
}

void DrawFrame(RenderTarget& target, const Rect& rect, const Rect& clip, uint32_t outer, uint32_t inner) {
  if (!Shown(target)) return;
  const Rect c = Intersect(clip, PictureRect(target));
  const auto [l, t, r, b] = rect;
  // With t = 10 and b = 50 the outer colour takes rows 10, 13, 49 and 46, and the band takes 11,
  // 12, 48 and 47.
  for (int y : {t, t + 3, b - 1, b - 4}) Row(target, c, y, l, r, outer);
  for (int x : {l, l + 3, r - 1, r - 4}) Column(target, c, x, t, b, outer);
  // The band stops one pixel short of the rectangle's own edges.
  for (int y : {t + 1, t + 2, b - 2, b - 3}) Row(target, c, y, l + 1, r - 1, inner);
  // The inner colour must come after the outer lines, which run the full length and cross the band
  // near the corners; this covers the crossings.
  for (int x : {l + 1, l + 2, r - 2, r - 3}) Column(target, c, x, t + 1, b - 1, inner);
}

void DrawDashedFrame(RenderTarget& target, const Rect& rect, const Rect& clip, uint32_t a, uint32_t b) {
  if (!Shown(target)) return;
  const Rect c = Intersect(clip, PictureRect(target));
  // The phase comes from the picture position, not the frame's start, so areas rendered separately
  // join without a break: 4 and 5 take a, 6 and 7 take b.
  auto dash = [&](int p) { return (p & 3) < 2 ? a : b; };  // positions inside the picture are >= 0
  for (int y : {rect.top, rect.bottom - 1}) {
    if (y < c.top || y >= c.bottom) continue;
    for (int x = std::max(rect.left, c.left); x < std::min(rect.right, c.right); ++x) *Pixel(target, x, y) = dash(x);
  }
  // Corners are painted twice and keep this second pass: at (0, 2) the row gives a, then the
  // column gives b.
  for (int x : {rect.left, rect.right - 1}) {
    if (x < c.left || x >= c.right) continue;
    for (int y = std::max(rect.top, c.top); y < std::min(rect.bottom, c.bottom); ++y) *Pixel(target, x, y) = dash(y);
  }
}

void DrawLabel(RenderContext& ctx, int x, int y, const Rect& clip, const std::string& text, uint32_t textColour,
               uint32_t background) {
  if (!ctx.text) return;
  const Rect c = Intersect(clip, PictureRect(ctx.target));
  // Text runs right and down from its corner: from past the clip's right or bottom edge
  // nothing of it could show.
  if (c.Area() == 0 || x >= c.right || y >= c.bottom) return;
  ctx.text->DrawText(x, y, text, textColour, background, c);
}

void DrawGrid(RenderTarget& target, const Rect& area) {
  if (!Shown(target)) return;
  const Rect a = Intersect(area, PictureRect(target));
  if (a.Area() == 0) return;
  // Lines keep the area's 16-pixel phase; start at the first tile that reaches the picture.
  auto first = [](int origin, int from) {
    // Rounds down to the tile that holds from, as its far line may still show: origin -40 and from
    // 0 give -8, whose line at 7 is visible. The 64-bit subtraction keeps a distant origin from
    // overflowing int.
    return from <= origin ? origin : static_cast<int>(origin + (int64_t{from} - origin) / 16 * 16);
  };
  for (int y = first(area.top, a.top); y < a.bottom; y += 16) {
    Row(target, a, y, a.left, a.right, kWhite);
    Row(target, a, y + 15, a.left, a.right, kWhite);
  }
  for (int x = first(area.left, a.left); x < a.right; x += 16) {
    Column(target, a, x, a.top, a.bottom, kWhite);
    Column(target, a, x + 15, a.top, a.bottom, kWhite);
  }
}

void DrawChest(RenderTarget& target, int x, int y, const Rect& clip) {
  if (!Shown(target)) return;
  const ChestPictures& pic = GetChestPictures();
  const Rect r = Intersect(Intersect({x, y, x + kChestSide, y + kChestSide}, clip), PictureRect(target));
  for (int py = r.top; py < r.bottom; ++py) {
    uint32_t* row = Pixel(target, 0, py);
    // base + px is the index into the chest pictures: for a chest at (100, 50), pixel (103, 52)
    // gives 2 * kChestSide + 3. base alone may be negative, but r keeps px >= x and py >= y, so
    // the sum isn't.
    const int base = (py - y) * kChestSide - x;
    for (int px = r.left; px < r.right; ++px) row[px] = (row[px] & pic.mask[base + px]) | pic.chest[base + px];
  }
}

void DrawTileUsage(const RoomData& room, const ViewState& view, RenderTarget& target, const Rect& area) {
  const TileUsage& usage = view.tileUsage;
  if (!usage.show || (usage.tile16 < 0 && usage.tile8 < 0) || !room.map.present()) return;
  const Rect a = Intersect(area, PictureRect(target));
  if (a.Area() == 0) return;
  const int ox = view.ScrollX * 32, oy = view.ScrollY * 32;
  // The 16 x 16 cells of the room that reach into the area (view pixels = room pixels - origin).
  const int tx0 = std::max(0, (a.left + ox) / 16), tx1 = std::min(kRoomBlocks * 2, (a.right + ox + 15) / 16);
  // Adding 15 rounds the end up so that a partly shown cell counts: ScrollY 3 gives oy 96, and an
  // area from 0 to 100 covers rows 6 to 12. The limits keep the indices within the room.
  const int ty0 = std::max(0, (a.top + oy) / 16), ty1 = std::min(kRoomBlocks * 2, (a.bottom + oy + 15) / 16);
  for (int ty = ty0; ty < ty1; ++ty)
    for (int tx = tx0; tx < tx1; ++tx) {
      const int tile = Map16TileAt(room, tx, ty);
      const bool uses16 = tile == usage.tile16;
      const bool uses8 = usage.tile8 >= 0 && Map16ShowsTile8(room, tile, usage.tile8);
      if (!uses16 && !uses8) continue;
      const Rect cell{tx * 16 - ox, ty * 16 - oy, tx * 16 - ox + 16, ty * 16 - oy + 16};
      // A cell that matches both gets the 16 x 16 tint alone; two tints would add up to a third
      // colour.
      TintRect(target, cell, a, uses16 ? kUsageTint16 : kUsageTint8);
    }
}

void DrawOverlays(const RoomData& room, const ViewState& view, RenderContext& ctx, const Rect& area) {
  DrawTileUsage(room, view, ctx.target, area);  // under the object overlays, so they stay readable
  // The setting is tested here, so the draw functions don't test it themselves. Without a registry
  // the tile tint and the frames below are still drawn.
  if (ctx.registry)
    for (const ViewItem* item : ctx.registry->OverlaysInDrawOrder())
      if (item->Get(view.settings)) item->draw(room, ctx, area, view);
  if (view.pickedTile.shown) {
    const Rect room16{view.pickedTile.left, view.pickedTile.top, view.pickedTile.left + 16, view.pickedTile.top + 16};
    DrawDashedFrame(ctx.target, RoomToView(view, room16), area, kBlack, kWhite);
  }
  if (view.fillPreview.shown) {
    const FillPreview& f = view.fillPreview;
    const Rect box = RoomToView(view, {f.left, f.top, f.right, f.bottom});
    // Two nested frames with swapped colours: along the top edge the pair is white over black at x
    // = 8 and black over white at x = 10, so it shows on dark and light blocks alike.
    DrawDashedFrame(ctx.target, box, area, kWhite, kBlack);
    DrawDashedFrame(ctx.target, Shrink(box, 1), area, kBlack, kWhite);
  }
}

}  // namespace varnel
