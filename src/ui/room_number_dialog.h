#pragma once
// "Enter Room Number": asks for the room to open from the ROM.

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace varnel::ui {

class RoomNumberDialog : public QDialog {
 public:
  // Shows roomNumber in upper-case hexadecimal; OK stores the parsed and clamped value there.
  RoomNumberDialog(QWidget* owner, uint32_t& roomNumber);
  QLineEdit* edit() const { return edit_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  void accept() override;
  // The number as entered, before it was brought into range (after OK).
  uint32_t typed() const { return typed_; }

 private:
  uint32_t& roomNumber_;
  uint32_t typed_ = 0;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Runs the dialog modally: 1 after OK (roomNumber updated; `typed`, when given, the number as
// entered), 2 after Cancel (unchanged).
int RunRoomNumberDialog(QWidget* owner, uint32_t& roomNumber, uint32_t* typed = nullptr);

}  // namespace varnel::ui
