#pragma once
// SNES 4bpp tiles <-> one byte per pixel, BGR555 colours <-> 0x00RRGGBB.

#include <cstdint>

#include "room/room_data.h"

namespace varnel {

// The default palette row 0 (0x00RRGGBB).
extern const uint32_t kDefaultPaletteRow[16];

// Converts all kTileCount tiles of room.gfx into a new room.TilePixels of `size` bytes
// (gfx capacity x 2). Returns 1, or -1 when GFX is absent or the buffer cannot be created
// (TilePixels is then empty). Tiles that do not fit a smaller buffer are not converted.
int TileToPixels(RoomData& room, int size);
// Converts tiles [begin, end) of GFX again into the TilePixels buffer there is (the tiles that
// fit it).
void RefreshTilePixels(RoomData& room, int begin, int end);
// Stores 64 colour indices (row by row) of tile `tile` into TilePixels and packs them into GFX
// (bits above 3 are dropped). Tile numbers outside 0..kTileCount-1 change nothing.
void PixelsToTile(RoomData& room, int tile, const uint8_t pixels[64]);
// A BGR555 colour word (bits 0-4 red, 5-9 green, 10-14 blue) and 0x00RRGGBB: each channel
// times 8 one way, truncated to its top 5 bits the other.
inline uint32_t Bgr555ToRgb(uint16_t w) {
  uint32_t red = w & 0x1F, green = (w >> 5) & 0x1F, blue = (w >> 10) & 0x1F;
  return (red * 8) << 16 | (green * 8) << 8 | (blue * 8);
}
inline uint16_t RgbToBgr555(uint32_t rgb) {
  uint32_t red = ((rgb >> 16) & 0xFF) >> 3, green = ((rgb >> 8) & 0xFF) >> 3, blue = (rgb & 0xFF) >> 3;
  return static_cast<uint16_t>(blue << 10 | green << 5 | red);
}
void PaletteToColours(RoomData& room);
void ColoursToPalette(RoomData& room);
// A chooser colour (0x00BBGGRR) with each channel brought to SNES precision.
uint32_t SnapToSnesColour(uint32_t chooserColour);
void BuildRenderColours(RoomData& room);
void LoadRowColours(RoomData& room);

}  // namespace varnel
