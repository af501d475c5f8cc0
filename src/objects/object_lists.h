#pragma once
// Counting, addressing, inserting and removing the object records of the four edited lists.
// All positions are header indices.

#include "geometry/geometry.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel {

// The entrance list has no terminator: it runs from field 7's target up to field 9's target.
struct EntranceExtent {
  int start = 0;   // header index of record 0
  int length = 0;  // bytes covered by whole records (a multiple of 16)
  int count = 0;   // records in the list
  bool empty() const { return count == 0; }
  int RecordIndex(int i) const { return start + i * 16; }  // header index of record i
  bool Has(int i) const { return i >= 0 && i < count; }
};

// Start, length and count of the entrance list. Empty when the list is shorter than one record
// or when start + 16 is not below the header's used length. Damaged offsets never lead outside
// the header: only records that end within the used length are counted.
EntranceExtent GetEntranceExtent(const RoomData& room);

// A terminated list (exits 9/10, events 19/10, chests 21/12) opened for walking.
ListCursor OpenObjectList(const RoomData& room, int field, int recordSize);
inline int RecordCount(const ListCursor& cursor) { return cursor.last + 1; }
inline int RecordIndex(const ListCursor& cursor, int i, int recordSize) { return cursor.start + i * recordSize; }

// Where the room opens: the first entrance's scroll limit minimum, room pixels; (0, 0) without
// entrances.
RoomPoint FirstEntranceOrigin(const RoomData& room);

// Where a new record goes: after the last entrance, or at the terminator of a terminated list.
int EntranceInsertPosition(const RoomData& room);
int TerminatorPosition(const RoomData& room, int field, int recordSize);

// Inserts `size` zero bytes at header index `position` into the list of field `field`, repairing
// every list offset first (the list's own start is kept). Refused, with nothing changed, when
// the used length would exceed 0xFFFF or the position lies outside [23, used length].
// Returns true when the bytes were inserted.
bool InsertRecord(RoomData& room, int field, int position, int size);

// Removes the `size` bytes at header index `position` from the list of field `field`, repairing
// the offsets first. Refused when [position, position + size) is not inside the used length past
// the fixed part. Returns true when the bytes were removed.
bool RemoveRecord(RoomData& room, int field, int position, int size);

}  // namespace varnel
