#pragma once
// Nearest-neighbour scaling of a picture onto a screen image: each screen pixel shows the
// picture pixel under its top-left corner. The factor is a whole number or its inverse
// (num / den with one of them 1), so no pixel is blended or skipped unevenly.

#include <cstdint>

#include "render/render_target.h"

namespace varnel {

// Screen pixels per picture pixel: num / den.
struct ScaleFactor {
  int num = 1;
  int den = 1;
  bool operator==(const ScaleFactor&) const = default;
};

// A picture or screen image: pixels 0x00RRGGBB, top row first, any row length.
struct PixelImage {
  uint32_t* pixels = nullptr;  // not owned
  int stride = 0;              // pixels per row
  int width = 0;
  int height = 0;
};

// Fills `screenRect` (screen pixels, clipped to the screen) with the picture scaled by `scale`:
// screen pixel (x, y) shows picture pixel (originX + floor(x * den / num), originY + ...).
// Picture pixels at or beyond `shown` (the part of the picture holding the room, picture pixels
// from (0, 0)) or outside the picture give `background`.
void ScalePicture(const PixelImage& picture, int originX, int originY, int shownWidth, int shownHeight,
                  ScaleFactor scale, PixelImage& screen, const Rect& screenRect, uint32_t background);

}  // namespace varnel
