#pragma once
// The room picture of the bitmap export as a PNG file (libpng): the same pixels as the BMP,
// for the editor's "Export as bitmap..." and for `varnel export` alike.

#include <cstdint>
#include <string>
#include <vector>

#include "room/reporter.h"
#include "room/room_data.h"
#include "room/view_state.h"

namespace varnel {

// True when the name ends in ".png" (any case): the export writes PNG, anything else a BMP.
bool IsPngName(const std::string& fileName);

// Writes 2048 x 2048 pixels 0x00RRGGBB (top row first) as an 8-bit RGB PNG. Returns 1 after the
// success box, or the ErrorCode it showed: OpenFailed (file name), OutOfMemory (empty text),
// DiskFull (file name) when writing or closing fails.
int WritePng(const std::vector<uint32_t>& picture, const std::string& fileName, Reporter& reporter);

// Renders the room strip by strip as the bitmap export does ("Bitmap at %i percent..." in status
// part 0, cleared at the end), then writes it with WritePng. Same results as WritePng.
int ExportPng(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
              StatusSink& status);

}  // namespace varnel
