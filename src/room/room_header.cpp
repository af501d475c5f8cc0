#include "room/room_header.h"

#include <algorithm>

namespace varnel {

// Terminated and indirect lists must end before this index: the header buffer is 0xFFFF bytes,
// so a record whose end would reach it is not copied.
static constexpr int kHeaderLimit = 0xFFFF;

const ListSpec kListSpecs[8] = {
    {kFieldEntrances, ListKind::Counted, kEntranceRecordSize, 0, 0, kEntranceListProblem},
    {kFieldExits, ListKind::Terminated, 10, 2, 14, "Room Exit list may be invalid!"},
    {kFieldUnknown1, ListKind::Terminated, 2, 2, 12, "???1 list may be invalid!"},
    {kFieldSprites, ListKind::Indirect, 11, 2, 10, "Sprite list may be invalid!"},
    {kFieldUnknown2, ListKind::Indirect, 4, 1, 8, "???2 list may be invalid!"},
    {kFieldSpritePalettes, ListKind::Terminated, 2, 1, 6, "Sprite palette list may be invalid!"},
    {kFieldEvents, ListKind::Terminated, 10, 2, 4, "Monster area list may be invalid!"},
    {kFieldChests, ListKind::Terminated, 12, 2, 2, "Treasure chest list may be invalid!"},
};

namespace {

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
  void CopyIndirectList(int p, int r, int w) {
    if (p + 4 >= kHeaderLimit) {
      Warn(kOverflowProblem);
      return;
    }
    // The sub-list copied last. A header read from zeros (a pointer past the end of a short
    // image) names the same sub-list in thousands of entries; copying it again would change only
    // the bytes of the entry written since, so only those are copied again.
    struct {
      bool valid = false;
      uint32_t from = 0;
      int index = 0, end = 0;
    } last;
    for (;;) {
      bool end = rom_.ReadWord(base_ + static_cast<uint32_t>(p)) == 0xFFFF;
      CopyWord(p);
      p += 2;
      if (end) break;
      uint16_t direct = CopyWord(p);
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
      if (last.valid && last.from == from && last.index == index) {
        for (int i = std::max(p - 4, index); i < std::min(p, last.end); ++i)
          CopyByte(from + static_cast<uint32_t>(i - index), i);
        // Its overflow, if any, was reported with the first copy.
      } else {
        last.end = CopyTerminatedList(from, index, r, w);
        last.valid = true;
        last.from = from;
        last.index = index;
      }
      if (p + 4 >= kHeaderLimit) {
        Warn(kOverflowProblem);
        break;
      }
    }
    Reach(p);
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
};

}  // namespace

bool ReadRoomHeader(RoomData& room, const RomImage& rom, Reporter& reporter) {
  if (!room.header.TryCreate()) return false;
  room.header.length = kHeaderFixedSize;
  RoomSource& src = room.source;
  HeaderReader reader(room, rom, reporter);
  const uint32_t base = reader.base();

  uint16_t mapOffset = reader.CopyWord(kFieldMapOffset);
  if (mapOffset < kHeaderFixedSize || BankOffset(base) + mapOffset > 0xFFFF) reader.Warn(kMapAddressProblem);
  src.mapAddress = base + mapOffset;

  uint16_t map32Offset = reader.CopyWord(kFieldMap32Offset);
  if (map32Offset < kHeaderFixedSize - kFieldMap32Offset || BankOffset(base + kFieldMap32Offset) + map32Offset > 0xFFFF)
    reader.Warn(kMap32AddressProblem);
  src.map32Address = base + kFieldMap32Offset + map32Offset;

  struct Number {
    int field;
    uint32_t* target;
    uint32_t last;  // highest number its pointer table holds
    const char* problem;
  };
  for (const Number& n : {Number{kFieldMap16Number, &src.map16Number, kMap16Count - 1, kMap16NumberProblem},
                          Number{kFieldGfxNumber, &src.gfxNumber, kGfxCount - 1, kGfxNumberProblem},
                          Number{kFieldPaletteNumber, &src.paletteNumber, kPaletteCount - 1, kPaletteNumberProblem}}) {
    uint8_t v = rom.ReadByte(base + static_cast<uint32_t>(n.field));
    room.header.WriteByte(static_cast<uint32_t>(n.field), v);
    *n.target = v;
    if (v > n.last) reader.Warn(n.problem);
  }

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
