#pragma once
// Small builders for hand-made ROM images, room headers and compressed streams.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "room/rom_image.h"

namespace varnel::testing {

using Bytes = std::vector<uint8_t>;

// A ROM image in memory, zero-filled.
struct TestRom {
  Bytes bytes;
  explicit TestRom(size_t size = kRomEnd) : bytes(size, 0) {}

  void Put(uint32_t at, const Bytes& data) {
    if (bytes.size() < at + data.size()) bytes.resize(at + data.size(), 0);
    std::copy(data.begin(), data.end(), bytes.begin() + at);
  }
  void PutByte(uint32_t at, uint8_t v) { Put(at, {v}); }
  void PutWord(uint32_t at, uint16_t v) { Put(at, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
  // A 3-byte SNES pointer to a file offset.
  void PutPointer(uint32_t entry, uint32_t fileOffset) {
    uint32_t snes = FileOffsetToSnes(fileOffset);
    Put(entry, {static_cast<uint8_t>(snes), static_cast<uint8_t>(snes >> 8), static_cast<uint8_t>(snes >> 16)});
  }
  // The path of a file `name` in the temporary folder, its name prefixed with the process id
  // (test runs side by side must not share it).
  static std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name)).string();
  }
  // Writes the image to TempPath(name); returns that path.
  std::string WriteFile(const std::string& name) const {
    std::string path = TempPath(name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);  // an empty image has no data pointer
      std::fclose(f);
    }
    return path;
  }
};

// A room header image assembled list by list; indices are header indices.
struct HeaderImage {
  Bytes bytes = Bytes(23, 0);

  int Here() const { return static_cast<int>(bytes.size()); }
  int Append(const Bytes& data) {
    int at = Here();
    bytes.insert(bytes.end(), data.begin(), data.end());
    return at;
  }
  void Word(int at, uint16_t v) {
    if (bytes.size() < static_cast<size_t>(at + 2)) bytes.resize(at + 2, 0);
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // Points the self-relative offset at `field` to header index `target`.
  void Field(int field, int target) { Word(field, static_cast<uint16_t>(target - field)); }
  void Numbers(uint8_t map16, uint8_t gfx, uint8_t palette) {
    bytes[4] = map16;
    bytes[5] = gfx;
    bytes[6] = palette;
  }
};

inline Bytes Le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes Words(std::initializer_list<uint16_t> words) {
  Bytes out;
  for (uint16_t w : words) {
    out.push_back(static_cast<uint8_t>(w));
    out.push_back(static_cast<uint8_t>(w >> 8));
  }
  return out;
}

// Writes the compressed stream format token by token: flag bits fill a control word, data bytes
// a group; when a word has its 16 bits it is written followed by the group.
class StreamWriter {
 public:
  StreamWriter& Literal(uint8_t v) {
    Bit(1);
    group_.push_back(v);
    return *this;
  }
  StreamWriter& Literals(const Bytes& data) {
    for (uint8_t v : data) Literal(v);
    return *this;
  }
  // Copy of `count` (1 to 256) bytes from `distance` (1 to 8192) back, three-byte form.
  StreamWriter& LongCopy(int distance, int count) {
    int d = 0x2000 - distance;
    Bit(0);
    Bit(1);
    group_.push_back(static_cast<uint8_t>(d & 0xFF));
    group_.push_back(static_cast<uint8_t>((d >> 8) << 3));
    group_.push_back(static_cast<uint8_t>(count - 1));
    return *this;
  }
  // `count` bytes of v: a literal and repeats of the last byte.
  StreamWriter& Run(uint8_t v, int count) {
    Literal(v);
    for (count -= 1; count > 0; count -= 256) LongCopy(1, count < 256 ? count : 256);
    return *this;
  }
  Bytes End() {
    Bit(0);
    Bit(1);
    group_.insert(group_.end(), {0x00, 0xF0, 0x00});
    Flush();
    return out_;
  }

 private:
  void Bit(int b) {
    if (b) word_ |= static_cast<uint16_t>(1u << bits_);
    if (++bits_ == 16) Flush();
  }
  void Flush() {
    out_.push_back(static_cast<uint8_t>(word_));
    out_.push_back(static_cast<uint8_t>(word_ >> 8));
    out_.insert(out_.end(), group_.begin(), group_.end());
    group_.clear();
    word_ = 0;
    bits_ = 0;
  }
  Bytes out_, group_;
  uint16_t word_ = 0;
  int bits_ = 0;
};

}  // namespace varnel::testing
