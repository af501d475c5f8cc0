#pragma once
// The four kinds of edited object list.
// Every list's layout is one row of a table here, looked up by kind (no switch on kinds).

#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel {

// The four kinds of record that have a dialog and an Add New command.
enum class ObjectKind { Entrance, Exit, Event, Chest };
inline constexpr int kObjectKindCount = 4;


struct ObjectListLayout {
  ObjectKind kind;
  int field;            // header field of the list's offset
  int recordSize;       // bytes per record
  bool counted;         // the entrance list: no terminator, runs up to the exit list
  const char* listName; // "entrances", "exits", "events", "chests"
};

// The layout of a kind's list (a row of the table, indexed by the kind's value); throws
// std::out_of_range for a kind the table has no row for.
const ObjectListLayout& ListLayoutOf(ObjectKind kind);

// Where a kind's records lie: record i at header index start + i x size, for i below count.
struct ObjectSpan {
  int start = 0, count = 0, size = 0;
  int Record(int i) const { return start + i * size; }
};
ObjectSpan ObjectRecords(const RoomData& room, ObjectKind kind);
ObjectSpan ObjectRecords(const RoomData& room, const ObjectListLayout& list);

// Records in the kind's list (0 when no header is present).
int ObjectCount(const RoomData& room, ObjectKind kind);
// Header index of record `index` of the kind's list, or -1 when there is no such record.
int ObjectRecord(const RoomData& room, ObjectKind kind, int index);
// Takes record `index` out of its list with the offsets repaired; false when it does not exist.
bool RemoveObject(RoomData& room, ObjectKind kind, int index);
bool RemoveObject(RoomData& room, const ObjectListLayout& list, int index);

}  // namespace varnel
