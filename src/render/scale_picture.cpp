#include "render/scale_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace varnel {

namespace {

// Screen coordinates are never negative: picture coordinate under screen coordinate s.
inline int64_t Source(int origin, int s, ScaleFactor f) { return origin + static_cast<int64_t>(s) * f.den / f.num; }

// The smallest screen coordinate whose picture coordinate is at least origin + k.
inline int64_t FirstAtLeast(int64_t k, ScaleFactor f) { return k <= 0 ? 0 : (k * f.num + f.den - 1) / f.den; }

}  // namespace

void ScalePicture(const PixelImage& picture, int originX, int originY, int shownWidth, int shownHeight,
                  ScaleFactor scale, PixelImage& screen, const Rect& screenRect, uint32_t background) {
  if (!screen.pixels || scale.num < 1 || scale.den < 1) return;
  const int x0 = std::max(screenRect.left, 0), x1 = std::min(screenRect.right, screen.width);
  const int y0 = std::max(screenRect.top, 0), y1 = std::min(screenRect.bottom, screen.height);
  if (x0 >= x1 || y0 >= y1) return;
  const int limitX = picture.pixels ? std::min(shownWidth, picture.width) : 0;
  const int limitY = picture.pixels ? std::min(shownHeight, picture.height) : 0;
  // Screen columns [inX0, inX1) show picture columns inside [0, limitX).
  const int inX0 = static_cast<int>(std::clamp<int64_t>(FirstAtLeast(-int64_t{originX}, scale), x0, x1));
  const int inX1 = static_cast<int>(std::clamp<int64_t>(FirstAtLeast(int64_t{limitX} - originX, scale), inX0, x1));
  const int64_t first = Source(originX, inX0, scale);

  for (int y = y0; y < y1; ++y) {
    uint32_t* out = screen.pixels + static_cast<ptrdiff_t>(y) * screen.stride;
    const int64_t sy = Source(originY, y, scale);
    if (sy < 0 || sy >= limitY || inX0 >= inX1) {
      std::fill(out + x0, out + x1, background);
      continue;
    }
    // Zoomed in, a row shows the same picture row as the one above: copy it.
    if (scale.num > 1 && y > y0 && Source(originY, y - 1, scale) == sy) {
      std::memcpy(out + x0, out - screen.stride + x0, static_cast<size_t>(x1 - x0) * 4);
      continue;
    }
    std::fill(out + x0, out + inX0, background);
    std::fill(out + inX1, out + x1, background);
    const uint32_t* row = picture.pixels + static_cast<ptrdiff_t>(sy) * picture.stride;
    if (scale.num == 1 && scale.den == 1) {
      std::memcpy(out + inX0, row + first, static_cast<size_t>(inX1 - inX0) * 4);
    } else if (scale.num == 1) {
      const uint32_t* s = row + first;
      for (int x = inX0; x < inX1; ++x, s += scale.den) *(out + x) = *s;
    } else {
      // Runs of num screen pixels per picture pixel, the first and last perhaps cut short.
      const int n = scale.num;
      int x = inX0;
      const uint32_t* src = row + first;
      const int firstEnd = std::min(inX1, (x / n + 1) * n);
      for (; x < firstEnd; ++x) out[x] = *src;
      ++src;
      const int wholeEnd = inX0 + (inX1 - x) / n * n + (x - inX0);
      switch (n) {
        case 2:
          for (; x < wholeEnd; x += 2, ++src) out[x] = out[x + 1] = *src;
          break;
        case 3:
          for (; x < wholeEnd; x += 3, ++src) out[x] = out[x + 1] = out[x + 2] = *src;
          break;
        case 4:
          for (; x < wholeEnd; x += 4, ++src) out[x] = out[x + 1] = out[x + 2] = out[x + 3] = *src;
          break;
        default:
          for (; x < wholeEnd; x += n, ++src)
            for (int k = 0; k < n; ++k) out[x + k] = *src;
      }
      for (; x < inX1; ++x) out[x] = *src;
    }
  }
}

}  // namespace varnel
