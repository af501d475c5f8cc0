/*
 * Moves four kinds of record between their packed bytes in the room header and plain structs, and
 * turns those structs into rectangles in room pixels. Each Read and Write pair goes through the
 * small accessors below with the same offsets and widths, so a field changed in one must change in
 * the other. The structs are copies, so an edit reaches the room only through Write. List ends,
 * terminators and value ranges are not checked here; the caller supplies the index of an existing
 * record.
 */
#include "objects/object_records.h"

namespace varnel {

namespace {
// A negative sum would become a huge unsigned offset in the cast, so index must be a real header
// index.
uint16_t Word(const RoomData& room, int index, int field) { return room.header.ReadWord(static_cast<uint32_t>(index + field)); }
uint8_t Byte(const RoomData& room, int index, int field) { return room.header.ReadByte(static_cast<uint32_t>(index + field)); }
void PutWord(RoomData& room, int index, int field, uint16_t v) { room.header.WriteWord(static_cast<uint32_t>(index + field), v); }
void PutByte(RoomData& room, int index, int field, uint8_t v) { room.header.WriteByte(static_cast<uint32_t>(index + field), v); }
Rect Square16(int x, int y) { return {x, y, x + 16, y + 16}; }
}  // namespace

EntranceRecord EntranceRecord::Read(const RoomData& room, int index) {
  EntranceRecord r;
  r.screenStartX = Word(room, index, kScreenStartX);
  r.screenStartY = Word(room, index, kScreenStartY);
  r.characterStartX = Word(room, index, kCharacterStartX);
  r.characterStartY = Word(room, index, kCharacterStartY);
  r.scrollMinX = Word(room, index, kScrollMinX);
  r.scrollMaxX = Word(room, index, kScrollMaxX);
  r.scrollMinY = Word(room, index, kScrollMinY);
  r.scrollMaxY = Word(room, index, kScrollMaxY);
  return r;
}

void EntranceRecord::Write(RoomData& room, int index) const {
  PutWord(room, index, kScreenStartX, screenStartX);
  PutWord(room, index, kScreenStartY, screenStartY);
  PutWord(room, index, kCharacterStartX, characterStartX);
  PutWord(room, index, kCharacterStartY, characterStartY);
  PutWord(room, index, kScrollMinX, scrollMinX);
  PutWord(room, index, kScrollMaxX, scrollMaxX);
  PutWord(room, index, kScrollMinY, scrollMinY);
  PutWord(room, index, kScrollMaxY, scrollMaxY);
}

Rect EntranceRecord::ScreenStartBox() const {
  return {screenStartX, screenStartY, screenStartX + kScreenWidth, screenStartY + kScreenHeight};
}
Rect EntranceRecord::CharacterStartBox() const { return Square16(characterStartX, characterStartY); }
Rect EntranceRecord::ScrollLimitBox() const {
  // The limits bound the screen's top-left corner, so the far edges add one screen: X limits 0 and
  // 256 give a box from 0 to 512, and equal limits give exactly one screen.
  return {scrollMinX, scrollMinY, scrollMaxX + kScreenWidth, scrollMaxY + kScreenHeight};
}

ExitRecord ExitRecord::Read(const RoomData& room, int index) {
  ExitRecord r;
  r.x = Word(room, index, kX);
  r.y = Word(room, index, kY);
  r.width = Byte(room, index, kWidth);
  r.height = Byte(room, index, kHeight);
  r.destinationRoom = Word(room, index, kDestinationRoom);
  r.destinationEntrance = Byte(room, index, kDestinationEntrance);
  r.direction = Byte(room, index, kDirection);
  return r;
}

void ExitRecord::Write(RoomData& room, int index) const {
  PutWord(room, index, kX, x);
  PutWord(room, index, kY, y);
  PutByte(room, index, kWidth, width);
  PutByte(room, index, kHeight, height);
  PutWord(room, index, kDestinationRoom, destinationRoom);
  PutByte(room, index, kDestinationEntrance, destinationEntrance);
  PutByte(room, index, kDirection, direction);
}

// No area is ever empty: x 32 with width 3 spans 32 to 96, and width 0 still gives 16 pixels.
Rect ExitRecord::Box() const { return {x, y, x + AreaSide(width), y + AreaSide(height)}; }

EventRecord EventRecord::Read(const RoomData& room, int index) {
  EventRecord r;
  r.x = Word(room, index, kX);
  r.y = Word(room, index, kY);
  r.width = Byte(room, index, kWidth);
  r.height = Byte(room, index, kHeight);
  r.okToRun = Word(room, index, kOkToRun);
  r.eventId = Word(room, index, kEventId);
  return r;
}

void EventRecord::Write(RoomData& room, int index) const {
  PutWord(room, index, kX, x);
  PutWord(room, index, kY, y);
  PutByte(room, index, kWidth, width);
  PutByte(room, index, kHeight, height);
  PutWord(room, index, kOkToRun, okToRun);
  PutWord(room, index, kEventId, eventId);
}

// AreaSide adds in int, so a stored 255 gives 4096 pixels instead of wrapping to 0; the box is not
// clipped to the room.
Rect EventRecord::Box() const { return {x, y, x + AreaSide(width), y + AreaSide(height)}; }

ChestRecord ChestRecord::Read(const RoomData& room, int index) {
  ChestRecord r;
  // The whole word is kept although IsVisible tests only the low byte, so a Read followed by a
  // Write puts the high byte back unchanged.
  r.visibility = Word(room, index, kVisibility);
  r.uniqueId = Word(room, index, kUniqueId);
  r.x = Word(room, index, kX);
  r.y = Word(room, index, kY);
  r.textIndex = Word(room, index, kTextIndex);
  r.textIndex2 = Word(room, index, kTextIndex2);
  return r;
}

void ChestRecord::Write(RoomData& room, int index) const {
  PutWord(room, index, kVisibility, visibility);
  PutWord(room, index, kUniqueId, uniqueId);
  PutWord(room, index, kX, x);
  PutWord(room, index, kY, y);
  PutWord(room, index, kTextIndex, textIndex);
  PutWord(room, index, kTextIndex2, textIndex2);
}

Rect ChestRecord::Box() const { return Square16(x, y); }

}  // namespace varnel
