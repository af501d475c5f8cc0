#pragma once
// Fixtures for the damaged-input tests: a small valid ROM image built here (one room with every
// structure), scratch folders, snapshots that prove a file or a folder was not changed, and a
// tiny tmpfs that runs full.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codec/compress.h"
#include "room/rom_image.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel::damaged {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline void WriteText(const std::string& path, const std::string& text) { WriteFile(path, Bytes(text.begin(), text.end())); }

// A fresh folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "varnel-damaged-XXXXXX").string();
    if (char* p = ::mkdtemp(pattern.data())) path_ = p;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::string folder() const { return path_.string() + "/"; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Bytes and modification time of every file under a path (a file or a folder), to prove that
// nothing was written there.
struct Snapshot {
  struct Entry {
    Bytes bytes;
    int64_t mtimeNs = 0;
    bool directory = false;
    bool operator==(const Entry&) const = default;
  };
  std::map<std::string, Entry> entries;
  bool operator==(const Snapshot&) const = default;

  static Entry Of(const fs::path& p) {
    Entry e;
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) e.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    std::error_code ec;
    e.directory = fs::is_directory(fs::symlink_status(p, ec));
    if (fs::is_regular_file(fs::symlink_status(p, ec))) e.bytes = ReadFile(p.string());
    return e;
  }
  static Snapshot Take(const fs::path& root) {
    Snapshot s;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(root, ec))) return s;
    s.entries[root.string()] = Of(root);
    if (fs::is_directory(fs::symlink_status(root, ec)))
      for (const auto& e : fs::recursive_directory_iterator(root, ec)) s.entries[e.path().string()] = Of(e.path());
    return s;
  }
};

// A tmpfs of `bytes` bytes mounted on a fresh folder, for a disk that fills up. Not available
// when mounting is not permitted: ok() is false then and the test skips.
class TinyDisk {
 public:
  explicit TinyDisk(size_t bytes) {
    if (dir_.path().empty()) return;
    std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~TinyDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool ok() const { return mounted_; }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  std::string folder() const { return dir_.folder(); }
  const fs::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

// Where the small image keeps its one room (room 0, Map_16, GFX and palette number 0).
struct SmallRomLayout {
  static constexpr uint32_t kSize = kRomEnd;  // a whole image: 4 MiB + copier header
  static constexpr uint32_t kGfx = 0x20200;
  static constexpr uint32_t kMap16 = 0x28200;
  static constexpr uint32_t kMapDir = 0x2A200;
  static constexpr uint32_t kBackground = 0x2B200;
  static constexpr uint32_t kPalette = 0x2C200;
  static constexpr uint32_t kHeader = 0x30200;
  // Header indices of its lists: one entrance, then each list just its terminator.
  static constexpr int kEntrances = 23;
  static constexpr int kExits = 39;
  static constexpr int kHeaderUsed = 52;
};

// Bytes of the small image's structures before compression.
inline Bytes Pattern(size_t n, uint8_t seed) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i / 16) * 3 + seed + (i % 7 == 0 ? i : 0));
  return v;
}
inline Bytes Compress(const Bytes& data) {
  auto state = MakeEncoderState();
  Bytes out(0x10000);
  int n = CompressStructure(*state, data.data(), static_cast<int>(data.size()), out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

// A whole image in which room 0 loads cleanly.
struct SmallRom {
  Bytes bytes = Bytes(SmallRomLayout::kSize, 0);
  uint32_t map32Address = 0, mapAddress = 0;

  SmallRom() {
    using L = SmallRomLayout;
    Put(L::kGfx, Compress(Pattern(kGfxCapacity, 1)));
    Put(L::kMap16, Compress(Pattern(kMap16Capacity, 2)));
    Put(L::kMapDir, Compress(Pattern(kMapDirCapacity, 3)));
    Put(L::kBackground, Compress(Pattern(kBackgroundCapacity, 4)));
    Put(L::kPalette, Pattern(kPaletteCapacity, 5));
    Pointer(RoomTableEntry(0), L::kHeader);
    Pointer(GfxTableEntry(0), L::kGfx);
    Pointer(Map16TableEntry(0), L::kMap16);
    Pointer(MapDirTableEntry(0), L::kMapDir);
    Pointer(PaletteTableEntry(0), L::kPalette);
    Pointer(BackgroundPointerEntry(0), L::kBackground);
    bytes[BackgroundSelectorEntry(0)] = 1;

    Bytes h(L::kHeaderUsed, 0);
    auto word = [&](int at, int v) {
      h[at] = static_cast<uint8_t>(v);
      h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto field = [&](int f, int target) { word(f, target - f); };
    field(kFieldEntrances, L::kEntrances);
    for (int i = 0; i < 16; i += 2) word(L::kEntrances + i, 0x40 * (i + 1));  // one entrance
    int at = L::kExits;
    for (int f : {kFieldExits, kFieldUnknown1, kFieldSprites, kFieldUnknown2}) {
      field(f, at);
      word(at, 0xFFFF);
      at += 2;
    }
    field(kFieldSpritePalettes, at);
    h[at++] = 0xFF;
    for (int f : {kFieldEvents, kFieldChests}) {
      field(f, at);
      word(at, 0xFFFF);
      at += 2;
    }
    Bytes map32 = Compress(Pattern(16, 6));
    Bytes map = Compress(Bytes(kMapCapacity, 0));
    word(kFieldMap32Offset, L::kHeaderUsed - 2);
    word(kFieldMapOffset, L::kHeaderUsed + static_cast<int>(map32.size()));
    map32Address = L::kHeader + L::kHeaderUsed;
    mapAddress = map32Address + static_cast<uint32_t>(map32.size());
    Put(L::kHeader, h);
    Put(map32Address, map32);
    Put(mapAddress, map);
  }

  void Put(uint32_t at, const Bytes& data) {
    if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + at);
  }
  void Pointer(uint32_t entry, uint32_t fileOffset) {
    uint32_t snes = FileOffsetToSnes(fileOffset);
    Put(entry, {static_cast<uint8_t>(snes), static_cast<uint8_t>(snes >> 8), static_cast<uint8_t>(snes >> 16)});
  }
  void Word(uint32_t at, uint16_t v) { Put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
};

}  // namespace varnel::damaged
