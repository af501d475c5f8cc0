#include "ui/chooser.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "ui/room_number_dialog.h"
#include "ui/save_rom_dialog.h"

namespace varnel::ui {

// "All Files" uses "*": on this platform "*.*" would hide names without a dot.
FileFilter FilterFor(FileKind kind) {
  switch (kind) {
    case FileKind::Rom: return {"SNES ROM Image Files (*.smc);;All Files (*)", "smc"};
    case FileKind::MapDefinition: return {"Varnel Map Definition Files (*.vnm);;All Files (*)", "vnm"};
    case FileKind::Bitmap: return {"Bitmap File (*.bmp);;All Files (*)", "bmp"};
  }
  return {"All Files (*)", ""};
}

namespace {
std::optional<std::string> RunFileDialog(QWidget* owner, FileKind kind, bool save) {
  const FileFilter filter = FilterFor(kind);
  QFileDialog dialog(owner);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(QString(filter.nameFilters).split(";;"));
  dialog.setDefaultSuffix(filter.defaultSuffix);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}
}  // namespace

std::optional<std::string> DialogChooser::OpenFile(QWidget* owner, FileKind kind) {
  return RunFileDialog(owner, kind, false);
}
std::optional<std::string> DialogChooser::SaveFile(QWidget* owner, FileKind kind) {
  return RunFileDialog(owner, kind, true);
}
int DialogChooser::AskRoomNumber(QWidget* owner, uint32_t& roomNumber) {
  return RunRoomNumberDialog(owner, roomNumber);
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
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (clicked == rom) return UnsavedAnswer::SaveToRom;
  if (clicked == map) return UnsavedAnswer::SaveToMap;
  if (clicked == discard) return UnsavedAnswer::Discard;
  return UnsavedAnswer::Cancel;
}

}  // namespace varnel::ui
