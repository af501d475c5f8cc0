#include "demo/demo_palette.h"

#include <algorithm>

#include "room/room_data.h"
#include "room/tile_formats.h"

namespace varnel::demo {
namespace {

constexpr uint32_t kKey = 0x182838;  // colour 0: never shown, the renderer draws it black
constexpr uint32_t kGrassRow[6] = {kKey, 0x3A6B35, 0x5A9A45, 0x78B856, 0xA4D46C, 0x1E2A1C};

// Colours 6 to 15 of rows 1 to 7, 0x00RRGGBB.
constexpr uint32_t kRowColours[7][10] = {
    // nature: leaves, bark, flowers, boulders
    {0x1F4D2B, 0x2F7A3A, 0x56A34A, 0x4A2F1C, 0x7A5230, 0xD8464A, 0xF0D040, 0xF4F0E8, 0x8A8A88, 0xBDBDB5},
    // shore: sand, foam, water, planks
    {0xB89A60, 0xD8C088, 0xF0DCA8, 0xE8F4F8, 0x5AB0D8, 0x3890C8, 0x2870B0, 0x1C5090, 0x6A4828, 0xA07848},
    // path: dirt, pebbles, stone, moss, fence wood
    {0x8A6A40, 0xB08C58, 0xCAA874, 0x9A9088, 0x4E5058, 0x7C8088, 0xA4A8AC, 0xC8CCD0, 0x6A8A40, 0x9A6A38},
    // building: roof, plaster, timber, glass
    {0x7A2A24, 0xB04030, 0xD8684A, 0xA89070, 0xD8C8A0, 0xF0E4C4, 0x5A3820, 0x8A5A30, 0x2A4870, 0x80B8E0},
    // interior (colours 1 to 5 follow below)
    {0x9A8A78, 0xC8B8A0, 0xE8DCC4, 0x7A1C28, 0xB02838, 0xE0B040, 0x4A2C18, 0x7A4A28, 0x3A60A8, 0xEEEAE0},
    // cave (colours 1 to 5 follow below)
    {0x5E5468, 0x7E7488, 0xA49CB0, 0x2A7A8A, 0x48C0D0, 0xB0F4F8, 0x102848, 0x1C4878, 0x3A78A8, 0x4A7040},
    // accent: sign wood, parchment, magic, gold
    {0x5A3A20, 0x8A6034, 0xB88A50, 0xEADCB0, 0x4A2A7A, 0x8A5AD0, 0x7AE0F0, 0xF8F8FF, 0xF0C040, 0xC83030},
};
constexpr uint32_t kInteriorLow[6] = {kKey, 0x0C0A14, 0x6A4428, 0x94643A, 0xB8844E, 0x20140C};
constexpr uint32_t kCaveLow[6] = {kKey, 0x2A2430, 0x3E3646, 0x564C5E, 0x1C1820, 0x0C0A10};

uint32_t Colour(int row, int index) {
  if (index >= 6) return kRowColours[row - 1][index - 6];
  if (row == kRowInterior) return kInteriorLow[index];
  if (row == kRowCave) return kCaveLow[index];
  return kGrassRow[index];
}

int Clamp(double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); }

uint32_t Light(uint32_t rgb, Lighting lighting, int row, int index) {
  double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  switch (lighting) {
    case Lighting::Day:
      break;
    case Lighting::Dusk:  // low warm sun
      r = r * 0.95 + 24;
      g = g * 0.74 + 6;
      b = b * 0.62 + 10;
      break;
    case Lighting::Night:  // moonlight
      r = r * 0.38 + 4;
      g = g * 0.46 + 10;
      b = b * 0.68 + 34;
      break;
    case Lighting::Autumn:
      if (row == kRowNature && index >= 6 && index <= 8) {  // leaves turn to rust and gold
        double nr = std::min(255.0, g * 1.25 + 30), ng = g * 0.62, nb = b * 0.4;
        r = nr;
        g = ng;
        b = nb;
      } else if (index >= 1 && index <= 4 && row != kRowInterior && row != kRowCave) {  // grass dries
        r = std::min(255.0, r * 1.25 + 28);
        g = g * 0.95;
        b = b * 0.7;
      }
      break;
  }
  return static_cast<uint32_t>(Clamp(r) << 16 | Clamp(g) << 8 | Clamp(b));
}

}  // namespace

std::vector<uint8_t> BuildPalette(Lighting lighting) {
  std::vector<uint8_t> out(kPaletteCapacity, 0);
  for (int row = 1; row <= 7; ++row)
    for (int i = 0; i < 16; ++i) {
      uint32_t rgb = Light(Colour(row, i), lighting, row, i);
      uint16_t word = RgbToBgr555(rgb);
      size_t at = static_cast<size_t>((row - 1) * 16 + i) * 2;
      out[at] = static_cast<uint8_t>(word & 0xFF);
      out[at + 1] = static_cast<uint8_t>(word >> 8);
    }
  return out;
}

}  // namespace varnel::demo
