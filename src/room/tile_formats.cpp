#include "room/tile_formats.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <exception>

namespace varnel {

const uint32_t kDefaultPaletteRow[16] = {
    0x000000, 0x550000, 0xAA0000, 0xFF0000, 0x005500, 0x00AA00, 0x00FF00, 0x000055,
    0x0000AA, 0x0000FF, 0x555500, 0xAAAA00, 0xFFFF00, 0x555555, 0xAAAAAA, 0xFFFFFF,
};

namespace {

constexpr int kTileBytes = 32;   // one 4bpp tile in GFX
constexpr int kTilePixels = 64;  // one tile in TilePixels
// Plane bytes of pixel row r: planes 0 and 1 at 2r and 2r + 1, planes 2 and 3 at 16 + 2r, 17 + 2r.
constexpr int kPlaneOffset[4] = {0, 1, 16, 17};

}  // namespace

int TileToPixels(RoomData& room, int size) {
  if (!room.gfx.present() || size < 0) return -1;
  try {
    room.TilePixels.assign(static_cast<size_t>(size), 0);
  } catch (const std::exception&) {
    room.TilePixels.clear();
    return -1;
  }
  RefreshTilePixels(room, 0, kTileCount);
  return 1;
}

void RefreshTilePixels(RoomData& room, int begin, int end) {
  // Tiles that do not fit a smaller buffer are left out rather than written past it.
  const int tiles = std::min({kTileCount, end, static_cast<int>(room.TilePixels.size() / kTilePixels)});
  // Pixel x of a row takes bit 7 - x of each plane byte as bit k of its index: the eight pixel
  // bytes of a row are the spread bits of plane 0, plus those of plane 1 shifted once, and so on.
  static const auto spread = [] {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v)
      for (int x = 0; x < 8; ++x)
        if (v & (0x80 >> x)) t[static_cast<size_t>(v)] |= uint64_t{1} << (8 * x);
    return t;
  }();
  const size_t gfxSize = room.gfx.bytes.size();
  for (int t = std::max(begin, 0); t < tiles; ++t) {
    const uint32_t tile = static_cast<uint32_t>(t * kTileBytes);
    uint8_t* out = room.TilePixels.data() + t * kTilePixels;
    uint8_t planes[kTileBytes];  // the tile's bytes; those past a short buffer read as 0
    if (tile + kTileBytes <= gfxSize)
      std::memcpy(planes, room.gfx.bytes.data() + tile, kTileBytes);
    else
      for (uint32_t i = 0; i < kTileBytes; ++i) planes[i] = room.gfx.ReadByte(tile + i);
    for (int r = 0; r < 8; ++r) {
      const uint64_t row = spread[planes[2 * r]] | spread[planes[2 * r + 1]] << 1 | spread[planes[16 + 2 * r]] << 2 |
                           spread[planes[17 + 2 * r]] << 3;
      if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out + r * 8, &row, 8);
      } else {
        for (int x = 0; x < 8; ++x) out[r * 8 + x] = static_cast<uint8_t>(row >> (8 * x));
      }
    }
  }
}

void PixelsToTile(RoomData& room, int tile, const uint8_t pixels[64]) {
  if (tile < 0 || tile >= kTileCount) return;
  if (room.TilePixels.size() >= static_cast<size_t>((tile + 1) * kTilePixels))
    std::copy(pixels, pixels + kTilePixels, room.TilePixels.begin() + tile * kTilePixels);
  uint32_t base = static_cast<uint32_t>(tile * kTileBytes);
  for (int r = 0; r < 8; ++r) {
    uint8_t planes[4] = {0, 0, 0, 0};
    for (int x = 0; x < 8; ++x) {
      uint8_t v = pixels[r * 8 + x];
      for (int k = 0; k < 4; ++k)
        if (v & (1 << k)) planes[k] |= static_cast<uint8_t>(0x80 >> x);
    }
    for (int k = 0; k < 4; ++k) room.gfx.WriteByte(base + kPlaneOffset[k] + 2 * r, planes[k]);
  }
}

void PaletteToColours(RoomData& room) {
  for (uint32_t i = 0; i < 112; ++i) {
    room.PaletteColours[16 + i] = Bgr555ToRgb(room.palette.ReadWord(2 * i));
  }
  for (int j = 0; j < 16; ++j) room.PaletteColours[j] = kDefaultPaletteRow[j];
}

void ColoursToPalette(RoomData& room) {
  for (uint32_t i = 0; i < 112; ++i) {
    room.palette.WriteWord(2 * i, RgbToBgr555(room.PaletteColours[16 + i]));
  }
}

uint32_t SnapToSnesColour(uint32_t chooserColour) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    uint32_t c = (chooserColour >> shift) & 0xFF;
    uint32_t q = c & 0xF8;
    uint32_t snapped = q == 0xF8 ? 0xF8 : (c - q >= 4 ? q + 8 : q);
    out |= snapped << shift;
  }
  return out;
}

void BuildRenderColours(RoomData& room) {
  room.RenderColours = room.PaletteColours;
  for (int row = 0; row < 8; ++row) room.RenderColours[row * 16] = 0;
}

void LoadRowColours(RoomData& room) {
  int row = room.CurrentPaletteRow & 7;  // the 8x8 editor keeps it in 0..7; never index past the table
  for (int j = 0; j < 16; ++j) room.RowColours[j] = room.PaletteColours[row * 16 + j];
}

}  // namespace varnel
