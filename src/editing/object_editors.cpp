/*
 * Holds one table row per object kind, tying its Add New command to the function that writes a new
 * record's values, the dialog layout and the functions that fill and apply the controls. Callers
 * find a row by kind or by command and then work through its pointers, so a further kind needs a
 * row here rather than new branches. The table is built during static initialisation, so
 * initialisers in other source files must not rely on it.
 */
#include "editing/object_editors.h"

#include "editing/object_fields.h"
#include "objects/object_records.h"
#include "render/command_ids.h"

namespace varnel {

namespace {

// The text indices a new chest starts with.
constexpr uint16_t kNewChestTextIndex = 0x0CA9;
constexpr uint16_t kNewChestTextIndex2 = 0x0D0D;

// ---- defaults of new records ----

void NewEntrance(RoomData& room, int record, int previous, RoomPoint o) {
  // Character and screen start begin at the same point; fields not set here keep the defaults of
  // EntranceRecord.
  EntranceRecord e;
  e.screenStartX = e.characterStartX = static_cast<uint16_t>(o.x);
  e.screenStartY = e.characterStartY = static_cast<uint16_t>(o.y);
  // FindScrollGroupEnd compares neighbours by these four values, so copying them is what joins the
  // new entrance to the run.
  if (previous >= 0) {
    // The same scroll limits as the entrance before: the two scroll as one group.
    EntranceRecord last = EntranceRecord::Read(room, previous);
    e.scrollMinX = last.scrollMinX;
    e.scrollMaxX = last.scrollMaxX;
    e.scrollMinY = last.scrollMinY;
    e.scrollMaxY = last.scrollMaxY;
  } else {
    // Without a predecessor, minimum and maximum coincide and the scroll range is zero in both
    // directions.
    e.scrollMinX = e.scrollMaxX = static_cast<uint16_t>(o.x);
    e.scrollMinY = e.scrollMaxY = static_cast<uint16_t>(o.y);
  }
  e.Write(room, record);
}

// Exits and events: width and height bytes stay 0, a 16 x 16 area.
void NewArea(RoomData& room, int record, int, RoomPoint o) {
  // Reads the record first and changes just x and y. The remaining bytes are written back as
  // found, so the zero size depends on the caller handing over a cleared record.
  AreaRecord area = AreaRecord::Read(room, record);
  area.x = static_cast<uint16_t>(o.x);
  area.y = static_cast<uint16_t>(o.y);
  area.Write(room, record);
}

// Starts from a fresh ChestRecord instead of reading the header, so fields not named here get that
// type's defaults whatever bytes the record held.
void NewChest(RoomData& room, int record, int, RoomPoint o) {
  ChestRecord c;
  c.visibility = ChestRecord::kChestVisible;
  c.x = static_cast<uint16_t>(o.x);
  c.y = static_cast<uint16_t>(o.y);
  c.textIndex = kNewChestTextIndex;
  c.textIndex2 = kNewChestTextIndex2;
  c.Write(room, record);
}

// Values are matched to ObjectEditor, DialogLayout and DialogControl by position, so reordering
// fields there means reordering the rows. In the first row 248 and 106 are the dialog's size, 166
// the Delete button's identifier and 82 the line of the buttons. Label identifiers need to differ
// within one dialog only: 114 appears in three of them.
const std::vector<ObjectEditor> kEditors = {
    {ObjectKind::Entrance, CMD_ADD_CHARACTER_START, "&Character Start", "&Character Start", "Character Start", &NewEntrance,
     {"CHARACTER_START_DIALOG",
      "Character Start Attributes",
      248, 106, 166, 82,
      {{kControlCharacterX, "Character Start X", 158, 8, 4, 48, 13},
       {kControlCharacterY, "Character Start Y", 159, 8, 22, 48, 13},
       {kControlScreenX, "Screen Start X", 160, 8, 39, 48, 13},
       {kControlScreenY, "Screen Start Y", 161, 8, 56, 48, 13},
       {kControlScrollX, "Scroll Limit X", 162, 132, 4, 48, 13},
       {kControlScrollY, "Scroll Limit Y", 163, 132, 22, 48, 13},
       {kControlScrollWidth, "Scroll Width", 164, 132, 39, 48, 13},
       {kControlScrollHeight, "Scroll Height", 165, 132, 56, 48, 13}}},
     &LoadEntranceTexts, &ApplyEntranceTexts},
    {ObjectKind::Exit, CMD_ADD_EXIT, "Screen &Exit Area", "&Screen Exit Area", "Exit Area", &NewArea,
     {"EXIT_DIALOG",
      "Exit Attributes",
      239, 105, 190, 82,
      {{kControlExitX, "Exit X", 185, 8, 4, 48, 13},
       {kControlExitY, "Exit Y", 186, 8, 22, 48, 13},
       {kControlExitWidth, "Exit Width", 187, 8, 39, 48, 13},
       {kControlExitHeight, "Exit Height", 114, 8, 56, 48, 13},
       {kControlExitRoom, "To Room # (in hex)", 188, 108, 4, 48, 13},
       {kControlExitEntrance, "To Entrance #", 189, 108, 22, 48, 13},
       {kControlExitDirection, "Direction", 117, 108, 39, 48, 14}}},
     &LoadExitTexts, &ApplyExitTexts},
    {ObjectKind::Chest, CMD_ADD_CHEST, "&Treasure Chests", "&Treasure Chests", "Treasure Chest", &NewChest,
     {"CHEST_DIALOG",
      "Edit Treasure Chest",
      240, 89, 203, 64,
      {{kControlChestX, "Chest X", 197, 8, 4, 48, 13},
       {kControlChestY, "Chest Y", 198, 8, 22, 48, 13},
       {kControlChestVisible, "Chest is Visible", 0, 8, 43, 76, 9, true},
       {kControlChestUniqueId, "Unique ID (hex)", 114, 108, 4, 48, 13},
       {kControlChestText, "Text Pointer (hex)", 201, 108, 22, 48, 13},
       {kControlChestText2, "Text Pointer 2 (hex)", 202, 108, 39, 48, 14}}},
     &LoadChestTexts, &ApplyChestTexts},
    {ObjectKind::Event, CMD_ADD_EVENT, "E&vent Area", "E&vent Area", "Event Area", &NewArea,
     {"EVENT_DIALOG",
      "Edit Event Properties",
      226, 91, 117, 64,
      {{kControlEventX, "Event X", 211, 8, 4, 48, 13},
       {kControlEventY, "Event Y", 212, 8, 22, 48, 13},
       {kControlEventWidth, "Event Width", 213, 124, 5, 48, 14},
       {kControlEventHeight, "Event Height", 214, 124, 23, 48, 14},
       {kControlEventOkToRun, "Ok to run (in hex)", 114, 8, 39, 48, 13},
       {kControlEventId, "ID # (in hex)", 215, 124, 40, 48, 14}}},
     &LoadEventTexts, &ApplyEventTexts},
};

}  // namespace

const std::vector<ObjectEditor>& ObjectEditors() { return kEditors; }

// The pointer leads into the constant table, which does not grow or move, so callers may keep it
// but must not free it.
const ObjectEditor* EditorOf(ObjectKind kind) {
  for (const ObjectEditor& e : kEditors)
    if (e.kind == kind) return &e;
  return nullptr;
}

// Null also serves as the answer for commands that add no object, so test the result before use.
const ObjectEditor* EditorOfAddCommand(int command) {
  for (const ObjectEditor& e : kEditors)
    if (e.addCommand == command) return &e;
  return nullptr;
}

}  // namespace varnel
