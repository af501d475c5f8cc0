/*
 * Moves object records between the room data and maps of texts keyed by control number. Loading
 * formats each field that has a control through the record's field table. Applying sends positions
 * and sizes through the Set functions first, reading the record again from the room between steps,
 * so that each step starts from what the last one really stored; the fields without such a rule
 * follow at the end. The named-field functions only pack or unpack their struct and leave the work
 * to the text functions.
 */
#include "editing/object_fields.h"

#include <algorithm>

#include "objects/edit_rules.h"
#include "objects/object_kinds.h"
#include "objects/object_records.h"

namespace varnel {

namespace {

// Typed positions and sizes far outside the room all end at its edge; capping them keeps the
// sums of the OK steps well inside int.
constexpr uint32_t kLargestCoordinate = 1u << 20;
// The cap is applied while the value is still unsigned, so that a large number cannot turn
// negative in the cast: 4000000000 gives 1048576.
int Coordinate(const std::string& text) {
  return static_cast<int>(std::min(ReadDecimalField(text), kLargestCoordinate));
}

const std::string& Text(const FieldTexts& t, int id) { return FieldText(t, id); }

}  // namespace

// Looks the control up with find, so a missing one adds nothing to the map and yields one shared
// empty string. A reference to a text that was found points into the map and must not outlive it.
const std::string& FieldText(const FieldTexts& t, int id) {
  static const std::string empty;
  auto it = t.find(id);
  return it == t.end() ? empty : it->second;
}

// The value comes in as 32 bits whatever the field's width, and the casts narrow it to what each
// rule takes.
std::string ShowField(FieldForm form, uint32_t v) {
  switch (form) {
    case FieldForm::Decimal: return ShowDecimal(v);
    case FieldForm::Hex: return ShowHex(v);
    case FieldForm::AreaSide: return ShowDecimal(AreaSide(static_cast<uint8_t>(v)));
    case FieldForm::TextPointer: return ShowHex(ChestTextPointer(static_cast<uint16_t>(v)));
    case FieldForm::Visibility: return ChestRecord::IsVisible(static_cast<uint16_t>(v)) ? "1" : "";
  }
  return {};
}

// A typed field as stored, cut to the field's width. Area sides are only ever stored through
// their rule.
uint32_t ReadField(FieldForm form, int width, const std::string& text) {
  // Any width other than 2 counts as one byte: 300 typed into a one-byte decimal field is stored
  // as 300 & 0xFF = 44.
  const uint32_t mask = width == 2 ? 0xFFFF : 0xFF;
  switch (form) {
    case FieldForm::Decimal: return ReadDecimalField(text) & mask;
    case FieldForm::Hex: return ReadHexField32(text) & mask;
    // A typed minus sign stays negative, which stores index 0.
    case FieldForm::TextPointer: return ChestTextIndex(ReadHexField(text));
    // Only emptiness counts, so any typed character means visible, even a 0.
    case FieldForm::Visibility: return text.empty() ? ChestRecord::kChestHidden : ChestRecord::kChestVisible;
    case FieldForm::AreaSide: break;
  }
  return 0;
}

namespace {

// The dialog control of the record's field at `offset`.
template <typename Record>
constexpr int ControlAt(int offset) {
  // The first match in table order wins. An offset that is not in the table gives 0, the number
  // under which LoadFieldTexts stores nothing.
  for (const RecordField<Record>& f : FieldsOf<Record>())
    if (f.offset == offset) return f.control;
  return 0;
}

// The fields the dialog stores as typed, after the rules stored the others.
template <typename Record>
void ApplyPlainFields(RoomData& room, int record, const FieldTexts& t) {
  // The record is read here, after the rules have run, so that the positions they stored are
  // written back unchanged. A copy taken earlier would carry the old ones.
  Record r = Record::Read(room, record);
  ApplyTypedFields(r, t);
  r.Write(room, record);
}

template <typename Record>
bool LoadRecordTexts(const RoomData& room, ObjectKind kind, int index, FieldTexts& t) {
  // LoadTableTexts checks the index against the span's count before it touches t, so a missing
  // record leaves the texts as they were.
  return LoadTableTexts<Record>(room, ObjectRecords(room, kind), index, t);
}

// Exits and events: move, then width, then height. The width and height steps measure from the
// position the move stored, not from the typed one: a typed position that the move had to bring
// into range must not stretch the area.
template <typename Record>
bool ApplyAreaTexts(RoomData& room, ObjectKind kind, int index, const FieldTexts& t) {
  const int record = ObjectRecord(room, kind, index);
  if (record < 0) return false;
  // The four offsets are common to exits and events, but the control numbers are not, so they are
  // looked up in the table of the actual record type.
  const int x = Coordinate(Text(t, ControlAt<Record>(AreaRecord::kX)));
  const int y = Coordinate(Text(t, ControlAt<Record>(AreaRecord::kY)));
  const int w = Coordinate(Text(t, ControlAt<Record>(AreaRecord::kWidth)));
  const int h = Coordinate(Text(t, ControlAt<Record>(AreaRecord::kHeight)));
  Rect s = AreaRecord::Read(room, record).Box();
  // Moving keeps the stored size: with a stored width of 32, a typed x of 100 asks for the edges
  // 100 and 132.
  SetAreaRect(room, record, x, y, x + s.Width(), y + s.Height());
  s = AreaRecord::Read(room, record).Box();
  // Only the right edge is new here. If a typed x of 5000 had been stored as 1000, a width of 32
  // would end at 1032 and not at 5032.
  SetAreaRect(room, record, s.left, s.top, s.left + w, s.bottom);
  s = AreaRecord::Read(room, record).Box();
  // The right edge comes from the record as the width step left it, so a width that the rule
  // changed is not asked for a second time.
  SetAreaRect(room, record, s.left, s.top, s.right, s.top + h);
  ApplyPlainFields<Record>(room, record, t);
  return true;
}

}  // namespace

bool LoadEntranceTexts(const RoomData& room, int index, FieldTexts& t) {
  const int record = ObjectRecord(room, ObjectKind::Entrance, index);
  if (record < 0) return false;
  const EntranceRecord e = EntranceRecord::Read(room, record);
  // This clears the map before filling it, so the two computed sizes below have to come after it.
  LoadFieldTexts(e, t);
  // The scroll box's size, from both ends of the stored range.
  t[kControlScrollWidth] = ShowDecimal(int64_t{e.scrollMaxX} + kScreenWidth - e.scrollMinX);
  // The limits are positions of the screen's corner, so the box is one screen larger than their
  // range: a minimum of 16 and a maximum of 48 show kScreenHeight + 32. The sum is done in 64 bits
  // to stay clear of int overflow.
  t[kControlScrollHeight] = ShowDecimal(int64_t{e.scrollMaxY} + kScreenHeight - e.scrollMinY);
  return true;
}

bool ApplyEntranceTexts(RoomData& room, int index, const FieldTexts& t) {
  const int record = ObjectRecord(room, ObjectKind::Entrance, index);
  if (record < 0) return false;
  SetCharacterStart(room, record, Coordinate(Text(t, kControlCharacterX)), Coordinate(Text(t, kControlCharacterY)));
  SetScreenStart(room, record, Coordinate(Text(t, kControlScreenX)), Coordinate(Text(t, kControlScreenY)));
  const int x = Coordinate(Text(t, kControlScrollX)), y = Coordinate(Text(t, kControlScrollY));
  EntranceRecord s = EntranceRecord::Read(room, record);
  // The maximum keeps its stored distance from the minimum: limits of 10 and 50 with 100 typed ask
  // for 100 and 140.
  SetScrollLimits(room, record, x, y, x + s.scrollMaxX - s.scrollMinX, y + s.scrollMaxY - s.scrollMinY);
  // Width and height measure from the minimum the move stored (as for areas).
  s = EntranceRecord::Read(room, record);
  // Reverses the sum made on loading. A width below one screen asks for a maximum less than the
  // minimum, and SetScrollLimits decides what is stored then.
  SetScrollLimits(room, record, s.scrollMinX, s.scrollMinY,
                  s.scrollMinX + Coordinate(Text(t, kControlScrollWidth)) - kScreenWidth, s.scrollMaxY);
  s = EntranceRecord::Read(room, record);
  // The horizontal limits are passed on as the width step stored them, so only the vertical
  // maximum is new.
  SetScrollLimits(room, record, s.scrollMinX, s.scrollMinY, s.scrollMaxX,
                  s.scrollMinY + Coordinate(Text(t, kControlScrollHeight)) - kScreenHeight);
  return true;
}

bool LoadExitTexts(const RoomData& room, int index, FieldTexts& t) {
  return LoadRecordTexts<ExitRecord>(room, ObjectKind::Exit, index, t);
}
bool ApplyExitTexts(RoomData& room, int index, const FieldTexts& t) {
  return ApplyAreaTexts<ExitRecord>(room, ObjectKind::Exit, index, t);
}
bool LoadEventTexts(const RoomData& room, int index, FieldTexts& t) {
  return LoadRecordTexts<EventRecord>(room, ObjectKind::Event, index, t);
}
bool ApplyEventTexts(RoomData& room, int index, const FieldTexts& t) {
  return ApplyAreaTexts<EventRecord>(room, ObjectKind::Event, index, t);
}
bool LoadChestTexts(const RoomData& room, int index, FieldTexts& t) {
  return LoadRecordTexts<ChestRecord>(room, ObjectKind::Chest, index, t);
}
bool ApplyChestTexts(RoomData& room, int index, const FieldTexts& t) {
  const int record = ObjectRecord(room, ObjectKind::Chest, index);
  if (record < 0) return false;
  SetChestPosition(room, record, Coordinate(Text(t, kControlChestX)), Coordinate(Text(t, kControlChestY)));
  ApplyPlainFields<ChestRecord>(room, record, t);
  return true;
}

// ---- the named fields, over the control texts ----

bool LoadCharacterStartFields(const RoomData& room, int index, CharacterStartFields& f) {
  FieldTexts t;
  if (!LoadEntranceTexts(room, index, t)) return false;
  // The texts go into the struct by position, so they must follow its member order. All are
  // strings, and two exchanged ones would still compile.
  f = {t[kControlCharacterX], t[kControlCharacterY], t[kControlScreenX],     t[kControlScreenY],
       t[kControlScrollX],    t[kControlScrollY],    t[kControlScrollWidth], t[kControlScrollHeight]};
  return true;
}
bool ApplyCharacterStartFields(RoomData& room, int index, const CharacterStartFields& f) {
  // Each control that ApplyEntranceTexts reads needs an entry here: one left out would be read as
  // empty text and stored as 0.
  return ApplyEntranceTexts(room, index,
                            {{kControlCharacterX, f.characterX}, {kControlCharacterY, f.characterY},
                             {kControlScreenX, f.screenX}, {kControlScreenY, f.screenY},
                             {kControlScrollX, f.scrollX}, {kControlScrollY, f.scrollY},
                             {kControlScrollWidth, f.scrollWidth}, {kControlScrollHeight, f.scrollHeight}});
}

bool LoadExitFields(const RoomData& room, int index, ExitFields& f) {
  FieldTexts t;
  if (!LoadExitTexts(room, index, t)) return false;
  // The struct is assigned only after the load succeeded, and again by position, in the order of
  // its members.
  f = {t[kControlExitX],    t[kControlExitY],        t[kControlExitWidth],    t[kControlExitHeight],
       t[kControlExitRoom], t[kControlExitEntrance], t[kControlExitDirection]};
  return true;
}
bool ApplyExitFields(RoomData& room, int index, const ExitFields& f) {
  return ApplyExitTexts(room, index,
                        {{kControlExitX, f.x}, {kControlExitY, f.y}, {kControlExitWidth, f.width},
                         {kControlExitHeight, f.height}, {kControlExitRoom, f.destinationRoom},
                         {kControlExitEntrance, f.destinationEntrance}, {kControlExitDirection, f.direction}});
}

bool LoadEventFields(const RoomData& room, int index, EventFields& f) {
  FieldTexts t;
  if (!LoadEventTexts(room, index, t)) return false;
  f = {t[kControlEventX],      t[kControlEventY],       t[kControlEventWidth],
       t[kControlEventHeight], t[kControlEventOkToRun], t[kControlEventId]};
  return true;
}
bool ApplyEventFields(RoomData& room, int index, const EventFields& f) {
  return ApplyEventTexts(room, index,
                         {{kControlEventX, f.x}, {kControlEventY, f.y}, {kControlEventWidth, f.width},
                          {kControlEventHeight, f.height}, {kControlEventOkToRun, f.okToRun},
                          {kControlEventId, f.eventId}});
}

bool LoadChestFields(const RoomData& room, int index, ChestFields& f) {
  FieldTexts t;
  if (!LoadChestTexts(room, index, t)) return false;
  // The check box travels as text, "1" or empty, and becomes a bool by its emptiness alone.
  f = {t[kControlChestX],        t[kControlChestY],    !t[kControlChestVisible].empty(),
       t[kControlChestUniqueId], t[kControlChestText], t[kControlChestText2]};
  return true;
}
bool ApplyChestFields(RoomData& room, int index, const ChestFields& f) {
  // The bool turns back into the two texts that ReadField tells apart; "0" for a hidden chest
  // would make it visible.
  return ApplyChestTexts(room, index,
                         {{kControlChestX, f.x}, {kControlChestY, f.y}, {kControlChestVisible, f.visible ? "1" : ""},
                          {kControlChestUniqueId, f.uniqueId}, {kControlChestText, f.textPointer},
                          {kControlChestText2, f.textPointer2}});
}

bool DeleteObject(RoomData& room, ObjectKind kind, int index) { return RemoveObject(room, kind, index); }

}  // namespace varnel
