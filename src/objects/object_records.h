#pragma once
// The four kinds of object record the editor shows and edits, as they lie in the room header's
// lists. Every field offset is named here once; positions are room pixels, unsigned 16-bit
// little-endian. A record is addressed by its header index (list start + index x size).

#include <cstdint>
#include <span>

#include "geometry/geometry.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel {

inline constexpr int kScreenWidth = 256;   // the game's screen, the screen start box
inline constexpr int kScreenHeight = 224;
inline constexpr int kMaxScreenX = kRoomPixels - kScreenWidth;    // 1792
inline constexpr int kMaxScreenY = kRoomPixels - kScreenHeight;   // 1824
inline constexpr int kMaxPointPosition = kRoomPixels - 16;        // 2032: a 16 x 16 square inside the room

// Entrance list, field 7: counted, no terminator; runs up to the start of the exit list.
struct EntranceRecord {
  static constexpr int kField = kFieldEntrances;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 16
  static constexpr int kScreenStartX = 0;      // 16 bits: screen's top-left corner, 0..1792
  static constexpr int kScreenStartY = 2;      // 16 bits: 0..1824
  static constexpr int kCharacterStartX = 4;   // 16 bits: top-left of the 16 x 16 start square, 0..2032
  static constexpr int kCharacterStartY = 6;   // 16 bits: 0..2032
  static constexpr int kScrollMinX = 8;        // 16 bits: range of the screen's top-left corner
  static constexpr int kScrollMaxX = 10;       // 16 bits: minimum X..1792
  static constexpr int kScrollMinY = 12;       // 16 bits: 0..1824
  static constexpr int kScrollMaxY = 14;       // 16 bits: minimum Y..1824

  uint16_t screenStartX = 0, screenStartY = 0;
  uint16_t characterStartX = 0, characterStartY = 0;
  uint16_t scrollMinX = 0, scrollMaxX = 0, scrollMinY = 0, scrollMaxY = 0;

  bool operator==(const EntranceRecord&) const = default;
  static EntranceRecord Read(const RoomData& room, int index);  // index: header index of the record
  void Write(RoomData& room, int index) const;

  // Boxes in room pixels.
  Rect ScreenStartBox() const;     // 256 x 224 from the screen start
  Rect CharacterStartBox() const;  // 16 x 16
  Rect ScrollLimitBox() const;     // (min X, min Y) to (max X + 256, max Y + 224)
};

// Area records (exits and events) store width and height as 16-pixel units minus one.
inline constexpr int AreaSide(uint8_t units) { return (units + 1) * 16; }

// The fields exits and events share, at the start of both records: an area of the room.
struct AreaRecord {
  static constexpr int kX = 0;       // 16 bits, room pixels, a multiple of 16
  static constexpr int kY = 2;       // 16 bits
  static constexpr int kWidth = 4;   // 8 bits: 16-pixel units minus one, 0..127
  static constexpr int kHeight = 5;  // 8 bits

  uint16_t x = 0, y = 0;
  uint8_t width = 0, height = 0;

  static AreaRecord Read(const RoomData& room, int index);  // index: header index of the record
  void Write(RoomData& room, int index) const;
  Rect Box() const;  // room pixels
};

// Screen exit list, field 9: terminated by FF FF.
struct ExitRecord {
  static constexpr int kField = kFieldExits;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 10
  static constexpr int kX = AreaRecord::kX;       // the area: x, y, width, height
  static constexpr int kY = AreaRecord::kY;
  static constexpr int kWidth = AreaRecord::kWidth;
  static constexpr int kHeight = AreaRecord::kHeight;
  static constexpr int kDestinationRoom = 6;      // 16 bits: room number
  static constexpr int kDestinationEntrance = 8;  // 8 bits: entrance index in the destination room
  static constexpr int kDirection = 9;            // 8 bits, stored as entered

  uint16_t x = 0, y = 0;
  uint8_t width = 0, height = 0;
  uint16_t destinationRoom = 0;
  uint8_t destinationEntrance = 0, direction = 0;

  bool operator==(const ExitRecord&) const = default;
  static ExitRecord Read(const RoomData& room, int index);
  void Write(RoomData& room, int index) const;
  Rect Box() const;  // room pixels
};

// Event area list ("Monster area" to the loader), field 19: terminated by FF FF.
struct EventRecord {
  static constexpr int kField = kFieldEvents;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 10
  static constexpr int kX = AreaRecord::kX;  // the area: x, y, width, height
  static constexpr int kY = AreaRecord::kY;
  static constexpr int kWidth = AreaRecord::kWidth;
  static constexpr int kHeight = AreaRecord::kHeight;
  static constexpr int kOkToRun = 6;  // 16 bits, stored as entered
  static constexpr int kEventId = 8;  // 16 bits, stored as entered

  uint16_t x = 0, y = 0;
  uint8_t width = 0, height = 0;
  uint16_t okToRun = 0, eventId = 0;

  bool operator==(const EventRecord&) const = default;
  static EventRecord Read(const RoomData& room, int index);
  void Write(RoomData& room, int index) const;
  Rect Box() const;  // room pixels
};

// Treasure chest list, field 21: terminated by FF FF.
struct ChestRecord {
  static constexpr int kField = kFieldChests;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 12
  static constexpr int kVisibility = 0;  // 16 bits: kChestVisible or kChestHidden
  static constexpr int kUniqueId = 2;    // 16 bits, stored as entered
  static constexpr int kX = 4;           // 16 bits, 0..2032
  static constexpr int kY = 6;           // 16 bits, 0..2032
  static constexpr int kTextIndex = 8;   // 16 bits: index of a 3-byte text entry
  static constexpr int kTextIndex2 = 10; // 16 bits

  static constexpr uint16_t kChestVisible = 2;
  static constexpr uint16_t kChestHidden = 4;
  // The game reads the low byte only; the high byte is whatever the ROM holds.
  static constexpr bool IsVisible(uint16_t visibility) { return (visibility & 0xFF) == kChestVisible; }

  uint16_t visibility = kChestVisible, uniqueId = 0;
  uint16_t x = 0, y = 0;
  uint16_t textIndex = 0, textIndex2 = 0;

  bool operator==(const ChestRecord&) const = default;
  static ChestRecord Read(const RoomData& room, int index);
  void Write(RoomData& room, int index) const;
  Rect Box() const;  // 16 x 16, room pixels
};

// ---- the field tables ----
//
// One row per stored field of a record: where it lies, which member holds it, how it is shown in
// the kind's dialog and written in the objects document (`varnel objects`, Tiled properties).
// A record's Read and Write, the dialogs' load and apply of plain fields and the JSON reader and
// writer all work from these rows; only the dialogs' OK rules for positions and sizes
// (objects/edit_rules.h) are written by hand.

// How a field is shown.
enum class FieldForm {
  Decimal,      // a number
  Hex,          // hexadecimal in the dialog (a number in JSON)
  AreaSide,     // 16-pixel units minus one, shown as pixels: (units + 1) x 16
  TextPointer,  // a chest text index, shown in the dialog as the ROM offset of its 3-byte entry (hex)
  Visibility,   // a chest's visibility word: the dialog's check box
};

template <typename Record>
struct RecordField {
  const char* member;                // the record's member, also the field's name in Tiled properties
  int offset;                        // byte offset in the record
  uint16_t Record::*word = nullptr;  // the member of a 16-bit field (little-endian)
  uint8_t Record::*byte = nullptr;   // or of an 8-bit field
  FieldForm form = FieldForm::Decimal;
  const char* jsonKey = nullptr;     // key in the objects document
  int jsonPair = -1;                 // 0 or 1: x or y of the [x, y] pair under jsonKey; -1: a value of its own
  int control = 0;                   // the dialog's control for it, 0 for none
  bool ruled = false;                // the dialog's OK stores it through an edit rule, not as typed
  bool leading = false;              // first field of a terminated list: FF FF there ends the list

  constexpr int width() const { return word ? 2 : 1; }
  constexpr uint32_t Get(const Record& r) const { return word ? r.*word : r.*byte; }
  constexpr void Set(Record& r, uint32_t v) const {
    if (word)
      r.*word = static_cast<uint16_t>(v);
    else
      r.*byte = static_cast<uint8_t>(v);
  }
};

// Dialog control identifiers.
enum : int {
  kControlCharacterX = 150, kControlCharacterY, kControlScreenX, kControlScreenY, kControlScrollX, kControlScrollY,
  kControlScrollWidth, kControlScrollHeight,
  kControlExitX = 178, kControlExitY, kControlExitWidth, kControlExitHeight, kControlExitRoom,
  kControlExitEntrance, kControlExitDirection,
  kControlChestX = 191, kControlChestY, kControlChestUniqueId = 194, kControlChestText, kControlChestText2,
  kControlChestVisible = 204,
  kControlEventX = 205, kControlEventY, kControlEventWidth, kControlEventHeight, kControlEventOkToRun,
  kControlEventId,
};

inline constexpr RecordField<EntranceRecord> kEntranceFields[] = {
    {"screenStartX", EntranceRecord::kScreenStartX, &EntranceRecord::screenStartX, nullptr, FieldForm::Decimal, "screenStart", 0, kControlScreenX, true},
    {"screenStartY", EntranceRecord::kScreenStartY, &EntranceRecord::screenStartY, nullptr, FieldForm::Decimal, "screenStart", 1, kControlScreenY, true},
    {"characterStartX", EntranceRecord::kCharacterStartX, &EntranceRecord::characterStartX, nullptr, FieldForm::Decimal, "characterStart", 0, kControlCharacterX, true},
    {"characterStartY", EntranceRecord::kCharacterStartY, &EntranceRecord::characterStartY, nullptr, FieldForm::Decimal, "characterStart", 1, kControlCharacterY, true},
    {"scrollMinX", EntranceRecord::kScrollMinX, &EntranceRecord::scrollMinX, nullptr, FieldForm::Decimal, "scrollMin", 0, kControlScrollX, true},
    {"scrollMaxX", EntranceRecord::kScrollMaxX, &EntranceRecord::scrollMaxX, nullptr, FieldForm::Decimal, "scrollMax", 0, 0, true},
    {"scrollMinY", EntranceRecord::kScrollMinY, &EntranceRecord::scrollMinY, nullptr, FieldForm::Decimal, "scrollMin", 1, kControlScrollY, true},
    {"scrollMaxY", EntranceRecord::kScrollMaxY, &EntranceRecord::scrollMaxY, nullptr, FieldForm::Decimal, "scrollMax", 1, 0, true},
};
inline constexpr RecordField<AreaRecord> kAreaFields[] = {
    {"x", AreaRecord::kX, &AreaRecord::x, nullptr, FieldForm::Decimal, "x"},
    {"y", AreaRecord::kY, &AreaRecord::y, nullptr, FieldForm::Decimal, "y"},
    {"width", AreaRecord::kWidth, nullptr, &AreaRecord::width, FieldForm::AreaSide, "width"},
    {"height", AreaRecord::kHeight, nullptr, &AreaRecord::height, FieldForm::AreaSide, "height"},
};
inline constexpr RecordField<ExitRecord> kExitFields[] = {
    {"x", ExitRecord::kX, &ExitRecord::x, nullptr, FieldForm::Decimal, "x", -1, kControlExitX, true, true},
    {"y", ExitRecord::kY, &ExitRecord::y, nullptr, FieldForm::Decimal, "y", -1, kControlExitY, true},
    {"width", ExitRecord::kWidth, nullptr, &ExitRecord::width, FieldForm::AreaSide, "width", -1, kControlExitWidth, true},
    {"height", ExitRecord::kHeight, nullptr, &ExitRecord::height, FieldForm::AreaSide, "height", -1, kControlExitHeight, true},
    {"destinationRoom", ExitRecord::kDestinationRoom, &ExitRecord::destinationRoom, nullptr, FieldForm::Hex, "room", -1, kControlExitRoom},
    {"destinationEntrance", ExitRecord::kDestinationEntrance, nullptr, &ExitRecord::destinationEntrance, FieldForm::Decimal, "entrance", -1, kControlExitEntrance},
    {"direction", ExitRecord::kDirection, nullptr, &ExitRecord::direction, FieldForm::Decimal, "direction", -1, kControlExitDirection},
};
inline constexpr RecordField<EventRecord> kEventFields[] = {
    {"x", EventRecord::kX, &EventRecord::x, nullptr, FieldForm::Decimal, "x", -1, kControlEventX, true, true},
    {"y", EventRecord::kY, &EventRecord::y, nullptr, FieldForm::Decimal, "y", -1, kControlEventY, true},
    {"width", EventRecord::kWidth, nullptr, &EventRecord::width, FieldForm::AreaSide, "width", -1, kControlEventWidth, true},
    {"height", EventRecord::kHeight, nullptr, &EventRecord::height, FieldForm::AreaSide, "height", -1, kControlEventHeight, true},
    {"okToRun", EventRecord::kOkToRun, &EventRecord::okToRun, nullptr, FieldForm::Hex, "okToRun", -1, kControlEventOkToRun},
    {"eventId", EventRecord::kEventId, &EventRecord::eventId, nullptr, FieldForm::Hex, "id", -1, kControlEventId},
};
inline constexpr RecordField<ChestRecord> kChestFields[] = {
    {"visibility", ChestRecord::kVisibility, &ChestRecord::visibility, nullptr, FieldForm::Visibility, "visibility", -1, kControlChestVisible, false, true},
    {"uniqueId", ChestRecord::kUniqueId, &ChestRecord::uniqueId, nullptr, FieldForm::Hex, "uniqueId", -1, kControlChestUniqueId},
    {"x", ChestRecord::kX, &ChestRecord::x, nullptr, FieldForm::Decimal, "x", -1, kControlChestX, true},
    {"y", ChestRecord::kY, &ChestRecord::y, nullptr, FieldForm::Decimal, "y", -1, kControlChestY, true},
    {"textIndex", ChestRecord::kTextIndex, &ChestRecord::textIndex, nullptr, FieldForm::TextPointer, "textIndex", -1, kControlChestText},
    {"textIndex2", ChestRecord::kTextIndex2, &ChestRecord::textIndex2, nullptr, FieldForm::TextPointer, "textIndex2", -1, kControlChestText2},
};

// The table of a record type.
template <typename Record>
constexpr std::span<const RecordField<Record>> FieldsOf();
template <> constexpr std::span<const RecordField<EntranceRecord>> FieldsOf<EntranceRecord>() { return kEntranceFields; }
template <> constexpr std::span<const RecordField<AreaRecord>> FieldsOf<AreaRecord>() { return kAreaFields; }
template <> constexpr std::span<const RecordField<ExitRecord>> FieldsOf<ExitRecord>() { return kExitFields; }
template <> constexpr std::span<const RecordField<EventRecord>> FieldsOf<EventRecord>() { return kEventFields; }
template <> constexpr std::span<const RecordField<ChestRecord>> FieldsOf<ChestRecord>() { return kChestFields; }

// True when the rows cover bytes [0, size) of the record once each.
template <typename Record>
constexpr bool CoversRecord(int size) {
  int covered[32] = {};
  for (const RecordField<Record>& f : FieldsOf<Record>())
    for (int i = f.offset; i < f.offset + f.width(); ++i) {
      if (i < 0 || i >= size || i >= 32) return false;
      ++covered[i];
    }
  for (int i = 0; i < size; ++i)
    if (covered[i] != 1) return false;
  return true;
}
static_assert(CoversRecord<EntranceRecord>(EntranceRecord::kSize));
static_assert(CoversRecord<ExitRecord>(ExitRecord::kSize));
static_assert(CoversRecord<EventRecord>(EventRecord::kSize));
static_assert(CoversRecord<ChestRecord>(ChestRecord::kSize));
static_assert(CoversRecord<AreaRecord>(6));

// A record read and written through its table; header indices outside the header read as 0
// and are not written.
template <typename Record>
Record ReadFields(const RoomData& room, int index) {
  Record r;
  for (const RecordField<Record>& f : FieldsOf<Record>()) {
    const auto at = static_cast<uint32_t>(index + f.offset);
    f.Set(r, f.word ? room.header.ReadWord(at) : room.header.ReadByte(at));
  }
  return r;
}
template <typename Record>
void WriteFields(const Record& r, RoomData& room, int index) {
  for (const RecordField<Record>& f : FieldsOf<Record>()) {
    const auto at = static_cast<uint32_t>(index + f.offset);
    if (f.word)
      room.header.WriteWord(at, static_cast<uint16_t>(f.Get(r)));
    else
      room.header.WriteByte(at, static_cast<uint8_t>(f.Get(r)));
  }
}

}  // namespace varnel
