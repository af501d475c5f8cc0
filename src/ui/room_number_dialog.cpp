/*
 * Asks for a room number in hexadecimal, starting from the caller's current one. OK keeps two
 * results: the number as typed, and the clamped one that goes to roomNumber_. Cancel leaves the
 * number as it was.
 */
#include "ui/room_number_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editing/field_text.h"

namespace varnel::ui {

RoomNumberDialog::RoomNumberDialog(QWidget* owner, uint32_t& roomNumber)
    : QDialog(owner), roomNumber_(roomNumber) {
  setWindowTitle("Enter Room Number");
  setObjectName("DIALOGGETROOMNUMBER");
  auto* label = new QLabel("Must be between 0 and 1BF", this);
  label->setAlignment(Qt::AlignCenter);
  edit_ = new QLineEdit(QString::asprintf("%X", roomNumber), this);
  edit_->setObjectName("roomNumber");
  // With the old number selected, the first key typed replaces it.
  edit_->selectAll();
  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0, 1, 2);
  grid->addWidget(edit_, 1, 0, 1, 2, Qt::AlignHCenter);
  grid->addWidget(ok_, 2, 0);
  grid->addWidget(cancel_, 2, 1);
  edit_->setFixedWidth(fontMetrics().horizontalAdvance('0') * 12);
  setFixedSize(sizeHint());
}

void RoomNumberDialog::accept() {
  // The raw value is kept apart so the caller can tell when clamping changed it; an entry of 200
  // leaves 0x200 in typed_, above the 1BF limit on the label.
  typed_ = ReadHexField32(edit_->text().toStdString());
  roomNumber_ = ClampRoomNumber(typed_);
  QDialog::accept();
}

int RunRoomNumberDialog(QWidget* owner, uint32_t& roomNumber, uint32_t* typed) {
  RoomNumberDialog dialog(owner, roomNumber);
  if (dialog.exec() != QDialog::Accepted) return 2;
  // Written only after OK; callers that do not need the raw value pass null.
  if (typed) *typed = dialog.typed();
  return 1;
}

}  // namespace varnel::ui
