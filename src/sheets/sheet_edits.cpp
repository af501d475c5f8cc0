/*
 * Reads sheet and palette files into memory and applies their decoded contents to a room document.
 * The two halves are separate: the file readers never touch the document, and the imports take
 * data that is already decoded. Each import changes the edited room between BeginEdit and
 * CommitEdit and returns what CommitEdit reports.
 */
#include "sheets/sheet_edits.h"

#include "editing/palette_rules.h"
#include "fs/file_io.h"
#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

bool ImportTileSheet(RoomDocument& document, const std::vector<uint8_t>& pixels) {
  // Tested before BeginEdit, so a short buffer returns without leaving an edit open.
  if (pixels.size() < static_cast<size_t>(kTileCount) * 64) return false;
  document.BeginEdit(kStepImportSheet);
  // PixelsToTile updates both TilePixels and the packed GFX bytes, so the two stay in step.
  for (int t = 0; t < kTileCount; ++t) PixelsToTile(document.edited(), t, pixels.data() + static_cast<size_t>(t) * 64);
  return document.CommitEdit();
}

bool ImportPaletteFile(RoomDocument& document, const PaletteColourSet& file) {
  document.BeginEdit(kStepImportPalette);
  StorePaletteWorkingCopy(document.edited(), WithFileRows(document.room().PaletteColours, file));
  return document.CommitEdit();
}

namespace {

bool ReadWhole(const std::string& path, size_t limit, const char* what, std::vector<uint8_t>& bytes,
               std::string& error) {
  // One byte above the limit is allowed here, so that a file of exactly the limit passes the size
  // test below.
  const FileStatus st = ReadRegularFile(path, limit + 1, bytes);
  if (st != FileStatus::Ok) {
    error = Format("%s: %s", path.c_str(), FileStatusText(st));
    return false;
  }
  if (bytes.size() > limit) {
    error = Format("%s: larger than %zu bytes, not %s", path.c_str(), limit, what);
    return false;
  }
  return true;
}

}  // namespace

bool ReadTileSheetFile(const std::string& path, const RowPalette& palette, int row, std::vector<uint8_t>& pixels,
                       std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, kMaxSheetFileSize, "a tile sheet", bytes, error)) return false;
  if (DecodeTileSheet(bytes.data(), bytes.size(), palette, row, pixels, error)) return true;
  // Only decoding errors get the path added here; ReadWhole has already put it in its own.
  error = path + ": " + error;
  return false;
}

bool ReadPaletteFileAt(const std::string& path, PaletteColourSet& colours, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, kMaxPaletteFileSize, "a palette file", bytes, error)) return false;
  if (ReadPaletteFile(std::string(bytes.begin(), bytes.end()), colours, error)) return true;
  error = path + ": " + error;
  return false;
}

}  // namespace varnel
