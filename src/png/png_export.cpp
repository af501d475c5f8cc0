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
#include "fs/file_io.h"
#include "fs/output_file.h"
#include "room/text_format.h"

namespace varnel {

bool IsPngName(const std::string& fileName) {
  if (fileName.size() < 4) return false;
  std::string ext = fileName.substr(fileName.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

namespace {

constexpr size_t kPixels = static_cast<size_t>(kRoomPixels) * kRoomPixels;

// The picture as palette indices, when it has at most 256 colours. Colours are numbered in the
// order they first appear, looked up in a small open-addressed table.
bool Indexed(const std::vector<uint32_t>& picture, std::vector<uint32_t>& palette, std::vector<uint8_t>& indices) {
  constexpr uint32_t kSlots = 1024;  // four times the most colours kept: short probe runs
  constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<uint32_t> keys(kSlots, kEmpty);
  std::vector<uint8_t> values(kSlots, 0);
  palette.clear();
  indices.resize(kPixels);
  uint32_t lastColour = kEmpty;
  uint8_t lastIndex = 0;
  for (size_t i = 0; i < kPixels; ++i) {
    const uint32_t c = picture[i] & 0x00FFFFFFu;
    if (c != lastColour) {
      uint32_t slot = (c * 2654435761u) >> 22;  // top 10 bits
      while (keys[slot] != kEmpty && keys[slot] != c) slot = (slot + 1) & (kSlots - 1);
      if (keys[slot] == kEmpty) {
        if (palette.size() == 256) return false;
        keys[slot] = c;
        values[slot] = static_cast<uint8_t>(palette.size());
        palette.push_back(c);
      }
      lastColour = c;
      lastIndex = values[slot];
    }
    indices[i] = lastIndex;
  }
  return true;
}

struct WriteTarget {
  const PngWriter* write;
  bool failed = false;
};

void WriteData(png_structp png, png_bytep data, png_size_t size) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  if (!(*target->write)(data, size)) {
    target->failed = true;
    png_error(png, "write failed");
  }
}
void FlushData(png_structp) {}
// libpng's own failures are reported by the caller, once: nothing is printed here.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// The rows through libpng; false when libpng gave up (a longjmp back here).
bool WriteRows(png_structp png, png_infop info, const std::vector<uint32_t>& picture,
               const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices, WriteTarget* target) {
  const bool indexed = !indices.empty();
  std::vector<png_color> colours;
  for (uint32_t c : palette)
    colours.push_back({static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
  std::vector<png_byte> row(indexed ? 0 : static_cast<size_t>(kRoomPixels) * 3);
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, target, WriteData, FlushData);
  // Speed first: the fastest zlib level; palette rows unfiltered, RGB rows with the cheap Sub
  // filter (the picture is made of tiles: neighbours repeat).
  png_set_compression_level(png, 1);
  png_set_compression_buffer_size(png, 1 << 16);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, indexed ? PNG_FILTER_NONE : PNG_FILTER_SUB);
  png_set_IHDR(png, info, kRoomPixels, kRoomPixels, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  png_write_info(png, info);
  for (int y = 0; y < kRoomPixels; ++y) {
    const size_t first = static_cast<size_t>(y) * kRoomPixels;
    if (indexed) {
      png_write_row(png, indices.data() + first);
      continue;
    }
    const uint32_t* src = picture.data() + first;
    for (int x = 0; x < kRoomPixels; ++x) {
      row[x * 3] = static_cast<png_byte>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

int EncodePng(const std::vector<uint32_t>& picture, const PngWriter& write) {
  if (picture.size() < kPixels) return OutOfMemory;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indices;
  if (!Indexed(picture, palette, indices)) indices.clear();  // RGB then

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool created = png && info;
  WriteTarget target{&write};
  const bool ok = created && WriteRows(png, info, picture, palette, indices, &target);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!created) return OutOfMemory;
  if (!ok) return target.failed ? DiskFull : OutOfMemory;
  return 1;
}

int WritePng(const std::vector<uint32_t>& picture, const std::string& fileName, Reporter& reporter) {
  OutputFile replacer;
  FileStatus begun = replacer.Begin(fileName);
  if (begun != FileStatus::Ok) {
    ReportError(reporter, OpenFailed, FileReportText(fileName, begun));
    return OpenFailed;
  }
  int r = EncodePng(picture, [&](const uint8_t* bytes, size_t n) { return replacer.Write(bytes, n); });
  if (r == 1 && replacer.Commit() != FileStatus::Ok) r = DiskFull;
  if (r != 1) {
    replacer.Abandon();
    ReportError(reporter, r, r == OutOfMemory ? "" : r == DiskFull ? FileReportText(fileName, FileStatus::WriteFailed) : fileName);
    return r;
  }
  ReportSuccess(reporter, BitmapSavedToFile, fileName);
  return 1;
}

bool RenderExportPicture(const RoomData& room, const ViewSettings& settings, StatusSink& status,
                         std::vector<uint32_t>& picture) {
  try {
    picture.resize(kPixels);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int k = 3; k >= 0; --k) {
    status.SetStatus(0, Format("Bitmap at %i percent...", (3 - k) * 25));
    RenderTarget strip{picture.data() + static_cast<size_t>(k) * kExportStripRows * kRoomPixels, kRoomPixels,
                       kExportStripRows};
    RenderRoomRows(room, settings, strip, k * kExportStripRows / 32);
  }
  status.SetStatus(0, "");
  return true;
}

int ExportPng(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
              StatusSink& status) {
  std::vector<uint32_t> picture;
  if (!RenderExportPicture(room, settings, status, picture)) {
    ReportError(reporter, OutOfMemory, "");
    return OutOfMemory;
  }
  return WritePng(picture, fileName, reporter);
}

}  // namespace varnel
