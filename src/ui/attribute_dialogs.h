#pragma once
// "Adjust 8x8 Attributes" (flips, priority and palette row of one TileWord) and "Adjust 16x16
// Attributes (Map_Dir)" (the four Map_Dir bytes of a 16x16 tile). Both edit a value the caller
// hands in; the caller takes the result only after OK.

#include <QDialog>
#include <array>
#include <cstdint>

#include "editing/attribute_rules.h"

class QCheckBox;
class QLineEdit;
class QComboBox;

namespace varnel::ui {

class Attributes8x8Dialog : public QDialog {
  Q_OBJECT

 public:
  Attributes8x8Dialog(QWidget* owner, uint16_t word);
  uint16_t word() const { return word_; }  // the edited word once accepted
  void accept() override;

  QCheckBox* flipX;
  QCheckBox* flipY;
  QCheckBox* priority;
  QLineEdit* palette;

 private:
  uint16_t word_;
};

class Attributes16x16Dialog : public QDialog {
  Q_OBJECT

 public:
  Attributes16x16Dialog(QWidget* owner, const std::array<uint8_t, 4>& attributes);
  const std::array<uint8_t, 4>& attributes() const { return attributes_; }  // once accepted
  void accept() override;

  QCheckBox* fromAbove;
  QCheckBox* fromLeft;
  QCheckBox* fromRight;
  QCheckBox* fromBelow;
  std::array<QCheckBox*, 3> leftBits;   // "Bit 1 (?)" .. "Bit 3 (?)": byte 0 bits 7, 6, 5
  QCheckBox* event;
  // "Can walk into exit from...": a drop-down of the 16 kinds, which shows them all at once at
  // any font size (a list box of the group's height would need a scroll bar).
  QComboBox* exitKind;
  std::array<QCheckBox*, 4> rightBits;  // "Bit 1 (?)" .. "Bit 4 (?)": byte 1 bits 0 to 3
  QLineEdit* byte3;
  QLineEdit* byte4;

 private:
  std::array<uint8_t, 4> attributes_;
};

// Modal runs: 1 after OK with the target changed, 2 after Cancel with it untouched.
int RunAttributes8x8Dialog(QWidget* owner, uint16_t& word);
int RunAttributes16x16Dialog(QWidget* owner, std::array<uint8_t, 4>& attributes);

}  // namespace varnel::ui
