#pragma once
// The 2048 x 2048 32-bit BMP of the whole room (tile layers and markers, no overlays).

#include <array>
#include <cstdint>
#include <string>

#include "room/reporter.h"
#include "room/room_data.h"
#include "room/view_state.h"

namespace varnel {

inline constexpr int kBmpHeaderSize = 54;  // 14-byte file header + 40-byte information header
inline constexpr uint32_t kBmpPixelBytes = kRoomPixels * kRoomPixels * 4;
inline constexpr uint32_t kBmpFileSize = kBmpHeaderSize + kBmpPixelBytes;  // 16777270
inline constexpr int kExportStripRows = 512;

// The two headers of the export file.
std::array<uint8_t, kBmpHeaderSize> BmpHeader();

// Writes the file, bottom strip of 512 rows first, with "Bitmap at %i percent..." in status part
// 0. Returns 1 after the success box. Returns 0 when the strip picture cannot be created
// ("Out of Memory!!!", empty text; the file is not touched); a later failure is shown and
// returned as its code: OutOfMemory for the strip buffer, OpenFailed (file name) when the file
// cannot be created, DiskFull (file name) when writing or closing it fails.
int ExportBitmap(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
                 StatusSink& status);

}  // namespace varnel
