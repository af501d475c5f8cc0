/*
 * Moves tile sheets and palettes between the editor and files the user picks. Each command asks
 * the chooser for a path, then converts between memory and the file's format. Exports build the
 * whole file in memory and pass it to WriteFile(), which reports its own failures. Imports read
 * into local buffers and hand on the result only after the whole read succeeded. A cancelled
 * choice ends a command silently.
 */
#include "ui/sheet_files.h"

#include "room/error_codes.h"
#include "fs/file_io.h"
#include "room/text_format.h"
#include "sheets/sheet_edits.h"

namespace varnel::ui {

namespace {

// False means the failure has already been shown, so callers return without another report.
bool WriteFile(const std::string& path, const void* data, size_t n, Reporter& reporter) {
  const FileStatus st = ReplaceFile(path, data, n);
  if (st == FileStatus::Ok) return true;
  // Only a failed write counts as DiskFull; every other status is reported as OpenFailed.
  ReportError(reporter, st == FileStatus::WriteFailed ? DiskFull : OpenFailed, FileReportText(path, st));
  return false;
}

}  // namespace

bool ExportTileSheetCommand(QWidget* owner, MapViewHooks& hooks, StatusSink& status) {
  const RoomData& room = hooks.shared().room;
  if (!room.RoomLoaded) return false;
  std::optional<std::string> path = hooks.chooser().SaveFile(owner, FileKind::TileSheet);
  if (!path) return false;
  std::vector<uint8_t> png;
  // Encoding comes before the file is touched, so a failure here leaves an existing file as it
  // was.
  if (!EncodeTileSheet(room, PaletteRow(room, room.CurrentPaletteRow), png)) {
    ReportError(hooks.reporter(), OutOfMemory, "");
    return false;
  }
  if (!WriteFile(*path, png.data(), png.size(), hooks.reporter())) return false;
  status.SetStatus(0, Format("Tiles exported with palette 0x%X.", room.CurrentPaletteRow));
  return true;
}

bool ImportTileSheetCommand(QWidget* owner, MapViewHooks& hooks, StatusSink& status) {
  const RoomData& room = hooks.shared().room;
  if (!room.RoomLoaded) return false;
  std::optional<std::string> path = hooks.chooser().OpenFile(owner, FileKind::TileSheet);
  if (!path) return false;
  std::vector<uint8_t> pixels;
  std::string error;
  // One copy of the row serves both the reading and the status text, so they name the same
  // palette.
  const int row = room.CurrentPaletteRow;
  if (!ReadTileSheetFile(*path, PaletteRow(room, row), row, pixels, error)) {
    hooks.reporter().ShowBox(kSheetImportCaption, error);
    return false;
  }
  // The edit goes through the document, not the room, which is const here.
  ImportTileSheet(hooks.shared().document, pixels);
  status.SetStatus(0, Format("Tiles imported with palette 0x%X.", row));
  return true;
}

bool ExportPaletteCommand(QWidget* owner, EditorChooser& chooser, Reporter& reporter, const PaletteColourSet& colours,
                          const std::string& name) {
  std::optional<std::string> path = chooser.SaveFile(owner, FileKind::Palette);
  if (!path) return false;
  // The file name picks the format, and an unrecognised name falls back to GIMP.
  const PaletteFileKind kind = PaletteKindForName(*path).value_or(PaletteFileKind::Gimp);
  const std::string text = WritePaletteFile(kind, colours, name);
  return WriteFile(*path, text.data(), text.size(), reporter);
}

std::optional<PaletteColourSet> ImportPaletteCommand(QWidget* owner, EditorChooser& chooser, Reporter& reporter) {
  std::optional<std::string> path = chooser.OpenFile(owner, FileKind::Palette);
  if (!path) return std::nullopt;
  PaletteColourSet colours{};
  std::string error;
  if (!ReadPaletteFileAt(*path, colours, error)) {
    reporter.ShowBox(kPaletteImportCaption, error);
    return std::nullopt;
  }
  return colours;
}

}  // namespace varnel::ui
