#include "ui/object_dialogs.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editing/object_fields.h"
#include "ui/tile_dialog_units.h"

namespace varnel::ui {

namespace {

struct DialogFrame {
  const char* name;   // the template's name, kept as the object name
  const char* title;
  int width, height;  // dialog units
  int deleteId;
  int buttonsY;
};

DialogFrame FrameOf(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Entrance: return {"CHARACTER_START_DIALOG", "Character Start Attributes", 248, 106, 166, 82};
    case ObjectKind::Exit: return {"EXIT_DIALOG", "Exit Attributes", 239, 105, 190, 82};
    case ObjectKind::Event: return {"EVENT_DIALOG", "Edit Event Properties", 226, 91, 117, 64};
    case ObjectKind::Chest: return {"CHEST_DIALOG", "Edit Treasure Chest", 240, 89, 203, 64};
  }
  return {"CHEST_DIALOG", "Edit Treasure Chest", 240, 89, 203, 64};
}

// Edit identifiers of each dialog.
enum : int {
  kCharacterX = 150, kCharacterY, kScreenX, kScreenY, kScrollX, kScrollY, kScrollWidth, kScrollHeight,
  kExitX = 178, kExitY, kExitWidth, kExitHeight, kExitRoom, kExitEntrance, kExitDirection,
  kChestX = 191, kChestY, kChestUniqueId = 194, kChestText, kChestText2, kChestVisible = 204,
  kEventX = 205, kEventY, kEventWidth, kEventHeight, kEventOkToRun, kEventId,
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

ObjectDialog::ObjectDialog(QWidget* owner, RoomData& room, ObjectKind kind, int index)
    : QDialog(owner), room_(room), kind_(kind), index_(index) {
  const DialogFrame frame = FrameOf(kind);
  setObjectName(frame.name);
  setWindowTitle(frame.title);
  setFixedSize(DialogUnits(0, 0, frame.width, frame.height).size());
  setModal(true);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  switch (kind) {
    case ObjectKind::Entrance: {
      AddField(kCharacterX, "Character Start X", 158, 8, 4, 48, 13);
      AddField(kCharacterY, "Character Start Y", 159, 8, 22, 48, 13);
      AddField(kScreenX, "Screen Start X", 160, 8, 39, 48, 13);
      AddField(kScreenY, "Screen Start Y", 161, 8, 56, 48, 13);
      AddField(kScrollX, "Scroll Limit X", 162, 132, 4, 48, 13);
      AddField(kScrollY, "Scroll Limit Y", 163, 132, 22, 48, 13);
      AddField(kScrollWidth, "Scroll Width", 164, 132, 39, 48, 13);
      AddField(kScrollHeight, "Scroll Height", 165, 132, 56, 48, 13);
      CharacterStartFields f;
      if ((found_ = LoadCharacterStartFields(room, index, f))) {
        fields_[kCharacterX]->setText(Q(f.characterX));
        fields_[kCharacterY]->setText(Q(f.characterY));
        fields_[kScreenX]->setText(Q(f.screenX));
        fields_[kScreenY]->setText(Q(f.screenY));
        fields_[kScrollX]->setText(Q(f.scrollX));
        fields_[kScrollY]->setText(Q(f.scrollY));
        fields_[kScrollWidth]->setText(Q(f.scrollWidth));
        fields_[kScrollHeight]->setText(Q(f.scrollHeight));
      }
      break;
    }
    case ObjectKind::Exit: {
      AddField(kExitX, "Exit X", 185, 8, 4, 48, 13);
      AddField(kExitY, "Exit Y", 186, 8, 22, 48, 13);
      AddField(kExitWidth, "Exit Width", 187, 8, 39, 48, 13);
      AddField(kExitHeight, "Exit Height", 114, 8, 56, 48, 13);
      AddField(kExitRoom, "To Room # (in hex)", 188, 108, 4, 48, 13);
      AddField(kExitEntrance, "To Entrance #", 189, 108, 22, 48, 13);
      AddField(kExitDirection, "Direction", 117, 108, 39, 48, 14);
      ExitFields f;
      if ((found_ = LoadExitFields(room, index, f))) {
        fields_[kExitX]->setText(Q(f.x));
        fields_[kExitY]->setText(Q(f.y));
        fields_[kExitWidth]->setText(Q(f.width));
        fields_[kExitHeight]->setText(Q(f.height));
        fields_[kExitRoom]->setText(Q(f.destinationRoom));
        fields_[kExitEntrance]->setText(Q(f.destinationEntrance));
        fields_[kExitDirection]->setText(Q(f.direction));
      }
      break;
    }
    case ObjectKind::Event: {
      AddField(kEventX, "Event X", 211, 8, 4, 48, 13);
      AddField(kEventY, "Event Y", 212, 8, 22, 48, 13);
      AddField(kEventWidth, "Event Width", 213, 124, 5, 48, 14);
      AddField(kEventHeight, "Event Height", 214, 124, 23, 48, 14);
      AddField(kEventOkToRun, "Ok to run (in hex)", 114, 8, 39, 48, 13);
      AddField(kEventId, "ID # (in hex)", 215, 124, 40, 48, 14);
      EventFields f;
      if ((found_ = LoadEventFields(room, index, f))) {
        fields_[kEventX]->setText(Q(f.x));
        fields_[kEventY]->setText(Q(f.y));
        fields_[kEventWidth]->setText(Q(f.width));
        fields_[kEventHeight]->setText(Q(f.height));
        fields_[kEventOkToRun]->setText(Q(f.okToRun));
        fields_[kEventId]->setText(Q(f.eventId));
      }
      break;
    }
    case ObjectKind::Chest: {
      AddField(kChestX, "Chest X", 197, 8, 4, 48, 13);
      AddField(kChestY, "Chest Y", 198, 8, 22, 48, 13);
      visible_ = new QCheckBox("Chest is Visible", this);
      visible_->setObjectName("check204");
      visible_->setGeometry(DialogUnits(8, 43, 76, 9));
      AddField(kChestUniqueId, "Unique ID (hex)", 114, 108, 4, 48, 13);
      AddField(kChestText, "Text Pointer (hex)", 201, 108, 22, 48, 13);
      AddField(kChestText2, "Text Pointer 2 (hex)", 202, 108, 39, 48, 14);
      // Tab order follows the layout: the check box comes after the fields of its column.
      setTabOrder(fields_[kChestY], visible_);
      setTabOrder(visible_, fields_[kChestUniqueId]);
      ChestFields f;
      if ((found_ = LoadChestFields(room, index, f))) {
        fields_[kChestX]->setText(Q(f.x));
        fields_[kChestY]->setText(Q(f.y));
        visible_->setChecked(f.visible);
        fields_[kChestUniqueId]->setText(Q(f.uniqueId));
        fields_[kChestText]->setText(Q(f.textPointer));
        fields_[kChestText2]->setText(Q(f.textPointer2));
      }
      break;
    }
  }
  AddButtons(frame.deleteId, frame.buttonsY);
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
  buttons_[kDialogOk]->setDefault(true);
  connect(buttons_[kDialogOk], &QPushButton::clicked, this, &ObjectDialog::Ok);
  connect(buttons_[deleteId], &QPushButton::clicked, this, &ObjectDialog::Delete);
  connect(buttons_[kDialogCancel], &QPushButton::clicked, this, [this] { done(kDialogCancel); });
}

QLineEdit* ObjectDialog::field(int id) const {
  auto it = fields_.find(id);
  return it == fields_.end() ? nullptr : it->second;
}

QPushButton* ObjectDialog::button(int id) const {
  auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

std::string ObjectDialog::Text(int id) const {
  QLineEdit* edit = field(id);
  return edit ? edit->text().toStdString() : std::string();
}

void ObjectDialog::Ok() {
  switch (kind_) {
    case ObjectKind::Entrance:
      ApplyCharacterStartFields(room_, index_,
                                {Text(kCharacterX), Text(kCharacterY), Text(kScreenX), Text(kScreenY),
                                 Text(kScrollX), Text(kScrollY), Text(kScrollWidth), Text(kScrollHeight)});
      break;
    case ObjectKind::Exit:
      ApplyExitFields(room_, index_,
                      {Text(kExitX), Text(kExitY), Text(kExitWidth), Text(kExitHeight), Text(kExitRoom),
                       Text(kExitEntrance), Text(kExitDirection)});
      break;
    case ObjectKind::Event:
      ApplyEventFields(room_, index_,
                       {Text(kEventX), Text(kEventY), Text(kEventWidth), Text(kEventHeight), Text(kEventOkToRun),
                        Text(kEventId)});
      break;
    case ObjectKind::Chest:
      ApplyChestFields(room_, index_,
                       {Text(kChestX), Text(kChestY), visible_->isChecked(), Text(kChestUniqueId), Text(kChestText),
                        Text(kChestText2)});
      break;
  }
  done(kDialogOk);
}

void ObjectDialog::Delete() {
  DeleteObject(room_, kind_, index_);
  done(kDialogOk);
}

void ObjectDialog::reject() { done(kDialogCancel); }

int RunObjectDialog(QWidget* owner, RoomData& room, ObjectKind kind, int index) {
  ObjectDialog dialog(owner, room, kind, index);
  if (!dialog.recordFound()) return kDialogCancel;
  return dialog.exec();
}

}  // namespace varnel::ui
