#pragma once
// The tile attribute markers drawn over every 16 x 16 tile from its Map_Dir record: green
// walk-direction arrows, red exit arrows, a blue event dot.

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/render_target.h"
#include "room/map_dir.h"
#include "render/view_state.h"

namespace varnel {

struct MarkerPixel {
  uint8_t x, y;  // inside the 16 x 16 tile, (0, 0) its top-left pixel
};

enum MarkerSide : int { kMarkerTop = 0, kMarkerBottom = 1, kMarkerRight = 2, kMarkerLeft = 3 };
// Bits of a marker set, one per side.
inline constexpr uint8_t kMarksTop = 1 << kMarkerTop, kMarksBottom = 1 << kMarkerBottom,
                         kMarksRight = 1 << kMarkerRight, kMarksLeft = 1 << kMarkerLeft;
inline constexpr uint8_t kMarksAll = kMarksTop | kMarksBottom | kMarksRight | kMarksLeft;

inline constexpr int kMarkerPixelCount = 24;  // a 2 x 6 shaft and a 12-pixel chevron
inline constexpr int kEventDotPixelCount = 12;

// The pixels of the marker of one side.
const std::array<MarkerPixel, kMarkerPixelCount>& MarkerPixels(int side);
const std::array<MarkerPixel, kEventDotPixelCount>& EventDotPixels();
// The red markers of an exit type (Map_Dir byte 1, bits 4-7).
uint8_t ExitTypeMarkers(int exitType);

inline constexpr uint32_t kDirectionColour = 0x00FF00;
inline constexpr uint32_t kExitColour = 0xFF0000;
inline constexpr uint32_t kEventColour = 0x0000FF;

inline bool AnyMarkersShown(const ViewSettings& s) { return s.ShowDirectionTiles || s.ShowExitTiles || s.ShowEventTiles; }

// The marker pass of one 16 x 16 tile whose top-left corner is picture pixel (px, py); the tile
// must lie inside the target. attr0 and attr1 are the first two bytes of its Map_Dir record.
void DrawTileMarkers(RenderTarget& target, int px, int py, uint8_t attr0, uint8_t attr1, const ViewSettings& settings);

}  // namespace varnel
