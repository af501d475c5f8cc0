/*
 * Lets the user choose what a save puts into the ROM and at which addresses. The constructor
 * copies the caller's SaveOptions into the widgets, and from then on the widgets hold the working
 * state. OK runs accept(), which checks both addresses before it writes anything back through the
 * options_ reference; a refusal goes to ShowProblem() and leaves the dialog open. Cancel writes
 * nothing, so the caller's options change either completely or not at all.
 */
#include "ui/save_rom_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editing/rom_address.h"

namespace varnel::ui {

namespace {
// The parent owns the new box, so the dialog deletes it and no pointer here is freed by hand.
QCheckBox* Box(QWidget* parent, const char* text, bool on, const char* name) {
  auto* box = new QCheckBox(text, parent);
  box->setChecked(on);
  box->setObjectName(name);
  return box;
}
}  // namespace

// Keeps a reference to options, which must therefore outlive the dialog.
SaveRomDialog::SaveRomDialog(QWidget* owner, SaveOptions& options) : QDialog(owner), options_(options) {
  setWindowTitle("Insertion to ROM options");
  setObjectName("DIALOGSAVETOROM");
  auto* insertLabel = new QLabel("Address to insert (in hex)", this);
  auto* continueLabel = new QLabel("Address to continue (in hex)", this);
  insertLabel->setAlignment(Qt::AlignCenter);
  continueLabel->setAlignment(Qt::AlignCenter);
  // Hexadecimal without prefix or padding: 0x1A000 appears as 1A000.
  insert_ = new QLineEdit(QString::asprintf("%X", options.insertAddress), this);
  continue_ = new QLineEdit(QString::asprintf("%X", options.continueAddress), this);
  insert_->setObjectName("insertAddress");
  continue_->setObjectName("continueAddress");
  // Why OK did not take an address; shown only then, while the dialog stays open.
  problem_ = new QLabel(this);
  problem_->setObjectName("addressProblem");
  problem_->setWordWrap(true);
  problem_->hide();

  room_ = Box(this, "Insert Room/Map/Map32", options.insertRoom, "insertRoom");
  linked_ = Box(this, "Insert Linked Room", options.insertLinkedRoom, "insertLinkedRoom");
  linked_->setEnabled(false);  // takes no part in saving
  background_ = Box(this, "Insert Background", options.insertBackground, "insertBackground");
  gfx_ = Box(this, "Insert GFX", options.insertGfx, "insertGfx");
  map16_ = Box(this, "Insert Map_16/Map_Dir", options.insertMap16, "insertMap16");
  palette_ = Box(this, "Insert Palette", options.insertPalette, "insertPalette");
  scratchpad_ = Box(this, "Insert Scratchpad 8x8 Tileset 0x3", options.insertScratchpad, "insertScratchpad");
  optimal_ = Box(this, "Optimal compression (smaller, slower)", options.optimalCompression, "optimalCompression");
  backup_ = Box(this, "Keep a backup before the first save", options.keepBackup, "keepBackup");
  checksum_ = Box(this, "Update the ROM checksum", options.fixChecksum, "fixChecksum");

  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  ok_->setDefault(true);
  // accept() is virtual, so this connection reaches the override below and its address checks,
  // although it names QDialog.
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(insertLabel, 0, 0);
  grid->addWidget(continueLabel, 0, 1);
  grid->addWidget(insert_, 1, 0, Qt::AlignHCenter);
  grid->addWidget(continue_, 1, 1, Qt::AlignHCenter);
  grid->setRowMinimumHeight(2, 8);
  grid->addWidget(room_, 3, 0);
  grid->addWidget(linked_, 3, 1);
  grid->addWidget(background_, 4, 0);
  grid->addWidget(gfx_, 4, 1);
  grid->addWidget(map16_, 5, 0);
  grid->addWidget(palette_, 5, 1);
  grid->addWidget(scratchpad_, 6, 0, 1, 2);
  grid->addWidget(optimal_, 7, 0, 1, 2);
  grid->addWidget(backup_, 8, 0, 1, 2);
  grid->addWidget(checksum_, 9, 0, 1, 2);
  grid->setRowMinimumHeight(10, 8);
  grid->addWidget(ok_, 11, 0, Qt::AlignHCenter);
  grid->addWidget(cancel_, 11, 1, Qt::AlignHCenter);
  const int editWidth = fontMetrics().horizontalAdvance('0') * 12;
  insert_->setFixedWidth(editWidth);
  continue_->setFixedWidth(editWidth);
  // The size is fixed before the problem label joins the grid; the width found here is the one the
  // label is fitted to below.
  setFixedSize(sizeHint());
  // The label takes row 2, the gap beneath the address fields, across both columns. Its fixed
  // width is the dialog's less the margins, so a long reason wraps and makes the dialog taller,
  // not wider.
  grid->addWidget(problem_, 2, 0, 1, 2);
  problem_->setFixedWidth(width() - grid->contentsMargins().left() - grid->contentsMargins().right());
}

// Shows the reason, makes room for it, and selects the refused text so that typing replaces it.
void SaveRomDialog::ShowProblem(QLineEdit* edit, const char* which, const std::string& why) {
  problem_->setText(QString(which) + ": " + QString::fromStdString(why));
  problem_->show();
  QLayout* grid = layout();
  // The layout is recomputed after the text is set and the label shown; otherwise the height asked
  // for next could still be the one without the message.
  grid->activate();
  const int height = grid->hasHeightForWidth() ? grid->totalHeightForWidth(width()) : grid->totalSizeHint().height();
  // The dialog has a fixed size, so it must be resized explicitly. It only grows: a shorter second
  // message keeps the height the first one needed.
  setFixedSize(width(), std::max(height, this->height()));
  edit->setFocus();
  edit->selectAll();
}

void SaveRomDialog::accept() {
  // Both addresses take the tool's forms only and must lie where a save may write: a bad one
  // is said in the dialog, which stays open with nothing stored.
  uint32_t insertAddress = 0, continueAddress = 0;
  // An empty reason means the address was accepted. The result goes into a local, because the
  // second address may still be refused; when both are bad, this one is reported first.
  if (std::string why = ReadInsertAddress(insert_->text().toStdString(), insertAddress); !why.empty())
    return ShowProblem(insert_, "Address to insert", why);
  if (std::string why = ReadInsertAddress(continue_->text().toStdString(), continueAddress); !why.empty())
    return ShowProblem(continue_, "Address to continue", why);
  options_.insertRoom = room_->isChecked();
  // The box is disabled, so the user cannot toggle it and the option normally returns with the
  // value it came in with.
  options_.insertLinkedRoom = linked_->isChecked();
  options_.insertBackground = background_->isChecked();
  options_.insertGfx = gfx_->isChecked();
  options_.insertMap16 = map16_->isChecked();
  options_.insertPalette = palette_->isChecked();
  options_.insertScratchpad = scratchpad_->isChecked();
  options_.optimalCompression = optimal_->isChecked();
  options_.keepBackup = backup_->isChecked();
  options_.fixChecksum = checksum_->isChecked();
  options_.insertAddress = insertAddress;
  options_.continueAddress = continueAddress;
  QDialog::accept();
}

int RunSaveRomDialog(QWidget* owner, SaveOptions& options) {
  SaveRomDialog dialog(owner, options);
  // Escape and the window's close button reject the dialog as well, so they also give 2.
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace varnel::ui
