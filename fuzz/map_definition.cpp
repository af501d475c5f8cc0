// Fuzzes opening a map definition: fuzzed text in a scratch folder beside fuzzed structure files.
//
// Input: one byte per structure file (in definition order) saying what lies under its name
// (bits 0-1: 0 nothing, 1 a file, 2 a folder, 3 a link to /dev/zero; bit 2 adds one byte to the
// size), a 16-bit size per file, the files' bytes (repeated to fill the size), a 16-bit length
// and that many bytes of definition text. The files are named as in kNames; the folder also
// holds a valid structure file one level up, so that a name leaving the folder would be noticed.
//
// Checked: the result is 1 or 0 with exactly one report for a failure and none for success; a
// loaded room has every buffer at its capacity, each length equal to its file's size, only
// plain names, every number inside its pointer table and a whole fixed part of its header; and a
// loaded room written out as a new definition and opened again gives back the same numbers and
// bytes.

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "room/map_definition.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "room/room_header.h"
#include "room/rom_image.h"

using namespace varnel;
using varnel::fuzz::Bytes;
namespace fs = std::filesystem;

namespace {

const char* const kNames[kMapFileCount] = {"ROOMx0001.bin", "BACKx0001.bin", "MAP16x02.bin", "MAPDRx02.bin",
                                           "GRAPHx03.bin",  "PALETx04.bin",  "x021A00.bin",  "x021F00.bin"};
constexpr int32_t kCapacities[kMapFileCount] = {kHeaderCapacity, kBackgroundCapacity, kMap16Capacity, kMapDirCapacity,
                                                kGfxCapacity,    kPaletteCapacity,    kMap32Capacity, kMapCapacity};

DataBlock* Blocks(RoomData& room, int i) {
  DataBlock* blocks[kMapFileCount] = {&room.header, &room.background, &room.map16, &room.mapDir,
                                      &room.gfx,    &room.palette,    &room.map32, &room.map};
  return blocks[i];
}

struct Folders {
  fs::path in, out;
};
const Folders& Scratch() {
  static const Folders f = [] {
    Folders t{fuzz::ScratchFolder() / "in", fuzz::ScratchFolder() / "out"};
    fs::create_directories(t.in);
    fs::create_directories(t.out);
    // Something a name that leaves the folder could reach.
    Bytes header(64, 0);
    fuzz::WriteWholeFile((fuzz::ScratchFolder() / "outside.bin").string(), header);
    return t;
  }();
  return f;
}

void Clear(const fs::path& folder) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove_all(e.path(), ec);
}

std::string RoomFolder(const fs::path& p) { return p.string() + "/"; }

FUZZ_CHECKER_CODE void CheckLoaded(RoomData& room, const MapDefinition& def) {
  FUZZ_CHECK(room.RoomLoaded);
  // Every number a save redirects a table entry by lies inside its table.
  const RoomSource& s = room.source;
  FUZZ_CHECK(s.roomNumber < kRoomCount && s.map16Number < kMap16Count && s.gfxNumber < kGfxCount &&
             s.paletteNumber < kPaletteCount && s.backgroundSelector <= 0xFF);
  FUZZ_CHECK(room.header.length >= kHeaderFixedSize);
  for (int i = 0; i < kMapFileCount; ++i) {
    const DataBlock* b = Blocks(room, i);
    FUZZ_CHECK(IsPlainFileName(def.names[i]));
    FUZZ_CHECK(b->bytes.size() == static_cast<size_t>(b->capacity));
    FUZZ_CHECK(b->length >= 1 && b->length <= b->capacity);
  }
  FUZZ_CHECK(room.TilePixels.size() == 0x10000);
}

// Writes the room as a new definition and opens it again.
void RoundTrip(RoomData& room) {
  const Folders& f = Scratch();
  Clear(f.out);
  std::string path = RoomFolder(f.out) + "room.vnm";
  MapDefinition def;
  RecordingReporter report;
  FUZZ_CHECK(SaveMapDefinition(room, def, path, report) == 1);
  FUZZ_CHECK(WriteStructureFiles(room, def, report) == 1);
  FUZZ_CHECK(report.boxes.size() == 1 && report.boxes[0].caption == "Map saved to file");

  RoomData back;
  MapDefinition def2;
  RecordingReporter report2;
  NullStatus status;
  FUZZ_CHECK(OpenMapDefinition(back, def2, path, report2, status) == 1);
  FUZZ_CHECK(report2.boxes.empty());
  FUZZ_CHECK(def2.names == def.names);
  const RoomSource &a = room.source, &b = back.source;
  FUZZ_CHECK(a.roomNumber == b.roomNumber && a.headerAddress == b.headerAddress && a.mapAddress == b.mapAddress &&
             a.map32Address == b.map32Address && a.map16Number == b.map16Number && a.map16Address == b.map16Address &&
             a.mapDirAddress == b.mapDirAddress && a.gfxNumber == b.gfxNumber && a.gfxAddress == b.gfxAddress &&
             a.paletteNumber == b.paletteNumber && a.paletteAddress == b.paletteAddress &&
             a.backgroundAddress == b.backgroundAddress && a.backgroundSelector == b.backgroundSelector);
  for (int i = 0; i < kMapFileCount; ++i) {
    // Map_32 and Map are named by their addresses: at one address they share a file, and the
    // Map written last is what both read back.
    bool shared = std::count(def.names.begin(), def.names.end(), def.names[i]) > 1;
    if (shared) continue;
    const DataBlock* x = Blocks(room, i);
    const DataBlock* y = Blocks(back, i);
    // The header and Map_32 are written as long as they are, the others whole.
    bool byLength = i == kFileRoom || i == kFileMap32;
    FUZZ_CHECK(y->length == (byLength ? x->length : x->capacity));
    FUZZ_CHECK(x->bytes == y->bytes);
  }
}

std::vector<Bytes> MakeSeeds() {
  RoomSource s;
  s.roomNumber = 1;
  s.headerAddress = 0x21900;
  s.backgroundSelector = 2;
  s.backgroundAddress = 0x30200;
  s.map16Number = 2;
  s.map16Address = 0x31000;
  s.mapDirAddress = 0x32000;
  s.gfxNumber = 3;
  s.gfxAddress = 0x33000;
  s.paletteNumber = 4;
  s.paletteAddress = 0x34000;
  s.map32Address = 0x21A00;
  s.mapAddress = 0x21F00;
  std::array<std::string, kMapFileCount> names;
  for (int i = 0; i < kMapFileCount; ++i) names[i] = kNames[i];
  std::string text = MapDefinitionText(s, names);

  auto seed = [&](const uint8_t (&kinds)[kMapFileCount], const uint32_t (&sizes)[kMapFileCount], const std::string& t) {
    fuzz::SeedBuilder b;
    for (uint8_t k : kinds) b.U8(k);
    for (uint32_t n : sizes) b.U16(n);
    for (int i = 0; i < kMapFileCount; ++i) b.U8(2).U8(0x10 * i + 1).U8(i);  // two bytes to repeat
    b.U16(static_cast<uint32_t>(t.size())).Append(Bytes(t.begin(), t.end()));
    return b.bytes;
  };
  const uint8_t files[kMapFileCount] = {1, 1, 1, 1, 1, 1, 1, 1};
  const uint32_t full[kMapFileCount] = {0x100, 0x1000, 0x2000, 0x1000, 0x8000, 0xE0, 0x400, 0x2000};
  const uint32_t small[kMapFileCount] = {23, 1, 2, 3, 16, 0xE0, 8, 4};
  std::vector<Bytes> seeds = {seed(files, full, text), seed(files, small, text)};
  // An empty Map_32, a GFX one byte too long, a folder and /dev/zero under two names, a missing
  // palette.
  const uint8_t odd[kMapFileCount] = {1, 2, 3, 1, 1 | 4, 0, 1, 1};
  const uint32_t oddSizes[kMapFileCount] = {0x40, 0, 0, 0x1000, 0x8000, 0, 0, 0x2000};
  seeds.push_back(seed(odd, oddSizes, text));
  // Names with path parts, too long, missing lines and numbers that do not parse.
  std::string bad = text;
  bad.replace(bad.find("GRAPHx03.bin"), 12, "../outside.bin");
  seeds.push_back(seed(files, full, bad));
  seeds.push_back(seed(files, full, text.substr(0, text.size() / 2)));
  std::string garbled = text;
  garbled[0] = 'G';
  garbled.replace(garbled.find("BACKx0001.bin"), 13, std::string(300, 'B'));
  seeds.push_back(seed(files, full, garbled));
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Folders& f = Scratch();
  fuzz::FuzzInput in(data, size);
  uint8_t kinds[kMapFileCount];
  uint32_t sizes[kMapFileCount];
  for (uint8_t& k : kinds) k = in.U8();
  for (int i = 0; i < kMapFileCount; ++i) sizes[i] = in.U16() + ((kinds[i] >> 2) & 1);
  Bytes fill[kMapFileCount];
  for (Bytes& b : fill) b = in.Take(in.U8());
  Bytes text = in.Take(in.U16());
  if (!in.empty()) return -1;  // keep inputs in the shape described above

  Clear(f.in);
  std::string folder = RoomFolder(f.in);
  std::error_code ec;
  for (int i = 0; i < kMapFileCount; ++i) {
    fs::path p = f.in / kNames[i];
    if (fs::exists(fs::symlink_status(p, ec))) continue;  // two files of one name: the first wins
    switch (kinds[i] & 3) {
      case 0: break;
      case 1: {
        Bytes pattern = fill[i];
        if (pattern.empty())
          for (int j = 0; j < 256; ++j) pattern.push_back(static_cast<uint8_t>(j * 7 + i));
        fuzz::WriteWholeFile(p.string(), fuzz::Repeated(pattern, sizes[i]));
        break;
      }
      case 2: fs::create_directory(p, ec); break;
      default: fs::create_symlink("/dev/zero", p, ec); break;
    }
  }
  std::string path = folder + "room.vnm";
  fuzz::WriteWholeFile(path, text);

  RoomData room;
  MapDefinition def;
  RecordingReporter report;
  NullStatus status;
  int result = OpenMapDefinition(room, def, path, report, status);
  FUZZ_CHECK(result == 0 || result == 1);
  if (fuzz::Trace()) {
    std::fprintf(stderr, "open: %d\n", result);
    for (const ShownBox& b : report.boxes) std::fprintf(stderr, "  %s | %s\n", b.caption.c_str(), b.text.c_str());
  }
  if (result == 0) {
    FUZZ_CHECK(report.boxes.size() == 1);
    bool known = false;
    for (int code = 0; code >= -9; --code) known = known || report.boxes[0].caption == ErrorCaption(code);
    FUZZ_CHECK(known);
    UnloadRoom(room);
    return 0;
  }
  FUZZ_CHECK(report.boxes.empty());
  CheckLoaded(room, def);
  for (int i = 0; i < kMapFileCount; ++i) {
    // Each length is the size of the file the name leads to.
    fs::path p = f.in / def.names[i];
    FUZZ_CHECK(fs::is_regular_file(p, ec));
    FUZZ_CHECK(static_cast<uintmax_t>(Blocks(room, i)->length) == fs::file_size(p, ec));
    FUZZ_CHECK(Blocks(room, i)->length <= kCapacities[i]);
  }
  RoundTrip(room);
  return 0;
}
