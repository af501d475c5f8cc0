#include "png/png_export.h"

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <new>

#include "render/export_bitmap.h"
#include "render/room_picture.h"
#include "room/error_codes.h"
#include "room/file_io.h"
#include "room/text_format.h"

namespace varnel {

bool IsPngName(const std::string& fileName) {
  if (fileName.size() < 4) return false;
  std::string ext = fileName.substr(fileName.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

int WritePng(const std::vector<uint32_t>& picture, const std::string& fileName, Reporter& reporter) {
  FileReplacer replacer;
  FileStatus begun = replacer.Begin(fileName);
  std::FILE* file = begun == FileStatus::Ok ? replacer.stream() : nullptr;
  if (!file) {
    ReportError(reporter, OpenFailed, FileReportText(fileName, begun));
    return OpenFailed;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool created = png && info;  // destroying clears both pointers
  std::vector<png_byte> row(static_cast<size_t>(kRoomPixels) * 3);
  volatile bool ok = false;  // set between setjmp and longjmp
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kRoomPixels, kRoomPixels, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kRoomPixels; ++y) {
      const uint32_t* src = picture.data() + static_cast<size_t>(y) * kRoomPixels;
      for (int x = 0; x < kRoomPixels; ++x) {
        row[x * 3] = static_cast<png_byte>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  bool closed = ok && replacer.Commit() == FileStatus::Ok;
  if (!created) {
    ReportError(reporter, OutOfMemory, "");
    return OutOfMemory;
  }
  if (!ok || !closed) {
    ReportError(reporter, DiskFull, fileName);
    return DiskFull;
  }
  ReportSuccess(reporter, BitmapSavedToFile, fileName);
  return 1;
}

int ExportPng(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
              StatusSink& status) {
  std::vector<uint32_t> picture;
  try {
    picture.resize(static_cast<size_t>(kRoomPixels) * kRoomPixels);
  } catch (const std::bad_alloc&) {
    ReportError(reporter, OutOfMemory, "");
    return OutOfMemory;
  }
  for (int k = 3; k >= 0; --k) {
    status.SetStatus(0, Format("Bitmap at %i percent...", (3 - k) * 25));
    RenderTarget strip{picture.data() + static_cast<size_t>(k) * kExportStripRows * kRoomPixels, kRoomPixels,
                       kExportStripRows};
    RenderRoomRows(room, settings, strip, k * kExportStripRows / 32);
  }
  int result = WritePng(picture, fileName, reporter);
  status.SetStatus(0, "");
  return result;
}

}  // namespace varnel
