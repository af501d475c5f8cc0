/*
 * Builds a modal edit dialog for one object of the room from its registry row: the row's layout
 * places the controls, its load fills them and its apply gets them back on OK. Texts keyed by
 * control id carry the values both ways. OK and Delete both end with kDialogOk, Cancel and closing
 * with kDialogCancel, so the result does not tell an edit from a removal. For exits a further
 * button runs OK and then the handler given to SetGoToRoomHandler.
 */
#include "ui/object_dialogs.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editing/standard_registry.h"
#include "editing/object_fields.h"
#include "ui/tile_dialog_units.h"

namespace varnel::ui {

namespace {
// A static inside the function is built at first use, so the handler can be set at any point of
// start-up. While it is empty exits get no extra button, and a dialog already built does not gain
// one later.
std::function<void(int)>& GoToRoomHandler() {
  static std::function<void(int)> handler;
  return handler;
}
}  // namespace

void SetGoToRoomHandler(std::function<void(int)> handler) { GoToRoomHandler() = std::move(handler); }

ObjectDialog::ObjectDialog(QWidget* owner, RoomData& room, ObjectKind kind, int index, const Registry& registry)
    : QDialog(owner), room_(room), row_(registry.Find(kind)), kind_(kind), index_(index) {
  if (!row_) return;  // a kind without a row: an empty dialog that finds nothing
  const DialogLayout& layout = row_->dialog;
  setObjectName(layout.name);
  setWindowTitle(layout.title);
  setFixedSize(DialogUnits(0, 0, layout.width, layout.height).size());
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  // Controls in tab order.
  for (const DialogControl& c : layout.controls) {
    if (c.checkBox) {
      visible_ = new QCheckBox(QString::fromUtf8(c.label), this);
      visible_->setObjectName(QString("check%1").arg(c.id));
      visible_->setGeometry(DialogUnits(c.x, c.y, c.w, c.h));
      checkId_ = c.id;
    } else {
      AddField(c.id, c.label, c.labelId, c.x, c.y, c.w, c.h);
    }
  }
  FieldTexts texts;
  if ((found_ = row_->load(room, index, texts))) {
    for (const auto& [id, text] : texts)
      if (QLineEdit* edit = field(id)) edit->setText(QString::fromStdString(text));
    // A check box travels as text: non-empty means checked. A missing entry is created empty by
    // the lookup and so reads as unchecked.
    if (visible_) visible_->setChecked(!texts[checkId_].empty());
  }
  AddButtons(layout.deleteId, layout.buttonsY);
  if (kind == ObjectKind::Exit && GoToRoomHandler()) {
    // Follows the exit as its fields now read: they are applied as OK applies them first.
    auto* go = new QPushButton("Go to Room", this);
    go->setObjectName("buttonGoToRoom");
    go->setGeometry(DialogUnits(220, layout.buttonsY, 60, 14));
    go->setAutoDefault(false);
    setFixedWidth(std::max(width(), go->geometry().right() + DialogUnits(8, 0, 0, 0).x()));
    connect(go, &QPushButton::clicked, this, [this] {
      // Ok() ends the dialog, which RunObjectDialog then destroys. The queued call therefore
      // carries copies and is bound to qApp; bound to the dialog, it would be dropped with it.
      const int index = index_;
      std::function<void(int)> follow = GoToRoomHandler();
      Ok();
      // After the caller has committed the dialog's step.
      QMetaObject::invokeMethod(qApp, [follow, index] { follow(index); }, Qt::QueuedConnection);
    });
  }
}
QLineEdit* ObjectDialog::AddField(int id, const char* label, int labelId, int x, int y, int w, int h) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString("edit%1").arg(id));
  edit->setGeometry(DialogUnits(x, y, w, h));
  auto* text = new QLabel(QString::fromUtf8(label), this);
  text->setObjectName(QString("label%1").arg(labelId));
  // Labels stand right of their field; the dialog widens when the font needs more room.
  const QRect cell = DialogUnits(x + w + 4, y, 72, h);
  text->setGeometry(cell.x(), cell.y(), std::max(cell.width(), text->sizeHint().width()), cell.height());
  const int needed = text->geometry().right() + DialogUnits(4, 0, 0, 0).x();
  if (needed > width()) setFixedWidth(needed);
  text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  text->setBuddy(edit);
  fields_[id] = edit;
  return edit;
}

// deleteId has to differ from the OK and Cancel ids, because buttons_ is keyed by id and the
// connections below look the buttons up there.
void ObjectDialog::AddButtons(int deleteId, int y) {
  deleteId_ = deleteId;
  struct ButtonLayout {
    int id;
    const char* text;
    int x;
  };
  const ButtonLayout layouts[] = {{kDialogOk, "OK", 24}, {deleteId, "Delete", 92}, {kDialogCancel, "Cancel", 156}};
  for (const ButtonLayout& s : layouts) {
    auto* b = new QPushButton(s.text, this);
    b->setObjectName(QString("button%1").arg(s.id));
    b->setGeometry(DialogUnits(s.x, y, 50, 14));
    b->setAutoDefault(false);
    buttons_[s.id] = b;
  }
  // Auto-default is off for each button, so Enter in a field means OK.
  buttons_[kDialogOk]->setDefault(true);
  connect(buttons_[kDialogOk], &QPushButton::clicked, this, &ObjectDialog::Ok);
  connect(buttons_[deleteId], &QPushButton::clicked, this, &ObjectDialog::Delete);
  connect(buttons_[kDialogCancel], &QPushButton::clicked, this, [this] { done(kDialogCancel); });
}

// Null for an unknown id; the constructor relies on this to skip loaded texts that have no field.
QLineEdit* ObjectDialog::field(int id) const {
  auto it = fields_.find(id);
  return it == fields_.end() ? nullptr : it->second;
}

QPushButton* ObjectDialog::button(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

void ObjectDialog::Ok() {
  FieldTexts texts;
  for (const auto& [id, edit] : fields_) texts[id] = edit->text().toStdString();
  if (visible_) texts[checkId_] = visible_->isChecked() ? "1" : "";
  if (row_) row_->apply(room_, index_, texts);
  done(kDialogOk);
}

void ObjectDialog::Delete() {
  if (row_) RemoveObject(room_, row_->list, index_);
  done(kDialogOk);
}

// Escape and the window's close button arrive here; the base version would end with
// QDialog::Rejected instead of kDialogCancel.
void ObjectDialog::reject() { done(kDialogCancel); }

// A record that was not found counts as a cancel, with nothing shown; otherwise the call blocks
// until the dialog ends.
int RunObjectDialog(QWidget* owner, RoomData& room, ObjectKind kind, int index, const Registry& registry) {
  ObjectDialog dialog(owner, room, kind, index, registry);
  if (!dialog.recordFound()) return kDialogCancel;
  return dialog.exec();
}

}  // namespace varnel::ui
