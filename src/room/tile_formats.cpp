#include "room/tile_formats.h"
namespace varnel {
const uint32_t kDefaultPaletteRow[16] = {};
int TileToPixels(RoomData&, int) { return -1; }
void PixelsToTile(RoomData&, int, const uint8_t*) {}
void PaletteToColours(RoomData&) {}
void ColoursToPalette(RoomData&) {}
uint32_t SnapToSnesColour(uint32_t c) { return c; }
void BuildRenderColours(RoomData&) {}
void LoadRowColours(RoomData&) {}
}  // namespace varnel
