#pragma once
// Small ROM images and workspaces for the save tests, built with the game's own stream format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/compress.h"
#include "room/read_structure.h"
#include "room/rom_image.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("varnel-save-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The folder with a trailing separator, as a definition's folder is recorded.
  std::string folder() const { return path_.string() + "/"; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteText(const std::string& path, const std::string& text) {
  WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Compressible bytes that still vary: runs, ramps and noise.
inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    switch ((i / 64 + seed) % 3) {
      case 0: v[i] = static_cast<uint8_t>(seed); break;
      case 1: v[i] = static_cast<uint8_t>(i + seed); break;
      default: v[i] = static_cast<uint8_t>(rng()); break;
    }
  }
  return v;
}
inline std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

inline std::vector<uint8_t> Compress(const std::vector<uint8_t>& in, bool optimal = false) {
  auto state = MakeEncoderState();
  std::vector<uint8_t> out(0x10000);
  int n = optimal ? CompressStructureOptimal(*state, in.data(), static_cast<int>(in.size()), out.data(), 0xFFFF)
                  : CompressStructure(*state, in.data(), static_cast<int>(in.size()), out.data(), 0xFFFF);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Decodes the stream at a file offset of an image file; the bytes it produced, capacity at most.
inline std::vector<uint8_t> DecodeAt(const std::vector<uint8_t>& image, uint32_t offset, int32_t capacity) {
  RomImage rom;
  rom.OpenFromBytes(image);
  DataBlock block(capacity, 0);
  auto state = std::make_unique<DecoderState>();
  int n = DecompressStructure(*state, rom, block, offset);
  if (n <= 0) return {};
  block.bytes.resize(static_cast<size_t>(std::min(n, capacity)));
  return block.bytes;
}

inline uint32_t PointerAt(const std::vector<uint8_t>& image, uint32_t entry) {
  return SnesToFileOffset(image.at(entry) | (image.at(entry + 1) << 8) | (image.at(entry + 2) << 16));
}
inline uint16_t WordAt(const std::vector<uint8_t>& image, uint32_t offset) {
  return static_cast<uint16_t>(image.at(offset) | (image.at(offset + 1) << 8));
}

// A room header with every list present. Header indices:
//   23 entrances (one record)   39 exits (one record, FF FF)   51 ???1 (FF FF)
//   53 Sprite list: one entry -> sub-list at 84 (one 11-byte record, FF FF), then FF FF
//   59 ???2 list: one entry -> sub-list at 97 (one 4-byte record, FF), then FF FF
//   65 Sprite palettes (one record, FF)   68 Monster areas (FF FF)   70 chests (one record, FF FF)
// Used length 102. Direct addresses are for a header at headerAddress.
inline constexpr uint32_t kSpriteEntry = 53;
inline constexpr uint32_t kUnknown2Entry = 59;
inline constexpr uint32_t kSpriteSubList = 84;
inline constexpr uint32_t kUnknown2SubList = 97;
inline constexpr uint32_t kHeaderUsed = 102;

inline std::vector<uint8_t> HeaderBytes(uint32_t headerAddress, uint8_t map16, uint8_t gfx, uint8_t palette,
                                        uint8_t seed) {
  std::vector<uint8_t> h(kHeaderUsed, 0);
  auto word = [&](uint32_t at, uint32_t v) {
    h[at] = static_cast<uint8_t>(v & 0xFF);
    h[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  h[4] = map16;
  h[5] = gfx;
  h[6] = palette;
  const uint32_t starts[8] = {23, 39, 51, 53, 59, 65, 68, 70};
  for (int i = 0; i < 8; ++i) word(7 + 2 * i, starts[i] - (7 + 2 * i));
  for (int i = 0; i < 16; ++i) h[23 + i] = static_cast<uint8_t>(seed + i);  // entrance
  word(23 + 8, 64);                                                           // scroll limits
  word(23 + 12, 96);
  for (int i = 0; i < 10; ++i) h[39 + i] = static_cast<uint8_t>(0x40 + seed + i);  // exit
  word(49, 0xFFFF);
  word(51, 0xFFFF);
  uint32_t bank = BankOffset(headerAddress);
  h[53] = 0x11; h[54] = seed; word(55, bank + kSpriteSubList); word(57, 0xFFFF);
  h[59] = 0x22; h[60] = seed; word(61, bank + kUnknown2SubList); word(63, 0xFFFF);
  h[65] = 0x33; h[66] = seed; h[67] = 0xFF;
  word(68, 0xFFFF);
  for (int i = 0; i < 12; ++i) h[70 + i] = static_cast<uint8_t>(0x70 + seed + i);  // chest
  word(82, 0xFFFF);
  for (int i = 0; i < 11; ++i) h[84 + i] = static_cast<uint8_t>(0x90 + seed + i);
  word(95, 0xFFFF);
  for (int i = 0; i < 4; ++i) h[97 + i] = static_cast<uint8_t>(0xA0 + seed + i);
  h[101] = 0xFF;
  return h;
}

// The content of one room as stored in a test image.
struct RoomContent {
  uint32_t room, map16, gfx, palette;
  uint8_t selector;
  std::vector<uint8_t> header, map32, map, background;
};
struct SharedContent {
  std::vector<uint8_t> map16, mapDir, gfx, palette;
};

// A whole image (4 MiB + copier header) with rooms 0, 1 and 2: rooms 0 and 1 share Map_16 number 1,
// GFX number 2 and palette number 3; room 2 has its own (4, 5, 6). Everything lies in banks 1
// and 2 (file offsets 0x10200 to 0x30200), below the default insert address.
class TestRom {
 public:
  static constexpr uint32_t kSize = kRomEnd;

  TestRom() : image(kSize, 0) {
    for (uint32_t s : {1u, 4u}) AddShared(s);
    AddRoom(0, 1, 2, 3, 0x05);
    AddRoom(1, 1, 2, 3, 0x06);
    AddRoom(2, 4, 5, 6, 0x07);
  }

  std::vector<uint8_t> image;
  std::vector<RoomContent> rooms;
  std::map<uint32_t, SharedContent> shared;  // by number (Map_16, GFX and palette alike)

  void Save(const std::string& path) const { WriteFile(path, image); }

 private:
  uint32_t next_ = 0x10200;

  uint32_t Put(const std::vector<uint8_t>& bytes) {
    if (BankOffset(next_) + bytes.size() > kBankSize) next_ = NextBankStart(next_);
    uint32_t at = next_;
    std::copy(bytes.begin(), bytes.end(), image.begin() + at);
    next_ += static_cast<uint32_t>(bytes.size());
    return at;
  }
  void Pointer(uint32_t entry, uint32_t offset) {
    uint32_t snes = FileOffsetToSnes(offset);
    image[entry] = static_cast<uint8_t>(snes);
    image[entry + 1] = static_cast<uint8_t>(snes >> 8);
    image[entry + 2] = static_cast<uint8_t>(snes >> 16);
  }

  // Map_16 number n, GFX number n + 1 and palette number n + 2 with content from n.
  void AddShared(uint32_t n) {
    SharedContent map16Set{Pattern(kMap16Capacity, n), Pattern(kMapDirCapacity, n + 10), {}, {}};
    Pointer(Map16TableEntry(n), Put(Compress(map16Set.map16)));
    Pointer(MapDirTableEntry(n), Put(Compress(map16Set.mapDir)));
    shared[n].map16 = map16Set.map16;
    shared[n].mapDir = map16Set.mapDir;
    shared[n + 1].gfx = Pattern(kGfxCapacity, n + 20);
    // The scratchpad tiles 0x300..0x3FF are not kept in the ROM.
    std::fill(shared[n + 1].gfx.begin() + 0x6000, shared[n + 1].gfx.end(), 0);
    Pointer(GfxTableEntry(n + 1), Put(Compress(shared[n + 1].gfx)));
    shared[n + 2].palette = Pattern(kPaletteCapacity, n + 30);
    for (size_t i = 1; i < shared[n + 2].palette.size(); i += 2) shared[n + 2].palette[i] &= 0x7F;
    Pointer(PaletteTableEntry(n + 2), Put(shared[n + 2].palette));
  }

  void AddRoom(uint32_t room, uint32_t map16, uint32_t gfx, uint32_t palette, uint8_t selector) {
    RoomContent c{room, map16, gfx, palette, selector, {}, {}, {}, {}};
    c.map32 = Pattern(64, room + 40);
    c.map.assign(kMapCapacity, 0);
    for (int i = 0; i < kMapCapacity; i += 2) c.map[i] = static_cast<uint8_t>((i / 2 + room) % 8);
    c.background = Pattern(kBackgroundCapacity, room + 50);
    Pointer(BackgroundPointerEntry(room), Put(Compress(c.background)));
    image[BackgroundSelectorEntry(room)] = selector;

    std::vector<uint8_t> m32 = Compress(c.map32), m = Compress(c.map);
    uint32_t total = kHeaderUsed + static_cast<uint32_t>(m32.size() + m.size());
    if (BankOffset(next_) + total > kBankSize) next_ = NextBankStart(next_);
    uint32_t at = next_;
    c.header = HeaderBytes(at, static_cast<uint8_t>(map16), static_cast<uint8_t>(gfx),
                           static_cast<uint8_t>(palette), static_cast<uint8_t>(room));
    uint32_t mapOffset = kHeaderUsed + static_cast<uint32_t>(m32.size());
    c.header[0] = static_cast<uint8_t>(mapOffset);
    c.header[1] = static_cast<uint8_t>(mapOffset >> 8);
    c.header[2] = static_cast<uint8_t>(kHeaderUsed - 2);
    c.header[3] = 0;
    std::vector<uint8_t> block = c.header;
    block.insert(block.end(), m32.begin(), m32.end());
    block.insert(block.end(), m.begin(), m.end());
    Pointer(RoomTableEntry(room), Put(block));
    rooms.push_back(std::move(c));
  }
};

// A workspace filled by hand (no loader): room 0x12, Map_16 number 5, GFX 0x0A, palette 0x20,
// header at 0x21A00 with Map_32 and Map at 0x21A00 and 0x21F00 as far as the names go.
inline void FillRoom(RoomData& room, uint32_t headerAddress = 0x21A00) {
  room.source.roomNumber = 0x12;
  room.source.headerAddress = headerAddress;
  room.source.map32Address = 0x21A00;
  room.source.mapAddress = 0x21F00;
  room.source.map16Number = 5;
  room.source.map16Address = 0x30000;
  room.source.mapDirAddress = 0x31000;
  room.source.gfxNumber = 0x0A;
  room.source.gfxAddress = 0x32000;
  room.source.paletteNumber = 0x20;
  room.source.paletteAddress = 0x33000;
  room.source.backgroundAddress = 0x34000;
  room.source.backgroundSelector = 3;
  auto fill = [](DataBlock& b, const std::vector<uint8_t>& v, int32_t length) {
    b.Create();
    std::copy(v.begin(), v.begin() + std::min<size_t>(v.size(), b.bytes.size()), b.bytes.begin());
    b.length = length;
  };
  fill(room.gfx, Pattern(kGfxCapacity, 1), kGfxCapacity);
  fill(room.map16, Pattern(kMap16Capacity, 2), kMap16Capacity);
  fill(room.map32, Pattern(0x40, 3), 0x40);
  fill(room.map, Pattern(kMapCapacity, 4), kMapCapacity);
  fill(room.background, Pattern(kBackgroundCapacity, 5), kBackgroundCapacity);
  fill(room.mapDir, Pattern(kMapDirCapacity, 6), kMapDirCapacity);
  fill(room.palette, Pattern(kPaletteCapacity, 7), kPaletteCapacity);
  fill(room.header, HeaderBytes(headerAddress, 5, 0x0A, 0x20, 9), static_cast<int32_t>(kHeaderUsed));
  room.RoomLoaded = true;
}

}  // namespace varnel::test
