#pragma once
// The ROM image file: address forms, 3-byte pointers and the fixed pointer tables.
// Every address the editor stores is a file offset that includes the 512-byte copier header.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "room/file_io.h"

namespace varnel {

inline constexpr uint32_t kCopierHeaderSize = 0x200;
inline constexpr uint32_t kRomEnd = 0x400200;        // 4 MiB + copier header: limit of every offset
inline constexpr uint32_t kBankSize = 0x10000;

// Pointer tables (file offsets of the first entry; the tables follow one another).
inline constexpr uint32_t kRoomTable = 0x1AE86;        // 448 x 3: room header pointers
inline constexpr uint32_t kMapDirTable = 0x1B3C6;      // 27 x 3, by Map_16 number
inline constexpr uint32_t kMap16Table = 0x1B417;       // 27 x 3, by Map_16 number
inline constexpr uint32_t kGfxTable = 0x1B468;         // 24 x 3, by GFX number
inline constexpr uint32_t kPaletteTable = 0x1B4B0;     // 99 x 3, by palette number: raw 0xE0-byte palettes
inline constexpr uint32_t kBackgroundTable = 0x1B5D9;  // 448 x 4: selector byte, then a 3-byte pointer
inline constexpr uint32_t kRoomCount = 448;
inline constexpr uint32_t kMap16Count = 27;
inline constexpr uint32_t kGfxCount = 24;
inline constexpr uint32_t kPaletteCount = 99;

inline constexpr uint32_t RoomTableEntry(uint32_t room) { return kRoomTable + 3 * room; }
inline constexpr uint32_t MapDirTableEntry(uint32_t map16Number) { return kMapDirTable + 3 * map16Number; }
inline constexpr uint32_t Map16TableEntry(uint32_t map16Number) { return kMap16Table + 3 * map16Number; }
inline constexpr uint32_t GfxTableEntry(uint32_t gfxNumber) { return kGfxTable + 3 * gfxNumber; }
inline constexpr uint32_t PaletteTableEntry(uint32_t paletteNumber) { return kPaletteTable + 3 * paletteNumber; }
inline constexpr uint32_t BackgroundSelectorEntry(uint32_t room) { return kBackgroundTable + 4 * room; }
inline constexpr uint32_t BackgroundPointerEntry(uint32_t room) { return kBackgroundTable + 1 + 4 * room; }

// Address forms: plain 32-bit arithmetic without range tests.
inline uint32_t SnesToFileOffset(uint32_t snes) { return snes - 0xC00000u + kCopierHeaderSize; }
inline uint32_t FileOffsetToSnes(uint32_t offset) { return offset - kCopierHeaderSize + 0xC00000u; }
// The low 16 bits of the SNES address.
inline uint32_t BankOffset(uint32_t offset) { return (offset - kCopierHeaderSize) & 0xFFFFu; }
inline uint32_t NextBankStart(uint32_t offset) { return ((offset - kCopierHeaderSize) & 0xFF0000u) + 0x10200u; }
// A 16-bit direct address stored in a room header points into the header's own bank.
inline uint32_t DirectToFileOffset(uint32_t direct, uint32_t headerAddress) {
  return direct + kCopierHeaderSize + ((headerAddress - kCopierHeaderSize) & 0xFFFF0000u);
}

// The image, open for one load or one save. Opened for reading, the whole file is read into
// memory and closed at once; reads outside the file deliver zero bytes. Opened for writing,
// the file is written in place ("r+b": never truncated) and every write is checked.
class RomImage {
 public:
  RomImage() = default;
  RomImage(const RomImage&) = delete;
  RomImage& operator=(const RomImage&) = delete;
  ~RomImage() { Close(); }

  // Reads the file at path into memory. False when it cannot be opened or read.
  bool OpenForRead(const std::string& path);
  // Uses bytes already in memory (tests, the sample ROM builder).
  void OpenFromBytes(std::vector<uint8_t> bytes);
  // Opens the file for writing in place. False when it cannot be opened.
  bool OpenForWrite(const std::string& path);
  // Closes the file; false when flushing or closing a written file failed.
  bool Close();

  const std::string& path() const { return path_; }
  // Why the last open failed (NotRegular for a FIFO, device or folder, ...).
  FileStatus openStatus() const { return openStatus_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

  // Reads; positions outside the file read as 0.
  uint8_t ReadByte(uint32_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
  uint16_t ReadWord(uint32_t offset) const {
    uint8_t high = offset == UINT32_MAX ? 0 : ReadByte(offset + 1);  // no wrap to the file's start
    return static_cast<uint16_t>(ReadByte(offset) | (high << 8));
  }
  // Copies n bytes from offset into dst; bytes outside the file are 0.
  void Read(uint32_t offset, uint8_t* dst, size_t n) const;

  // Writes n bytes at offset (in memory as well when the image is in memory, and into the
  // file when it is open for writing). False, with `lastError` set, when the write failed.
  bool Write(uint32_t offset, const uint8_t* src, size_t n);
  bool WriteByte(uint32_t offset, uint8_t v) { return Write(offset, &v, 1); }
  const std::string& lastError() const { return lastError_; }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  std::FILE* file_ = nullptr;  // open only while writing
  std::string lastError_;
  FileStatus openStatus_ = FileStatus::Ok;
};

// The 3-byte little-endian SNES pointer at a table entry, as a file offset.
uint32_t ReadRomPointer(const RomImage& rom, uint32_t entry);
// Stores FileOffsetToSnes(offset) at the table entry, low byte first. False when the write failed.
bool WriteRomPointer(RomImage& rom, uint32_t entry, uint32_t offset);

}  // namespace varnel
