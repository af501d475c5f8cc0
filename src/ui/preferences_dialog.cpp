/*
 * Shows the stored settings in widgets and holds every change back until accept. The check box and
 * the spin box carry their own new values; the three forget buttons only raise a flag each, and
 * accept acts on the raised ones. Cancel needs no undo, since nothing has been written by then.
 */
#include "ui/preferences_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/editor_settings.h"

namespace varnel::ui {

namespace {
// Only exactly 1 takes the singular: 0 gives "Recent files: 0 entries". Both texts need a %1 for
// the number.
QString Entries(int n, const char* one, const char* many) { return QString(n == 1 ? one : many).arg(n); }

// One remembered thing: what is kept, and a button that forgets it at OK.
QPushButton* ForgetRow(QGridLayout* grid, int row, QLabel* what, const char* button, const char* name) {
  auto* forget = new QPushButton(button);
  forget->setObjectName(name);
  // Push buttons in a QDialog are auto-default, so with the focus on one of these, Enter would
  // press it instead of OK.
  forget->setAutoDefault(false);
  // Both widgets are made without a parent; adding them to the grid hands them to the group box
  // that owns it, which then deletes them.
  grid->addWidget(what, row, 0);
  grid->addWidget(forget, row, 1);
  return forget;
}
}  // namespace

PreferencesDialog::PreferencesDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle("Preferences");
  setObjectName("preferences");

  auto* saving = new QGroupBox("Saving", this);
  confirm_ = new QCheckBox("Confirm saves with a message box", saving);
  confirm_->setObjectName("confirmSaves");
  confirm_->setChecked(ConfirmSaves());
  confirm_->setToolTip("Off: a save or an export is confirmed in the status bar for a few seconds.\n"
                       "Warnings and errors always show their boxes.");
  backups_ = new QSpinBox(saving);
  backups_->setObjectName("keepBackups");
  backups_->setRange(1, kMaxKeepBackups);
  // The range has to be set first: setValue clamps to it, so a stored number outside 1 to
  // kMaxKeepBackups shows as the nearest limit, and OK then stores that limit.
  backups_->setValue(KeepBackups());
  backups_->setToolTip("NAME.bak keeps the image as it was before its first backed-up save and is never\n"
                       "replaced; later backups are NAME.2.bak, NAME.3.bak, ..., of which this many are kept.");
  auto* form = new QFormLayout(saving);
  form->addRow(confirm_);
  form->addRow("Numbered backups to keep:", backups_);

  auto* kept = new QGroupBox("Remembered between runs", this);
  auto* grid = new QGridLayout(kept);
  // Counted once, as the dialog is built; the counts serve both the labels and the enabling of the
  // buttons below.
  const int recent = int(RecentEntries().size());
  const int images = SavedImageAddressCount();
  recentCount_ = new QLabel(Entries(recent, "Recent files: %1 entry", "Recent files: %1 entries"));
  addressCount_ = new QLabel(Entries(images, "Insertion addresses of %1 image", "Insertion addresses of %1 images"));
  clearRecent_ = ForgetRow(grid, 0, recentCount_, "Clear", "clearRecent");
  forgetAddresses_ = ForgetRow(grid, 1, addressCount_, "Forget", "forgetAddresses");
  resetFolders_ = ForgetRow(grid, 2, new QLabel("Folders the file dialogs start in"), "Reset", "resetFolders");
  clearRecent_->setEnabled(recent > 0);
  forgetAddresses_->setEnabled(images > 0);
  // The colour chooser's custom colours are kept too; that dialog itself edits them.
  connect(clearRecent_, &QPushButton::clicked, this, [this] {
    // Nothing is cleared yet. The disabled button and the changed label show that the choice is
    // made; it can be taken back only by cancelling the whole dialog.
    forgetRecent_ = true;
    recentCount_->setText("Recent files: cleared at OK");
    clearRecent_->setEnabled(false);
  });
  connect(forgetAddresses_, &QPushButton::clicked, this, [this] {
    forgetAddressList_ = true;
    addressCount_->setText("Insertion addresses: forgotten at OK");
    forgetAddresses_->setEnabled(false);
  });
  connect(resetFolders_, &QPushButton::clicked, this, [this] {
    // This row has no count to rewrite, so the greyed button alone shows that the reset is
    // pending.
    forgetFolders_ = true;
    resetFolders_->setEnabled(false);
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(saving);
  layout->addWidget(kept);
  layout->addWidget(buttons);
  setFixedSize(sizeHint());
}

// Reached from the OK button because accept is virtual. The settings are written before the base
// call ends the modal loop, so they are already in force when exec returns.
void PreferencesDialog::accept() {
  SetConfirmSaves(confirm_->isChecked());
  SetKeepBackups(backups_->value());
  if (forgetRecent_) ClearRecentEntries();
  if (forgetAddressList_) ClearSavedImageAddresses();
  if (forgetFolders_) ClearLastFolders();
  QDialog::accept();
}

int RunPreferencesDialog(QWidget* owner) {
  PreferencesDialog dialog(owner);
  // Everything other than Accepted, including Escape and the close box, counts as 2.
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace varnel::ui
