/*
 * Finds, counts and removes object records of any kind through one table of list layouts. The
 * overloads taking a kind look up its row and pass it to those taking a layout, where the counted
 * entrance list and the terminated lists part ways. Spans are worked out from the room's header on
 * every call, so none outlives an edit here.
 */
#include "objects/object_kinds.h"

#include <stdexcept>
#include <string>

#include "objects/object_lists.h"
#include "objects/object_records.h"

namespace varnel {

namespace {
constexpr ObjectListLayout kLists[kObjectKindCount] = {
    {ObjectKind::Entrance, EntranceRecord::kField, EntranceRecord::kSize, true, "entrances"},
    {ObjectKind::Exit, ExitRecord::kField, ExitRecord::kSize, false, "exits"},
    {ObjectKind::Event, EventRecord::kField, EventRecord::kSize, false, "events"},
    {ObjectKind::Chest, ChestRecord::kField, ChestRecord::kSize, false, "chests"},
};
// Row i is kind i, and every kind has its row: a kind added without one does not compile.
constexpr bool EveryKindHasItsRow() {
  // A missing row would be zero-filled and so carry kind 0, which differs from its index.
  for (int i = 0; i < kObjectKindCount; ++i)
    if (static_cast<int>(kLists[i].kind) != i) return false;
  return true;
}
static_assert(EveryKindHasItsRow());

}  // namespace

const ObjectListLayout& ListLayoutOf(ObjectKind kind) {
  const int i = static_cast<int>(kind);
  if (i < 0 || i >= kObjectKindCount) throw std::out_of_range("no list for object kind " + std::to_string(i));
  return kLists[i];
}

ObjectSpan ObjectRecords(const RoomData& room, ObjectKind kind) { return ObjectRecords(room, ListLayoutOf(kind)); }

ObjectSpan ObjectRecords(const RoomData& room, const ObjectListLayout& list) {
  // Without a header there are no offsets to read; a count of 0 makes the lookups below refuse
  // every index.
  if (!room.header.present()) return {0, 0, list.recordSize};
  if (list.counted) {
    EntranceExtent ext = GetEntranceExtent(room);
    return {ext.start, ext.count, list.recordSize};
  }
  // The cursor holds the index of the last record, hence RecordCount's plus one.
  ListCursor cursor = OpenObjectList(room, list.field, list.recordSize);
  return {cursor.start, RecordCount(cursor), list.recordSize};
}

int ObjectCount(const RoomData& room, ObjectKind kind) { return ObjectRecords(room, kind).count; }

int ObjectRecord(const RoomData& room, ObjectKind kind, int index) {
  const ObjectSpan span = ObjectRecords(room, kind);
  return index >= 0 && index < span.count ? span.Record(index) : -1;
}

bool RemoveObject(RoomData& room, ObjectKind kind, int index) { return RemoveObject(room, ListLayoutOf(kind), index); }

// Later records move down by one: after removing record 2, the former record 3 is record 2. Remove
// several from the highest index down.
bool RemoveObject(RoomData& room, const ObjectListLayout& list, int index) {
  const ObjectSpan span = ObjectRecords(room, list);
  if (index < 0 || index >= span.count) return false;
  return RemoveRecord(room, list.field, span.Record(index), list.recordSize);
}

}  // namespace varnel
