#pragma once
// The 2048 x 2048 32-bit BMP of the whole room (tile layers and markers, no overlays).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "room/reporter.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

inline constexpr int kBmpHeaderSize = 54;  // 14-byte file header + 40-byte information header
inline constexpr uint32_t kBmpPixelBytes = kRoomPixels * kRoomPixels * 4;
inline constexpr uint32_t kBmpFileSize = kBmpHeaderSize + kBmpPixelBytes;  // 16777270
inline constexpr int kExportStripRows = 512;

// The two headers of the export file.
std::array<uint8_t, kBmpHeaderSize> BmpHeader();

// Receives the file's bytes in order, in pieces of at most 16384 bytes; false stops the export.
using BitmapWriter = std::function<bool(const uint8_t* bytes, size_t size)>;

// Renders the room strip by strip (bottom strip first, "Bitmap at %i percent..." in status
// part 0 before each) and hands the whole file to write. Shows nothing. Returns 1 when every
// byte was written, 0 when the strip picture cannot be created, OutOfMemory when the strip
// buffer cannot, DiskFull when write refused a piece. Status part 0 is cleared once rendering
// started.
int EncodeBitmap(const RoomData& room, const ViewSettings& settings, StatusSink& status, const BitmapWriter& write);

// Writes the file, bottom strip of 512 rows first, with "Bitmap at %i percent..." in status part
// 0. Returns 1 after the success box. Returns 0 when the strip picture cannot be created
// ("Out of Memory!!!", empty text; the file is not touched); a later failure is shown and
// returned as its code: OutOfMemory for the strip buffer, OpenFailed (file name) when the file
// cannot be created, DiskFull (file name) when writing or closing it fails.
int ExportBitmap(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
                 StatusSink& status);

}  // namespace varnel
