/*
 * Builds two modal attribute dialogs from fixed coordinates and turns their controls into packed
 * values and back. A constructor unpacks the value it is given into fields and shows them;
 * accept() packs the controls into the dialog's own copy. The Run functions copy that back to the
 * caller only when exec() reports acceptance, so leaving in another way changes nothing. The small
 * helpers at the top place each control and give it its object name.
 */
#include "ui/attribute_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "ui/tile_dialog_units.h"

namespace varnel::ui {

namespace {

// Positions are dialog units, which DialogUnits turns into pixels. setParent makes the parent the
// owner, so the pointers kept in the dialogs are not deleted by hand. Returning W* spares the
// callers a cast.
template <typename W>
W* Place(QWidget* parent, W* widget, int x, int y, int w, int h, const char* name) {
  widget->setParent(parent);
  widget->setGeometry(DialogUnits(x, y, w, h));
  widget->setObjectName(name);
  return widget;
}

QCheckBox* Check(QWidget* parent, const char* text, int x, int y, int w, int h, const char* name) {
  return Place(parent, new QCheckBox(QString::fromUtf8(text)), x, y, w, h, name);
}

// Labels get an empty object name, so they can't be found by name. The vertical centring is added
// here; callers choose only the horizontal side.
QLabel* Label(QWidget* parent, const char* text, int x, int y, int w, int h, Qt::Alignment align) {
  auto* label = Place(parent, new QLabel(QString::fromUtf8(text)), x, y, w, h, "");
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

QPushButton* Button(QDialog* dialog, const char* text, int x, int y, const char* name, bool ok) {
  auto* button = Place(dialog, new QPushButton(QString::fromUtf8(text)), x, y, 50, 14, name);
  // QDialog::accept is virtual, so a click on OK runs the override that packs the controls, not
  // just the base version.
  QObject::connect(button, &QPushButton::clicked, dialog, ok ? &QDialog::accept : &QDialog::reject);
  return button;
}

void Frame(QDialog* dialog, const char* caption, int w, int h) {
  dialog->setWindowTitle(QString::fromUtf8(caption));
  // The size is fixed because the controls are placed by coordinates with no layout, and wouldn't
  // follow a resize.
  dialog->setFixedSize(DialogUnits(0, 0, w, h).size());
  dialog->setModal(true);
  dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

}  // namespace

// word_ starts as the value passed in, so word() returns the unedited word until accept() has run.
Attributes8x8Dialog::Attributes8x8Dialog(QWidget* owner, uint16_t word) : QDialog(owner), word_(word) {
  Frame(this, "Adjust 8x8 Attributes", 150, 110);
  setObjectName("DIALOG8x8");
  Place(this, new QGroupBox("Tile Data"), 8, 4, 132, 68, "tileData");
  flipX = Check(this, "Flip X", 20, 17, 56, 13, "flipX");
  flipY = Check(this, "Flip Y", 20, 30, 60, 17, "flipY");
  priority = Check(this, "Layer Priority", 20, 47, 60, 12, "priority");
  Label(this, "Palette (1-7)", 88, 17, 44, 9, Qt::AlignLeft);
  palette = Place(this, new QLineEdit("1"), 96, 30, 24, 14, "palette");
  // Lets in digits only, but also an empty field and numbers outside 1 to 7; the text goes to
  // FieldsToTileWord as typed.
  palette->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), palette));
  auto* ok = Button(this, "&OK", 8, 86, "ok", true);
  ok->setDefault(true);
  Button(this, "&Cancel", 88, 86, "cancel", false);

  // Runs once all controls exist, and replaces the palette field's initial "1" with the row taken
  // from the word.
  TileWordFields f = TileWordToFields(word);
  flipX->setChecked(f.flipX);
  flipY->setChecked(f.flipY);
  priority->setChecked(f.priority);
  palette->setText(QString::fromStdString(f.palette));
}

void Attributes8x8Dialog::accept() {
  // The initializer goes by position, so its order has to match the members of TileWordFields; two
  // swapped flags would still compile.
  TileWordFields f{flipX->isChecked(), flipY->isChecked(), priority->isChecked(), palette->text().toStdString()};
  // The old word goes in with the fields because the dialog shows only some of its bits. It is
  // stored before QDialog::accept(), which emits the accepted signal, so a slot already sees the
  // new value.
  word_ = FieldsToTileWord(word_, f);
  QDialog::accept();
}

Attributes16x16Dialog::Attributes16x16Dialog(QWidget* owner, const std::array<uint8_t, 4>& attributes)
    : QDialog(owner), attributes_(attributes) {
  Frame(this, "Adjust 16x16 Attributes (Map_Dir)", 341, 153);
  setObjectName("DIALOG16x16");
  // Each group box is made before the controls inside it, so they lie above it and stay clickable.
  Place(this, new QGroupBox("Can't walk through tile from..."), 8, 4, 152, 76, "walkGroup");
  // The four direction boxes stand in a cross and have no text of their own; a separate label
  // names each one.
  Label(this, "Above", 40, 17, 36, 9, Qt::AlignHCenter);
  fromAbove = Check(this, "", 52, 28, 12, 10, "fromAbove");
  Label(this, "Left", 12, 37, 24, 10, Qt::AlignRight);
  fromLeft = Check(this, "", 40, 37, 12, 10, "fromLeft");
  fromRight = Check(this, "", 64, 37, 12, 10, "fromRight");
  Label(this, "Right", 76, 37, 28, 9, Qt::AlignLeft);
  fromBelow = Check(this, "", 52, 46, 12, 10, "fromBelow");
  Label(this, "Below", 44, 60, 28, 9, Qt::AlignHCenter);
  leftBits[0] = Check(this, "Bit 1 (?)", 104, 19, 48, 13, "leftBit1");
  leftBits[1] = Check(this, "Bit 2 (?)", 104, 32, 48, 13, "leftBit2");
  leftBits[2] = Check(this, "Bit 3 (?)", 104, 45, 48, 14, "leftBit3");
  event = Check(this, "Event", 104, 58, 48, 13, "event");
  Place(this, new QGroupBox("Can walk into exit from..."), 180, 4, 152, 76, "exitGroup");
  exitKind = Place(this, new QComboBox, 192, 20, 78, 14, "exitKind");
  // The items are added in table order, so the row index is itself the exit kind that the fields
  // hold. Sorting or filtering the list would break that.
  for (const char* name : kExitKindNames) exitKind->addItem(QString::fromUtf8(name));
  exitKind->setMaxVisibleItems(kExitKindCount);
  // At least as wide as its longest kind with the arrow, whatever the font and style.
  exitKind->resize(exitKind->size().expandedTo(exitKind->sizeHint()));
  rightBits[0] = Check(this, "Bit 1 (?)", 276, 18, 48, 14, "rightBit1");
  rightBits[1] = Check(this, "Bit 2 (?)", 276, 31, 48, 13, "rightBit2");
  rightBits[2] = Check(this, "Bit 3 (?)", 276, 44, 48, 14, "rightBit3");
  rightBits[3] = Check(this, "Bit 4 (?)", 276, 57, 48, 13, "rightBit4");
  Place(this, new QGroupBox("Map_Dir Unknown"), 80, 84, 176, 40, "unknownGroup");
  byte3 = Place(this, new QLineEdit, 100, 100, 28, 14, "byte3");
  Label(this, "Byte 3", 136, 103, 40, 10, Qt::AlignLeft);
  byte4 = Place(this, new QLineEdit, 176, 100, 28, 14, "byte4");
  Label(this, "Byte 4", 216, 103, 36, 10, Qt::AlignLeft);
  Button(this, "OK", 108, 132, "ok", true);
  Button(this, "Cancel", 184, 132, "cancel", false);

  // Has to follow the filling of the drop-down: setCurrentIndex has no effect on a combo box
  // without items.
  MapDirFields f = MapDirToFields(attributes);
  fromRight->setChecked(f.fromRight);
  fromLeft->setChecked(f.fromLeft);
  fromBelow->setChecked(f.fromBelow);
  fromAbove->setChecked(f.fromAbove);
  event->setChecked(f.event);
  for (size_t i = 0; i < 3; ++i) leftBits[i]->setChecked(f.leftBits[i]);
  exitKind->setCurrentIndex(f.exitKind);
  for (size_t i = 0; i < 4; ++i) rightBits[i]->setChecked(f.rightBits[i]);
  byte3->setText(QString::fromStdString(f.byte3));
  byte4->setText(QString::fromStdString(f.byte4));
}

void Attributes16x16Dialog::accept() {
  // Unlike the 8x8 dialog, this builds the four bytes from the fields alone, without the old
  // value. Whatever MapDirFields doesn't carry is lost on OK, so a new field needs a line both
  // here and in the constructor.
  MapDirFields f;
  f.fromRight = fromRight->isChecked();
  f.fromLeft = fromLeft->isChecked();
  f.fromBelow = fromBelow->isChecked();
  f.fromAbove = fromAbove->isChecked();
  f.event = event->isChecked();
  for (size_t i = 0; i < 3; ++i) f.leftBits[i] = leftBits[i]->isChecked();
  // A drop-down always has one kind chosen once one was; fall back to the first.
  f.exitKind = exitKind->currentIndex() < 0 ? 0 : exitKind->currentIndex();
  for (size_t i = 0; i < 4; ++i) f.rightBits[i] = rightBits[i]->isChecked();
  f.byte3 = byte3->text().toStdString();
  f.byte4 = byte4->text().toStdString();
  attributes_ = FieldsToMapDir(f);
  QDialog::accept();
}

// Escape and the close box end in reject() as well, so they return 2 just like Cancel.
int RunAttributes8x8Dialog(QWidget* owner, uint16_t& word) {
  Attributes8x8Dialog dialog(owner, word);
  if (dialog.exec() != QDialog::Accepted) return 2;
  word = dialog.word();
  return 1;
}

// The dialog works on its own copy of the four bytes; the caller's array is assigned as a whole
// after OK.
int RunAttributes16x16Dialog(QWidget* owner, std::array<uint8_t, 4>& attributes) {
  Attributes16x16Dialog dialog(owner, attributes);
  if (dialog.exec() != QDialog::Accepted) return 2;
  attributes = dialog.attributes();
  return 1;
}

}  // namespace varnel::ui
