#pragma once
// Tile sheets and palette files brought into the open room: each import is one edit of the
// room document (one step of the undo history), whose change notice has every window that
// shows tiles or colours redraw.

#include <cstdint>
#include <string>
#include <vector>

#include "editing/room_document.h"
#include "sheets/palette_file.h"
#include "sheets/tile_sheet.h"

namespace varnel {

inline constexpr const char* kStepImportSheet = "Import Sheet";
inline constexpr const char* kStepImportPalette = "Import Palette";

// Stores `pixels` (kTileCount x 64 bytes, the TilePixels layout) into every tile of GFX as one
// step. True when a step was recorded (false when the tiles were already these).
bool ImportTileSheet(RoomDocument& document, const std::vector<uint8_t>& pixels);

// Rows 1 to 7 of `file` become the room's colours at SNES precision (Palette, PaletteColours and
// the tables built from them), as one step; row 0 stays the default row. True when a step was
// recorded.
bool ImportPaletteFile(RoomDocument& document, const PaletteColourSet& file);

// The whole file read and checked: a tile sheet with the colours of palette row `row`, or a
// palette file. False with `error` set to one line that starts with the path.
bool ReadTileSheetFile(const std::string& path, const RowPalette& palette, int row, std::vector<uint8_t>& pixels,
                       std::string& error);
bool ReadPaletteFileAt(const std::string& path, PaletteColourSet& colours, std::string& error);

}  // namespace varnel
