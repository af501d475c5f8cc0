#include "room/room_header.h"

#include <algorithm>
#include <vector>

namespace varnel {

// Terminated and indirect lists must end before this index: the header buffer is 0xFFFF bytes,
// so a record whose end would reach it is not copied.
static constexpr int kHeaderLimit = 0xFFFF;


namespace {

// Where terminated lists of r-byte records end, for sub-lists read from one bank (and the bank
// after it, where the last ones run on). A list from position q ends at the first record start
// q + k r whose first byte (first two bytes, for a two-byte terminator) is FF. Every list that
// passes a record start ends where the list from that start ends, so each start is looked at
// once and remembered; lists in one bank cost no more than the bank's bytes in all.
class SubListEnds {
 public:
  explicit SubListEnds(const RomImage& rom) : rom_(rom) {}

  void Begin(uint32_t windowStart, int recordSize) {
    start_ = windowStart;
    r_ = static_cast<uint32_t>(recordSize);
    if (!known_.empty()) std::fill(known_.begin(), known_.end(), kUnknown);
    scanned_ = 0;
  }

  // Whole records before the terminator of the list at `from`, or `limit` when there are at
  // least that many.
  int64_t RecordsBefore(uint32_t from, int w, int limit) {
    uint32_t rel = from - start_;
    if (rel >= kWindow) return limit;  // not in the bank: never asked for by the header reader
    // Short lists are walked; once the walks add up, every start is remembered.
    if (scanned_ < kWalkBudget) {
      for (int64_t k = 0; k < limit; ++k) {
        ++scanned_;
        if (IsTerminator(from + static_cast<uint32_t>(k) * r_, w)) return k;
      }
      return limit;
    }
    if (known_.empty()) known_.assign(kWindow, kUnknown);
    uint32_t end = End(rel, w);
    if (end == kNever) return limit;
    return std::min<int64_t>(limit, (end - rel) / r_);
  }

 private:
  static constexpr uint32_t kWindow = 0x20000;
  static constexpr int64_t kWalkBudget = 0x4000;  // record starts walked before they are remembered
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr uint32_t kNever = 0xFFFFFFFE;

  bool IsTerminator(uint32_t at, int w) const {
    return rom_.ReadByte(at) == 0xFF && (w == 1 || rom_.ReadByte(at + 1) == 0xFF);
  }

  // The window offset of the terminator on rel's record grid, or kNever inside the window.
  uint32_t End(uint32_t rel, int w) {
    uint32_t q = rel;
    uint32_t found = kNever;
    while (q < kWindow) {
      if (known_[q] != kUnknown) {
        found = known_[q];
        break;
      }
      if (IsTerminator(start_ + q, w)) {
        found = q;
        break;
      }
      q += r_;
    }
    for (uint32_t t = rel; t < q && t < kWindow; t += r_) known_[t] = found;
    return found;
  }

  const RomImage& rom_;
  uint32_t start_ = 0, r_ = 1;
  int64_t scanned_ = 0;
  std::vector<uint32_t> known_;
};

// The header bytes not yet written in a pass: NextFree(i) is the first free index at or after i,
// found in near-constant time (the runs of taken bytes are joined as they are crossed).
class FreeBytes {
 public:
  void Reset() {
    if (next_.empty()) next_.resize(kHeaderLimit + 1);
    for (int i = 0; i <= kHeaderLimit; ++i) next_[static_cast<size_t>(i)] = i;
  }
  int NextFree(int i) {
    if (i >= kHeaderLimit) return kHeaderLimit;
    int root = i;
    while (next_[static_cast<size_t>(root)] != root) root = next_[static_cast<size_t>(root)];
    while (next_[static_cast<size_t>(i)] != root) {
      int up = next_[static_cast<size_t>(i)];
      next_[static_cast<size_t>(i)] = root;
      i = up;
    }
    return root;
  }
  void Take(int i) { next_[static_cast<size_t>(i)] = i + 1; }

 private:
  std::vector<int> next_;
};

// One run of ReadRoomHeader. Header indices are ints: list starts computed from offsets reach up
// to 0x1000E, beyond the buffer, and every copy tests them against kHeaderLimit first.
class HeaderReader {
 public:
  HeaderReader(RoomData& room, const RomImage& rom, Reporter& reporter)
      : header_(room.header), rom_(rom), reporter_(reporter), base_(room.source.headerAddress) {}

  uint16_t CopyWord(int index) {
    uint16_t v = rom_.ReadWord(base_ + static_cast<uint32_t>(index));
    header_.WriteWord(static_cast<uint32_t>(index), v);
    return v;
  }
  void CopyByte(uint32_t from, int index) { header_.WriteByte(static_cast<uint32_t>(index), rom_.ReadByte(from)); }

  void Warn(const char* problem) { ReportHeaderProblem(reporter_, problem); }
  void Reach(int end) { header_.length = std::max(header_.length, end); }

  // n bytes of the ROM header copied to their own indices from d.
  void CopyRawList(int d, int n) {
    if (d + n >= kHeaderLimit) {
      Warn(kOverflowProblem);
      return;
    }
    for (int i = 0; i < n; ++i) CopyByte(base_ + static_cast<uint32_t>(d + i), d + i);
    Reach(d + n);
  }

  // Records of r bytes read from file offset `from` to index d, up to the terminator (one byte
  // FF, or two bytes FF FF), which is copied too. Returns the index after the last byte copied.
  int CopyTerminatedList(uint32_t from, int d, int r, int w) {
    if (d + r >= kHeaderLimit) {
      Warn(kOverflowProblem);
      return d;
    }
    for (;;) {
      bool first = rom_.ReadByte(from) == 0xFF;
      CopyByte(from++, d++);
      bool second = true;
      if (w == 2) {
        second = rom_.ReadByte(from) == 0xFF;
        CopyByte(from++, d++);
      }
      if (first && second) break;
      for (int i = 0; i < r - w; ++i) CopyByte(from++, d++);
      if (d + r >= kHeaderLimit) {
        Warn(kOverflowProblem);
        break;
      }
    }
    Reach(d);
    return d;
  }

  // Entries of 4 bytes from index p (two carried bytes, then the direct address of a sub-list in
  // the header's bank) up to an entry starting FF FF; each sub-list is copied to its own index.
  //
  // Bounded in time: thousands of entries may name sub-lists that run on for most of the bank.
  // The copies are first laid out in order (where each sub-list ends is found once for every
  // record position, see SubListEnds), then written last to first, each header byte once: a byte
  // keeps what the last copy over it brought, exactly as copying them all in order would leave it.
  void CopyIndirectList(int p, int r, int w) {
    if (p + 4 >= kHeaderLimit) {
      Warn(kOverflowProblem);
      return;
    }
    struct Copy {
      int index, length;
      uint32_t from;
    };
    std::vector<Copy> copies;
    ends_.Begin(DirectToFileOffset(0, base_), r);
    for (;;) {
      bool end = rom_.ReadWord(base_ + static_cast<uint32_t>(p)) == 0xFFFF;
      copies.push_back({p, 2, base_ + static_cast<uint32_t>(p)});
      p += 2;
      if (end) break;
      uint16_t direct = rom_.ReadWord(base_ + static_cast<uint32_t>(p));
      copies.push_back({p, 2, base_ + static_cast<uint32_t>(p)});
      p += 2;
      uint32_t from = DirectToFileOffset(direct, base_);
      int64_t resolved = static_cast<int64_t>(from) - static_cast<int64_t>(base_);
      if (resolved < kHeaderFixedSize) {
        Warn(kDirectAddressProblem);
        resolved = kMisplacedSubListIndex;
      }
      // A direct address never lies more than 0xFFFF past the header; the copy's own overflow
      // test rejects anything at or beyond the buffer.
      int index = static_cast<int>(std::min<int64_t>(resolved, kHeaderLimit));
      int length = SubListLength(from, index, r, w);
      if (length > 0) copies.push_back({index, length, from});
      if (p + 4 >= kHeaderLimit) {
        Warn(kOverflowProblem);
        break;
      }
    }
    int64_t total = 0;
    for (const Copy& c : copies) total += c.length;
    if (total <= kHeaderLimit) {
      // Few bytes in all: copied in order, as they are read.
      for (const Copy& c : copies) {
        for (int i = 0; i < c.length; ++i) CopyByte(c.from + static_cast<uint32_t>(i), c.index + i);
        Reach(c.index + c.length);
      }
      Reach(p);
      return;
    }
    written_.Reset();
    for (auto c = copies.rbegin(); c != copies.rend(); ++c) {
      for (int i = written_.NextFree(c->index); i < c->index + c->length; i = written_.NextFree(i + 1)) {
        CopyByte(c->from + static_cast<uint32_t>(i - c->index), i);
        written_.Take(i);
      }
      Reach(c->index + c->length);
    }
    Reach(p);
  }

  // The bytes CopyTerminatedList(from, d, r, w) copies, with its warning, without copying them.
  int SubListLength(uint32_t from, int d, int r, int w) {
    if (d + r >= kHeaderLimit) {
      Warn(kOverflowProblem);
      return 0;
    }
    // After k whole records the copy stops when d + k r + r reaches the limit (k >= 1).
    int fit = std::max(1, (kHeaderLimit - d - r + r - 1) / r);
    int64_t records = ends_.RecordsBefore(from, w, fit);
    if (records < fit) return static_cast<int>(records) * r + w;
    Warn(kOverflowProblem);
    return fit * r;
  }
  void LoadList(const ListSpec& list) {
    uint16_t value = CopyWord(list.field);
    uint32_t fieldOffset = base_ + static_cast<uint32_t>(list.field);
    if (value < list.minimumOffset || BankOffset(fieldOffset) + value >= 0x10000) Warn(list.problem);
    int start = list.field + value;
    if (list.kind == ListKind::Indirect)
      CopyIndirectList(start, list.recordSize, list.terminatorWidth);
    else
      CopyTerminatedList(fieldOffset + value, start, list.recordSize, list.terminatorWidth);
  }

  uint32_t base() const { return base_; }

 private:
  DataBlock& header_;
  const RomImage& rom_;
  Reporter& reporter_;
  uint32_t base_;  // headerAddress: file offset of header index 0
  SubListEnds ends_{rom_};
  FreeBytes written_;
};

}  // namespace

void ReadFixedPart(const RomImage& rom, RoomSource& src) {
  const uint32_t base = src.headerAddress;
  src.mapAddress = base + rom.ReadWord(base + kFieldMapOffset);
  src.map32Address = base + kFieldMap32Offset + rom.ReadWord(base + kFieldMap32Offset);
  src.map16Number = rom.ReadByte(base + kFieldMap16Number);
  src.gfxNumber = rom.ReadByte(base + kFieldGfxNumber);
  src.paletteNumber = rom.ReadByte(base + kFieldPaletteNumber);
}

bool ReadRoomHeader(RoomData& room, const RomImage& rom, Reporter& reporter) {
  if (!room.header.TryCreate()) return false;
  room.header.length = kHeaderFixedSize;
  RoomSource& src = room.source;
  HeaderReader reader(room, rom, reporter);
  const uint32_t base = reader.base();

  uint16_t mapOffset = reader.CopyWord(kFieldMapOffset);
  if (mapOffset < kHeaderFixedSize || BankOffset(base) + mapOffset > 0xFFFF) reader.Warn(kMapAddressProblem);

  uint16_t map32Offset = reader.CopyWord(kFieldMap32Offset);
  if (map32Offset < kHeaderFixedSize - kFieldMap32Offset || BankOffset(base + kFieldMap32Offset) + map32Offset > 0xFFFF)
    reader.Warn(kMap32AddressProblem);

  struct Number {
    int field;
    uint32_t last;  // highest number its pointer table holds
    const char* problem;
  };
  for (const Number& n : {Number{kFieldMap16Number, kMap16Count - 1, kMap16NumberProblem},
                          Number{kFieldGfxNumber, kGfxCount - 1, kGfxNumberProblem},
                          Number{kFieldPaletteNumber, kPaletteCount - 1, kPaletteNumberProblem}}) {
    uint8_t v = rom.ReadByte(base + static_cast<uint32_t>(n.field));
    room.header.WriteByte(static_cast<uint32_t>(n.field), v);
    if (v > n.last) reader.Warn(n.problem);
  }
  ReadFixedPart(rom, src);

  // The entrance list has no terminator: it runs up to the start of the exit list.
  int entranceOffset = reader.CopyWord(kFieldEntrances);
  int exitOffset = rom.ReadWord(base + kFieldExits);
  int entranceSize = (kFieldExits + exitOffset) - (kFieldEntrances + entranceOffset);
  if (entranceSize >= 0)
    reader.CopyRawList(kFieldEntrances + entranceOffset, entranceSize);
  else
    reader.Warn(kEntranceListProblem);

  for (int i = 1; i < 8; ++i) reader.LoadList(kListSpecs[i]);
  return true;
}

ListCursor OpenListCursor(const RoomData& room, int field, int recordSize) {
  ListCursor cursor;
  cursor.start = field + ReadWord(room, static_cast<uint32_t>(field));
  if (cursor.start > kHeaderLimit || recordSize <= 0) return cursor;
  int count = 0;
  for (;;) {
    int record = cursor.start + count * recordSize;
    if (record + recordSize + 1 >= kHeaderLimit) break;
    if (ReadWord(room, static_cast<uint32_t>(record)) == 0xFFFF) break;
    ++count;
  }
  cursor.last = count - 1;
  cursor.hasEntries = cursor.last >= 0;
  return cursor;
}

EntranceCursor OpenEntranceCursor(const RoomData& room) {
  EntranceCursor cursor;
  cursor.start = kFieldEntrances + ReadWord(room, kFieldEntrances);
  int end = kFieldExits + ReadWord(room, kFieldExits);
  int size = end - cursor.start;
  size = size > 0 ? size / kEntranceRecordSize * kEntranceRecordSize : 0;
  // Damaged offsets can make the list reach past what was read, even past the buffer: count only
  // whole records inside the used length.
  size = std::min(size, std::max(0, (room.header.length - cursor.start) / kEntranceRecordSize * kEntranceRecordSize));
  cursor.size = size;
  cursor.hasEntries = size >= kEntranceRecordSize && cursor.start + kEntranceRecordSize < room.header.length;
  return cursor;
}

namespace {

// Adds `change` to the 16-bit value at header index i when it is at least `threshold` (compared
// as signed ints) and i lies inside the used length.
void AdjustOffset(RoomData& room, int i, int change, int threshold) {
  if (i < 0 || i >= room.header.length) return;
  int value = ReadWord(room, static_cast<uint32_t>(i));
  if (value >= threshold) WriteWord(room, static_cast<uint32_t>(i), static_cast<uint16_t>(value + change));
}

// Walks the 4-byte entries of an indirect list from header index `list` up to an FF FF entry or
// the used length, calling fn with the header index of each entry's direct address.
template <typename Fn>
void ForEachDirectAddress(const RoomData& room, int list, Fn fn) {
  if (list < 0 || list >= room.header.length) return;
  for (int entry = list; entry + 2 < room.header.length; entry += 4) {
    if (ReadWord(room, static_cast<uint32_t>(entry)) == 0xFFFF) break;
    if (!fn(entry + 2)) break;
  }
}

void AdjustIndirectList(RoomData& room, int field, int change, int threshold) {
  int list = field + ReadWord(room, static_cast<uint32_t>(field));
  AdjustOffset(room, field, change, threshold);
  // Direct addresses are bank offsets: header index q is bank offset q + BankOffset(header).
  int directThreshold = threshold + field + static_cast<int>(BankOffset(room.source.headerAddress));
  ForEachDirectAddress(room, list, [&](int at) {
    AdjustOffset(room, at, change, directThreshold);
    return true;
  });
}

}  // namespace

void FixListOffsets(RoomData& room, int change, int position, int keptField) {
  uint16_t kept = ReadWord(room, static_cast<uint32_t>(keptField));
  for (int field : {kFieldEntrances, kFieldExits, kFieldUnknown1, kFieldSpritePalettes, kFieldEvents, kFieldChests})
    AdjustOffset(room, field, change, position - field);
  for (int field : {kFieldSprites, kFieldUnknown2}) AdjustIndirectList(room, field, change, position - field);
  WriteWord(room, static_cast<uint32_t>(keptField), kept);
}

bool RelocateIndirectList(const RoomData& room, RomImage& rom, int field, uint32_t newHeaderAddress) {
  int list = field + ReadWord(room, static_cast<uint32_t>(field));
  uint32_t oldBank = BankOffset(room.source.headerAddress);
  uint32_t newBank = BankOffset(newHeaderAddress);
  bool ok = true;
  ForEachDirectAddress(room, list, [&](int at) {
    uint32_t direct = (ReadWord(room, static_cast<uint32_t>(at)) - oldBank + newBank) & 0xFFFFu;
    uint8_t bytes[2] = {static_cast<uint8_t>(direct & 0xFF), static_cast<uint8_t>(direct >> 8)};
    ok = rom.Write(newHeaderAddress + static_cast<uint32_t>(at), bytes, 2);
    return ok;
  });
  return ok;
}

}  // namespace varnel
