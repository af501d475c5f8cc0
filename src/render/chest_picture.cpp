/*
 * Turns rows of digits into the chest's colour and mask pictures at compile time, so
 * GetChestPictures only hands out a reference to a finished constant.
 */
#include "render/chest_picture.h"

namespace varnel {

namespace {

// One character per pixel, naming a colour of kChestColours.
constexpr const char* kChestRows[kChestSide] = {
    "0123344334333210", "1254664444664521", "1546777767776451", "2844446644664482",
    "2867777777777682", "2844666644666482", "5888888888888885", "3211132112311113",
    "3134431221344313", "3133333333333323", "3134464666464313", "3133333333333323",
    "3236664644644323", "3233333333333323", "3552211221225553", "3333333333333333",
};

constexpr uint32_t kChestColours[9] = {0x000000, 0x305070, 0x7888A0, 0x404040, 0x805828,
                                       0xB0C0D8, 0xD09068, 0xF8D8A8, 0xF8F8F8};

constexpr ChestPictures BuildChestPictures() {
  ChestPictures p{};
  for (int y = 0; y < kChestSide; ++y)
    for (int x = 0; x < kChestSide; ++x) {
      // The digit is the colour index: '5' - '0' = 5 picks 0xB0C0D8, so rows may hold only 0 to 8.
      p.chest[y * kChestSide + x] = kChestColours[kChestRows[y][x] - '0'];
      p.mask[y * kChestSide + x] = 0;
    }
  // Only the two top corners let the map show through.
  p.mask[0] = 0xFFFFFF;
  // Row 0 begins and ends with digit 0, black, so the OR leaves the kept view pixel unchanged.
  p.mask[kChestSide - 1] = 0xFFFFFF;
  return p;
}

constexpr ChestPictures kChestPictures = BuildChestPictures();

}  // namespace

const ChestPictures& GetChestPictures() { return kChestPictures; }

}  // namespace varnel
