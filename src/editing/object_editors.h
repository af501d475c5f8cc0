#pragma once
// The registry of object kinds as the editor edits them: per kind its "&Add New" item (command,
// texts), the defaults of a new record and its dialog (template, title, size, controls with their
// identifiers, labels and layout, and how the controls are filled and applied). The Add New menu,
// the commands, the new records and the four dialogs are all built from these rows; no code
// switches on the kind. Rows are in Add New menu order.
//
// Dialog layouts are in dialog units; control texts are keyed by control identifier (a check
// box's text is "1" when checked, else empty).

#include <map>
#include <string>
#include <vector>

#include "editing/object_fields.h"
#include "geometry/geometry.h"
#include "objects/object_kinds.h"
#include "room/room_data.h"

namespace varnel {

struct DialogControl {
  int id;              // edit or check box identifier
  const char* label;   // the label right of an edit field, or the check box's own text
  int labelId;         // the label's identifier (0 for a check box)
  int x, y, w, h;      // dialog units
  bool checkBox = false;
};

struct DialogLayout {
  const char* name;   // the template's name
  const char* title;
  int width, height;  // dialog units
  int deleteId;       // the Delete button's identifier
  int buttonsY;       // OK, Delete and Cancel stand on this line
  std::vector<DialogControl> controls;  // in tab order
};


struct ObjectEditor {
  ObjectKind kind;
  int addCommand;           // CMD_ADD_...
  const char* addText;      // the item's text before the first load
  const char* addRoomText;  // its text once a room was loaded (or failed to load)
  const char* stepName;     // the kind in the Edit menu's step names: "Add Treasure Chest"
  // Writes the values of a new record at header index `record`, placed at `origin` (room
  // pixels); `previous` is the header index of the record before it in the list, or -1.
  void (*writeDefaults)(RoomData& room, int record, int previous, RoomPoint origin);
  DialogLayout dialog;
  // Fill the controls from record `index` (false, nothing filled, when it does not exist) and
  // apply them to it with the rules of the kind (false when it does not exist).
  bool (*load)(const RoomData& room, int index, FieldTexts& texts);
  bool (*apply)(RoomData& room, int index, const FieldTexts& texts);
};

const std::vector<ObjectEditor>& ObjectEditors();
// The row of a kind, or null when the registry has none (nothing is then added or edited).
const ObjectEditor* EditorOf(ObjectKind kind);
// The row of an Add New command, or null.
const ObjectEditor* EditorOfAddCommand(int command);

}  // namespace varnel
