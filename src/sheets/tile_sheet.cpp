#include "sheets/tile_sheet.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

RowPalette PaletteRow(const RoomData& room, int row) {
  RowPalette colours{};
  const size_t first = static_cast<size_t>(std::clamp(row, 0, 7)) * 16;
  std::copy_n(room.PaletteColours.begin() + static_cast<std::ptrdiff_t>(first), 16, colours.begin());
  return colours;
}

namespace {

// Both colours at SNES precision: the snap works on each channel alone, so the channel order
// of its argument does not matter.
bool SameOnSnes(uint32_t a, uint32_t b) { return SnapToSnesColour(a & 0xFFFFFF) == SnapToSnesColour(b & 0xFFFFFF); }

// ---- writing ----

void AppendData(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}
void NoFlush(png_structp) {}

bool WriteSheet(png_structp png, png_infop info, const RoomData& room, const RowPalette& palette,
                std::vector<uint8_t>* out) {
  png_color colours[16];
  for (size_t i = 0; i < 16; ++i)
    colours[i] = {static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                  static_cast<png_byte>(palette[i])};
  std::vector<png_byte> row(kSheetWidth);
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendData, NoFlush);
  png_set_IHDR(png, info, kSheetWidth, kSheetHeight, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  png_set_packing(png);  // one byte per index in, two indices per byte out
  const size_t have = room.TilePixels.size();
  for (int y = 0; y < kSheetHeight; ++y) {
    for (int x = 0; x < kSheetWidth; ++x) {
      const size_t at = SheetPixelOffset(x, y);
      row[static_cast<size_t>(x)] = at < have ? (room.TilePixels[at] & 15) : 0;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

// ---- reading ----

struct Source {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  std::string message;  // libpng's error text
  png_uint_32 height = 0;
  bool interlaced = false;
  bool rowsDone = false;  // every row was read; libpng was stopped before the rest
};

void ReadData(png_structp png, png_bytep out, png_size_t n) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  // Once the last row is in, libpng goes on inflating whatever compressed data follows: a small
  // file can hold gigabytes of it. Nothing after the rows is needed, so the reading ends here.
  if (src->height != 0 && (src->interlaced ? png_get_current_pass_number(png) >= 7
                                           : png_get_current_row_number(png) >= src->height)) {
    src->rowsDone = true;
    png_error(png, "the rows are complete");
  }
  if (n > src->size - src->at) png_error(png, "the file ends early");
  std::memcpy(out, src->data + src->at, n);
  src->at += n;
}

void OnError(png_structp png, png_const_charp message) {
  auto* src = static_cast<Source*>(png_get_error_ptr(png));
  if (src) src->message = message ? message : "";
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

struct Read {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  bool indexed = false;
  std::vector<png_color> plte;
  std::vector<png_byte> alpha;  // tRNS of an indexed image, one per palette entry (255 beyond)
  std::vector<png_byte> rows;   // indices (indexed) or RGBA, top row first
  std::vector<png_bytep> rowPointers;
};

// Everything libpng must do, behind one setjmp. False with the reason in `error`. libpng's
// errors jump back here past any C++ object made after setjmp, so everything that owns memory
// lives in `r`, the caller's.
bool ReadPng(png_structp png, png_infop info, Source& src, Read& r, std::string& error) {
  if (setjmp(png_jmpbuf(png))) return src.rowsDone && error.empty();
  // The sheet is 128 x 512: larger sizes are read only as far as the header says, then refused.
  png_set_user_limits(png, 1u << 16, 1u << 16);
  png_set_chunk_cache_max(png, 64);          // ancillary chunks kept
  png_set_chunk_malloc_max(png, 1u << 20);   // bytes any one chunk may take
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  static const png_byte kIgnored[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT\0eXIf\0hIST\0pCAL\0sCAL\0tIME\0";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, static_cast<int>(sizeof kIgnored / 5));
  png_read_info(png, info);
  int interlace = 0;
  png_get_IHDR(png, info, &r.width, &r.height, &r.bitDepth, &r.colourType, &interlace, nullptr, nullptr);
  if (r.width != static_cast<png_uint_32>(kSheetWidth) || r.height != static_cast<png_uint_32>(kSheetHeight)) {
    error = Format("the picture is %u x %u pixels; a tile sheet is %i x %i", static_cast<unsigned>(r.width),
                   static_cast<unsigned>(r.height), kSheetWidth, kSheetHeight);
    return false;
  }
  src.interlaced = interlace != PNG_INTERLACE_NONE;
  r.indexed = r.colourType == PNG_COLOR_TYPE_PALETTE;
  if (r.indexed) {
    png_colorp plte = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &plte, &count) && plte) r.plte.assign(plte, plte + count);
    r.alpha.assign(256, 255);
    png_bytep trns = nullptr;
    int trnsCount = 0;
    if (png_get_tRNS(png, info, &trns, &trnsCount, nullptr) && trns)
      std::copy_n(trns, std::min(trnsCount, 256), r.alpha.begin());
    png_set_packing(png);  // 1, 2 and 4-bit indices one to a byte
  } else {
    png_set_expand(png);  // grey below 8 bits and tRNS to full channels
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    if (!(r.colourType & PNG_COLOR_MASK_ALPHA)) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  const size_t expected = static_cast<size_t>(kSheetWidth) * (r.indexed ? 1 : 4);
  if (rowBytes != expected) {
    error = "libpng could not convert its pixels";
    return false;
  }
  r.rows.resize(expected * kSheetHeight);
  r.rowPointers.resize(kSheetHeight);
  for (size_t y = 0; y < r.rowPointers.size(); ++y) r.rowPointers[y] = r.rows.data() + y * expected;
  src.height = r.height;
  png_read_image(png, r.rowPointers.data());
  return true;  // what follows the pixels (png_read_end) is never needed
}

std::string ColourText(uint32_t rgb) { return Format("#%06X", rgb & 0xFFFFFF); }

std::string Where(int x, int y) {
  return Format("pixel (%i, %i) of tile 0x%X", x, y, (y / 8) * kSheetColumns + x / 8);
}

}  // namespace

bool EncodeTileSheet(const RoomData& room, const RowPalette& palette, std::vector<uint8_t>& png) {
  png.clear();
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = w ? png_create_info_struct(w) : nullptr;
  const bool ok = w && info && WriteSheet(w, info, room, palette, &png);
  png_destroy_write_struct(w ? &w : nullptr, info ? &info : nullptr);
  if (!ok) png.clear();
  return ok;
}

bool DecodeTileSheet(const uint8_t* data, size_t size, const RowPalette& palette, int rowNumber,
                     std::vector<uint8_t>& pixels, std::string& error) {
  error.clear();
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) {
    error = "not a PNG file";
    return false;
  }
  if (size > kMaxSheetFileSize) {
    error = Format("larger than %zu bytes, not a tile sheet", kMaxSheetFileSize);
    return false;
  }
  Source src{data, size, 0, {}};
  Read r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (png && info) {
    png_set_read_fn(png, &src, ReadData);
    ok = ReadPng(png, info, src, r, error);
  }
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  if (!ok) {
    if (error.empty()) error = "not a readable PNG (" + (src.message.empty() ? std::string("libpng failed") : src.message) + ")";
    return false;
  }

  pixels.assign(static_cast<size_t>(kTileCount) * 64, 0);
  // An indexed sheet in the row's own colours keeps its indices, so two equal colours of the
  // row stay apart; a palette entry the file does not hold counts as matching.
  bool ownPalette = r.indexed && !r.plte.empty();
  for (size_t i = 0; ownPalette && i < std::min<size_t>(r.plte.size(), 16); ++i) {
    const png_color& c = r.plte[i];
    ownPalette = SameOnSnes(static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue,
                            palette[i]);
  }
  for (int y = 0; y < kSheetHeight; ++y) {
    for (int x = 0; x < kSheetWidth; ++x) {
      uint32_t rgb = 0;
      int alpha = 255;
      if (r.indexed) {
        const png_byte index = r.rows[static_cast<size_t>(y) * kSheetWidth + static_cast<size_t>(x)];
        if (ownPalette) {
          if (index > 15) {
            error = Format("%s has colour index %u; a tile has only indices 0 to 15", Where(x, y).c_str(), index);
            return false;
          }
          pixels[SheetPixelOffset(x, y)] = index;
          continue;
        }
        if (index >= r.plte.size()) {
          error = Format("%s has colour index %u, which the PNG's palette does not hold", Where(x, y).c_str(), index);
          return false;
        }
        const png_color& c = r.plte[index];
        rgb = static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
        alpha = r.alpha[index];
      } else {
        const png_byte* p = &r.rows[(static_cast<size_t>(y) * kSheetWidth + static_cast<size_t>(x)) * 4];
        rgb = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
        alpha = p[3];
      }
      if (alpha == 0) continue;  // transparent: index 0
      int found = -1;
      for (int j = 0; j < 16 && found < 0; ++j)
        if (SameOnSnes(rgb, palette[static_cast<size_t>(j)])) found = j;
      if (found < 0) {
        error = Format("%s has colour %s, which is not in palette row %i", Where(x, y).c_str(), ColourText(rgb).c_str(),
                       rowNumber);
        return false;
      }
      pixels[SheetPixelOffset(x, y)] = static_cast<uint8_t>(found);
    }
  }
  return true;
}

}  // namespace varnel
