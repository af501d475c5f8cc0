#pragma once
// The two 16 x 16 pictures of the treasure chest overlay, built from the pixel table below:
// the mask keeps the view's pixels where the chest is transparent (AND), the chest is then
// combined over it (OR).

#include <array>
#include <cstdint>

namespace varnel {

inline constexpr int kChestSide = 16;

struct ChestPictures {
  std::array<uint32_t, kChestSide * kChestSide> chest;  // 0x00RRGGBB, rows top first
  std::array<uint32_t, kChestSide * kChestSide> mask;   // 0xFFFFFF where the view shows through, else 0
};

const ChestPictures& GetChestPictures();

}  // namespace varnel
