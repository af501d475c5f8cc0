/*
 * Runs the Tiled export and import from the main window: each needs a loaded room, asks for a file
 * and stops quietly when none is chosen. Failures end in a message box, successes in the status
 * bar. The import works on the document rather than on the room directly.
 */
#include "ui/tiled_commands.h"

#include <QFileInfo>

#include "editing/map_paint.h"
#include "tiled/tiled_room.h"
#include "ui/main_window.h"

namespace varnel::ui {

namespace {
constexpr const char* kExportFailed = "Couldn't export the Tiled map";
constexpr const char* kImportFailed = "Couldn't import the Tiled map";

// Only the last suffix counts, in either case: "cave.old.TMJ" is written as Tmj, and a name with
// another suffix or none as Tmx.
bool IsTmjName(const std::string& path) { return QFileInfo(QString::fromLocal8Bit(path.c_str())).suffix().toLower() == "tmj"; }
}  // namespace

void ExportToTiled(MainWindow& window) {
  EditorShared& shared = window.shared();
  if (!shared.room.RoomLoaded) return;
  std::optional<std::string> path = window.chooser().SaveFile(&window, FileKind::TiledMap);
  if (!path) return;
  shared.currentFileName = *path;
  const std::string error =
      tiled::ExportTiledMap(shared.room, *path, IsTmjName(*path) ? tiled::MapFormat::Tmj : tiled::MapFormat::Tmx);
  // An empty string means the export succeeded.
  if (!error.empty()) {
    window.reporter().ShowBox(kExportFailed, error, BoxIcon::Hand);
    return;
  }
  window.status().SetStatus(1, "Tiled map saved to file " + *path);
}

void ImportFromTiled(MainWindow& window) {
  EditorShared& shared = window.shared();
  if (!shared.room.RoomLoaded) return;
  std::optional<std::string> path = window.chooser().OpenFile(&window, FileKind::TiledMap);
  if (!path) return;
  shared.currentFileName = *path;
  const tiled::TiledImportResult result = tiled::ImportTiledMap(shared.document, *path);
  if (!result.ok) {
    // Running out of Map_32 blocks is the paste's box, with the count.
    const std::string caption = kMap32FullCaption;
    // True when the error begins with the caption; the box then shows the rest, skipping the one
    // character that separates them.
    if (result.error.rfind(caption, 0) == 0)
      window.reporter().ShowBox(caption, result.error.substr(caption.size() + 1), BoxIcon::Hand);
    else
      window.reporter().ShowBox(kImportFailed, result.error, BoxIcon::Hand);
    return;
  }
  // Changed tiles count as a change even when the map's cells stayed the same.
  std::string text = result.mapChanged() || result.tilesChanged > 0 ? "Imported from Tiled: " + *path
                                                                     : "The Tiled map holds no change: " + *path;
  for (const std::string& note : result.notes) text += "; " + note;
  window.status().SetStatus(1, text);
}

}  // namespace varnel::ui
