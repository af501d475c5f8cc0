// Fuzzes the object edits: InsertRecord and RemoveRecord through the Add New and Delete paths,
// and the edit rules, on room headers built from the input.
//
// The input first describes a well-formed header: its fixed bytes, the records of its eight
// lists and of the sub-lists of the two indirect lists, a few stray bytes between lists, and
// the order in which all of these lie after byte 22. A model keeps that header as pieces; after
// every edit the model is laid out again and must equal the header byte for byte (every list
// offset and every sub-list address still leads to the same records), the used length must
// match and nothing past it may be set. Then a few edits with arbitrary fields, positions and
// sizes follow, where only the buffer's own invariants are checked.

#include <algorithm>
#include <cstring>
#include <vector>

#include "editing/add_object.h"
#include "objects/object_kinds.h"
#include "fuzz_support.h"
#include "objects/edit_rules.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"
#include "room/room_header.h"

using namespace varnel;
using varnel::fuzz::Bytes;
using varnel::fuzz::FuzzInput;

namespace {

constexpr int kMaxRecords = 6;

constexpr int kMaxOps = 48;

// One piece of the header after the fixed part.
struct Piece {
  enum Kind { Entrances, Terminated, Indirect, SubList, Stray } kind;
  int field = 0;       // the list field for Entrances, Terminated and Indirect
  int recordSize = 0;  // records of this piece (of its sub-lists for Indirect... unused there)
  int width = 0;       // terminator width (1 or 2) of a terminated list or sub-list
  std::vector<Bytes> records;
  Bytes leftover;  // entrance bytes that make no whole record; stray bytes
  struct Entry {
    uint8_t carried[2];
    int subList;  // index of the SubList piece it names
  };
  std::vector<Entry> entries;  // Indirect
};

struct Model {
  uint8_t fixed[7] = {};
  uint32_t bankOffset = 0;  // BankOffset of the header's address
  std::vector<Piece> pieces;
  std::vector<int> order;  // pieces in header order; entrances directly before exits

  int Find(int field) const {
    for (size_t i = 0; i < pieces.size(); ++i)
      if (pieces[i].field == field && pieces[i].kind != Piece::SubList && pieces[i].kind != Piece::Stray)
        return static_cast<int>(i);
    return -1;
  }
  static int Size(const Piece& p) {
    int n = static_cast<int>(p.leftover.size());
    for (const Bytes& r : p.records) n += static_cast<int>(r.size());
    switch (p.kind) {
      case Piece::Terminated:
      case Piece::SubList: n += p.width; break;
      case Piece::Indirect: n += static_cast<int>(p.entries.size()) * 4 + 2; break;
      default: break;
    }
    return n;
  }

  // The header this model describes.
  Bytes Layout() const {
    std::vector<int> at(pieces.size());
    int pos = kHeaderFixedSize;
    for (int i : order) {
      at[i] = pos;
      pos += Size(pieces[i]);
    }
    Bytes h(pos, 0);
    std::memcpy(h.data(), fixed, 7);
    auto put16 = [&](int i, int v) {
      h[i] = static_cast<uint8_t>(v);
      h[i + 1] = static_cast<uint8_t>(v >> 8);
    };
    for (int i : order) {
      const Piece& p = pieces[i];
      int w = at[i];
      if (p.kind != Piece::SubList && p.kind != Piece::Stray) put16(p.field, at[i] - p.field);
      for (const Bytes& r : p.records) {
        std::copy(r.begin(), r.end(), h.begin() + w);
        w += static_cast<int>(r.size());
      }
      for (const Piece::Entry& e : p.entries) {
        h[w] = e.carried[0];
        h[w + 1] = e.carried[1];
        put16(w + 2, static_cast<int>(bankOffset) + at[e.subList]);
        w += 4;
      }
      if (p.kind == Piece::Indirect) {
        h[w++] = 0xFF;
        h[w++] = 0xFF;
      }
      std::copy(p.leftover.begin(), p.leftover.end(), h.begin() + w);
      w += static_cast<int>(p.leftover.size());
      if (p.kind == Piece::Terminated || p.kind == Piece::SubList)
        for (int k = 0; k < p.width; ++k) h[w++] = 0xFF;
    }
    return h;
  }
};

// A record of n bytes from the input that cannot be taken for the terminator.
Bytes Record(FuzzInput& in, int n, int width) {
  Bytes r = in.Take(static_cast<size_t>(n));
  r.resize(static_cast<size_t>(n), 0);
  if (width == 1 && r[0] == 0xFF) r[0] = 0xFE;
  if (width == 2 && r[0] == 0xFF && r[1] == 0xFF) r[0] = 0xFE;
  return r;
}

Model BuildModel(FuzzInput& in) {
  Model m;
  for (uint8_t& b : m.fixed) b = in.U8();
  m.bankOffset = in.U16() & 0x7FFF;
  auto add = [&](Piece p) {
    m.pieces.push_back(std::move(p));
    return static_cast<int>(m.pieces.size()) - 1;
  };
  Piece entrances{Piece::Entrances, kFieldEntrances, 16, 0, {}, {}, {}};
  for (int i = in.U8() % kMaxRecords; i > 0; --i) entrances.records.push_back(Record(in, 16, 0));
  entrances.leftover = in.Take(in.U8() % 16);
  int entranceIndex = add(entrances);
  std::vector<int> units;  // pieces (or the entrance-exit pair, as its entrance piece) to order
  for (const ListSpec& l : kListSpecs) {
    if (l.kind == ListKind::Counted) continue;
    Piece p{l.kind == ListKind::Indirect ? Piece::Indirect : Piece::Terminated, l.field, l.recordSize,
            l.terminatorWidth, {}, {}, {}};
    if (p.kind == Piece::Terminated) {
      for (int i = in.U8() % kMaxRecords; i > 0; --i) p.records.push_back(Record(in, l.recordSize, l.terminatorWidth));
      int index = add(p);
      if (l.field != kFieldExits) units.push_back(index);
    } else {
      int entries = in.U8() % 4;
      int index = add(p);
      units.push_back(index);
      for (int e = 0; e < entries; ++e) {
        Piece::Entry entry;
        entry.carried[0] = in.U8();
        entry.carried[1] = in.U8();
        if (entry.carried[0] == 0xFF && entry.carried[1] == 0xFF) entry.carried[0] = 0xFE;
        // Now and then an entry shares the sub-list of the one before.
        if (e > 0 && (in.U8() & 3) == 0) {
          entry.subList = m.pieces[index].entries.back().subList;
        } else {
          Piece sub{Piece::SubList, l.field, l.recordSize, l.terminatorWidth, {}, {}, {}};
          for (int i = in.U8() % 4; i > 0; --i) sub.records.push_back(Record(in, l.recordSize, l.terminatorWidth));
          entry.subList = add(sub);
          units.push_back(entry.subList);
        }
        m.pieces[index].entries.push_back(entry);
      }
    }
  }
  for (int i = in.U8() % 4; i > 0; --i) {
    Piece stray{Piece::Stray, 0, 0, 0, {}, {}, {}};
    stray.leftover = in.Take(1 + in.U8() % 5);
    if (stray.leftover.empty()) stray.leftover.push_back(0);
    units.push_back(add(stray));
  }
  units.push_back(entranceIndex);
  // Shuffle with the input's bytes.
  for (size_t i = units.size(); i > 1; --i) std::swap(units[i - 1], units[in.U8() % i]);
  int exits = m.Find(kFieldExits);
  for (int u : units) {
    m.order.push_back(u);
    if (u == entranceIndex) m.order.push_back(exits);  // the entrance list runs up to the exits
  }
  return m;
}

void LoadHeader(RoomData& room, const Bytes& h) {
  room.header.Create();
  std::copy(h.begin(), h.end(), room.header.bytes.begin());
  room.header.length = static_cast<int32_t>(h.size());
}

// The header equals the model's layout, and nothing is set past the used length.
void CheckAgainstModel(const RoomData& room, const Model& m) {
  Bytes expected = m.Layout();
  const DataBlock& h = room.header;
  if (fuzz::Trace()) {
    std::fprintf(stderr, "expected %zu bytes, header %d:\n", expected.size(), h.length);
    for (size_t i = 0; i < std::max<size_t>(expected.size(), static_cast<size_t>(h.length)); ++i)
      std::fprintf(stderr, "%4zu: %02X %02X%s\n", i, i < expected.size() ? expected[i] : 0, h.bytes[i],
                   i < expected.size() && expected[i] == h.bytes[i] ? "" : "  <--");
  }
  FUZZ_CHECK(h.bytes.size() == static_cast<size_t>(kHeaderCapacity));
  FUZZ_CHECK(h.length == static_cast<int32_t>(expected.size()));
  FUZZ_CHECK(std::equal(expected.begin(), expected.end(), h.bytes.begin()));
  static const Bytes zeros(kHeaderCapacity, 0);
  FUZZ_CHECK(std::memcmp(h.bytes.data() + h.length, zeros.data(), h.bytes.size() - h.length) == 0);
  // The walkers count what the model holds.
  FUZZ_CHECK(GetEntranceExtent(room).count == static_cast<int>(m.pieces[m.Find(kFieldEntrances)].records.size()));
  for (int field : {kFieldExits, kFieldEvents, kFieldChests}) {
    const Piece& p = m.pieces[m.Find(field)];
    FUZZ_CHECK(RecordCount(OpenObjectList(room, field, p.recordSize)) == static_cast<int>(p.records.size()));
  }
}

void CheckBuffer(const RoomData& room) {
  const DataBlock& h = room.header;
  FUZZ_CHECK(h.bytes.size() == static_cast<size_t>(kHeaderCapacity));
  FUZZ_CHECK(h.length >= kHeaderFixedSize && h.length <= kHeaderCapacity);
}

struct Kind {
  ObjectKind kind;
  int field;
  int size;
};
constexpr Kind kKinds[4] = {{ObjectKind::Entrance, kFieldEntrances, 16},
                            {ObjectKind::Exit, kFieldExits, 10},
                            {ObjectKind::Event, kFieldEvents, 10},
                            {ObjectKind::Chest, kFieldChests, 12}};

int16_t Signed(FuzzInput& in) { return static_cast<int16_t>(in.U16()); }

// One edit through the editor's own paths, mirrored in the model.
void ModelEdit(RoomData& room, Model& m, const ViewState& view, FuzzInput& in) {
  uint8_t op = in.U8();
  const Kind& k = kKinds[(op >> 4) & 3];
  if (fuzz::Trace()) std::fprintf(stderr, "edit %02X on field %d\n", op, k.field);
  Piece& list = m.pieces[m.Find(k.field)];
  int count = static_cast<int>(list.records.size());
  int used = room.header.length;
  auto recordAt = [&](int i) {
    return k.kind == ObjectKind::Entrance ? GetEntranceExtent(room).RecordIndex(i)
                                          : RecordIndex(OpenObjectList(room, k.field, k.size), i, k.size);
  };
  switch (op & 7) {
    case 0:
    case 1: {  // Add New: appended with its defaults
      int index = AddNewObject(room, view, k.kind);
      if (used + k.size > kHeaderCapacity) {
        FUZZ_CHECK(index == -1);
        break;
      }
      FUZZ_CHECK(index == count);
      int at = recordAt(index);
      list.records.push_back(Bytes(room.header.bytes.begin() + at, room.header.bytes.begin() + at + k.size));
      if (op & 8) {  // the dialog was cancelled
        FUZZ_CHECK(CancelNewObject(room, k.kind, index));
        list.records.pop_back();
      }
      break;
    }
    case 2: {  // Delete
      if (count == 0) {
        FUZZ_CHECK(!RemoveObject(room, k.kind, 0));
        break;
      }
      int i = in.U8() % count;
      FUZZ_CHECK(RemoveObject(room, k.kind, i));
      list.records.erase(list.records.begin() + i);
      break;
    }
    case 3: {  // Insert and remove at the list's own places, as the two paths do
      int position = k.kind == ObjectKind::Entrance ? EntranceInsertPosition(room)
                                                    : TerminatorPosition(room, k.field, k.size);
      bool fits = used + k.size <= kHeaderCapacity;
      FUZZ_CHECK(InsertRecord(room, k.field, position, k.size) == fits);
      if (fits) list.records.push_back(Bytes(static_cast<size_t>(k.size), 0));
      break;
    }
    default: {  // an edit rule on one record: only that record's bytes may change
      if (count == 0) break;
      int i = in.U8() % count;
      int at = recordAt(i);
      Bytes before = room.header.bytes;
      int a = Signed(in), b = Signed(in), c = Signed(in), d = Signed(in);
      switch (k.kind) {
        case ObjectKind::Entrance:
          if (op & 8) {
            SetScrollLimits(room, at, a, b, c, d);
            EntranceRecord e = EntranceRecord::Read(room, at);
            FUZZ_CHECK(e.scrollMinX % 16 == 0 && e.scrollMinY % 16 == 0);
            FUZZ_CHECK(e.scrollMinX <= e.scrollMaxX && e.scrollMaxX <= kMaxScreenX);
            FUZZ_CHECK(e.scrollMinY <= e.scrollMaxY && e.scrollMaxY <= kMaxScreenY);
          } else {
            SetCharacterStart(room, at, a, b);
            SetScreenStart(room, at, c, d);
            EntranceRecord e = EntranceRecord::Read(room, at);
            FUZZ_CHECK(e.characterStartX % 16 == 0 && e.characterStartX <= kMaxPointPosition);
            FUZZ_CHECK(e.characterStartY % 16 == 0 && e.characterStartY <= kMaxPointPosition);
            FUZZ_CHECK(e.screenStartX % 16 == 0 && e.screenStartX <= kMaxScreenX);
            FUZZ_CHECK(e.screenStartY % 16 == 0 && e.screenStartY <= kMaxScreenY);
          }
          break;
        case ObjectKind::Exit:
        case ObjectKind::Event: {
          SetAreaRect(room, at, a, b, c, d);
          ExitRecord e = ExitRecord::Read(room, at);
          FUZZ_CHECK(e.x % 16 == 0 && e.y % 16 == 0 && e.width <= 127 && e.height <= 127);
          FUZZ_CHECK(e.x + AreaSide(e.width) <= kRoomPixels && e.y + AreaSide(e.height) <= kRoomPixels);
          break;
        }
        case ObjectKind::Chest: {
          SetChestPosition(room, at, a, b);
          ChestRecord e = ChestRecord::Read(room, at);
          FUZZ_CHECK(e.x % 16 == 0 && e.x <= kMaxPointPosition && e.y % 16 == 0 && e.y <= kMaxPointPosition);
          break;
        }
      }
      FUZZ_CHECK(std::memcmp(room.header.bytes.data(), before.data(), at) == 0);
      FUZZ_CHECK(std::memcmp(room.header.bytes.data() + at + k.size, before.data() + at + k.size,
                             before.size() - at - k.size) == 0);
      list.records[i].assign(room.header.bytes.begin() + at, room.header.bytes.begin() + at + k.size);
      break;
    }
  }
}

// Edits with arbitrary arguments: they may be refused or scramble the lists, but never leave
// the buffer.
void WildEdit(RoomData& room, FuzzInput& in) {
  int field = in.U8();
  int position = static_cast<int>(static_cast<int32_t>(in.U32()) % 0x20000);
  int size = static_cast<int8_t>(in.U8());
  int used = room.header.length;
  switch (in.U8() % 6) {
    case 0: {
      bool done = InsertRecord(room, field, position, size);
      if (done) FUZZ_CHECK(room.header.length == used + size);
      else FUZZ_CHECK(room.header.length == used);
      break;
    }
    case 1: {
      bool done = RemoveRecord(room, field, position, size);
      if (done) FUZZ_CHECK(room.header.length == used - size);
      else FUZZ_CHECK(room.header.length == used);
      break;
    }
    case 2: FixListOffsets(room, size * 4, position, field); break;
    case 3: {
      ListCursor c = OpenListCursor(room, field, size);
      if (c.hasEntries) FUZZ_CHECK(c.start + (c.last + 1) * size <= kHeaderCapacity);
      break;
    }
    case 4: SetAreaRect(room, position, Signed(in), Signed(in), Signed(in), Signed(in)); break;
    default: SetScrollLimits(room, position - 0x10000, Signed(in), Signed(in), Signed(in), Signed(in)); break;
  }
  CheckBuffer(room);
}

std::vector<Bytes> MakeSeeds() {
  std::vector<Bytes> seeds;
  // A header with two records in every list, then each kind of edit once.
  fuzz::SeedBuilder s;
  s.Append(Bytes{0x20, 0, 0x30, 0, 3, 4, 5}).U16(0x1000);
  s.U8(2).Append(Bytes(32, 0x10)).U8(3).Append(Bytes(3, 0x77));   // entrances and leftover
  for (const ListSpec& l : kListSpecs) {
    if (l.kind == ListKind::Counted) continue;
    if (l.kind == ListKind::Terminated) {
      s.U8(2).Append(Bytes(static_cast<size_t>(2 * l.recordSize), 0x21));
    } else {
      s.U8(2);                                                             // two entries
      s.U8(1).U8(2).U8(1).Append(Bytes(static_cast<size_t>(l.recordSize), 0x31));  // own sub-list
      s.U8(3).U8(4).U8(0);                                                 // shares it
    }
  }
  s.U8(1).U8(2).Append(Bytes{9, 9, 9});  // one stray piece
  for (int i = 0; i < 16; ++i) s.U8(i * 7);
  Bytes header = s.bytes;
  for (uint8_t op : {0x00, 0x10, 0x20, 0x30, 0x08, 0x02, 0x12, 0x22, 0x32, 0x03, 0x13, 0x04, 0x0C, 0x14, 0x34}) {
    s.U8(op).U8(1).U16(0x1234).U16(0x0456).U16(0x789).U16(0x0ABC);
  }
  seeds.push_back(s.bytes);
  // A header with no entrances, where a new exit and then a new entrance go in.
  fuzz::SeedBuilder e;
  e.Append(Bytes{0x20, 0, 0x30, 0, 3, 4, 5}).U16(0).U8(0).U8(0);
  for (int i = 0; i < 7; ++i) e.U8(0);
  e.U8(0);
  for (int i = 0; i < 16; ++i) e.U8(0);
  e.U8(0x10).U8(0x00).U8(0x20).U8(0x22);
  seeds.push_back(e.bytes);
  seeds.push_back(header);
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  Model model = BuildModel(in);
  RoomData room;
  room.RoomLoaded = true;
  room.source.headerAddress = 0x200 + 0x30000 + model.bankOffset;
  LoadHeader(room, model.Layout());
  CheckAgainstModel(room, model);

  ViewState view;
  view.ScrollX = in.U8() % 64;
  view.ScrollY = in.U8() % 64;
  for (int i = 0; i < kMaxOps && in.remaining() > 1; ++i) {
    if (in.U8() == 0xFF) break;  // on to the wild edits
    ModelEdit(room, model, view, in);
    CheckAgainstModel(room, model);
  }
  for (int i = 0; i < 8 && !in.empty(); ++i) WildEdit(room, in);
  return 0;
}
