#pragma once
// The object overlays drawn over the view picture after its blocks: grid, chests, scroll limit
// and screen start boxes, exit areas, character starts, event areas and the picked-tile frame.
// All rectangles here are view pixels, half-open; `clip` is the area being rendered. Everything
// is also clipped to the picture, so no write lands outside it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/renderer.h"

namespace varnel {

// Overlay colours (0x00RRGGBB).
inline constexpr uint32_t kBlack = 0x000000;
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kScreenTint = 0x000064;   // scroll limits and screen starts
inline constexpr uint32_t kScreenColour = 0x0000FF;
inline constexpr uint32_t kExitTint = 0x640000;
inline constexpr uint32_t kExitFrame = 0xFF0000;
inline constexpr uint32_t kStartTint = 0x006400;    // character starts
inline constexpr uint32_t kStartFrame = 0x00FF00;
inline constexpr uint32_t kEventTint = 0x646400;
inline constexpr uint32_t kEventFrame = 0xFFFF00;
inline constexpr uint32_t kUsageTint16 = 0x700070;  // cells using the picked 16x16 tile
inline constexpr uint32_t kUsageTint8 = 0x007070;   // cells showing the 8x8 editor's tile

inline constexpr int kFrameWidth = 4;     // DrawFrame's band; boxes are tinted inside it

Rect Intersect(const Rect& a, const Rect& b);
Rect Shrink(const Rect& r, int by);
inline Rect PictureRect(const RenderTarget& t) { return {0, 0, t.rowLength, t.height}; }

// Adds the colour's red, green and blue parts to every pixel of rect within clip, saturating.
void TintRect(RenderTarget& target, const Rect& rect, const Rect& clip, uint32_t colour);
// A 4-pixel frame on rect's edges: an outer line, a 2-pixel band of the inner colour, an inner line.
void DrawFrame(RenderTarget& target, const Rect& rect, const Rect& clip, uint32_t outer, uint32_t inner);
// A 1-pixel frame alternating two pixels of a and two of b by view position (p mod 4 < 2: a).
void DrawDashedFrame(RenderTarget& target, const Rect& rect, const Rect& clip, uint32_t a, uint32_t b);
// The text with its top-left corner at (x, y), clipped to the area being rendered and the
// picture, so a partial render leaves the same pixels as a full one.
void DrawLabel(RenderContext& ctx, int x, int y, const Rect& clip, const std::string& text, uint32_t textColour,
               uint32_t background);
// A white 1-pixel border on every 16 x 16 tile of the area.
void DrawGrid(RenderTarget& target, const Rect& area);
// The chest picture with its top-left corner at (x, y), combined with the mask, inside clip.
void DrawChest(RenderTarget& target, int x, int y, const Rect& clip);

// The tint of the cells that use the tiles of view.tileUsage, when it is shown.
void DrawTileUsage(const RoomData& room, const ViewState& view, RenderTarget& target, const Rect& area);

// The overlay passes of the View items (render/registry.h): each draws every record of its
// list over the area being rendered (view pixels), labels clipped to it as well.
void DrawGridOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);
void DrawChestOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);
void DrawScrollLimitOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);
void DrawScreenStartOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);
void DrawExitOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);
void DrawCharacterStartOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);
void DrawEventOverlay(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);

// Every overlay of ctx.registry whose setting is on, in drawing order, then the picked-tile
// frame, for the area being rendered.
void DrawOverlays(const RoomData& room, const ViewState& view, RenderContext& ctx, const Rect& area);

}  // namespace varnel
