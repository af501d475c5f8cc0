#pragma once
// Edit > "&Preferences...": how saves are confirmed, how many backups are kept, and what else the
// editor remembers between runs, each with a way to forget it. OK stores the choices; Cancel
// leaves every setting as it was.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace varnel::ui {

class PreferencesDialog : public QDialog {
 public:
  explicit PreferencesDialog(QWidget* owner);
  void accept() override;

  QCheckBox* confirmSaves() const { return confirm_; }
  QSpinBox* keepBackups() const { return backups_; }
  // Forgetting takes effect at OK, like the other choices.
  QPushButton* clearRecent() const { return clearRecent_; }
  QPushButton* forgetAddresses() const { return forgetAddresses_; }
  QPushButton* resetFolders() const { return resetFolders_; }

 private:
  QCheckBox* confirm_;
  QSpinBox* backups_;
  QLabel* recentCount_;
  QLabel* addressCount_;
  QPushButton* clearRecent_;
  QPushButton* forgetAddresses_;
  QPushButton* resetFolders_;
  bool forgetRecent_ = false;
  bool forgetAddressList_ = false;
  bool forgetFolders_ = false;
};

// Runs the dialog modally: 1 after OK (settings stored), 2 after Cancel.
int RunPreferencesDialog(QWidget* owner);

}  // namespace varnel::ui
