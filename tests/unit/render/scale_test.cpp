// Nearest-neighbour scaling of the view picture onto the screen, against a pixel-by-pixel rule.

#include <gtest/gtest.h>

#include <vector>

#include "render/scale_picture.h"

namespace varnel {
namespace {

TEST(ScalePicture, EveryFactorOriginAndRectangleMatchesThePixelRule) {
  constexpr int kW = 96, kH = 64;
  std::vector<uint32_t> src(kW * kH);
  // Each source pixel holds its own index plus 0x10000, so a pixel fetched from the wrong place
  // cannot pass; the values end at 0x117FF, clear of both 0xDEAD and the background.
  for (int i = 0; i < kW * kH; ++i) src[i] = 0x10000u + static_cast<uint32_t>(i);
  const PixelImage picture{src.data(), kW, kW, kH};
  constexpr uint32_t kBackground = 0xC0C0C0;
  for (ScaleFactor f : {ScaleFactor{1, 4}, ScaleFactor{1, 2}, ScaleFactor{1, 1}, ScaleFactor{2, 1},
                        ScaleFactor{3, 1}, ScaleFactor{4, 1}})
    for (int originX : {0, 5, 31, 90})
      for (int originY : {0, 7, 63})
        for (Rect r : {Rect{0, 0, 70, 50}, Rect{3, 5, 41, 44}, Rect{-10, -10, 200, 200}, Rect{69, 49, 70, 50}}) {
          // The shown size is smaller than the 96 x 64 source, so columns 80 to 95 hold real
          // pixels that must still come out as background.
          constexpr int kSW = 70, kSH = 50, kShownW = 80, kShownH = 60;  // room ends at (80, 60)
          std::vector<uint32_t> out(kSW * kSH, 0xDEAD);
          PixelImage screen{out.data(), kSW, kSW, kSH};
          ScalePicture(picture, originX, originY, kShownW, kShownH, f, screen, r, kBackground);
          for (int y = 0; y < kSH; ++y)
            for (int x = 0; x < kSW; ++x) {
              const bool inRect = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
              // Multiplying before dividing keeps the fraction exact until it truncates: with
              // origin 5, x = 7 reads column 33 at 1/4 and column 7 at 3/1.
              const int sx = originX + x * f.den / f.num, sy = originY + y * f.den / f.num;
              // The bounds test comes before the read of src, which keeps the index inside the
              // picture; origin 90 makes the whole rectangle background.
              const uint32_t expect = !inRect                          ? 0xDEADu
                                      : sx < kShownW && sy < kShownH ? src[sy * kW + sx]
                                                                     : kBackground;
              ASSERT_EQ(out[y * kSW + x], expect) << f.num << "/" << f.den << " origin " << originX << ","
                                                  << originY << " at " << x << "," << y;
            }
        }
}

}  // namespace
}  // namespace varnel
