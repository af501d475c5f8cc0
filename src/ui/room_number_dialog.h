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

 private:
  uint32_t& roomNumber_;
  QLineEdit* edit_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Runs the dialog modally: 1 after OK (roomNumber updated), 2 after Cancel (unchanged).
int RunRoomNumberDialog(QWidget* owner, uint32_t& roomNumber);

}  // namespace varnel::ui
