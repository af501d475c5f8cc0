#pragma once
// What the four object dialogs show and what their OK and Delete buttons do, as plain field
// texts so that the logic runs without a window system. Records are addressed by their index
// within the kind's list (SelectedObject).
//
// Decimal fields show and read unsigned decimal numbers; text that is not one reads as 0.
// Hexadecimal fields show upper-case digits without prefix and read a hexadecimal number from
// at most the first 18 characters (editing/field_text.h); text without one reads as 0. Values
// are cut to the width of the record field they go to.

#include <cstdint>
#include <map>
#include <string>

#include "editing/field_text.h"
#include "editing/object_drag.h"
#include "objects/object_kinds.h"
#include "objects/object_records.h"
#include "room/room_data.h"

namespace varnel {

// A dialog's texts (FieldTexts, render/registry.h) are keyed by control identifier
// (objects/object_records.h).

// A field's text as a dialog shows it, and a typed text as the field stores it, cut to the
// field's width (area sides are stored only through their rule: 0 here).
std::string ShowField(FieldForm form, uint32_t value);
uint32_t ReadField(FieldForm form, int width, const std::string& text);
// The text of control `id`, empty when there is none.
const std::string& FieldText(const FieldTexts& texts, int id);

// The texts of every field of `r` that has a control; and the fields with a control that the
// OK stores as typed (not `ruled`), from the texts.
template <typename Record>
void LoadFieldTexts(const Record& r, FieldTexts& texts) {
  texts.clear();
  for (const RecordField<Record>& f : FieldsOf<Record>())
    if (f.control) texts[f.control] = ShowField(f.form, f.Get(r));
}
template <typename Record>
void ApplyTypedFields(Record& r, const FieldTexts& texts) {
  for (const RecordField<Record>& f : FieldsOf<Record>())
    if (f.control && !f.ruled) f.Set(r, ReadField(f.form, f.width(), FieldText(texts, f.control)));
}

// The load and apply of a kind whose dialog stores every field of its table as typed (a kind
// without OK rules), record `index` of `span`: false when it does not exist.
template <typename Record>
bool LoadTableTexts(const RoomData& room, const ObjectSpan& span, int index, FieldTexts& texts) {
  if (index < 0 || index >= span.count) return false;
  LoadFieldTexts(ReadFields<Record>(room, span.Record(index)), texts);
  return true;
}
template <typename Record>
bool ApplyTableTexts(RoomData& room, const ObjectSpan& span, int index, const FieldTexts& texts) {
  if (index < 0 || index >= span.count) return false;
  Record r = ReadFields<Record>(room, span.Record(index));
  ApplyTypedFields(r, texts);
  WriteFields(r, room, span.Record(index));
  return true;
}

// The dialogs' load and apply over control texts, from the records' field tables: load fills
// every control of record `index` (false, nothing filled, when it does not exist); apply stores
// the positions and sizes through their rules in the dialog's order, then the other fields as
// typed (false when the record does not exist).
bool LoadEntranceTexts(const RoomData& room, int index, FieldTexts& texts);
bool ApplyEntranceTexts(RoomData& room, int index, const FieldTexts& texts);
bool LoadExitTexts(const RoomData& room, int index, FieldTexts& texts);
bool ApplyExitTexts(RoomData& room, int index, const FieldTexts& texts);
bool LoadEventTexts(const RoomData& room, int index, FieldTexts& texts);
bool ApplyEventTexts(RoomData& room, int index, const FieldTexts& texts);
bool LoadChestTexts(const RoomData& room, int index, FieldTexts& texts);
bool ApplyChestTexts(RoomData& room, int index, const FieldTexts& texts);

// The same texts by name, for callers that fill a dialog's fields one by one.

// CHARACTER_START_DIALOG: edits 150 to 157.
struct CharacterStartFields {
  std::string characterX, characterY;      // 150, 151
  std::string screenX, screenY;            // 152, 153
  std::string scrollX, scrollY;            // 154, 155: scroll minimum
  std::string scrollWidth, scrollHeight;   // 156, 157: max + screen size - min
};

// EXIT_DIALOG: edits 178 to 184.
struct ExitFields {
  std::string x, y, width, height;  // 178-181, pixels
  std::string destinationRoom;      // 182, hexadecimal
  std::string destinationEntrance;  // 183
  std::string direction;            // 184
};

// EVENT_DIALOG: edits 205 to 210.
struct EventFields {
  std::string x, y, width, height;  // 205-208, pixels
  std::string okToRun;              // 209, hexadecimal
  std::string eventId;              // 210, hexadecimal
};

// CHEST_DIALOG: edits 191, 192, 194-196 and check box 204.
struct ChestFields {
  std::string x, y;                      // 191, 192
  bool visible = true;                   // 204
  std::string uniqueId;                  // 194, hexadecimal
  std::string textPointer, textPointer2; // 195, 196: 0x50C00 + 3 x index, hexadecimal
};

// Filling the fields from record `index`. False (fields left as they are) when the list has no
// such record.
bool LoadCharacterStartFields(const RoomData& room, int index, CharacterStartFields& fields);
bool LoadExitFields(const RoomData& room, int index, ExitFields& fields);
bool LoadEventFields(const RoomData& room, int index, EventFields& fields);
bool LoadChestFields(const RoomData& room, int index, ChestFields& fields);

// OK: the fields applied to record `index` in the dialog's order, each step seeing what the step
// before stored. False when the record does not exist (nothing written).
bool ApplyCharacterStartFields(RoomData& room, int index, const CharacterStartFields& fields);
bool ApplyExitFields(RoomData& room, int index, const ExitFields& fields);
bool ApplyEventFields(RoomData& room, int index, const EventFields& fields);
bool ApplyChestFields(RoomData& room, int index, const ChestFields& fields);

// Delete: the record is taken out of its list.
bool DeleteObject(RoomData& room, ObjectKind kind, int index);

}  // namespace varnel
