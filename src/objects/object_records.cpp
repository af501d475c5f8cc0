/*
 * Gives each record kind its header access and its room-pixel boxes: Read and Write go through the
 * kind's field table, and the boxes are worked out from the members alone, so an edited record can
 * be drawn before it is written.
 */
#include "objects/object_records.h"

namespace varnel {

namespace {
Rect Square16(int x, int y) { return {x, y, x + 16, y + 16}; }
}  // namespace

EntranceRecord EntranceRecord::Read(const RoomData& room, int index) { return ReadFields<EntranceRecord>(room, index); }
void EntranceRecord::Write(RoomData& room, int index) const { WriteFields(*this, room, index); }

Rect EntranceRecord::ScreenStartBox() const {
  return {screenStartX, screenStartY, screenStartX + kScreenWidth, screenStartY + kScreenHeight};
}
Rect EntranceRecord::CharacterStartBox() const { return Square16(characterStartX, characterStartY); }
// The limits bound the screen's top-left corner, so the far edges lie one screen further: a max X
// of 1792 gives 2048. Equal min and max still give one full screen.
Rect EntranceRecord::ScrollLimitBox() const {
  return {scrollMinX, scrollMinY, scrollMaxX + kScreenWidth, scrollMaxY + kScreenHeight};
}

AreaRecord AreaRecord::Read(const RoomData& room, int index) { return ReadFields<AreaRecord>(room, index); }
// Stores just the six shared bytes, leaving the rest of an exit or event record as it was.
void AreaRecord::Write(RoomData& room, int index) const { WriteFields(*this, room, index); }
// Never empty: a stored width of 0 gives 16 pixels, 3 gives 64.
Rect AreaRecord::Box() const { return {x, y, x + AreaSide(width), y + AreaSide(height)}; }

ExitRecord ExitRecord::Read(const RoomData& room, int index) { return ReadFields<ExitRecord>(room, index); }
void ExitRecord::Write(RoomData& room, int index) const { WriteFields(*this, room, index); }
// The braces fill AreaRecord by position, so its members must stay in the order x, y, width,
// height.
Rect ExitRecord::Box() const { return AreaRecord{x, y, width, height}.Box(); }

EventRecord EventRecord::Read(const RoomData& room, int index) { return ReadFields<EventRecord>(room, index); }
void EventRecord::Write(RoomData& room, int index) const { WriteFields(*this, room, index); }
Rect EventRecord::Box() const { return AreaRecord{x, y, width, height}.Box(); }

ChestRecord ChestRecord::Read(const RoomData& room, int index) { return ReadFields<ChestRecord>(room, index); }
// Visibility goes back as a whole word, so a high byte kept from Read survives.
void ChestRecord::Write(RoomData& room, int index) const { WriteFields(*this, room, index); }
Rect ChestRecord::Box() const { return Square16(x, y); }

}  // namespace varnel
