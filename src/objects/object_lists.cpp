#include "objects/object_lists.h"

#include <algorithm>
#include <cstring>

#include "objects/object_records.h"

namespace varnel {

namespace {

// The used length as far as it lies inside the buffer.
int UsedLength(const RoomData& room) {
  int len = std::min<int>(room.header.length, static_cast<int>(room.header.bytes.size()));
  return std::max(len, 0);
}

int ListStart(const RoomData& room, int field) { return field + ReadWord(room, static_cast<uint32_t>(field)); }

}  // namespace

EntranceExtent GetEntranceExtent(const RoomData& room) {
  // One framing of the entrance list for the whole editor: the loader's, which counts only whole
  // records inside the used length, so damaged offsets never reach outside the buffer.
  EntranceCursor cursor = OpenEntranceCursor(room);
  EntranceExtent ext;
  ext.start = cursor.start;
  if (!cursor.hasEntries) return ext;
  ext.count = cursor.size / EntranceRecord::kSize;
  ext.length = cursor.size;
  return ext;
}

ListCursor OpenObjectList(const RoomData& room, int field, int recordSize) {
  return OpenListCursor(room, field, recordSize);
}

RoomPoint FirstEntranceOrigin(const RoomData& room) {
  const EntranceExtent ext = GetEntranceExtent(room);
  if (ext.empty()) return {};
  const EntranceRecord first = EntranceRecord::Read(room, ext.RecordIndex(0));
  return {first.scrollMinX, first.scrollMinY};
}

int EntranceInsertPosition(const RoomData& room) {
  EntranceExtent ext = GetEntranceExtent(room);
  return ext.start + ext.length;
}

int TerminatorPosition(const RoomData& room, int field, int recordSize) {
  ListCursor cursor = OpenObjectList(room, field, recordSize);
  return cursor.start + RecordCount(cursor) * recordSize;
}

bool InsertRecord(RoomData& room, int field, int position, int size) {
  if (!room.header.present() || size <= 0) return false;
  int used = UsedLength(room);
  if (used + size > kHeaderCapacity) return false;
  if (position < kHeaderFixedSize || position > used) return false;
  // Offsets follow their bytes: only what lies at or after the insertion moves. Taking the
  // list's start instead would move an empty entrance list, which starts where the exit list
  // does, past a new exit, and the next entrance would then land inside the exit list. For the
  // same reason an empty entrance list at the insertion point stays before a new first exit.
  const uint16_t entranceOffset = ReadWord(room, kFieldEntrances);
  const bool keepEntrances = field == kFieldExits && ListStart(room, kFieldEntrances) == position;
  FixListOffsets(room, size, position, field);
  if (keepEntrances) WriteWord(room, kFieldEntrances, entranceOffset);
  uint8_t* bytes = room.header.bytes.data();
  std::memmove(bytes + position + size, bytes + position, static_cast<size_t>(used - position));
  std::memset(bytes + position, 0, static_cast<size_t>(size));
  room.header.length = used + size;
  return true;
}

bool RemoveRecord(RoomData& room, int field, int position, int size) {
  if (!room.header.present() || size <= 0) return false;
  int used = UsedLength(room);
  if (position < kHeaderFixedSize || position + size > used) return false;
  // Only what lies behind the removed bytes moves down; an empty entrance list that starts at
  // the removed first exit stays where the exit list still starts.
  FixListOffsets(room, -size, position + size, field);
  uint8_t* bytes = room.header.bytes.data();
  std::memmove(bytes + position, bytes + position + size, static_cast<size_t>(used - position - size));
  // Bytes past the used length stay zero, as after a load.
  std::memset(bytes + used - size, 0, static_cast<size_t>(size));
  room.header.length = used - size;
  return true;
}

}  // namespace varnel
