#include "render/tile_markers.h"

namespace varnel {

namespace {

using Marker = std::array<MarkerPixel, kMarkerPixelCount>;

// The top marker: shaft x = 7, 8 for y = 0..5, then the chevron pointing down into the tile.
constexpr Marker kTopMarker = {{
    {7, 0}, {8, 0}, {7, 1}, {8, 1}, {7, 2}, {8, 2}, {7, 3}, {8, 3}, {7, 4}, {8, 4}, {7, 5}, {8, 5},
    {4, 1}, {4, 2}, {5, 2}, {5, 3}, {6, 3}, {6, 4}, {11, 1}, {11, 2}, {10, 2}, {10, 3}, {9, 3}, {9, 4},
}};

// The other three sides are the top marker mirrored or transposed.
constexpr Marker Transform(const Marker& m, bool swap, bool mirrorX, bool mirrorY) {
  Marker out{};
  for (int i = 0; i < kMarkerPixelCount; ++i) {
    uint8_t x = m[i].x, y = m[i].y;
    if (swap) { uint8_t t = x; x = y; y = t; }
    if (mirrorX) x = static_cast<uint8_t>(15 - x);
    if (mirrorY) y = static_cast<uint8_t>(15 - y);
    out[i] = {x, y};
  }
  return out;
}

constexpr Marker kMarkers[4] = {
    kTopMarker,                                // kMarkerTop
    Transform(kTopMarker, false, false, true),  // kMarkerBottom
    Transform(kTopMarker, true, true, false),   // kMarkerRight: the left marker mirrored
    Transform(kTopMarker, true, false, false),  // kMarkerLeft
};

constexpr std::array<MarkerPixel, kEventDotPixelCount> kEventDot = {{
    {7, 6}, {8, 6}, {6, 7}, {7, 7}, {8, 7}, {9, 7}, {6, 8}, {7, 8}, {8, 8}, {9, 8}, {7, 9}, {8, 9},
}};

// Exit types 0..15: none, below, above, right, left, fall, warp, warp below/above/right/left,
// exit, and four unused kinds.
constexpr uint8_t kExitMarkers[16] = {
    0,          kMarksBottom, kMarksTop, kMarksRight, kMarksLeft, kMarksAll, kMarksAll, kMarksBottom,
    kMarksTop,  kMarksRight,  kMarksLeft, kMarksAll,  kMarksAll,  kMarksAll, kMarksAll, kMarksAll,
};

template <size_t N>
void Plot(uint32_t* tile, int rowLength, const std::array<MarkerPixel, N>& pixels, uint32_t colour) {
  for (const MarkerPixel& p : pixels) tile[p.y * rowLength + p.x] = colour;
}

// Sides in drawing order: top, bottom, right, left.
void PlotSides(uint32_t* tile, int rowLength, uint8_t sides, uint32_t colour) {
  for (int side = kMarkerTop; side <= kMarkerLeft; ++side)
    if (sides & (1 << side)) Plot(tile, rowLength, kMarkers[side], colour);
}

}  // namespace

const std::array<MarkerPixel, kMarkerPixelCount>& MarkerPixels(int side) { return kMarkers[side & 3]; }
const std::array<MarkerPixel, kEventDotPixelCount>& EventDotPixels() { return kEventDot; }
uint8_t ExitTypeMarkers(int exitType) { return kExitMarkers[exitType & 15]; }

void DrawTileMarkers(RenderTarget& target, int px, int py, uint8_t attr0, uint8_t attr1, const ViewSettings& settings) {
  uint32_t* tile = target.pixels + static_cast<ptrdiff_t>(py) * target.rowLength + px;
  if (settings.ShowDirectionTiles) {
    // An arrow on every side the tile can be walked through from.
    uint8_t sides = 0;
    if (!(attr0 & kBlockedFromAbove)) sides |= kMarksTop;
    if (!(attr0 & kBlockedFromBelow)) sides |= kMarksBottom;
    if (!(attr0 & kBlockedFromRight)) sides |= kMarksRight;
    if (!(attr0 & kBlockedFromLeft)) sides |= kMarksLeft;
    PlotSides(tile, target.rowLength, sides, kDirectionColour);
  }
  if (settings.ShowExitTiles) PlotSides(tile, target.rowLength, ExitTypeMarkers(ExitType(attr1)), kExitColour);
  if (settings.ShowEventTiles && (attr0 & kEventTile)) Plot(tile, target.rowLength, kEventDot, kEventColour);
}

}  // namespace varnel
