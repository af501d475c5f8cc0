#pragma once
// The room picture of the bitmap export as a PNG file: the same pixels as the BMP, for the
// editor's "Export as bitmap..." and for `varnel export` alike.
//
// A room shows at most 128 palette colours and a few marker colours, so the picture is written
// as an 8-bit indexed PNG whenever it has at most 256 colours (RGB otherwise). The chunks are
// written here and the image data compressed by libdeflate in one call, at level 1 unless asked:
// an export as PNG should cost about what the BMP costs and be a fraction of its size.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "room/reporter.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

// True when the name ends in ".png" (any case): the export writes PNG, anything else a BMP.
bool IsPngName(const std::string& fileName);

// Receives the PNG's bytes in order; false stops the encoder.
using PngWriter = std::function<bool(const uint8_t* bytes, size_t size)>;

// libdeflate's compression levels: 1 is the fastest, 12 the smallest (the default, 1, is what
// the export uses unless asked).
inline constexpr int kPngLevelMin = 1;
inline constexpr int kPngLevelMax = 12;
inline constexpr int kPngLevelDefault = 1;

// Encodes 2048 x 2048 pixels 0x00RRGGBB (top row first) at a compression level (brought into
// kPngLevelMin..kPngLevelMax). Shows nothing. Returns 1 when every byte was handed to write,
// OutOfMemory when the picture is short or memory ran out, DiskFull when write refused.
int EncodePng(const std::vector<uint32_t>& picture, const PngWriter& write, int level = kPngLevelDefault);

// Writes the picture as a PNG file (replacing it whole once complete). Returns 1 after the
// success box, or the ErrorCode it showed: OpenFailed (file name), OutOfMemory (empty text),
// DiskFull (file name) when writing or closing fails.
int WritePng(const std::vector<uint32_t>& picture, const std::string& fileName, Reporter& reporter,
             int level = kPngLevelDefault);

// Renders the whole room as the bitmap export does, strip by strip ("Bitmap at %i percent..."
// in status part 0, cleared at the end). False when the picture cannot be created.
bool RenderExportPicture(const RoomData& room, const ViewSettings& settings, StatusSink& status,
                         std::vector<uint32_t>& picture);

// RenderExportPicture, then WritePng. Same results as WritePng.
int ExportPng(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
              StatusSink& status, int level = kPngLevelDefault);

}  // namespace varnel
