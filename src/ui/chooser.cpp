/*
 * Asks the user for files, room numbers, save options and the fate of unsaved changes, using modal
 * dialogs. Opening and saving share one routine, which takes its filters from the file kind and
 * remembers a folder under a name made from kind and direction. Paths come in and go out as
 * strings in the system's file name encoding. Cancelling a file dialog gives an empty optional,
 * and leaves the remembered folder as it was.
 */
#include "ui/chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "ui/editor_settings.h"
#include "ui/room_number_dialog.h"
#include "ui/save_rom_dialog.h"

namespace varnel::ui {

// "All Files" uses "*": on this platform "*.*" would hide names without a dot.
FileFilter FilterFor(FileKind kind) {
  // Filters are joined by ";;", which RunFileDialog splits on. The second value is the extension,
  // without a dot, for a name saved without one; it matches the first filter, the one selected at
  // the start.
  switch (kind) {
    case FileKind::Rom: return {"SNES ROM Image Files (*.smc *.sfc);;All Files (*)", "smc"};
    case FileKind::MapDefinition: return {"Varnel Map Definition Files (*.vnm);;All Files (*)", "vnm"};
    case FileKind::Bitmap: return {"Bitmap File (*.bmp);;PNG Image (*.png);;All Files (*)", "bmp"};
    case FileKind::TiledMap: return {"Tiled Map Files (*.tmx *.tmj);;Tiled JSON Map Files (*.tmj);;All Files (*)", "tmx"};
    case FileKind::TileSheet: return {"PNG Tile Sheet (*.png);;All Files (*)", "png"};
    case FileKind::Palette: return {"GIMP Palette (*.gpl);;JASC Palette (*.pal);;All Files (*)", "gpl"};
    case FileKind::Patch: return {"BPS Patch (*.bps);;IPS Patch (*.ips);;All Files (*)", "bps"};
  }
  return {"All Files (*)", ""};
}

QString SuffixForFilter(const QString& nameFilter, const QString& fallback) {
  // The first pattern of the filter, when it names one extension: "PNG Image (*.png)" -> "png".
  static const QRegularExpression firstPattern(R"(\(\*\.(\w+)[ )])");
  // "Tiled Map Files (*.tmx *.tmj)" gives "tmx", as the pattern ends at a space or a bracket. "All
  // Files (*)" names no extension and gives the fallback.
  const QRegularExpressionMatch m = firstPattern.match(nameFilter);
  return m.hasMatch() ? m.captured(1) : fallback;
}

// The name serves both as the dialog's object name and as the key of its last folder. Changing one
// loses the folder remembered under it. ROMs and patches keep separate folders for opening and
// saving.
QString DialogName(FileKind kind, bool save) {
  switch (kind) {
    case FileKind::Rom: return save ? "saveRom" : "openRom";
    case FileKind::MapDefinition: return "map";
    case FileKind::Bitmap: return "export";
    case FileKind::TiledMap: return "tiled";
    case FileKind::TileSheet: return "tileSheet";  // one folder for both ways
    case FileKind::Palette: return "paletteFile";
    case FileKind::Patch: return save ? "savePatch" : "openPatch";
  }
  return "other";
}

namespace {
std::optional<std::string> RunFileDialog(QWidget* owner, FileKind kind, bool save, const std::string& start) {
  const FileFilter filter = FilterFor(kind);
  const QString name = DialogName(kind, save);
  QFileDialog dialog(owner);
  dialog.setObjectName(name);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(QString(filter.nameFilters).split(";;"));
  // The dialog returns an existing path for saving without asking about overwriting it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QFileInfo startAt(QFile::decodeName(start.c_str()));
  // The start folder is tried in order: `start` as a folder, then `start` as a file whose folder
  // exists, with its name filled in, then the folder last used for this dialog. If none applies,
  // Qt chooses.
  if (!start.empty() && startAt.isDir()) {
    dialog.setDirectory(startAt.absoluteFilePath());
  } else if (!start.empty() && startAt.absoluteDir().exists()) {
    dialog.setDirectory(startAt.absolutePath());
    dialog.selectFile(startAt.fileName());
  } else if (const QString folder = LastFolder(name); !folder.isEmpty()) {
    dialog.setDirectory(folder);
  }
  // Only a name to be written gets the extension: an open dialog takes any existing file as
  // typed, "game" as well as "game.smc". The extension follows the chosen filter.
  if (save) {
    dialog.setDefaultSuffix(filter.defaultSuffix);
    // With bitmaps the suffix starts as "bmp", turns to "png" when the PNG filter is picked, and
    // returns to "bmp" for "All Files". `filter` is captured by value; `dialog` may be captured by
    // reference because the connection ends with it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filter](const QString& selected) {
      dialog.setDefaultSuffix(SuffixForFilter(selected, filter.defaultSuffix));
    });
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  // Reached only after a file was chosen, so a cancelled dialog doesn't move the remembered
  // folder.
  SetLastFolder(name, QFileInfo(chosen).absolutePath());
  return QFile::encodeName(chosen).toStdString();
}
}  // namespace

std::optional<std::string> DialogChooser::OpenFile(QWidget* owner, FileKind kind, const std::string& start) {
  return RunFileDialog(owner, kind, false, start);
}
std::optional<std::string> DialogChooser::SaveFile(QWidget* owner, FileKind kind, const std::string& start) {
  return RunFileDialog(owner, kind, true, start);
}
int DialogChooser::AskRoomNumber(QWidget* owner, uint32_t& roomNumber, uint32_t* typed) {
  return RunRoomNumberDialog(owner, roomNumber, typed);
}
int DialogChooser::AskSaveOptions(QWidget* owner, SaveOptions& options) {
  return RunSaveRomDialog(owner, options);
}

UnsavedAnswer DialogChooser::AskUnsavedChanges(QWidget* owner, const std::string& text) {
  QMessageBox box(QMessageBox::Warning, kUnsavedCaption, QString::fromStdString(text), QMessageBox::NoButton, owner);
  box.setObjectName("unsavedChanges");
  QPushButton* rom = box.addButton("Save to ROM...", QMessageBox::AcceptRole);
  QPushButton* map = box.addButton("Save to Map", QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton("Discard", QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton("Cancel", QMessageBox::RejectRole);
  // Cancel is both the default and the escape button, so a stray Enter or Escape loses nothing.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  // Two buttons share AcceptRole, so the role can't tell them apart; the clicked button itself is
  // compared. Anything not matched below counts as Cancel.
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == rom) return UnsavedAnswer::SaveToRom;
  if (clicked == map) return UnsavedAnswer::SaveToMap;
  if (clicked == discard) return UnsavedAnswer::Discard;
  return UnsavedAnswer::Cancel;
}

}  // namespace varnel::ui
