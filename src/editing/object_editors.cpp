/*
 * Holds one table row per object kind, which ties an Add New command to a writer of default
 * values, a dialog layout and a load and apply pair. Loading turns a field record into texts keyed
 * by control identifier; applying collects the same texts and hands them to object_fields, where
 * they are parsed. A control identifier therefore has to agree in the row's control list, the load
 * function and the apply function. The look-ups at the end return references or pointers into this
 * one table, so callers must not free them.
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

// Control identifiers of the four dialogs.
enum : int {
  // Names without a value count up from the one before: kScrollHeight is 157, kExitDirection 184
  // and kEventId 210. Inserting a name shifts those after it as far as the next explicit value,
  // and one more exit name would take 185, which is already the label identifier of "Exit X".
  kCharacterX = 150, kCharacterY, kScreenX, kScreenY, kScrollX, kScrollY, kScrollWidth, kScrollHeight,
  kExitX = 178, kExitY, kExitWidth, kExitHeight, kExitRoom, kExitEntrance, kExitDirection,
  kChestX = 191, kChestY, kChestUniqueId = 194, kChestText, kChestText2, kChestVisible = 204,
  kEventX = 205, kEventY, kEventWidth, kEventHeight, kEventOkToRun, kEventId,
};

// A control missing from the map reads as an empty text, so for the apply functions it equals an
// emptied field or an unchecked box. The empty string is static because a reference to it is
// returned.
const std::string& Text(const FieldTexts& t, int id) {
  static const std::string empty;
  auto it = t.find(id);
  return it == t.end() ? empty : it->second;
}

// ---- defaults of new records ----

void NewEntrance(RoomData& room, int record, int previous, RoomPoint o) {
  // Write stores the whole record, so fields not assigned below get the defaults of
  // EntranceRecord.
  EntranceRecord e;
  e.screenStartX = e.characterStartX = static_cast<uint16_t>(o.x);
  e.screenStartY = e.characterStartY = static_cast<uint16_t>(o.y);
  if (previous >= 0) {
    // The same scroll limits as the entrance before: the two scroll as one group.
    EntranceRecord last = EntranceRecord::Read(room, previous);
    e.scrollMinX = last.scrollMinX;
    e.scrollMaxX = last.scrollMaxX;
    e.scrollMinY = last.scrollMinY;
    e.scrollMaxY = last.scrollMaxY;
  } else {
    // Without a predecessor, minimum and maximum are equal, which leaves no room to scroll: the
    // limit box is exactly one screen in size, with its corner at the origin.
    e.scrollMinX = e.scrollMaxX = static_cast<uint16_t>(o.x);
    e.scrollMinY = e.scrollMaxY = static_cast<uint16_t>(o.y);
  }
  e.Write(room, record);
}

// Exits and events: width and height bytes stay 0, a 16 x 16 area.
void NewArea(RoomData& room, int record, int, RoomPoint o) {
  // Exits and events can share this writer because an event keeps x and y at the same offsets as
  // an exit. Only these two words are written, so the caller must have zeroed the new record's
  // other bytes beforehand.
  room.header.WriteWord(static_cast<uint32_t>(record + ExitRecord::kX), static_cast<uint16_t>(o.x));
  room.header.WriteWord(static_cast<uint32_t>(record + ExitRecord::kY), static_cast<uint16_t>(o.y));
}

// The unnamed parameter is there to match the writeDefaults signature; a new chest takes nothing
// from the one before it.
void NewChest(RoomData& room, int record, int, RoomPoint o) {
  ChestRecord c;
  c.visibility = ChestRecord::kChestVisible;
  c.x = static_cast<uint16_t>(o.x);
  c.y = static_cast<uint16_t>(o.y);
  c.textIndex = kNewChestTextIndex;
  c.textIndex2 = kNewChestTextIndex2;
  c.Write(room, record);
}

// ---- the dialogs' controls <-> the field records of object_fields.h ----

bool LoadEntrance(const RoomData& room, int index, FieldTexts& t) {
  CharacterStartFields f;
  if (!LoadCharacterStartFields(room, index, f)) return false;
  // The map is replaced as a whole, and only once the record is found, so texts of an earlier
  // dialog don't linger and a failed load leaves t as it was.
  t = {{kCharacterX, f.characterX}, {kCharacterY, f.characterY}, {kScreenX, f.screenX}, {kScreenY, f.screenY},
       {kScrollX, f.scrollX},       {kScrollY, f.scrollY},       {kScrollWidth, f.scrollWidth},
       {kScrollHeight, f.scrollHeight}};
  return true;
}
// The braced values are matched by position, so they must follow the member order of
// CharacterStartFields. All eight are strings, so two swapped entries would still compile and end
// up in each other's fields. The same holds for the strings in the other apply functions.
bool ApplyEntrance(RoomData& room, int index, const FieldTexts& t) {
  return ApplyCharacterStartFields(room, index,
                                   {Text(t, kCharacterX), Text(t, kCharacterY), Text(t, kScreenX), Text(t, kScreenY),
                                    Text(t, kScrollX), Text(t, kScrollY), Text(t, kScrollWidth),
                                    Text(t, kScrollHeight)});
}

bool LoadExit(const RoomData& room, int index, FieldTexts& t) {
  ExitFields f;
  if (!LoadExitFields(room, index, f)) return false;
  t = {{kExitX, f.x},
       {kExitY, f.y},
       {kExitWidth, f.width},
       {kExitHeight, f.height},
       {kExitRoom, f.destinationRoom},
       {kExitEntrance, f.destinationEntrance},
       {kExitDirection, f.direction}};
  return true;
}
bool ApplyExit(RoomData& room, int index, const FieldTexts& t) {
  return ApplyExitFields(room, index,
                         {Text(t, kExitX), Text(t, kExitY), Text(t, kExitWidth), Text(t, kExitHeight),
                          Text(t, kExitRoom), Text(t, kExitEntrance), Text(t, kExitDirection)});
}

bool LoadEvent(const RoomData& room, int index, FieldTexts& t) {
  EventFields f;
  if (!LoadEventFields(room, index, f)) return false;
  t = {{kEventX, f.x},           {kEventY, f.y},           {kEventWidth, f.width},
       {kEventHeight, f.height}, {kEventOkToRun, f.okToRun}, {kEventId, f.eventId}};
  return true;
}
bool ApplyEvent(RoomData& room, int index, const FieldTexts& t) {
  return ApplyEventFields(room, index,
                          {Text(t, kEventX), Text(t, kEventY), Text(t, kEventWidth), Text(t, kEventHeight),
                           Text(t, kEventOkToRun), Text(t, kEventId)});
}

bool LoadChest(const RoomData& room, int index, FieldTexts& t) {
  ChestFields f;
  if (!LoadChestFields(room, index, f)) return false;
  t = {{kChestX, f.x},
       {kChestY, f.y},
       {kChestVisible, f.visible ? "1" : ""},
       {kChestUniqueId, f.uniqueId},
       {kChestText, f.textPointer},
       {kChestText2, f.textPointer2}};
  return true;
}
bool ApplyChest(RoomData& room, int index, const FieldTexts& t) {
  // Any text that isn't empty counts as checked, which fits the "1" or empty text that LoadChest
  // produces.
  return ApplyChestFields(room, index,
                          {Text(t, kChestX), Text(t, kChestY), !Text(t, kChestVisible).empty(),
                           Text(t, kChestUniqueId), Text(t, kChestText), Text(t, kChestText2)});
}

// The four numbers after a title are width, height, Delete button identifier and button line: 248,
// 106, 166, 82 for entrances. In a control, 158, 8, 4, 48, 13 means label identifier 158, position
// 8, 4 and size 48 x 13. Label identifier 114 occurs in three dialogs but never twice in the same
// one. The first row is also the fallback of EditorOf.
const std::vector<ObjectEditor> kEditors = {
    {ObjectKind::Entrance, CMD_ADD_CHARACTER_START, "&Character Start", "&Character Start", &NewEntrance,
     {"CHARACTER_START_DIALOG",
      "Character Start Attributes",
      248, 106, 166, 82,
      {{kCharacterX, "Character Start X", 158, 8, 4, 48, 13},
       {kCharacterY, "Character Start Y", 159, 8, 22, 48, 13},
       {kScreenX, "Screen Start X", 160, 8, 39, 48, 13},
       {kScreenY, "Screen Start Y", 161, 8, 56, 48, 13},
       {kScrollX, "Scroll Limit X", 162, 132, 4, 48, 13},
       {kScrollY, "Scroll Limit Y", 163, 132, 22, 48, 13},
       {kScrollWidth, "Scroll Width", 164, 132, 39, 48, 13},
       {kScrollHeight, "Scroll Height", 165, 132, 56, 48, 13}}},
     &LoadEntrance, &ApplyEntrance},
    {ObjectKind::Exit, CMD_ADD_EXIT, "Screen &Exit Area", "&Screen Exit Area", &NewArea,
     {"EXIT_DIALOG",
      "Exit Attributes",
      239, 105, 190, 82,
      {{kExitX, "Exit X", 185, 8, 4, 48, 13},
       {kExitY, "Exit Y", 186, 8, 22, 48, 13},
       {kExitWidth, "Exit Width", 187, 8, 39, 48, 13},
       {kExitHeight, "Exit Height", 114, 8, 56, 48, 13},
       {kExitRoom, "To Room # (in hex)", 188, 108, 4, 48, 13},
       {kExitEntrance, "To Entrance #", 189, 108, 22, 48, 13},
       {kExitDirection, "Direction", 117, 108, 39, 48, 14}}},
     &LoadExit, &ApplyExit},
    {ObjectKind::Chest, CMD_ADD_CHEST, "&Treasure Chests", "&Treasure Chests", &NewChest,
     {"CHEST_DIALOG",
      "Edit Treasure Chest",
      240, 89, 203, 64,
      {{kChestX, "Chest X", 197, 8, 4, 48, 13},
       {kChestY, "Chest Y", 198, 8, 22, 48, 13},
       {kChestVisible, "Chest is Visible", 0, 8, 43, 76, 9, true},
       {kChestUniqueId, "Unique ID (hex)", 114, 108, 4, 48, 13},
       {kChestText, "Text Pointer (hex)", 201, 108, 22, 48, 13},
       {kChestText2, "Text Pointer 2 (hex)", 202, 108, 39, 48, 14}}},
     &LoadChest, &ApplyChest},
    {ObjectKind::Event, CMD_ADD_EVENT, "E&vent Area", "E&vent Area", &NewArea,
     {"EVENT_DIALOG",
      "Edit Event Properties",
      226, 91, 117, 64,
      {{kEventX, "Event X", 211, 8, 4, 48, 13},
       {kEventY, "Event Y", 212, 8, 22, 48, 13},
       {kEventWidth, "Event Width", 213, 124, 5, 48, 14},
       {kEventHeight, "Event Height", 214, 124, 23, 48, 14},
       {kEventOkToRun, "Ok to run (in hex)", 114, 8, 39, 48, 13},
       {kEventId, "ID # (in hex)", 215, 124, 40, 48, 14}}},
     &LoadEvent, &ApplyEvent},
};

}  // namespace

// The table is filled during static initialisation, so initialisers of globals in other source
// files must not call this: they may run before it is built.
const std::vector<ObjectEditor>& ObjectEditors() { return kEditors; }

const ObjectEditor& EditorOf(ObjectKind kind) {
  for (const ObjectEditor& e : kEditors)
    if (e.kind == kind) return e;
  // A reference can't be null, so a kind without a row gets the entrance editor.
  return kEditors.front();
}

const ObjectEditor* EditorOfAddCommand(int command) {
  for (const ObjectEditor& e : kEditors)
    if (e.addCommand == command) return &e;
  // Null tells the caller that the command isn't one of the Add New commands.
  return nullptr;
}

}  // namespace varnel
