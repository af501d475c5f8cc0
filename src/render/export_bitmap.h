#pragma once
// The 2048 x 2048 32-bit BMP of the whole room (tile layers and markers, no overlays).

#include <string>

#include "room/reporter.h"
#include "room/room_data.h"
#include "room/view_state.h"

namespace varnel {

// Writes the file; returns 1 when the export ran. Progress "Bitmap at %i percent..." goes to
// status part 0.
int ExportBitmap(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
                 StatusSink& status);

}  // namespace varnel
