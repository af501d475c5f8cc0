// Fuzzes the room header reader on arbitrary bytes at an arbitrary place in a bank.
//
// Input: flags (bit 0: the header lies in bank 1 instead of bank 0; bit 1: the image ends
// `cut` bytes after the header; bit 2: 1 KiB of zeros behind the input, else FF), the
// header's offset in its bank (16 bits), `cut` (16 bits), then the bytes from the header on.
//
// Besides the sanitizers, the result is compared with a plain transcription of the reading
// rules (every list and sub-list copied one by one), and the list walkers are checked to stay
// inside the used length.

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "demo/demo_rom.h"
#include "fuzz_support.h"
#include "objects/object_lists.h"
#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/room_header.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

constexpr int kLimit = 0xFFFF;

// The reading rules, step by step, without any shortcut. Gives up (valid = false) when the
// header makes it copy too much for a fuzzing run.
struct Reference {
  // `buffer` receives the header (kept by the caller between runs).
  Reference(std::span<const uint8_t> r, uint32_t b, Bytes& buffer) : rom(r), base(b), header(buffer) {
    header.assign(kLimit, 0);
  }
  std::span<const uint8_t> rom;
  uint32_t base;
  Bytes& header;
  int used = kHeaderFixedSize;
  std::string firstProblem;
  long work = 0;
  bool valid = true;

  FUZZ_CHECKER_CODE uint8_t Rom(uint64_t at) const { return at < rom.size() ? rom[at] : 0; }
  FUZZ_CHECKER_CODE void Copy(uint64_t from, int to) {
    if (++work > 4'000) valid = false;
    if (to >= 0 && to < kLimit) header[to] = Rom(from);
  }
  FUZZ_CHECKER_CODE uint16_t Word(int index) {
    Copy(base + static_cast<uint64_t>(index), index);
    Copy(base + static_cast<uint64_t>(index) + 1, index + 1);
    return static_cast<uint16_t>(Rom(base + static_cast<uint64_t>(index)) |
                                 (Rom(base + static_cast<uint64_t>(index) + 1) << 8));
  }
  FUZZ_CHECKER_CODE void Warn(const char* p) {
    if (firstProblem.empty()) firstProblem = p;
  }

  FUZZ_CHECKER_CODE void RawList(int d, int n) {
    if (d + n >= kLimit) return Warn(kOverflowProblem);
    for (int i = 0; i < n && valid; ++i) Copy(base + static_cast<uint64_t>(d + i), d + i);
    used = std::max(used, d + n);
  }
  FUZZ_CHECKER_CODE void TerminatedList(uint64_t from, int d, int r, int w) {
    if (d + r >= kLimit) return Warn(kOverflowProblem);
    while (valid) {
      bool first = Rom(from) == 0xFF;
      Copy(from++, d++);
      bool second = true;
      if (w == 2) {
        second = Rom(from) == 0xFF;
        Copy(from++, d++);
      }
      if (first && second) break;
      for (int i = 0; i < r - w; ++i) Copy(from++, d++);
      if (d + r >= kLimit) {
        Warn(kOverflowProblem);
        break;
      }
    }
    used = std::max(used, d);
  }
  FUZZ_CHECKER_CODE void IndirectList(int p, int r, int w) {
    if (p + 4 >= kLimit) return Warn(kOverflowProblem);
    while (valid) {
      bool end = Rom(base + static_cast<uint64_t>(p)) == 0xFF && Rom(base + static_cast<uint64_t>(p) + 1) == 0xFF;
      Word(p);
      p += 2;
      if (end) break;
      uint16_t direct = Word(p);
      p += 2;
      uint64_t from = direct + 0x200u + ((base - 0x200u) & 0xFFFF0000u);
      int64_t index = static_cast<int64_t>(from) - base;
      if (index < kHeaderFixedSize) {
        Warn(kDirectAddressProblem);
        index = kMisplacedSubListIndex;
      }
      TerminatedList(from, static_cast<int>(index), r, w);
      if (p + 4 >= kLimit) {
        Warn(kOverflowProblem);
        break;
      }
    }
    used = std::max(used, p);
  }

  FUZZ_CHECKER_CODE void Run() {
    uint32_t bank = (base - 0x200u) & 0xFFFF;
    uint16_t map = Word(0);
    if (map < 23 || bank + map > 0xFFFF) Warn(kMapAddressProblem);
    uint16_t map32 = Word(2);
    if (map32 < 21 || ((base + 2 - 0x200u) & 0xFFFF) + map32 > 0xFFFF) Warn(kMap32AddressProblem);
    Copy(base + 4, 4);
    if (Rom(base + 4) > 26) Warn(kMap16NumberProblem);
    Copy(base + 5, 5);
    if (Rom(base + 5) > 23) Warn(kGfxNumberProblem);
    Copy(base + 6, 6);
    if (Rom(base + 6) > 98) Warn(kPaletteNumberProblem);
    int e = Word(7);
    int x = Rom(base + 9) | (Rom(base + 10) << 8);
    if (x + 2 >= e)
      RawList(7 + e, x + 2 - e);
    else
      Warn(kEntranceListProblem);
    for (int i = 1; i < 8 && valid; ++i) {
      const ListSpec& l = kListSpecs[i];
      uint16_t v = Word(l.field);
      uint32_t fieldBank = (base + static_cast<uint32_t>(l.field) - 0x200u) & 0xFFFF;
      if (v < l.minimumOffset || fieldBank + v >= 0x10000) Warn(l.problem);
      if (l.kind == ListKind::Indirect)
        IndirectList(l.field + v, l.recordSize, l.terminatorWidth);
      else
        TerminatedList(base + static_cast<uint64_t>(l.field) + v, l.field + v, l.recordSize, l.terminatorWidth);
    }
  }
};

std::vector<Bytes> MakeSeeds() {
  // The headers of the sample ROM's hand-made rooms, each at its own bank offset.
  std::vector<uint8_t> rom = demo::BuildDemoRom();
  std::vector<Bytes> seeds;
  RomImage image;
  image.OpenFromBytes(rom);
  for (uint32_t room = 0; room < 6; ++room) {
    uint32_t at = ReadRomPointer(image, RoomTableEntry(room));
    if (at < 0x200 || at >= rom.size()) continue;
    uint32_t bankStart = ((at - 0x200u) & 0xFF0000u) + 0x200u;
    uint32_t end = std::min<uint32_t>(bankStart + 0x10000u, static_cast<uint32_t>(rom.size()));
    // Enough of the bank to hold the lists and their sub-lists.
    uint32_t take = std::min<uint32_t>(end - at, 0x800);
    fuzz::SeedBuilder s;
    s.U8(0).U16(static_cast<uint16_t>(at - bankStart)).U16(0);
    s.Append(Bytes(rom.begin() + at, rom.begin() + at + take));
    seeds.push_back(s.bytes);
  }
  // A header at the very end of a bank and a cut image.
  seeds.push_back(fuzz::SeedBuilder().U8(2).U16(0xFFF0).U16(9).Append(Bytes(32, 0xFF)).bytes);
  seeds.push_back(fuzz::SeedBuilder().U8(1 | 4).U16(0x100).U16(0).bytes);
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  uint8_t flags = in.U8();
  uint32_t bankStart = 0x200u + ((flags & 1) ? 0x10000u : 0u);
  uint32_t base = bankStart + in.U16();
  uint16_t cut = in.U16();
  Bytes tail = in.Rest();

  // Around the input the bank reads as FF, so that lists running past the input end soon; with
  // flag bit 2 the 1 KiB behind the input is zeros, where lists run on. (Zeros up to the bank's
  // end make every sub-list a copy up to the buffer's end: seconds per input, nothing new.)
  // The bank after the header's reads as FF too (sub-lists near the bank's end run on into it):
  // only the cut makes lists read the zeros past the image's end.
  // The image is kept between runs (as is the reference's header): all FF, made again only when
  // its size changes, with this run's bytes written in and put back to FF at the end. A fresh
  // image of up to 192 KiB each run cost more than the reading.
  const size_t whole = bankStart + 0x20000u;
  const size_t imageSize = (flags & 2) ? std::min<size_t>(whole, base + cut) : whole;
  static RomImage image;
  if (image.size() != imageSize) image.OpenFromBytes(Bytes(imageSize, 0xFF));
  const size_t n = std::min(tail.size(), whole - base);
  const size_t zeros = (flags & 4) ? std::min<size_t>(whole, base + n + 0x400) - (base + n) : 0;
  const size_t written = std::min(n + zeros, imageSize - base);  // the cut drops what lies past it
  static Bytes bytes;
  bytes.assign(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(n));
  bytes.resize(n + zeros, 0x00);
  if (!image.Write(base, bytes.data(), written)) std::abort();
  static RoomData room;  // its header buffer is made once and reused
  room.source = RoomSource();
  room.source.headerAddress = base;
  RecordingReporter reporter;
  FUZZ_CHECK(ReadRoomHeader(room, image, reporter));

  const DataBlock& h = room.header;
  FUZZ_CHECK(h.bytes.size() == static_cast<size_t>(kHeaderCapacity));
  FUZZ_CHECK(h.length >= kHeaderFixedSize && h.length <= kHeaderCapacity);
  FUZZ_CHECK(reporter.boxes.size() <= 1);
  for (const ShownBox& b : reporter.boxes) FUZZ_CHECK(b.caption == "Room Header Corrupt!");
  FUZZ_CHECK(room.source.mapAddress == base + ReadWord(room, 0));
  FUZZ_CHECK(room.source.map32Address == base + 2 + ReadWord(room, 2));

  static Bytes referenceHeader;
  Reference ref(image.bytes(), base, referenceHeader);
  ref.Run();
  if (ref.valid) {
    FUZZ_CHECK(ref.used == h.length);
    FUZZ_CHECK(std::equal(ref.header.begin(), ref.header.end(), h.bytes.begin()));
    if (ref.firstProblem.empty()) {
      FUZZ_CHECK(reporter.boxes.empty());
    } else {
      FUZZ_CHECK(reporter.boxes.size() == 1);
      FUZZ_CHECK(reporter.boxes[0].text.rfind(ref.firstProblem + "  Note", 0) == 0);
    }
  }

  // The walkers used by the overlays and the editors never lead past the buffer.
  for (const auto& [field, size] : {std::pair{9, 10}, {11, 2}, {17, 2}, {19, 10}, {21, 12}}) {
    ListCursor c = OpenListCursor(room, field, size);
    if (c.hasEntries) FUZZ_CHECK(c.start + (c.last + 1) * size <= kHeaderCapacity);
  }
  EntranceCursor e = OpenEntranceCursor(room);
  FUZZ_CHECK(e.size >= 0 && e.size % 16 == 0);
  if (e.size > 0) FUZZ_CHECK(e.start >= 0 && e.start + e.size <= h.length);
  EntranceExtent x = GetEntranceExtent(room);
  if (x.count > 0) FUZZ_CHECK(x.start >= 0 && x.start + x.length <= h.length);

  bytes.assign(written, 0xFF);  // the image all FF again for the next run
  if (!image.Write(base, bytes.data(), written)) std::abort();
  return 0;
}
