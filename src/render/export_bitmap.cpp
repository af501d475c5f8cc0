#include "render/export_bitmap.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "render/render_threads.h"
#include "render/room_picture.h"
#include "room/error_codes.h"
#include "fs/file_io.h"
#include "fs/output_file.h"
#include "room/text_format.h"

namespace varnel {

namespace {

constexpr size_t kStripPixels = static_cast<size_t>(kRoomPixels) * kExportStripRows;
constexpr size_t kStripBytes = kStripPixels * 4;  // 4194304
constexpr size_t kRowBytes = kRoomPixels * 4;     // 8192
constexpr size_t kWritePiece = 16384;

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A pixel 0x00RRGGBB as the file stores it: blue, green, red, 0.
void RowToFile(const uint32_t* row, uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    // In memory a pixel already is blue, green, red, top byte.
    for (int x = 0; x < kRoomPixels; ++x) {
      const uint32_t p = row[x] & 0x00FFFFFFu;
      std::memcpy(out + 4 * x, &p, 4);
    }
  } else {
    for (int x = 0; x < kRoomPixels; ++x, out += 4) {
      const uint32_t p = row[x];
      out[0] = static_cast<uint8_t>(p);
      out[1] = static_cast<uint8_t>(p >> 8);
      out[2] = static_cast<uint8_t>(p >> 16);
      out[3] = 0;
    }
  }
}

}  // namespace

std::array<uint8_t, kBmpHeaderSize> BmpHeader() {
  std::array<uint8_t, kBmpHeaderSize> h{};
  h[0] = 'B';
  h[1] = 'M';
  Put32(&h[2], kBmpFileSize);
  Put32(&h[10], kBmpHeaderSize);  // offset of the pixel data
  Put32(&h[14], 40);              // information header size
  Put32(&h[18], kRoomPixels);     // width
  Put32(&h[22], kRoomPixels);     // height, positive: bottom row first
  Put16(&h[26], 1);               // planes
  Put16(&h[28], 32);              // bits per pixel
  Put32(&h[34], kBmpPixelBytes);  // image size; compression, resolutions and colour counts stay 0
  return h;
}

int EncodeBitmap(const RoomData& room, const ViewSettings& settings, StatusSink& status, const BitmapWriter& write) {
  PixelBuffer strip(kStripPixels);
  if (!strip.data()) return 0;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kStripBytes]);
  if (!buffer) return OutOfMemory;
  const auto header = BmpHeader();
  if (!write(header.data(), header.size())) return DiskFull;

  RenderTarget target{strip.data(), kRoomPixels, kExportStripRows};
  for (int k = 3; k >= 0; --k) {
    status.SetStatus(0, Format("Bitmap at %i percent...", (3 - k) * 25));
    RenderRoomRows(room, settings, target, k * kExportStripRows / 32);
    // The file holds the room bottom row first.
    for (int row = 0; row < kExportStripRows; ++row)
      RowToFile(strip.data() + static_cast<size_t>(kExportStripRows - 1 - row) * kRoomPixels,
                buffer.get() + row * kRowBytes);
    for (size_t done = 0; done < kStripBytes; done += kWritePiece) {
      if (!write(buffer.get() + done, kWritePiece)) {
        status.SetStatus(0, "");
        return DiskFull;
      }
    }
  }
  status.SetStatus(0, "");
  return 1;
}

int ExportBitmap(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
                 StatusSink& status) {
  // The file is created with the first piece, once the strip memory exists: when the picture
  // cannot be created the file is not touched.
  // The new file replaces an old one only once it is complete; a failure leaves the old one.
  OutputFile file;
  bool begun = false;
  FileStatus openStatus = FileStatus::Ok;
  int result = EncodeBitmap(room, settings, status, [&](const uint8_t* bytes, size_t size) {
    if (!begun) {
      openStatus = file.Begin(fileName);
      if (openStatus != FileStatus::Ok) return false;
      begun = true;
    }
    return file.Write(bytes, size);
  });
  if (result == 1 && file.Commit() != FileStatus::Ok) result = DiskFull;
  if (openStatus != FileStatus::Ok) {
    ReportError(reporter, OpenFailed, FileReportText(fileName, openStatus));
    return OpenFailed;
  }
  switch (result) {
    case 1: ReportSuccess(reporter, BitmapSavedToFile, fileName); break;
    case 0:
    case OutOfMemory: ReportError(reporter, OutOfMemory, ""); break;
    case DiskFull: ReportError(reporter, result, FileReportText(fileName, FileStatus::WriteFailed)); break;
    default: ReportError(reporter, result, fileName); break;
  }
  return result;
}

}  // namespace varnel
