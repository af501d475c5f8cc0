#include "room/used_map.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "room/read_structure.h"
#include "room/reporter.h"
#include "room/room_header.h"
#include "room/text_format.h"

namespace varnel {

namespace {

// The internal header and the vectors behind it: SNES C0:FFB0 to C0:FFFF.
constexpr uint32_t kInternalHeaderBegin = 0x101B0;
constexpr uint32_t kInternalHeaderEnd = 0x10200;
// The six pointer tables follow one another from the room table to the background table's end.
constexpr uint32_t kTablesEnd = BackgroundSelectorEntry(kRoomCount);

// Swallows the message boxes that reading a header may raise, so the pass over the rooms runs
// without interruption.
class SilentReporter : public Reporter {
 public:
  using Reporter::ShowBox;
  void ShowBox(const std::string&, const std::string&, BoxIcon) override {}
};

bool Before(const UsedRange& a, const UsedRange& b) { return a.begin != b.begin ? a.begin < b.begin : a.end < b.end; }

// Where one stream or raw structure lies, and whether it loads.
struct Extent {
  bool ok = false;
  uint32_t begin = 0, end = 0;
};

class MapBuilder {
 public:
  explicit MapBuilder(const RomImage& rom) : rom_(rom), decoder_(std::make_unique<DecoderState>()) {}

  std::vector<UsedRange> Build() {
    Add({0, kCopierHeaderSize, UsedKind::CopierHeader, 0, 0, 1, {}});  // no ROM byte: never written
    Add({kInternalHeaderBegin, kInternalHeaderEnd, UsedKind::InternalHeader, 0, 0, 1, {}});
    Add({kRoomTable, kTablesEnd, UsedKind::PointerTables, 0, 0, 1, {}});
    for (uint32_t r = 0; r < kRoomCount; ++r) AddRoom(r);
    return std::move(out_);
  }

 private:
  // One range per kind and place: a second room that uses it is counted there.
  void Add(UsedRange range) {
    // A range wholly past the end of the image becomes empty here and is dropped by the next line;
    // one that straddles the end is shortened.
    range.end = std::min(range.end, rom_.size());
    if (range.begin >= range.end) return;
    // Kind in the upper half, start in the lower, so one offset used as two kinds gives two
    // ranges. The end is not in the key: the first range's end stays.
    uint64_t key = (static_cast<uint64_t>(range.kind) << 32) | range.begin;
    auto [it, added] = places_.emplace(key, out_.size());
    if (added) out_.push_back(std::move(range));
    else ++out_[it->second].rooms;
  }

  // A compressed stream at `at`, decoded once per place and capacity: [at, the byte after the
  // last one the decoder took).
  Extent Stream(uint32_t at, int32_t capacity) {
    uint64_t key = (static_cast<uint64_t>(capacity) << 32) | at;
    auto found = streams_.find(key);
    if (found != streams_.end()) return found->second;
    DataBlock block(capacity, 0);
    // A stream that runs on past its block is counted only as far as a load can tell: what
    // follows cannot change what the room loads, so it may be written over.
    decoder_->stopAfter = std::max<int64_t>(int64_t{capacity} + 1, kWindowSize);
    int n = DecompressStructure(*decoder_, rom_, block, at);
    uint64_t end = std::min<uint64_t>(decoder_->position, kRomEnd);
    Extent e{n > 0, at, static_cast<uint32_t>(std::max<uint64_t>(end, at))};
    streams_.emplace(key, e);
    return e;
  }

  // Every early return comes before the first Add, so a room that fails at any step leaves no
  // range behind.
  void AddRoom(uint32_t r) {
    RoomSource src;
    src.roomNumber = r;
    src.headerAddress = ReadRomPointer(rom_, RoomTableEntry(r));
    // The fixed part names every stream; the lists are read (the slow part) only for a room
    // whose streams all load.
    ReadFixedPart(rom_, src);

    // In the loader's order, so the room counts exactly when its load would succeed.
    Extent gfx = Stream(ReadRomPointer(rom_, GfxTableEntry(src.gfxNumber)), kGfxCapacity);
    if (!gfx.ok) return;
    Extent map16 = Stream(ReadRomPointer(rom_, Map16TableEntry(src.map16Number)), kMap16Capacity);
    if (!map16.ok) return;
    Extent map32 = Stream(src.map32Address, kMap32Capacity);
    if (!map32.ok) return;
    Extent map = Stream(src.mapAddress, kMapCapacity);
    if (!map.ok) return;
    Extent background = Stream(ReadRomPointer(rom_, BackgroundPointerEntry(r)), kBackgroundCapacity);
    if (!background.ok) return;
    Extent mapDir = Stream(ReadRomPointer(rom_, MapDirTableEntry(src.map16Number)), kMapDirCapacity);
    if (!mapDir.ok) return;
    // Raw bytes with a fixed size: there is nothing to decode, so no check is needed before the
    // range is added.
    uint32_t palette = ReadRomPointer(rom_, PaletteTableEntry(src.paletteNumber));

    room_.source = src;
    // One reporter and one RoomData serve all rooms, so the flag left by the previous room has to
    // be cleared first.
    reporter_.headerProblemReported = false;
    if (!ReadRoomHeader(room_, rom_, reporter_)) return;
    // A negative length counts as 0, which gives an empty range instead of one whose end wraps
    // around.
    const uint32_t headerEnd = src.headerAddress + static_cast<uint32_t>(std::max(room_.header.length, 0));
    Add({src.headerAddress, headerEnd, UsedKind::RoomHeader, r, r, 1, {}});
    Add({map32.begin, map32.end, UsedKind::Map32, r, r, 1, {}});
    Add({map.begin, map.end, UsedKind::Map, r, r, 1, {}});
    Add({background.begin, background.end, UsedKind::Background, r, r, 1, {}});
    Add({map16.begin, map16.end, UsedKind::Map16, src.map16Number, r, 1, {}});
    Add({mapDir.begin, mapDir.end, UsedKind::MapDir, src.map16Number, r, 1, {}});
    Add({gfx.begin, gfx.end, UsedKind::Gfx, src.gfxNumber, r, 1, {}});
    Add({palette, palette + kPaletteCapacity, UsedKind::Palette, src.paletteNumber, r, 1, {}});
  }

  const RomImage& rom_;
  std::unique_ptr<DecoderState> decoder_;
  RoomData room_;
  SilentReporter reporter_;
  std::unordered_map<uint64_t, Extent> streams_;
  std::unordered_map<uint64_t, size_t> places_;  // kind and begin -> index in out_
  std::vector<UsedRange> out_;
};

}  // namespace

const char* UsedKindName(UsedKind kind) {
  switch (kind) {
    case UsedKind::CopierHeader: return "copierHeader";
    case UsedKind::InternalHeader: return "internalHeader";
    case UsedKind::PointerTables: return "pointerTables";
    case UsedKind::RoomHeader: return "roomHeader";
    case UsedKind::Map32: return "map32";
    case UsedKind::Map: return "map";
    case UsedKind::Background: return "background";
    case UsedKind::Map16: return "map16";
    case UsedKind::MapDir: return "mapDir";
    case UsedKind::Gfx: return "gfx";
    case UsedKind::Palette: return "palette";
    case UsedKind::ThisSave: return "thisSave";
  }
  return "";
}

std::string DescribeUsed(const UsedRange& u) {
  std::string what;
  switch (u.kind) {
    case UsedKind::CopierHeader: return "the copier header";
    case UsedKind::InternalHeader: return "the ROM's internal header";
    case UsedKind::PointerTables: return "the pointer tables";
    case UsedKind::ThisSave: return "the " + u.saved + " this save has just written";
    case UsedKind::RoomHeader: what = Format("the header of room 0x%X", u.room); break;
    case UsedKind::Map32: what = Format("the Map_32 of room 0x%X", u.room); break;
    case UsedKind::Map: what = Format("the Map of room 0x%X", u.room); break;
    case UsedKind::Background: what = Format("the Background of room 0x%X", u.room); break;
    case UsedKind::Map16: what = Format("Map_16 0x%X (room 0x%X", u.number, u.room); break;
    case UsedKind::MapDir: what = Format("Map_Dir 0x%X (room 0x%X", u.number, u.room); break;
    case UsedKind::Gfx: what = Format("GFX 0x%X (room 0x%X", u.number, u.room); break;
    case UsedKind::Palette: what = Format("palette 0x%X (room 0x%X", u.number, u.room); break;
  }
  bool shared = u.kind == UsedKind::Map16 || u.kind == UsedKind::MapDir || u.kind == UsedKind::Gfx ||
                u.kind == UsedKind::Palette;
  if (u.rooms > 1) what += Format(shared ? " and %u more" : " (and %u more rooms)", u.rooms - 1);
  if (shared) what += ")";
  return what;
}

// Keeps the order whatever the order of calls, and ignores empty ranges. Inserting can move the
// elements, so a pointer from FirstOverlap must not be used after it.
void UsedMap::Add(UsedRange range) {
  if (range.begin >= range.end) return;
  auto at = std::upper_bound(ranges_.begin(), ranges_.end(), range, Before);
  ranges_.insert(at, std::move(range));
}

// For [10, 20), [15, 30), [30, 40) and the query [12, 13) this returns the first range with runEnd
// 40. When nothing overlaps, runEnd is left as it was.
const UsedRange* UsedMap::FirstOverlap(uint32_t begin, uint32_t end, uint32_t& runEnd) const {
  for (size_t i = 0; i < ranges_.size(); ++i) {
    const UsedRange& r = ranges_[i];
    if (r.begin >= end) break;  // ordered by begin: nothing later overlaps
    if (r.end <= begin) continue;
    runEnd = r.end;
    for (size_t j = i + 1; j < ranges_.size() && ranges_[j].begin <= runEnd; ++j)
      runEnd = std::max(runEnd, ranges_[j].end);
    return &r;
  }
  return nullptr;
}

// Counts only the part of each range above what is already covered: [0, 10), [5, 8), [8, 15) add
// 10, 0 and 5.
uint64_t UsedMap::UsedBytes() const {
  uint64_t total = 0;
  uint32_t covered = 0;  // everything below is counted
  for (const UsedRange& r : ranges_) {
    uint32_t from = std::max(r.begin, covered);
    if (r.end > from) {
      total += r.end - from;
      covered = r.end;
    }
  }
  return total;
}

UsedMap BuildUsedMap(const RomImage& rom) {
  UsedMap map;
  std::vector<UsedRange> ranges = MapBuilder(rom).Build();
  std::stable_sort(ranges.begin(), ranges.end(), Before);
  for (UsedRange& r : ranges) map.Add(std::move(r));  // appends: already in order
  return map;
}

}  // namespace varnel
