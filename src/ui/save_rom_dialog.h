#pragma once
// "Insertion to ROM options": what to insert into the ROM and where.

#include <QDialog>

#include "room/save_rom.h"

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace varnel::ui {

class SaveRomDialog : public QDialog {
 public:
  // Shows the current options; OK stores every check box and both addresses, or, when an
  // address cannot be used, says why in the dialog (addressProblem()) and stays open.
  SaveRomDialog(QWidget* owner, SaveOptions& options);
  void accept() override;

  QLineEdit* insertEdit() const { return insert_; }
  QLineEdit* continueEdit() const { return continue_; }
  QCheckBox* insertRoom() const { return room_; }
  QCheckBox* insertLinkedRoom() const { return linked_; }
  QCheckBox* insertBackground() const { return background_; }
  QCheckBox* insertGfx() const { return gfx_; }
  QCheckBox* insertMap16() const { return map16_; }
  QCheckBox* insertPalette() const { return palette_; }
  QCheckBox* insertScratchpad() const { return scratchpad_; }
  QCheckBox* optimalCompression() const { return optimal_; }
  QCheckBox* keepBackup() const { return backup_; }
  QCheckBox* fixChecksum() const { return checksum_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* addressProblem() const { return problem_; }

 private:
  void ShowProblem(QLineEdit* edit, const char* which, const std::string& why);

  SaveOptions& options_;
  QLineEdit* insert_;
  QLineEdit* continue_;
  QCheckBox* room_;
  QCheckBox* linked_;
  QCheckBox* background_;
  QCheckBox* gfx_;
  QCheckBox* map16_;
  QCheckBox* palette_;
  QCheckBox* scratchpad_;
  QCheckBox* optimal_;
  QCheckBox* backup_;
  QCheckBox* checksum_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QLabel* problem_;
};

// Runs the dialog modally: 1 after OK (options updated), 2 after Cancel (unchanged).
int RunSaveRomDialog(QWidget* owner, SaveOptions& options);

}  // namespace varnel::ui
