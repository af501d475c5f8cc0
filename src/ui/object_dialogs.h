#pragma once
// The four object dialogs: CHARACTER_START_DIALOG (entrances), EXIT_DIALOG, EVENT_DIALOG and
// CHEST_DIALOG. Each edits one record of the room header in place: OK applies the fields, Delete
// takes the record out of its list, Cancel writes nothing. Results: 1 after OK and Delete, 2
// after Cancel, Escape and the close box.

#include <QDialog>
#include <functional>
#include <map>

#include "editing/object_drag.h"
#include "room/room_data.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace varnel::ui {

inline constexpr int kDialogOk = 1;
inline constexpr int kDialogCancel = 2;

class ObjectDialog : public QDialog {
 public:
  // Fills the fields from record `index` of the kind's list; recordFound() is false when the list
  // has no such record (the dialog then shows empty fields and OK and Delete write nothing).
  // The layout and the load and apply functions are those of the kind's row in `registry`
  // (which must outlive the dialog); a kind without a row gets an empty dialog that finds nothing.
  ObjectDialog(QWidget* owner, RoomData& room, ObjectKind kind, int index,
               const Registry& registry = DefaultRegistry());

  bool recordFound() const { return found_; }
  ObjectKind kind() const { return kind_; }
  // Controls by the identifiers of the dialog's layout (edit 150, button 166, ...); null for
  // identifiers the dialog does not have.
  QLineEdit* field(int id) const;
  QPushButton* button(int id) const;  // 1 OK, 2 Cancel, and the dialog's Delete
  QCheckBox* visibleBox() const { return visible_; }  // CHEST_DIALOG only
  int deleteId() const { return deleteId_; }

  void reject() override;  // Escape and the close box end with 2

 private:
  void Ok();
  void Delete();
  QLineEdit* AddField(int id, const char* label, int labelId, int x, int y, int w, int h);
  void AddButtons(int deleteId, int y);

  RoomData& room_;
  const KindRow* row_;
  ObjectKind kind_;
  int index_;
  bool found_ = false;
  int deleteId_ = 0;
  std::map<int, QLineEdit*> fields_;
  std::map<int, QPushButton*> buttons_;
  QCheckBox* visible_ = nullptr;  // the one check box (CHEST_DIALOG)
  int checkId_ = 0;
};

// What the exit dialog's "Go to Room" button does after the dialog has ended as OK does: follow
// exit `index` of the open room. The button is there only while a handler is set.
void SetGoToRoomHandler(std::function<void(int exitIndex)> handler);

// Runs the kind's dialog modally on record `index`; 2 without showing anything when the record
// does not exist.
int RunObjectDialog(QWidget* owner, RoomData& room, ObjectKind kind, int index,
                    const Registry& registry = DefaultRegistry());

// How the map mouse and the Add New commands open a dialog; tests put their own in its place.
using ObjectDialogRunner = std::function<int(QWidget* owner, RoomData& room, ObjectKind kind, int index)>;

}  // namespace varnel::ui
