// Fuzzes the whole room load from a ROM image in memory: the part of the sample ROM that holds
// its tables and rooms (232 KiB, not the whole 4 MiB) with the input written over its pointer
// tables, a room header, the room's streams or anywhere else, optionally cut short or grown past
// the largest image.
//
// Input: room number (16 bits, taken modulo 0x1C0), flags, a 24-bit size, then patches of
// [kind, 16-bit place, length, bytes]:
//   kind 0  into the pointer tables (room table to the end of the background table)
//   kind 1  at the room's header + place
//   kind 2  into one of the room's structures: place bits 13-15 pick it, bits 0-12 the offset
//   kind 3  at file offset place x 64
// Flags: bit 0 cuts the image to size modulo its size + 1 bytes; bit 1 grows it by size modulo
// 512 + 1 bytes (past 0x400200 when size's top bit is set as well); bit 2 plans a save of the
// loaded room into a whole image in memory (PlanRoomSave, what a save commits to its file) and
// loads it back from there, for one input in 512 of those that ask, chosen by a hash of the
// whole input (a save builds the used-bytes map of every room and compresses every structure:
// ten times a load's work or more, so a corpus that drifts towards saving inputs would otherwise
// spend nearly all its time there); bits 3-4 pick the view size
// (32 or 64 pixels each way), bits 6-7 which overlays are shown; the redrawn corner of the view
// (8 to 32 pixels each way) comes from the input's hash.
//
// Checked: the load returns 1 or 0, every failure is reported, at most one header problem is
// shown, a loaded room has all its buffers at their capacities and a view origin inside the
// room; the Map_32 compaction, the view's rendering and the
// object walks stay inside their buffers; a room saved from a cleanly read header loads back
// with the same structures.

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "editing/standard_registry.h"
#include "demo/demo_rom.h"
#include "editing/compact_map32.h"
#include "objects/object_kinds.h"
#include "fuzz_support.h"
#include "render/renderer.h"
#include "room/error_codes.h"
#include "room/load_room.h"
#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/room_header.h"
#include "room/save_plan.h"
#include "room/used_map.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

constexpr uint32_t kTablesBegin = kRoomTable;
constexpr uint32_t kTablesEnd = BackgroundSelectorEntry(kRoomCount);

// Inputs that ask for a save get one in this many (see the top).
constexpr uint32_t kSaveOneIn = 512;

// The sample ROM's tables and rooms lie below this offset; the rest is free space. Kept small: a
// stream a patch sends on without an end runs through the image token by token, and past its
// end (zeros) at once.
constexpr size_t kImageSize = 0x3A000;

struct Scratch {
  Bytes base;   // the first kImageSize bytes of the sample ROM
  Bytes image;  // base with this run's patches
  Bytes rest;   // the sample ROM's bytes after kImageSize, for a whole image to save into
  // `image` as a RomImage, patched in place (and put back) for the inputs that keep its size:
  // no copy of the image per run.
  std::unique_ptr<RomImage> rom;
};

Scratch& State() {
  static Scratch s = [] {
    Scratch t;
    t.base = demo::BuildDemoRom();
    if (t.base.size() != demo::kDemoRomSize) {
      std::fprintf(stderr, "the sample ROM could not be built\n");
      std::abort();
    }
    // Bytes no room uses read as FF, so that a list or stream sent there by a patch ends soon
    // instead of running on through free space of zeros to the end of its buffer (64 KiB of
    // copying per list: most of the time of an input, and nothing the zeros of a cut image do
    // not reach too).
    {
      RomImage whole;
      whole.OpenFromBytes(t.base);
      Bytes filled(kImageSize, 0xFF);
      const UsedMap used = BuildUsedMap(whole);
      for (const UsedRange& r : used.ranges()) {
        if (r.end > kImageSize) {
          std::fprintf(stderr, "the sample ROM uses bytes up to 0x%X, past the fuzzed image\n", r.end);
          std::abort();
        }
        for (uint32_t i = r.begin; i < r.end; ++i) filled[i] = t.base[i];
      }
      std::copy(filled.begin(), filled.end(), t.base.begin());
    }
    t.rest.assign(t.base.begin() + kImageSize, t.base.end());
    t.base.resize(kImageSize);
    t.image = t.base;
    t.rom = std::make_unique<RomImage>();
    t.rom->OpenFromBytes(t.base);
    return t;
  }();
  return s;
}

uint32_t HeaderAt(const Bytes& image, uint32_t room) {
  uint32_t entry = RoomTableEntry(room);
  uint32_t snes = 0;
  for (int i = 0; i < 3; ++i) snes |= static_cast<uint32_t>(entry + i < image.size() ? image[entry + i] : 0) << (8 * i);
  return SnesToFileOffset(snes);
}
uint32_t PointerAt(const Bytes& image, uint32_t entry) {
  uint32_t snes = 0;
  for (int i = 0; i < 3; ++i) snes |= static_cast<uint32_t>(entry + i < image.size() ? image[entry + i] : 0) << (8 * i);
  return SnesToFileOffset(snes);
}
uint8_t ByteAt(const Bytes& image, uint32_t at) { return at < image.size() ? image[at] : 0; }

// Where patch kind 2 writes: the start of structure `which` of the room as the image now says.
uint32_t StructureAt(const Bytes& image, uint32_t room, int which) {
  uint32_t header = HeaderAt(image, room);
  auto word = [&](uint32_t at) { return static_cast<uint32_t>(ByteAt(image, at) | (ByteAt(image, at + 1) << 8)); };
  switch (which) {
    case 0: return PointerAt(image, GfxTableEntry(ByteAt(image, header + 5)));
    case 1: return PointerAt(image, Map16TableEntry(ByteAt(image, header + 4)));
    case 2: return header + 2 + word(header + 2);
    case 3: return header + word(header);
    case 4: return PointerAt(image, BackgroundPointerEntry(room));
    case 5: return PointerAt(image, MapDirTableEntry(ByteAt(image, header + 4)));
    case 6: return PointerAt(image, PaletteTableEntry(ByteAt(image, header + 6)));
    default: return header;
  }
}

bool IsErrorCaption(const std::string& caption) {
  if (caption == kNotAnImageCaption) return true;  // an image of the wrong size
  for (int code = 0; code >= -9; --code)
    if (caption == ErrorCaption(code)) return true;
  return false;
}

bool SameBytes(const DataBlock& a, const DataBlock& b, size_t n) {
  return a.bytes.size() >= n && b.bytes.size() >= n && std::memcmp(a.bytes.data(), b.bytes.data(), n) == 0;
}

// The header as its saved copy holds it: sub-list addresses moved to the copy's bank.
Bytes RelocatedHeader(const RoomData& room, uint32_t newHeader) {
  Bytes h = room.header.bytes;
  uint32_t oldBank = BankOffset(room.source.headerAddress), newBank = BankOffset(newHeader);
  for (int field : {kFieldSprites, kFieldUnknown2}) {
    int list = field + ReadWord(room, static_cast<uint32_t>(field));
    if (list < 0 || list >= room.header.length) continue;
    for (int entry = list; entry + 2 < room.header.length; entry += 4) {
      if (ReadWord(room, static_cast<uint32_t>(entry)) == 0xFFFF) break;
      uint32_t direct = (ReadWord(room, static_cast<uint32_t>(entry + 2)) - oldBank + newBank) & 0xFFFFu;
      h[static_cast<size_t>(entry + 2)] = static_cast<uint8_t>(direct);
      h[static_cast<size_t>(entry + 3)] = static_cast<uint8_t>(direct >> 8);
    }
  }
  return h;
}

// Plans the save of the room into a whole image in memory (this run's patched bytes, then the
// rest of the sample ROM) and loads it back from there: what was saved must come back. Writing
// that image to a file and reading it again would test the file layer, not the save.
void SaveAndReload(const RoomData& room, const RomImage& image) {
  Scratch& s = State();
  Bytes whole(image.bytes().begin(), image.bytes().end());
  whole.insert(whole.end(), s.rest.begin(), s.rest.end());
  RomImage rom;
  rom.OpenFromBytes(std::move(whole));
  SaveOptions options;
  RecordingReporter saveReport;
  NullStatus status;
  std::vector<SavedStructure> placed;
  SaveResult saved = PlanRoomSave(room, options, rom, saveReport, &placed);
  FUZZ_CHECK(saved == SaveResult::Saved || saved == SaveResult::Halted);
  if (saved != SaveResult::Saved) {
    FUZZ_CHECK(!saveReport.boxes.empty());
    return;
  }
  uint32_t newHeader = 0;
  for (const SavedStructure& p : placed)
    if (p.name == kSaveRoomBlockName) newHeader = p.address;
  FUZZ_CHECK(newHeader != 0);

  RoomData back;
  back.source.roomNumber = room.source.roomNumber;
  RecordingReporter report;
  FUZZ_CHECK(LoadRoomFromImage(back, rom, report, status) == 1);
  FUZZ_CHECK(!report.headerProblemReported);
  FUZZ_CHECK(back.source.headerAddress == newHeader);
  FUZZ_CHECK(SameBytes(back.gfx, room.gfx, 0x6000));
  FUZZ_CHECK(SameBytes(back.map16, room.map16, kMap16Capacity));
  FUZZ_CHECK(SameBytes(back.map, room.map, kMapCapacity));
  FUZZ_CHECK(SameBytes(back.background, room.background, kBackgroundCapacity));
  FUZZ_CHECK(SameBytes(back.mapDir, room.mapDir, kMapDirCapacity));
  FUZZ_CHECK(SameBytes(back.palette, room.palette, kPaletteCapacity));
  FUZZ_CHECK(back.map32.length == room.map32.length);
  FUZZ_CHECK(SameBytes(back.map32, room.map32, static_cast<size_t>(room.map32.length)));
  FUZZ_CHECK(back.source.backgroundSelector == (room.source.backgroundSelector & 0xFF));
  FUZZ_CHECK(back.header.length == room.header.length);
  Bytes expected = RelocatedHeader(room, newHeader);
  FUZZ_CHECK(std::memcmp(back.header.bytes.data() + 4, expected.data() + 4, static_cast<size_t>(room.header.length) - 4) == 0);
}

void CheckLoadedRoom(RoomData& room, ViewState& view, uint8_t flags, uint32_t areaChoice) {
  for (const DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir,
                             &room.palette, &room.header})
    FUZZ_CHECK(b->bytes.size() == static_cast<size_t>(b->capacity));
  FUZZ_CHECK(room.header.length >= kHeaderFixedSize && room.header.length <= kHeaderCapacity);
  FUZZ_CHECK(room.TilePixels.size() == 0x10000);
  int wide = view.ViewWidth / 32, high = view.ViewHeight / 32;
  FUZZ_CHECK(view.ScrollX >= 0 && view.ScrollX + wide <= kRoomBlocks);
  FUZZ_CHECK(view.ScrollY >= 0 && view.ScrollY + high <= kRoomBlocks);

  // What the editor does next: the block table compaction, then the first picture.
  CompactMap32(room);
  FUZZ_CHECK(room.map32.length >= 8 && room.map32.length <= kMap32Capacity && room.map32.length % 8 == 0);
  for (ObjectKind kind : {ObjectKind::Entrance, ObjectKind::Exit, ObjectKind::Event, ObjectKind::Chest}) {
    int count = ObjectCount(room, kind);
    // Entrances are counted within the used length; a terminated list whose offset leads past
    // it walks the zero bytes there up to the end of the buffer.
    int end = kind == ObjectKind::Entrance ? room.header.length : kHeaderCapacity;
    if (count == 0) continue;
    for (int i : {0, count - 1}) {  // the first and the furthest record
      int at = ObjectRecord(room, kind, i);
      FUZZ_CHECK(at >= 0 && at + ListLayoutOf(kind).recordSize <= end);
    }
  }
  ViewState shown = view;
  // Small: rendering costs per pixel (every overlay box tints what it covers of the view), and
  // every path through it is reached at any size; one or two blocks each way.
  shown.ViewWidth = 32 + 32 * ((flags >> 3) & 1);
  shown.ViewHeight = 32 + 32 * ((flags >> 4) & 1);
  shown.ScrollX = std::min(view.ScrollX, kRoomBlocks - shown.ViewWidth / 32);
  shown.ScrollY = std::min(view.ScrollY, kRoomBlocks - shown.ViewHeight / 32);
  bool all = flags & 0x40, some = flags & 0x80;
  ViewSettings& v = shown.settings;
  v.PriorityView = some;
  v.ShowEventAreas = v.ShowCharacterStart = v.ShowExitAreas = v.ShowScreenStart = v.ShowScrollLimits = all;
  v.ShowEventTiles = v.ShowDirectionTiles = v.ShowExitTiles = v.ShowGrid = all || some;
  static std::vector<uint32_t> pixels;  // kept between runs: a fresh megabyte costs page faults
  pixels.assign(static_cast<size_t>(shown.ViewWidth) * shown.ViewHeight, 0);
  RenderContext ctx;
  ctx.target = {pixels.data(), shown.ViewWidth, shown.ViewHeight};
  ctx.registry = &DefaultRegistry();
  // Only a corner of the view is redrawn, as the editor redraws the strip a scroll uncovers or
  // the square under a pasted block: the blocks that meet it are drawn whole, every overlay is
  // clipped to it. A crafted header has thousands of entrances, each tinting what it covers of
  // the area: over the whole view, that was most of the time of such inputs.
  const int areaWidth = 8 * (1 + (areaChoice & 3)), areaHeight = 8 * (1 + ((areaChoice >> 2) & 3));
  RenderArea(room, shown, ctx, 0, 0, areaWidth, areaHeight);
}

// FNV-1a over the input: which inputs save changes with every mutation, not only with the flags.
uint32_t InputHash(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

// Moves the buffers of `from` into `to`, emptied (their storage kept).
void TradeBuffers(RoomData& to, RoomData& from) {
  auto blocks = [](RoomData& r) {
    return std::array<DataBlock*, 8>{&r.gfx, &r.map16, &r.map32, &r.map, &r.background, &r.mapDir, &r.palette, &r.header};
  };
  auto a = blocks(to), b = blocks(from);
  for (size_t i = 0; i < a.size(); ++i) {
    a[i]->bytes.swap(b[i]->bytes);
    a[i]->bytes.clear();
  }
  to.TilePixels.swap(from.TilePixels);
  to.TilePixels.clear();
}

std::vector<Bytes> MakeSeeds() {
  std::vector<Bytes> seeds;
  const Bytes& image = State().base;
  for (uint32_t room : {0u, 1u, 2u, 3u, 4u, 5u, 0x1BFu}) {
    seeds.push_back(fuzz::SeedBuilder().U16(room).U8(0).U24(0).bytes);
    // Saved and loaded back: two more bytes (too few for a patch) make the hash pick it.
    Bytes save = fuzz::SeedBuilder().U16(room).U8(4 | 0x40).U24(0).U16(0).bytes;
    for (uint32_t pad = 0; InputHash(save.data(), save.size()) % kSaveOneIn != 0; ++pad) {
      save[save.size() - 2] = static_cast<uint8_t>(pad);
      save[save.size() - 1] = static_cast<uint8_t>(pad >> 8);
    }
    seeds.push_back(save);
  }
  // One patch of each kind.
  uint32_t header = HeaderAt(image, 1);
  Bytes headerBytes(image.begin() + header, image.begin() + header + 23);
  seeds.push_back(fuzz::SeedBuilder().U16(1).U8(0x80).U24(0).U8(1).U16(0).U8(23).Append(headerBytes).bytes);
  seeds.push_back(fuzz::SeedBuilder().U16(2).U8(0).U24(0).U8(0).U16(3 * 2).U8(3).Append(Bytes{0x00, 0x00, 0xC0}).bytes);
  for (int which = 0; which < 7; ++which) {
    uint32_t at = StructureAt(image, 3, which);
    Bytes stream(image.begin() + at, image.begin() + std::min<uint32_t>(at + 32, static_cast<uint32_t>(image.size())));
    seeds.push_back(fuzz::SeedBuilder()
                        .U16(3).U8(0).U24(0)
                        .U8(2).U16(static_cast<uint32_t>(which) << 13).U8(static_cast<uint32_t>(stream.size()))
                        .Append(stream).bytes);
  }
  seeds.push_back(fuzz::SeedBuilder().U16(0).U8(0).U24(0).U8(3).U16(0x88000 / 64).U8(4).Append(Bytes(4, 0xFF)).bytes);
  // Cut inside the tables, inside a stream, and grown past the largest image.
  seeds.push_back(fuzz::SeedBuilder().U16(5).U8(1).U24(kRoomTable + 3 * 5 + 2).bytes);
  seeds.push_back(fuzz::SeedBuilder().U16(5).U8(1).U24(StructureAt(image, 5, 0) + 100).bytes);
  seeds.push_back(fuzz::SeedBuilder().U16(0).U8(2).U24(511).bytes);
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  State();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scratch& s = State();
  fuzz::FuzzInput in(data, size);
  uint32_t roomNumber = in.U16() % kRoomCount;
  uint8_t flags = in.U8();
  uint32_t sizeChoice = in.U24();

  std::set<std::pair<uint32_t, uint32_t>> touched;  // [begin, end) of the patched bytes
  while (in.remaining() >= 4) {
    uint8_t kind = in.U8();
    uint32_t place = in.U16();
    Bytes bytes = in.Take(in.U8());
    uint32_t at;
    switch (kind & 3) {
      case 0: at = kTablesBegin + place % (kTablesEnd - kTablesBegin); break;
      case 1: at = HeaderAt(s.image, roomNumber) + place; break;
      case 2: at = StructureAt(s.image, roomNumber, static_cast<int>(place >> 13)) + (place & 0x1FFF); break;
      default: at = place * 64; break;
    }
    if (at >= s.image.size()) continue;
    size_t n = std::min<size_t>(bytes.size(), s.image.size() - at);
    if (n == 0) continue;
    std::memcpy(s.image.data() + at, bytes.data(), n);
    touched.insert({at, at + static_cast<uint32_t>(n)});
  }
  size_t imageSize = s.image.size();
  if (flags & 1) imageSize = sizeChoice % (s.image.size() + 1);
  else if (flags & 2) imageSize += sizeChoice % 512 + 1 + ((sizeChoice & 0x800000) ? kRomEnd - kImageSize : 0);
  // The image of the sample's size is the one kept in s.rom, with this run's patches; a cut or
  // grown one is made for the run.
  const bool keptSize = imageSize == s.image.size();
  static RomImage resized;
  if (keptSize) {
    for (const auto& [begin, end] : touched)
      if (!s.rom->Write(begin, s.image.data() + begin, end - begin)) std::abort();
  } else {
    Bytes image(s.image.begin(), s.image.begin() + static_cast<std::ptrdiff_t>(std::min(imageSize, s.image.size())));
    image.resize(imageSize, 0xA5);
    resized.OpenFromBytes(std::move(image));
  }
  const RomImage& rom = keptSize ? *s.rom : resized;

  // A fresh room each run, but with the buffers of the last one (emptied): the load creates
  // them again without new allocations, which under the sanitizers cost more than the load.
  static RoomData kept;
  RoomData room;
  TradeBuffers(room, kept);
  room.source.roomNumber = roomNumber;
  ViewState view;
  RecordingReporter reporter;
  NullStatus status;
  int result = LoadRoomFromImage(room, rom, reporter, status);

  FUZZ_CHECK(result == 0 || result == 1);
  int headerBoxes = 0;
  bool failureShown = false;
  for (const ShownBox& b : reporter.boxes) {
    if (b.caption == "Room Header Corrupt!") ++headerBoxes;
    else FUZZ_CHECK(IsErrorCaption(b.caption));
    if (b.caption != "Room Header Corrupt!" && b.caption != ErrorCaption(StructureTooLarge)) failureShown = true;
  }
  FUZZ_CHECK(headerBoxes <= 1);
  FUZZ_CHECK(failureShown == (result == 0));
  if (result == 1) {
    FUZZ_CHECK(room.RoomLoaded);
    PositionViewOnFirstEntrance(room, view);  // as the document's open places it
    const uint32_t hash = InputHash(data, size);
    CheckLoadedRoom(room, view, flags, hash >> 16);
    // A save plans into a copy of the whole image: for one input in kSaveOneIn of those that ask.
    if ((flags & 4) && hash % kSaveOneIn == 0 && headerBoxes == 0 && imageSize == kImageSize)
      SaveAndReload(room, rom);
  } else {
    UnloadRoom(room);
  }

  TradeBuffers(kept, room);

  // Back to the sample ROM for the next run.
  for (const auto& [begin, end] : touched) {
    std::memcpy(s.image.data() + begin, s.base.data() + begin, end - begin);
    if (keptSize && !s.rom->Write(begin, s.base.data() + begin, end - begin)) std::abort();
  }
  return 0;
}
