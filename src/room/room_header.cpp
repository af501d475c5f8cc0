#include "room/room_header.h"

#include <algorithm>
#include <queue>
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
  SubListEnds(const SubListEnds&) = delete;
  SubListEnds& operator=(const SubListEnds&) = delete;
  ~SubListEnds() { Forget(); }

  void Begin(uint32_t windowStart, int recordSize) {
    start_ = windowStart;
    r_ = static_cast<uint32_t>(recordSize);
    Forget();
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
        const uint64_t at = from + static_cast<uint64_t>(k) * r_;
        if (at >= rom_.size()) return limit;  // zeros from the image's end on
        if (IsTerminator(static_cast<uint32_t>(at), w)) return k;
      }
      return limit;
    }
    if (!known_) known_ = &Known();
    uint32_t end = End(rel, w);
    if (end == kNever) return limit;
    return std::min<int64_t>(limit, (end - rel) / r_);
  }

 private:
  static constexpr uint32_t kWindow = 0x20000;
  static constexpr int64_t kWalkBudget = 0x4000;  // record starts walked before they are remembered
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr uint32_t kNever = 0xFFFFFFFE;

  // What is known of the window's record starts, kUnknown where nothing is: one table per
  // thread, made once, and put back to kUnknown where a reader wrote (so a header costs what it
  // reads, not the table's 512 KiB).
  static std::vector<uint32_t>& Known() {
    static thread_local std::vector<uint32_t> known(kWindow, kUnknown);
    return known;
  }
  void Forget() {
    if (!known_) return;
    for (uint32_t t : written_) (*known_)[t] = kUnknown;
    written_.clear();
  }

  bool IsTerminator(uint32_t at, int w) const {
    return rom_.ReadByte(at) == 0xFF && (w == 1 || rom_.ReadByte(at + 1) == 0xFF);
  }

  // The window offset of the terminator on rel's record grid, or kNever inside the window.
  uint32_t End(uint32_t rel, int w) {
    uint32_t q = rel;
    uint32_t found = kNever;
    std::vector<uint32_t>& known = *known_;
    while (q < kWindow && start_ + q < rom_.size()) {
      if (known[q] != kUnknown) {
        found = known[q];
        break;
      }
      if (IsTerminator(start_ + q, w)) {
        found = q;
        break;
      }
      q += r_;
    }
    for (uint32_t t = rel; t < q && t < kWindow; t += r_) {
      known[t] = found;
      written_.push_back(t);
    }
    return found;
  }

  const RomImage& rom_;
  uint32_t start_ = 0, r_ = 1;
  int64_t scanned_ = 0;
  std::vector<uint32_t>* known_ = nullptr;
  std::vector<uint32_t> written_;  // indices of known_ set by this reader
};

// The sub-lists of one indirect list, by file offset and header index: an open-addressing table
// per thread, made once and cleared where it was written (a list has at most 0x4000 entries).
class SubListIndex {
 public:
  SubListIndex() = default;
  SubListIndex(const SubListIndex&) = delete;
  SubListIndex& operator=(const SubListIndex&) = delete;
  ~SubListIndex() { Clear(); }

  void Clear() {
    for (uint32_t slot : written_) Table()[slot].key = kEmpty;
    written_.clear();
  }
  // The value stored for key, inserting `value` when there is none; `added` says which.
  int& Find(uint64_t key, int value, bool& added) {
    std::vector<Slot>& table = Table();
    uint32_t slot = static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    while (table[slot].key != kEmpty && table[slot].key != key) slot = (slot + 1) & (kSlots - 1);
    added = table[slot].key == kEmpty;
    if (added) {
      table[slot] = {key, value};
      written_.push_back(slot);
    }
    return table[slot].value;
  }

 private:
  static constexpr int kBits = 16;  // four times the most entries a list can have
  static constexpr uint32_t kSlots = 1u << kBits;
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  struct Slot {
    uint64_t key;
    int value;
  };
  static std::vector<Slot>& Table() {
    static thread_local std::vector<Slot> table(kSlots, Slot{kEmpty, 0});
    return table;
  }
  std::vector<uint32_t> written_;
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

  // Only a load's first problem is shown: the later ones are not even formatted.
  void Warn(const char* problem) {
    if (warned_) return;
    warned_ = true;
    ReportHeaderProblem(reporter_, problem);
  }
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
  // The records are walked first, one test per record, and the bytes then copied at once.
  int CopyTerminatedList(uint32_t from, int d, int r, int w) {
    if (d + r >= kHeaderLimit) {
      Warn(kOverflowProblem);
      return d;
    }
    const int start = d;
    bool overflow = false;
    for (uint32_t at = from;; at += static_cast<uint32_t>(r)) {
      if (at >= rom_.size()) {
        // Past the image's end everything reads 0: no terminator, the list runs to the limit.
        d += (kHeaderLimit - r - d + r - 1) / r * r;
        overflow = true;
        break;
      }
      bool first = rom_.ReadByte(at) == 0xFF;
      bool second = w == 1 || rom_.ReadByte(at + 1) == 0xFF;
      if (first && second) {
        d += w;
        break;
      }
      d += r;
      if (d + r >= kHeaderLimit) {
        overflow = true;
        break;
      }
    }
    // d stays below kHeaderLimit (= the buffer's size): each record was tested to fit first.
    rom_.Read(from, header_.bytes.data() + start, static_cast<size_t>(d - start));
    if (overflow) Warn(kOverflowProblem);
    Reach(d);
    return d;
  }

  // Entries of 4 bytes from index p (two carried bytes, then the direct address of a sub-list in
  // the header's bank) up to an entry starting FF FF; each sub-list is copied to its own index.
  //
  // Bounded in time and memory: thousands of entries may name sub-lists that run on for most of
  // the bank, or all name one. Each sub-list is measured once (where it ends is found once for
  // every record position, see SubListEnds) and kept once however many entries name it; then
  // every header byte is read once, from the last copy over it in reading order, exactly as
  // copying them all in order would leave it.
  void CopyIndirectList(int p, int r, int w) {
    if (p + 4 >= kHeaderLimit) {
      Warn(kOverflowProblem);
      return;
    }
    struct Copy {
      int index, length;
      uint32_t from;
    };
    std::vector<Copy> subs;        // the sub-lists, each once
    std::vector<size_t> lastUse;   // of each sub-list: the last entry that names it
    std::vector<int> named;        // of each entry: its sub-list, or -1
    subLists_.Clear();
    ends_.Begin(DirectToFileOffset(0, base_), r);
    const int first = p;
    // Past the image's end every byte reads 0 (and the offsets do not wrap below 4 GiB): every
    // entry from there on is 0000 0000, naming the sub-list the first of them named.
    auto pastEnd = [&](int at) {
      const uint64_t from = uint64_t{base_} + static_cast<uint64_t>(at);
      return from >= rom_.size() && uint64_t{base_} + kHeaderLimit <= UINT32_MAX;
    };
    for (;;) {
      if (!named.empty() && pastEnd(p - 4)) {
        // Entries of 4 bytes follow up to the one after which the next would not fit: counted,
        // not read one by one (a crafted header sent past the end had 16,000 of them).
        const int more = std::max(1, (kHeaderLimit - 4 - p + 3) / 4);
        const int sub = named.back();
        named.insert(named.end(), static_cast<size_t>(more), sub);
        if (sub >= 0) lastUse[static_cast<size_t>(sub)] = named.size() - 1;
        p += 4 * more;
        Warn(kOverflowProblem);
        break;
      }
      bool end = rom_.ReadWord(base_ + static_cast<uint32_t>(p)) == 0xFFFF;
      p += 2;
      if (end) break;
      uint16_t direct = rom_.ReadWord(base_ + static_cast<uint32_t>(p));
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
      uint64_t key = (static_cast<uint64_t>(from) << 17) | static_cast<uint32_t>(index);
      bool added = false;
      int& sub = subLists_.Find(key, -1, added);
      if (added) {
        int length = SubListLength(from, index, r, w);
        if (length > 0) {
          sub = static_cast<int>(subs.size());
          subs.push_back({index, length, from});
          lastUse.push_back(0);
        }
      }
      if (sub >= 0) lastUse[static_cast<size_t>(sub)] = named.size();
      named.push_back(sub);
      if (p + 4 >= kHeaderLimit) {
        Warn(kOverflowProblem);
        break;
      }
    }

    // The copies in reading order. The entries' words and every sub-list but one moved to
    // kMisplacedSubListIndex bring the header's own bytes to their own indices, the same in any
    // order: only a moved sub-list splits the words, into those read before it and after.
    std::vector<Copy> copies;
    Copy words{first, 0, base_ + static_cast<uint32_t>(first)};
    for (size_t e = 0; e < named.size(); ++e) {
      words.length += 4;
      const int sub = named[e];
      if (sub < 0 || lastUse[static_cast<size_t>(sub)] != e) continue;  // a later entry copies it again
      const Copy& c = subs[static_cast<size_t>(sub)];
      if (c.from != base_ + static_cast<uint32_t>(c.index)) {
        copies.push_back(words);
        words = {words.index + words.length, 0, words.from + static_cast<uint32_t>(words.length)};
      }
      copies.push_back(c);
    }
    words.length = p - words.index;  // with the closing FF FF, when the list ended there
    copies.push_back(words);

    // Each header byte keeps what the last copy over it brings: a sweep over the copies' edges
    // in index order, with the copies that cover the sweep's place by their order in the list,
    // gives every stretch its last copy; one read per stretch.
    struct Edge {
      int at;
      uint32_t copy;
      bool opens;
    };
    std::vector<Edge> edges;
    edges.reserve(copies.size() * 2);
    for (uint32_t i = 0; i < copies.size(); ++i) {
      const Copy& c = copies[i];
      if (c.length <= 0) continue;
      edges.push_back({c.index, i, true});
      edges.push_back({c.index + c.length, i, false});
      Reach(c.index + c.length);
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.at < y.at; });
    std::priority_queue<uint32_t> covering;  // the copies open at the sweep's place, latest on top
    std::vector<bool> closed(copies.size(), false);
    int at = edges.empty() ? 0 : edges.front().at;
    for (size_t e = 0; e < edges.size();) {
      const int next = edges[e].at;
      while (!covering.empty() && closed[covering.top()]) covering.pop();
      if (next > at && !covering.empty()) {
        const Copy& c = copies[covering.top()];
        rom_.Read(c.from + static_cast<uint32_t>(at - c.index), header_.bytes.data() + at, static_cast<size_t>(next - at));
      }
      at = next;
      for (; e < edges.size() && edges[e].at == next; ++e) {
        if (edges[e].opens) covering.push(edges[e].copy);
        else closed[edges[e].copy] = true;
      }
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
  bool warned_ = false;
  SubListIndex subLists_;  // file offset and index of a sub-list -> its copy in `subs`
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
