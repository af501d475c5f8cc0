#pragma once
// The room renderer: tile layers, attribute markers and object overlays into a RenderTarget.
// Coordinate spaces: room pixels (0..2047 from the room's top-left corner), block numbers
// (0..63), picture pixels of the target, and view pixels (the view picture's pixels: room pixel
// minus 32 x ScrollX / ScrollY). All rectangles are half-open.

#include <functional>

#include "render/render_target.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

struct Registry;

// Draws room block (bx, by) with its top-left corner at picture pixel (px, py), including
// the tile attribute markers whose toggles are on. Nothing is drawn for a block outside the
// room or a square that does not lie wholly inside the target.
void DrawBlock(const RoomData& room, const ViewSettings& settings, RenderTarget& target, int px, int py, int bx,
               int by);

// What the overlays need from the caller: the view picture, its text drawing, the chest
// pictures (absent until the GUI has loaded them; then chests are not drawn) and the registry
// whose overlay passes are drawn (none without one, as no labels are drawn without a text drawer).
struct RenderContext {
  RenderTarget target;          // the view picture, ViewWidth x ViewHeight
  TextDrawer* text = nullptr;   // labels; none drawn when null
  bool chestsLoaded = true;
  const Registry* registry = nullptr;
};

// Renders [left, right) x [top, bottom) of the view picture (view pixels, multiples of 32) and
// draws the overlays over it, everything (labels too) clipped to the area and the picture, so
// a partial render leaves the same pixels as a full render of the same view. Nothing when no
// room is loaded.
void RenderArea(const RoomData& room, const ViewState& view, RenderContext& ctx, int left, int top, int right,
                int bottom);
// "Rendering room 0x%X..." in status part 0, the whole picture, then an empty text.
void RenderView(const RoomData& room, const ViewState& view, RenderContext& ctx, StatusSink& status);

// Re-renders the parts of the view touched by an object that moved or changed size and calls
// present for each re-rendered rectangle (view pixels, whole blocks) in order. newRect and
// oldRect are room pixels. frameOnly: only the bands holding both frames and their top-left
// labels, when those are smaller than the two boxes' union. Empty bands are skipped.
void RefreshAfterMove(const RoomData& room, const ViewState& view, RenderContext& ctx, bool frameOnly,
                      const Rect& newRect, const Rect& oldRect, const std::function<void(const Rect&)>& present);

}  // namespace varnel
