#pragma once
// The ROM image file: address forms, 3-byte pointers and the fixed pointer tables.
// Every address the editor stores is a file offset that includes the 512-byte copier header.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fs/file_io.h"
#include "fs/output_file.h"

namespace varnel {

class Reporter;

inline constexpr uint32_t kCopierHeaderSize = 0x200;
inline constexpr uint32_t kRomSize = 0x400000;       // the game's ROM: banks 0xC0 to 0xFF
inline constexpr uint32_t kRomEnd = 0x400200;        // 4 MiB + copier header: limit of every offset
inline constexpr uint32_t kImageSizeUnit = 0x8000;   // image sizes are multiples of this (+ the header)
inline constexpr uint64_t kLargestImage = 0x1000200; // 16 MiB + header: larger files are refused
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

// What an image file is, judged before any of its bytes is used.
enum class ImageCheck {
  Ok,
  OpenFailed,  // missing, unreadable (or, for a save, not writable), or not a regular file
  OddSize,     // size mod 0x8000 is neither 0x200 (copier header) nor 0 (headerless)
  TooShort,    // less than 0x400000 bytes of ROM
  TooLarge,    // more than 16 MiB of ROM
  Busy,        // another save of the same image is running
};

// Judges an image by its size: size mod 0x8000 = 0x200 has the 512-byte copier header, 0 has
// none (`headerless` is set then); the ROM after the header must hold at least 0x400000 bytes.
ImageCheck CheckImageSize(uint64_t fileSize, bool& headerless);

// Caption of the box for an image of the wrong size.
inline constexpr const char* kNotAnImageCaption = "Not a ROM image of the game:";

class RomImage;
// The one report of a failed ImageCheck of the image: "Couldn't open file: " with the path for
// OpenFailed, a box that says what is wrong with the size otherwise.
void ReportImageProblem(Reporter& reporter, ImageCheck check, const RomImage& rom);

// The image of one load or one save, held whole in memory in the form with the copier header:
// a headerless image is read as if the 512 bytes were there (zeros) and written back without
// them, so every offset means the same ROM byte for both kinds. Reads outside the image deliver
// zero bytes; writes never grow it. A save changes the image in memory only and Commit writes it
// back whole, atomically.
class RomImage {
 public:
  RomImage();
  RomImage(const RomImage&) = delete;
  RomImage& operator=(const RomImage&) = delete;
  ~RomImage();

  // Reads an image file for a load: its size is checked before anything else.
  ImageCheck OpenImage(const std::string& path);
  // Opens an image file for a save: locked against a second save, checked as OpenImage, read.
  ImageCheck OpenForUpdate(const std::string& path);
  // Reads a whole image file for a save that does not write it back (a dry run, or a save into
  // another file): checked as OpenImage, no lock.
  ImageCheck OpenWhole(const std::string& path);
  // Makes `output` where Commit writes (an image read by OpenWhole): a regular file there is
  // locked as OpenForUpdate locks the image, and replaced; a stream (standard output, a device)
  // is written. Ok, Locked (another save holds it), or why it cannot be written.
  FileStatus BeginOutput(const std::string& output);
  // Writes the image, in the file's own form, over the file OpenForUpdate opened (temporary
  // file, flush, rename) or to BeginOutput's output. False, with `lastError` set, when that
  // failed: the file is unchanged.
  bool Commit();
  // Reads any file as it is, no size check, no header handling (the decompress tool).
  bool OpenForRead(const std::string& path);
  // Uses bytes already in memory, in the form with the copier header (tests, the sample ROM).
  void OpenFromBytes(std::vector<uint8_t> bytes);
  // Releases the file (and a save's lock).
  void Close();

  const std::string& path() const { return path_; }
  // Why the last open failed (NotRegular for a FIFO, device or folder, ...).
  FileStatus openStatus() const { return openStatus_; }
  uint32_t size() const { return static_cast<uint32_t>(lazy_ ? lazySize_ : bytes_.size()); }
  // The whole image (an image opened for a load is read in full first).
  std::span<const uint8_t> bytes() const;
  // The whole image, of which at least [offset, offset + n) has been read from the file: an image
  // opened for a load reads only the 64 KiB pieces its reads touch.
  std::span<const uint8_t> Bytes(uint32_t offset, uint64_t n) const;
  // True when the bytes of [offset, offset + n) inside the image have been read from the file:
  // always for an image in memory or read whole.
  bool Holds(uint64_t offset, uint64_t n) const;
  // The image file has no copier header.
  bool headerless() const { return headerless_; }
  // Size of the file as it was read.
  uint64_t fileSize() const { return fileSize_; }
  // The bytes as the file holds them: without the copier header for a headerless image, with
  // what lies past the largest addressable offset.
  std::vector<uint8_t> FileBytes() const;
  // File bytes past kRomEnd (images of more than 4 MiB of ROM): kept, never addressed.
  const std::vector<uint8_t>& tail() const { return tail_; }

  // Reads; positions outside the file read as 0.
  uint8_t ReadByte(uint32_t offset) const {
    if (offset >= size()) return 0;
    if (lazy_) Fetch(offset, 1);
    return Data()[offset];
  }
  uint16_t ReadWord(uint32_t offset) const {
    uint8_t high = offset == UINT32_MAX ? 0 : ReadByte(offset + 1);  // no wrap to the file's start
    return static_cast<uint16_t>(ReadByte(offset) | (high << 8));
  }
  // Copies n bytes from offset into dst; bytes outside the file are 0.
  void Read(uint32_t offset, uint8_t* dst, size_t n) const;

  // Writes n bytes at offset into the image in memory. False, with `lastError` set, when the
  // range leaves the image: an image never grows.
  bool Write(uint32_t offset, const uint8_t* src, size_t n);
  bool WriteByte(uint32_t offset, uint8_t v) { return Write(offset, &v, 1); }
  const std::string& lastError() const { return lastError_; }

 private:
  // Reads the image file at path: its size is checked before its bytes are read, then the form
  // with the copier header is built. `whole`: read it all now; else keep the file open and read
  // the pieces that are asked for (a load reads only a few hundred KiB of the 4 MiB).
  ImageCheck ReadImageFile(const std::string& path, bool whole);
  const uint8_t* Data() const { return lazy_ ? lazy_.get() : bytes_.data(); }
  // Reads the pieces of [offset, offset + n) not read yet (image opened for a load).
  void Fetch(uint64_t offset, uint64_t n) const;
  void FetchPiece(size_t piece) const;

  std::string path_;
  std::vector<uint8_t> bytes_;  // offsets 0 to kRomEnd - 1 at most, copier header included
  std::vector<uint8_t> tail_;   // file bytes past kRomEnd, kept to be written back
  // An image opened for a load: its bytes (copier header included), read piece by piece from
  // the open file; `fetched` has bit p set once piece p (64 KiB) is in.
  std::unique_ptr<uint8_t[]> lazy_;
  size_t lazySize_ = 0;
  UniqueFd file_;
  mutable uint64_t fetched_[(kRomEnd >> 16) / 64 + 1] = {};
  bool headerless_ = false;
  uint64_t fileSize_ = 0;
  std::unique_ptr<OutputFile> replacer_;  // a save's new file, and its lock on the file it replaces
  std::string lastError_;
  FileStatus openStatus_ = FileStatus::Ok;
};

// The 3-byte little-endian SNES pointer at a table entry, as a file offset.
uint32_t ReadRomPointer(const RomImage& rom, uint32_t entry);
// Stores FileOffsetToSnes(offset) at the table entry, low byte first. False when the write failed.
bool WriteRomPointer(RomImage& rom, uint32_t entry, uint32_t offset);

}  // namespace varnel
