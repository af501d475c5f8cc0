#include "png/png_export.h"

#include <libdeflate.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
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
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char can hold in a non-ASCII name.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

namespace {

constexpr size_t kPixels = static_cast<size_t>(kRoomPixels) * kRoomPixels;

// The picture as palette indices, when it has at most 256 colours, written as PNG rows: each row
// its filter byte (None), then one index per pixel. Colours are numbered in the order they first
// appear, looked up in a small open-addressed table.
bool IndexedRows(const std::vector<uint32_t>& picture, std::vector<uint32_t>& palette, std::vector<uint8_t>& raw) {
  constexpr uint32_t kSlots = 1024;  // four times the most colours kept: short probe runs
  constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  std::vector<uint32_t> keys(kSlots, kEmpty);
  std::vector<uint8_t> values(kSlots, 0);
  palette.clear();
  raw.assign(kPixels + kRoomPixels, 0);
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
    raw[i + i / kRoomPixels + 1] = lastIndex;
  }
  return true;
}

// Big-endian 32-bit, as every PNG field is.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// One chunk: length, type, data, and the CRC-32 of type and data.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t n) {
  Put32(out, static_cast<uint32_t>(n));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  Put32(out, libdeflate_crc32(0, out.data() + typeAt, 4 + n));
}

// The picture as RGB rows, each with the cheap Sub filter (the picture is made of tiles:
// neighbours repeat): a filter byte, then every byte minus the same channel of the pixel to its
// left.
void RgbRows(const std::vector<uint32_t>& picture, std::vector<uint8_t>& raw) {
  const size_t rowBytes = static_cast<size_t>(kRoomPixels) * 3;
  raw.resize((rowBytes + 1) * kRoomPixels);
  for (size_t y = 0; y < static_cast<size_t>(kRoomPixels); ++y) {
    uint8_t* row = raw.data() + y * (rowBytes + 1);
    row[0] = 1;  // Sub
    const uint32_t* src = picture.data() + y * kRoomPixels;
    uint32_t left = 0;
    for (size_t x = 0; x < static_cast<size_t>(kRoomPixels); ++x) {
      const uint32_t c = src[x];
      row[1 + x * 3] = static_cast<uint8_t>((c >> 16) - (left >> 16));
      row[2 + x * 3] = static_cast<uint8_t>((c >> 8) - (left >> 8));
      row[3 + x * 3] = static_cast<uint8_t>(c - left);
      left = c;
    }
  }
}

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

int EncodePng(const std::vector<uint32_t>& picture, const PngWriter& write, int level) {
  if (picture.size() < kPixels) return OutOfMemory;
  level = std::clamp(level, kPngLevelMin, kPngLevelMax);
  std::vector<uint32_t> palette;
  std::vector<uint8_t> raw;
  std::vector<uint8_t> file;
  std::vector<uint8_t> compressed;
  try {
    const bool indexed = IndexedRows(picture, palette, raw);
    if (!indexed) RgbRows(picture, raw);
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) return OutOfMemory;
    compressed.resize(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
    const size_t n = libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), compressed.data(),
                                              compressed.size());
    if (n == 0) return OutOfMemory;  // cannot happen with a buffer of the bound's size
    compressed.resize(n);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.reserve(n + 1024);
    file.insert(file.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> ihdr;
    Put32(ihdr, kRoomPixels);  // width
    Put32(ihdr, kRoomPixels);  // height
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(indexed ? 3 : 2), 0, 0, 0});  // depth, colour type, deflate,
                                                                                  // adaptive filters, no interlace
    PutChunk(file, "IHDR", ihdr.data(), ihdr.size());
    if (indexed) {
      std::vector<uint8_t> plte;
      for (uint32_t c : palette) plte.insert(plte.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                                          static_cast<uint8_t>(c)});
      PutChunk(file, "PLTE", plte.data(), plte.size());
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  // The header chunks, then the image data in chunks of at most 1 MiB, then the end.
  constexpr size_t kIdatPiece = 1u << 20;
  if (!write(file.data(), file.size())) return DiskFull;
  for (size_t at = 0; at < compressed.size(); at += kIdatPiece) {
    file.clear();
    PutChunk(file, "IDAT", compressed.data() + at, std::min(kIdatPiece, compressed.size() - at));
    if (!write(file.data(), file.size())) return DiskFull;
  }
  file.clear();
  PutChunk(file, "IEND", nullptr, 0);
  return write(file.data(), file.size()) ? 1 : DiskFull;
}

int WritePng(const std::vector<uint32_t>& picture, const std::string& fileName, Reporter& reporter, int level) {
  OutputFile replacer;
  FileStatus begun = replacer.Begin(fileName);
  if (begun != FileStatus::Ok) {
    ReportError(reporter, OpenFailed, FileReportText(fileName, begun));
    return OpenFailed;
  }
  int r = EncodePng(picture, [&](const uint8_t* bytes, size_t n) { return replacer.Write(bytes, n); }, level);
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
  // Works from the bottom strip up, showing 0, 25, 50 and 75 percent. Four strips must add up to
  // kRoomPixels, and the strip height must be a multiple of 32 because the last argument counts
  // 32-pixel block rows.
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
              StatusSink& status, int level) {
  std::vector<uint32_t> picture;
  if (!RenderExportPicture(room, settings, status, picture)) {
    ReportError(reporter, OutOfMemory, "");
    return OutOfMemory;
  }
  return WritePng(picture, fileName, reporter, level);
}

}  // namespace varnel
