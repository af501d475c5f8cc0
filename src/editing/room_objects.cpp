#include "editing/room_objects.h"

#include <algorithm>
#include <unordered_map>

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

// A length beyond the stored bytes is cut to their size and a negative one to 0, so a span that
// ends here can be turned into iterators by BytesOf.
int UsedLength(const RoomData& room) {
  return std::clamp<int>(room.header.length, 0, static_cast<int>(room.header.bytes.size()));
}

// A terminated list from header index `start`: records of `recordSize` bytes up to the
// terminator (FF, or FF FF for width 2), which belongs to the list; never past the used length.
Span TerminatedSpan(const RoomData& room, int start, int recordSize, int terminatorWidth) {
  const int used = UsedLength(room);
  // A start outside the used bytes gives an empty span. It keeps the odd start, so callers must
  // look at the size before using it.
  if (start < 0 || start >= used) return {start, start};
  int p = start;
  while (p < used) {
    bool first = room.header.ReadByte(static_cast<uint32_t>(p)) == 0xFF;
    // With width 2 this may look one byte past the used length; the min below still keeps the end
    // inside it.
    bool second = terminatorWidth == 1 || room.header.ReadByte(static_cast<uint32_t>(p + 1)) == 0xFF;
    if (first && second) return {start, std::min(p + terminatorWidth, used)};
    // Stepping by whole records means an FF inside a record does not end the list. With records of
    // 4 bytes from 40 and FF FF at 48, the tests fall on 40, 44 and 48, and the span is [40, 50):
    // 10 bytes.
    p += recordSize;
  }
  return {start, used};
}

// The word counts from its own field: 30 stored at field 17 puts the list at header index 47.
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
  // Where the sub-list from each record start ends, once found: every later sub-list that passes
  // that start ends there too, so thousands of entries cost the used length once per record grid.
  std::unordered_map<int, int> endFrom;
  auto span = [&](int start) -> Span {
    if (start < 0 || start >= used) return {start, start};
    std::vector<int> passed;
    int end = used;
    for (int p = start; p < used; p += spec.recordSize) {
      if (auto known = endFrom.find(p); known != endFrom.end()) {
        end = known->second;
        break;
      }
      passed.push_back(p);
      bool first = room.header.ReadByte(static_cast<uint32_t>(p)) == 0xFF;
      bool second = spec.terminatorWidth == 1 || room.header.ReadByte(static_cast<uint32_t>(p + 1)) == 0xFF;
      if (first && second) {
        end = std::min(p + spec.terminatorWidth, used);
        break;
      }
    }
    for (int p : passed) endFrom[p] = end;
    return {start, end};
  };
  for (int entry = ListStart(room, field); entry >= 0 && entry + 2 < used; entry += 4) {
    if (ReadWord(room, static_cast<uint32_t>(entry)) == 0xFFFF) break;
    uint16_t direct = ReadWord(room, static_cast<uint32_t>(entry + 2));
    int64_t index = static_cast<int64_t>(DirectToFileOffset(direct, base)) - static_cast<int64_t>(base);
    if (index < kHeaderFixedSize) index = kMisplacedSubListIndex;
    index = std::min<int64_t>(index, kHeaderCapacity);
    entries.push_back({entry, span(static_cast<int>(index))});
  }
  return entries;
}

std::vector<uint8_t> BytesOf(const RoomData& room, Span span) {
  // Must come first: an empty span may start outside the vector, where forming an iterator is
  // undefined.
  if (span.size() <= 0) return {};
  return {room.header.bytes.begin() + span.start, room.header.bytes.begin() + span.end};
}

// Writes as many bytes as it is given, with no limit of its own. CheckShapes has already matched
// the size to the list, so the bytes end where the list does; an empty vector writes nothing.
void PutBytes(RoomData& room, int at, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) room.header.WriteByte(static_cast<uint32_t>(at) + static_cast<uint32_t>(i), bytes[i]);
}

std::vector<SubList> ReadIndirect(const RoomData& room, int field) {
  const std::vector<IndirectEntry> entries = IndirectList(room, field);
  // Sub-lists that end at one place are parts of the longest of them (they lie on its record
  // grid): its first entry holds the bytes, the others name it and where in it they start.
  std::unordered_map<int, int> holder;  // end -> the entry whose sub-list starts first
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const Span& sub = entries[static_cast<size_t>(i)].subList;
    if (sub.size() <= 0) continue;
    auto [at, added] = holder.try_emplace(sub.end, i);
    if (!added && sub.start < entries[static_cast<size_t>(at->second)].subList.start) at->second = i;
  }
  std::vector<SubList> lists;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const IndirectEntry& e = entries[static_cast<size_t>(i)];
    const uint16_t head = ReadWord(room, static_cast<uint32_t>(e.entry));
    auto h = e.subList.size() > 0 ? holder.find(e.subList.end) : holder.end();
    if (h == holder.end() || h->second == i) {
      lists.push_back({head, BytesOf(room, e.subList), -1, 0});
    } else {
      const Span& whole = entries[static_cast<size_t>(h->second)].subList;
      lists.push_back({head, {}, h->second, e.subList.start - whole.start});
    }
  }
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

// Writes the records that differ from the room's (`now`, read at `at` before any is written):
// the ones left alone keep their bytes, so a list that shares bytes with them cannot be undone
// by writing them back.
template <typename Record>
void WriteRecords(RoomData& room, const std::vector<int>& at, const std::vector<Record>& now,
                  const std::vector<Record>& records) {
  for (size_t i = 0; i < records.size() && i < at.size(); ++i)
    if (i >= now.size() || !(records[i] == now[i])) records[i].Write(room, at[i]);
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

// The result is false in every case, so a caller can report and return in one statement. `problem`
// may be null.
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
    const std::vector<SubList> roomLists = ReadIndirect(room, in.field);
    for (size_t i = 0; i < have.size(); ++i) {
      const SubList& r = roomLists[i];
      if (in.lists[i].sameAs != r.sameAs || in.lists[i].offset != r.offset)
        return Fail(problem, in.name, static_cast<int>(i),
                    r.sameAs < 0 ? "names the sub-list of another entry, where the room's has one of its own"
                                 : Format("must name the sub-list of entry %d at offset %d, as the room's does",
                                          r.sameAs, r.offset));
      if (r.sameAs >= 0) continue;
      size_t n = static_cast<size_t>(have[i].subList.size());
      if (in.lists[i].bytes.size() != n)
        return Fail(problem, in.name, static_cast<int>(i), KeepsLength("bytes", in.lists[i].bytes.size(), n));
    }
  }
  return true;
}

// The lists the editor does not edit, where they differ from the room's (`now`): where each
// list, entry and sub-list lies is taken before anything is written.
void WriteUnedited(RoomData& room, const RoomObjects& now, const RoomObjects& o) {
  const Span unknown1 = PlainList(room, kFieldUnknown1), palettes = PlainList(room, kFieldSpritePalettes);
  std::vector<IndirectEntry> entries[2] = {IndirectList(room, kFieldSprites), IndirectList(room, kFieldUnknown2)};
  if (o.unknown1 != now.unknown1) PutBytes(room, unknown1.start, o.unknown1);
  if (o.spritePalettes != now.spritePalettes) PutBytes(room, palettes.start, o.spritePalettes);
  const std::vector<SubList>* lists[2][2] = {{&now.sprites, &o.sprites}, {&now.unknown2, &o.unknown2}};
  for (int l = 0; l < 2; ++l) {
    const std::vector<SubList>& was = *lists[l][0];
    const std::vector<SubList>& want = *lists[l][1];
    for (size_t i = 0; i < entries[l].size() && i < want.size(); ++i) {
      if (i < was.size() && want[i].head == was[i].head && want[i].bytes == was[i].bytes) continue;
      if (i >= was.size() || want[i].head != was[i].head)
        WriteWord(room, static_cast<uint32_t>(entries[l][i].entry), want[i].head);
      if (want[i].sameAs < 0 && (i >= was.size() || want[i].bytes != was[i].bytes))
        PutBytes(room, entries[l][i].subList.start, want[i].bytes);
    }
  }
}

// One record, list or sub-list of the header and the bytes it takes ("exits[1]", "spritePalettes").
struct Area {
  std::string name;
  Span span;
  bool changed = false;  // the document gives it other values than the room had
};

std::string Named(const char* list, int record) {
  return record < 0 ? std::string(list) : Format("%s[%d]", list, record);
}

// Every record and list of the header as the document is put in (after the records were added
// and deleted), with what the document changes.
std::vector<Area> Areas(const RoomData& room, const RoomObjects& now, const RoomObjects& o) {
  std::vector<Area> areas;
  auto records = [&](ObjectKind kind, auto& was, auto& want) {
    const std::vector<int> at = RecordPositions(room, kind);
    const int size = ListLayoutOf(kind).recordSize;
    for (size_t i = 0; i < at.size(); ++i)
      areas.push_back({Named(ListName(kind), static_cast<int>(i)), {at[i], at[i] + size},
                       i >= was.size() || i >= want.size() || !(was[i] == want[i])});
  };
  records(ObjectKind::Entrance, now.entrances, o.entrances);
  records(ObjectKind::Exit, now.exits, o.exits);
  records(ObjectKind::Event, now.events, o.events);
  records(ObjectKind::Chest, now.chests, o.chests);
  areas.push_back({"unknown1", PlainList(room, kFieldUnknown1), now.unknown1 != o.unknown1});
  areas.push_back({"spritePalettes", PlainList(room, kFieldSpritePalettes), now.spritePalettes != o.spritePalettes});
  const struct {
    const char* name;
    int field;
    const std::vector<SubList>& was;
    const std::vector<SubList>& want;
  } indirect[] = {{"sprites", kFieldSprites, now.sprites, o.sprites}, {"unknown2", kFieldUnknown2, now.unknown2, o.unknown2}};
  for (const auto& l : indirect) {
    const std::vector<IndirectEntry> entries = IndirectList(room, l.field);
    for (size_t i = 0; i < entries.size(); ++i) {
      const bool changed = i >= l.was.size() || i >= l.want.size() || !(l.was[i] == l.want[i]);
      areas.push_back({Named(l.name, static_cast<int>(i)), {entries[i].entry, entries[i].entry + 4}, changed});
      areas.push_back({Named(l.name, static_cast<int>(i)), entries[i].subList, changed});
    }
  }
  return areas;
}

// The first other changed record or list that shares bytes with `name`, or "".
std::string OverlapWith(const std::vector<Area>& areas, const std::string& name) {
  for (const Area& a : areas) {
    if (a.name != name) continue;
    for (const Area& b : areas)
      if (b.changed && b.name != name && b.span.start < a.span.end && a.span.start < b.span.end &&
          a.span.size() > 0 && b.span.size() > 0)
        return b.name;
  }
  return {};
}

// After writing, judged by what the document changes: everything it changes reads back as given,
// and what it leaves alone reads back as the room had it, unless it shares bytes with something
// the document changes (the editor's own edits would change it the same way). False, with the
// first record or list that fails and why (naming the changed one it shares bytes with).
bool ReadsBack(const RoomObjects& got, const RoomObjects& now, const RoomObjects& want, const std::vector<Area>& areas,
               ObjectsProblem* problem) {
  const char* ends = "would not read back as given: its first two bytes are FF FF, which end the list";
  const char* shared = "would not read back as given: a terminator inside the bytes, or a sub-list shared with another "
                       "entry and given other bytes there";
  bool ok = true;
  // One record or list: `changed` by the document, read back `same` as wanted (or as the room
  // had it); `counted` when it must be there at all (the edited lists keep their length).
  auto judge = [&](const char* list, int record, bool changed, bool same, bool counted, const char* why) {
    if (!ok || same) return;
    const std::string name = Named(list, record);
    const std::string other = OverlapWith(areas, name);
    if (!changed && !counted && !other.empty()) return;
    ok = false;
    Fail(problem, list, record,
         other.empty() ? why : "would not read back as given: it shares header bytes with " + other +
                                   ", which the document changes too");
  };
  auto records = [&](const char* list, const auto& g, const auto& n, const auto& w, const char* why) {
    for (size_t i = 0; i < std::max(g.size(), w.size()); ++i) {
      const bool changed = i >= n.size() || i >= w.size() || !(n[i] == w[i]);
      const bool same = i < g.size() && i < w.size() && g[i] == w[i];
      judge(list, static_cast<int>(i), changed, same, i >= g.size() || i >= w.size(), why);
    }
  };
  records("exits", got.exits, now.exits, want.exits, ends);
  records("events", got.events, now.events, want.events, ends);
  records("chests", got.chests, now.chests, want.chests, ends);
  records("entrances", got.entrances, now.entrances, want.entrances, "would not read back as given");
  auto subLists = [&](const char* list, const auto& g, const auto& n, const auto& w) {
    for (size_t i = 0; i < std::max(g.size(), w.size()); ++i) {
      const bool changed = i >= n.size() || i >= w.size() || !(n[i] == w[i]);
      judge(list, static_cast<int>(i), changed, i < g.size() && i < w.size() && g[i] == w[i], false, shared);
    }
  };
  subLists("sprites", got.sprites, now.sprites, want.sprites);
  subLists("unknown2", got.unknown2, now.unknown2, want.unknown2);
  judge("unknown1", -1, now.unknown1 != want.unknown1, got.unknown1 == want.unknown1, false, shared);
  judge("spritePalettes", -1, now.spritePalettes != want.spritePalettes, got.spritePalettes == want.spritePalettes,
        false, shared);
  return ok;
}

}  // namespace

RoomObjects ReadRoomObjects(const RoomData& room) {
  RoomObjects o;
  // Without a header all eight lists are empty.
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

  // Only what the document changes is written: lists that share bytes keep the room's values
  // where the document leaves them alone, and the changed values win over them.
  const RoomObjects now = ReadRoomObjects(room);
  const std::vector<Area> areas = Areas(room, now, objects);
  const std::vector<int> entrances = RecordPositions(room, ObjectKind::Entrance);
  const std::vector<int> exits = RecordPositions(room, ObjectKind::Exit);
  const std::vector<int> events = RecordPositions(room, ObjectKind::Event);
  const std::vector<int> chests = RecordPositions(room, ObjectKind::Chest);
  WriteUnedited(room, now, objects);
  WriteRecords(room, entrances, now.entrances, objects.entrances);
  WriteRecords(room, exits, now.exits, objects.exits);
  WriteRecords(room, events, now.events, objects.events);
  WriteRecords(room, chests, now.chests, objects.chests);

  ObjectsProblem why;
  if (!ReadsBack(ReadRoomObjects(room), now, objects, areas, &why)) return refuse(why.list, why.record, why.what);
  return true;
}

bool ImportRoomObjects(RoomDocument& document, const RoomObjects& objects, ObjectsProblem* problem) {
  DocumentEdit edit(&document, kStepImportObjects);
  return ReplaceRoomObjects(document.edited(), objects, problem);
}

}  // namespace varnel
