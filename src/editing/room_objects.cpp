#include "editing/room_objects.h"

#include <algorithm>

#include "editing/add_object.h"
#include "objects/object_kinds.h"
#include "editing/object_fields.h"
#include "objects/object_lists.h"
#include "room/rom_image.h"
#include "room/room_header.h"
#include "room/text_format.h"

namespace varnel {

namespace {

// [start, end) of a list's bytes in the header, header indices.
struct Span {
  int start = 0, end = 0;
  int size() const { return end - start; }
};

struct IndirectEntry {
  int entry = 0;  // header index of the entry's carried bytes
  Span subList;
};

int UsedLength(const RoomData& room) {
  return std::clamp<int>(room.header.length, 0, static_cast<int>(room.header.bytes.size()));
}

// A terminated list from header index `start`: records of `recordSize` bytes up to the
// terminator (FF, or FF FF for width 2), which belongs to the list; never past the used length.
Span TerminatedSpan(const RoomData& room, int start, int recordSize, int terminatorWidth) {
  const int used = UsedLength(room);
  if (start < 0 || start >= used) return {start, start};
  int p = start;
  while (p < used) {
    bool first = room.header.ReadByte(static_cast<uint32_t>(p)) == 0xFF;
    bool second = terminatorWidth == 1 || room.header.ReadByte(static_cast<uint32_t>(p + 1)) == 0xFF;
    if (first && second) return {start, std::min(p + terminatorWidth, used)};
    p += recordSize;
  }
  return {start, used};
}

int ListStart(const RoomData& room, int field) { return field + ReadWord(room, static_cast<uint32_t>(field)); }

Span PlainList(const RoomData& room, int field) {
  const ListSpec& spec = ListSpecOf(field);
  return TerminatedSpan(room, ListStart(room, field), spec.recordSize, spec.terminatorWidth);
}

// The entries of an indirect list and where the loader put each sub-list: the direct address
// resolved against the header's bank, or the stand-in index for one that points into the fixed
// part.
std::vector<IndirectEntry> IndirectList(const RoomData& room, int field) {
  const ListSpec& spec = ListSpecOf(field);
  const int used = UsedLength(room);
  const uint32_t base = room.source.headerAddress;
  std::vector<IndirectEntry> entries;
  for (int entry = ListStart(room, field); entry >= 0 && entry + 2 < used; entry += 4) {
    if (ReadWord(room, static_cast<uint32_t>(entry)) == 0xFFFF) break;
    uint16_t direct = ReadWord(room, static_cast<uint32_t>(entry + 2));
    int64_t index = static_cast<int64_t>(DirectToFileOffset(direct, base)) - static_cast<int64_t>(base);
    if (index < kHeaderFixedSize) index = kMisplacedSubListIndex;
    index = std::min<int64_t>(index, kHeaderCapacity);
    entries.push_back({entry, TerminatedSpan(room, static_cast<int>(index), spec.recordSize, spec.terminatorWidth)});
  }
  return entries;
}

std::vector<uint8_t> BytesOf(const RoomData& room, Span span) {
  if (span.size() <= 0) return {};
  return {room.header.bytes.begin() + span.start, room.header.bytes.begin() + span.end};
}

void PutBytes(RoomData& room, int at, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) room.header.WriteByte(static_cast<uint32_t>(at) + static_cast<uint32_t>(i), bytes[i]);
}

std::vector<SubList> ReadIndirect(const RoomData& room, int field) {
  std::vector<SubList> lists;
  for (const IndirectEntry& e : IndirectList(room, field))
    lists.push_back({ReadWord(room, static_cast<uint32_t>(e.entry)), BytesOf(room, e.subList)});
  return lists;
}

// Header indices of every record of the kind's list, taken before any is written: a record
// written with FF FF in front would end its list for the ones behind it.
std::vector<int> RecordPositions(const RoomData& room, ObjectKind kind) {
  std::vector<int> at;
  const ObjectSpan span = ObjectRecords(room, kind);
  for (int i = 0; i < span.count; ++i) at.push_back(span.Record(i));
  return at;
}

template <typename Record>
std::vector<Record> ReadRecords(const RoomData& room, ObjectKind kind) {
  std::vector<Record> records;
  for (int at : RecordPositions(room, kind)) records.push_back(Record::Read(room, at));
  return records;
}

template <typename Record>
void WriteRecords(RoomData& room, const std::vector<int>& at, const std::vector<Record>& records) {
  for (size_t i = 0; i < records.size() && i < at.size(); ++i) records[i].Write(room, at[i]);
}

const char* ListName(ObjectKind kind) { return ListLayoutOf(kind).listName; }

int WantedCount(const RoomObjects& o, ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Entrance: return static_cast<int>(o.entrances.size());
    case ObjectKind::Exit: return static_cast<int>(o.exits.size());
    case ObjectKind::Event: return static_cast<int>(o.events.size());
    case ObjectKind::Chest: return static_cast<int>(o.chests.size());
  }
  return 0;
}

constexpr ObjectKind kKinds[] = {ObjectKind::Entrance, ObjectKind::Exit, ObjectKind::Event, ObjectKind::Chest};

bool Fail(ObjectsProblem* problem, std::string list, int record, std::string what) {
  if (problem) *problem = {std::move(list), record, std::move(what)};
  return false;
}

std::string KeepsLength(const char* unit, size_t given, size_t room) {
  return Format("has %zu %s where the room's has %zu; lists the editor does not edit keep their length", given, unit,
                room);
}

// The unedited lists must match the room's in shape before anything changes.
bool CheckShapes(const RoomData& room, const RoomObjects& o, ObjectsProblem* problem) {
  struct Plain {
    const char* name;
    int field;
    const std::vector<uint8_t>& bytes;
  };
  for (const Plain& p : {Plain{"unknown1", kFieldUnknown1, o.unknown1},
                         Plain{"spritePalettes", kFieldSpritePalettes, o.spritePalettes}}) {
    size_t have = static_cast<size_t>(PlainList(room, p.field).size());
    if (p.bytes.size() != have) return Fail(problem, p.name, -1, KeepsLength("bytes", p.bytes.size(), have));
  }
  struct Indirect {
    const char* name;
    int field;
    const std::vector<SubList>& lists;
  };
  for (const Indirect& in : {Indirect{"sprites", kFieldSprites, o.sprites}, Indirect{"unknown2", kFieldUnknown2, o.unknown2}}) {
    std::vector<IndirectEntry> have = IndirectList(room, in.field);
    if (in.lists.size() != have.size())
      return Fail(problem, in.name, -1, KeepsLength("entries", in.lists.size(), have.size()));
    for (size_t i = 0; i < have.size(); ++i) {
      size_t n = static_cast<size_t>(have[i].subList.size());
      if (in.lists[i].bytes.size() != n)
        return Fail(problem, in.name, static_cast<int>(i), KeepsLength("bytes", in.lists[i].bytes.size(), n));
    }
  }
  return true;
}

void WriteUnedited(RoomData& room, const RoomObjects& o) {
  PutBytes(room, PlainList(room, kFieldUnknown1).start, o.unknown1);
  PutBytes(room, PlainList(room, kFieldSpritePalettes).start, o.spritePalettes);
  for (auto [field, lists] : {std::pair{kFieldSprites, &o.sprites}, std::pair{kFieldUnknown2, &o.unknown2}}) {
    std::vector<IndirectEntry> entries = IndirectList(room, field);
    for (size_t i = 0; i < entries.size() && i < lists->size(); ++i) {
      WriteWord(room, static_cast<uint32_t>(entries[i].entry), (*lists)[i].head);
      PutBytes(room, entries[i].subList.start, (*lists)[i].bytes);
    }
  }
}

// After writing: the first list that does not read back as given.
void ExplainMismatch(const RoomObjects& got, const RoomObjects& want, ObjectsProblem* problem) {
  auto first = [](const auto& a, const auto& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return static_cast<int>(i);
  };
  const char* ends = "would not read back as given: its first two bytes are FF FF, which end the list";
  if (got.exits != want.exits) Fail(problem, "exits", first(got.exits, want.exits), ends);
  else if (got.events != want.events) Fail(problem, "events", first(got.events, want.events), ends);
  else if (got.chests != want.chests) Fail(problem, "chests", first(got.chests, want.chests), ends);
  else if (got.entrances != want.entrances) Fail(problem, "entrances", first(got.entrances, want.entrances), "would not read back as given");
  else {
    const char* shared = "would not read back as given: a terminator inside the bytes, or a sub-list shared with another "
                         "entry and given other bytes there";
    if (got.sprites != want.sprites) Fail(problem, "sprites", first(got.sprites, want.sprites), shared);
    else if (got.unknown2 != want.unknown2) Fail(problem, "unknown2", first(got.unknown2, want.unknown2), shared);
    else if (got.unknown1 != want.unknown1) Fail(problem, "unknown1", -1, shared);
    else Fail(problem, "spritePalettes", -1, shared);
  }
}

}  // namespace

RoomObjects ReadRoomObjects(const RoomData& room) {
  RoomObjects o;
  if (!room.header.present()) return o;
  o.entrances = ReadRecords<EntranceRecord>(room, ObjectKind::Entrance);
  o.exits = ReadRecords<ExitRecord>(room, ObjectKind::Exit);
  o.events = ReadRecords<EventRecord>(room, ObjectKind::Event);
  o.chests = ReadRecords<ChestRecord>(room, ObjectKind::Chest);
  o.unknown1 = BytesOf(room, PlainList(room, kFieldUnknown1));
  o.sprites = ReadIndirect(room, kFieldSprites);
  o.unknown2 = ReadIndirect(room, kFieldUnknown2);
  o.spritePalettes = BytesOf(room, PlainList(room, kFieldSpritePalettes));
  return o;
}

bool ReplaceRoomObjects(RoomData& room, const RoomObjects& objects, ObjectsProblem* problem) {
  if (!room.RoomLoaded || !room.header.present()) return Fail(problem, "", -1, "no room is loaded");
  if (!CheckShapes(room, objects, problem)) return false;
  const DataBlock before = room.header;
  auto refuse = [&](std::string list, int record, std::string what) {
    room.header = before;
    return Fail(problem, std::move(list), record, std::move(what));
  };

  for (ObjectKind kind : kKinds)
    for (int n = ObjectCount(room, kind); n > WantedCount(objects, kind); --n)
      if (!DeleteObject(room, kind, n - 1)) return refuse(ListName(kind), n - 1, "could not be deleted");
  const ViewState view;  // new records start at the room's top-left corner; their values follow
  for (ObjectKind kind : kKinds)
    for (int n = ObjectCount(room, kind); n < WantedCount(objects, kind); ++n)
      if (AddNewObject(room, view, kind) != n)
        return refuse(ListName(kind), n, "does not fit: the room header would grow past 0xFFFF bytes");

  const std::vector<int> entrances = RecordPositions(room, ObjectKind::Entrance);
  const std::vector<int> exits = RecordPositions(room, ObjectKind::Exit);
  const std::vector<int> events = RecordPositions(room, ObjectKind::Event);
  const std::vector<int> chests = RecordPositions(room, ObjectKind::Chest);
  WriteRecords(room, entrances, objects.entrances);
  WriteRecords(room, exits, objects.exits);
  WriteRecords(room, events, objects.events);
  WriteRecords(room, chests, objects.chests);
  WriteUnedited(room, objects);

  RoomObjects got = ReadRoomObjects(room);
  if (got != objects) {
    ObjectsProblem why;
    ExplainMismatch(got, objects, &why);
    return refuse(why.list, why.record, why.what);
  }
  return true;
}

bool ImportRoomObjects(RoomDocument& document, const RoomObjects& objects, ObjectsProblem* problem) {
  DocumentEdit edit(&document, kStepImportObjects);
  return ReplaceRoomObjects(document.edited(), objects, problem);
}

}  // namespace varnel
