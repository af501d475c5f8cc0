// Room loads from the worst images of at most 4 MiB + 512 bytes that we could think of, beside a
// normal room of the sample ROM. Each is a whole LoadRoomFromRom from a file, as the editor's
// open command runs it; every one must stay far below a tenth of a second.
//
//   sample room 0      the sample ROM's first room (a normal load)
//   alternating lists  a header whose Sprite and ???2 lists hold 16,000 entries each, naming two
//                      sub-lists in turn that never end; every stream a run of long copies of 255
//                      bytes without an end marker, decoded up to the end of the image
//   distinct lists     the same, each entry naming its own never-ending sub-list; every stream
//                      all literals (0xFF bytes) to the end of the image
//   zeros past the end an image whose room pointer and streams lie past its end: the header
//                      reads zeros (thousands of entries naming one sub-list) and every stream
//                      runs through zeros to the limit
//
// Beside the loads, what the tool makes of the same headers and of a whole crafted image:
//
//   objects of ...     the room's object lists taken out of the loaded header (what `objects
//                      export` and `info` print): each shared sub-list once
//   used map           the used-bytes map of a 4 MiB image (what `info --used` and every save
//                      build) whose 448 rooms each have a header and streams of their own that
//                      never end (all literals to the end of the image)

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "editing/compact_map32.h"
#include "editing/room_objects.h"
#include "room/load_room.h"
#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/room_header.h"
#include "room/used_map.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace varnel;

constexpr uint32_t kHeader = 0x20200;             // bank 0xC2, bank offset 0
constexpr uint32_t kStreams = kHeader + 0xFFF0;   // Map at header + 0xFFF0, everything else too

// Flags into 16-bit control words, data bytes into the group that follows each word.
class Writer {
 public:
  explicit Writer(Bytes& out, size_t at) : out_(out), at_(at) {}
  void Flag(bool bit) {
    if (bit) word_ |= mask_;
    if (mask_ == 0x8000) Flush();
    else mask_ <<= 1;
  }
  void Data(uint8_t v) { group_.push_back(v); }
  bool Full() const { return at_ + 64 >= out_.size(); }

 private:
  void Flush() {
    if (at_ + 2 + group_.size() <= out_.size()) {
      out_[at_++] = static_cast<uint8_t>(word_);
      out_[at_++] = static_cast<uint8_t>(word_ >> 8);
      for (uint8_t v : group_) out_[at_++] = v;
    }
    group_.clear();
    word_ = 0;
    mask_ = 1;
  }
  Bytes& out_;
  size_t at_;
  uint32_t word_ = 0, mask_ = 1;
  Bytes group_;
};

void PutPointer(Bytes& rom, uint32_t entry, uint32_t offset) {
  uint32_t snes = FileOffsetToSnes(offset);
  for (int i = 0; i < 3; ++i) rom[entry + i] = static_cast<uint8_t>(snes >> (8 * i));
}
void PutWord(Bytes& rom, uint32_t at, uint32_t v) {
  rom[at] = static_cast<uint8_t>(v);
  rom[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Room 0's tables all lead to kHeader and kStreams.
void PointRoomZero(Bytes& rom, uint32_t header, uint32_t streams) {
  PutPointer(rom, RoomTableEntry(0), header);
  PutPointer(rom, Map16TableEntry(0), streams);
  PutPointer(rom, MapDirTableEntry(0), streams);
  PutPointer(rom, GfxTableEntry(0), streams);
  PutPointer(rom, PaletteTableEntry(0), streams);
  PutPointer(rom, BackgroundPointerEntry(0), streams);
}

// A header with empty plain lists and two indirect lists of entries up to the buffer's end;
// entry i names the sub-list at bank offset subList(i). No byte of the bank is 0xFF beyond the
// one terminator the plain lists share.
template <typename SubList>
void PutHeader(Bytes& rom, SubList subList) {
  for (uint32_t i = kHeader; i < kHeader + 0x10000; ++i) rom[i] = 0x01;
  PutWord(rom, kHeader + kFieldMapOffset, kStreams - kHeader);
  PutWord(rom, kHeader + kFieldMap32Offset, kStreams - kHeader - kFieldMap32Offset);
  rom[kHeader + 4] = rom[kHeader + 5] = rom[kHeader + 6] = 0;
  const int shared = kHeaderFixedSize;  // FF FF: the end of every plain list
  for (int field : {kFieldEntrances, kFieldExits, kFieldUnknown1, kFieldSpritePalettes, kFieldEvents, kFieldChests})
    PutWord(rom, kHeader + field, shared - field);
  rom[kHeader + shared] = rom[kHeader + shared + 1] = 0xFF;
  const int entries = 0x100;
  for (int field : {kFieldSprites, kFieldUnknown2}) PutWord(rom, kHeader + field, entries - field);
  for (int i = 0, p = entries; p + 4 < 0xFFF0; ++i, p += 4) {
    PutWord(rom, kHeader + p, 0x0101);
    PutWord(rom, kHeader + p + 2, subList(i));
  }
}

// Every stream: a literal, then long copies of 255 bytes from 2 back, to the end of the image.
void PutLongCopies(Bytes& rom) {
  Writer w(rom, kStreams);
  w.Flag(true);
  w.Data(0x42);
  while (!w.Full()) {
    w.Flag(false);
    w.Flag(true);
    w.Data(0xFE);  // D = 0x1FFE: distance 2
    w.Data(0xF8);
    w.Data(0xFE);  // count 255
  }
}

std::string WriteImage(const std::string& name, const Bytes& bytes) {
  std::string path = "/tmp/varnel_bench_" + name + "_" + std::to_string(::getpid()) + ".smc";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// Eight rooms to a bank from bank C2 on: each its own header at the bank's start (its lists end
// at once) and its own place for streams behind them, in a sea of FF bytes. Its Map, Map_32
// and Background streams and those of the numbers it names start there and run on as literals
// to the end of the image.
Bytes NeverEndingStreams() {
  Bytes rom(kRomEnd, 0xFF);
  for (uint32_t r = 0; r < kRoomCount; ++r) {
    const uint32_t bank = 0x20200 + (r / 8) * kBankSize;
    const uint32_t header = bank + (r % 8) * 0x20, streams = bank + 0x200 + (r % 8) * 0x1F00;
    PutPointer(rom, RoomTableEntry(r), header);
    PutPointer(rom, BackgroundPointerEntry(r), streams);
    rom[BackgroundSelectorEntry(r)] = 0;
    PutWord(rom, header + kFieldMapOffset, streams - header);  // both within the header's bank
    PutWord(rom, header + kFieldMap32Offset, streams + 0x40 - header - kFieldMap32Offset);
    rom[header + kFieldMap16Number] = static_cast<uint8_t>(r % kMap16Count);
    rom[header + kFieldGfxNumber] = static_cast<uint8_t>(r % kGfxCount);
    rom[header + kFieldPaletteNumber] = static_cast<uint8_t>(r % kPaletteCount);
    for (int field : {kFieldEntrances, kFieldExits, kFieldUnknown1, kFieldSprites, kFieldUnknown2, kFieldSpritePalettes,
                      kFieldEvents, kFieldChests})
      PutWord(rom, header + field, static_cast<uint32_t>(kHeaderFixedSize - field));  // FF FF there
    if (r < kMap16Count) {
      PutPointer(rom, Map16TableEntry(r), streams);
      PutPointer(rom, MapDirTableEntry(r), streams + 0x10);
    }
    if (r < kGfxCount) PutPointer(rom, GfxTableEntry(r), streams + 0x20);
    if (r < kPaletteCount) PutPointer(rom, PaletteTableEntry(r), streams + 0x1000);
  }
  return rom;
}

struct Images {
  std::string sample, alternating, distinct, zeros;
  Images() {
    sample = WriteImage("sample", demo::BuildDemoRom());

    Bytes rom(kRomEnd, 0x01);
    PointRoomZero(rom, kHeader, kStreams);
    PutHeader(rom, [](int i) { return 0x40 + (i & 1); });
    PutLongCopies(rom);
    alternating = WriteImage("alternating", rom);

    std::fill(rom.begin() + kStreams, rom.end(), 0xFF);  // all literals
    PutHeader(rom, [](int i) { return 0x200 + 4 * i % 0xF000; });
    distinct = WriteImage("distinct", rom);

    Bytes plain(kRomEnd, 0x01);
    PointRoomZero(plain, kRomEnd + 0x30000, kRomEnd + 0x40000);
    zeros = WriteImage("zeros", plain);
  }
  ~Images() {
    for (const std::string* p : {&sample, &alternating, &distinct, &zeros}) std::remove(p->c_str());
  }
};

const Images& TheImages() {
  static Images images;
  return images;
}

void Load(benchmark::State& state, const std::string& path) {
  RoomData room;
  NullStatus status;
  for (auto _ : state) {
    RecordingReporter reporter;
    UnloadRoom(room);
    room.source.roomNumber = 0;
    LoadRoomFromRom(room, path, reporter, status);
    if (room.RoomLoaded) CompactMap32(room);
    benchmark::DoNotOptimize(room.header.bytes.data());
  }
}

// The object lists of room 0 of an image, loaded once.
void Objects(benchmark::State& state, const std::string& path) {
  RoomData room;
  NullStatus status;
  RecordingReporter reporter;
  room.source.roomNumber = 0;
  LoadRoomFromRom(room, path, reporter, status);
  size_t bytes = 0;
  for (auto _ : state) {
    RoomObjects objects = ReadRoomObjects(room);
    bytes = 0;
    for (const auto* lists : {&objects.sprites, &objects.unknown2})
      for (const SubList& l : *lists) bytes += l.bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["subListBytes"] = static_cast<double>(bytes);
}

void BM_UsedMapNeverEndingStreams(benchmark::State& state) {
  RomImage rom;
  rom.OpenFromBytes(NeverEndingStreams());
  size_t ranges = 0;
  for (auto _ : state) {
    UsedMap used = BuildUsedMap(rom);
    ranges = used.ranges().size();
    benchmark::DoNotOptimize(ranges);
  }
  state.counters["ranges"] = static_cast<double>(ranges);
}

void BM_LoadSampleRoom(benchmark::State& state) { Load(state, TheImages().sample); }
void BM_LoadAlternatingLists(benchmark::State& state) { Load(state, TheImages().alternating); }
void BM_LoadDistinctLists(benchmark::State& state) { Load(state, TheImages().distinct); }
void BM_LoadZerosPastTheEnd(benchmark::State& state) { Load(state, TheImages().zeros); }

void BM_ObjectsOfAlternatingLists(benchmark::State& state) { Objects(state, TheImages().alternating); }
void BM_ObjectsOfDistinctLists(benchmark::State& state) { Objects(state, TheImages().distinct); }

BENCHMARK(BM_LoadSampleRoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAlternatingLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDistinctLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadZerosPastTheEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsOfAlternatingLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjectsOfDistinctLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsedMapNeverEndingStreams)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
