/*
 * Opens, reads, changes and writes back a ROM image, with offsets counted as if a copier header
 * were in front. OpenImage keeps the file open and fills lazy_ piece by piece; the other opens put
 * the bytes in bytes_. Data() picks the buffer in use, so an accessor must call Fetch before it
 * touches bytes. A save goes through OpenForUpdate, Write and Commit, or through OpenWhole,
 * BeginOutput and Commit with the writes made before Commit. Every open starts with Close, which
 * drops the replacer, so BeginOutput has to follow OpenWhole.
 */
#include "room/rom_image.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "fs/file_io.h"
#include "room/error_codes.h"
#include "room/reporter.h"
#include "room/text_format.h"

namespace varnel {

ImageCheck CheckImageSize(uint64_t fileSize, bool& headerless) {
  // 0x400200 leaves 0x200, so a header is present and 0x400000 bytes are ROM; 0x400000 leaves 0
  // and is headerless. An odd size returns before `headerless` is set.
  uint64_t rest = fileSize % kImageSizeUnit;
  if (rest != 0 && rest != kCopierHeaderSize) return ImageCheck::OddSize;
  headerless = rest == 0;
  uint64_t rom = fileSize - rest;
  if (rom < kRomSize) return ImageCheck::TooShort;
  // The header is added back for both kinds, so the limit is 0x1000000 bytes of ROM with or
  // without one.
  if (rom + kCopierHeaderSize > kLargestImage) return ImageCheck::TooLarge;
  return ImageCheck::Ok;
}

void ReportImageProblem(Reporter& reporter, ImageCheck check, const RomImage& rom) {
  const std::string& path = rom.path();
  const unsigned long long size = rom.fileSize();
  const char* caption = kNotAnImageCaption;
  switch (check) {
    case ImageCheck::Ok: return;
    case ImageCheck::OpenFailed: ReportError(reporter, OpenFailed, FileReportText(path, rom.openStatus())); return;
    case ImageCheck::OddSize:
      reporter.ShowBox(caption, Format("%s is 0x%llX bytes: an image is 0x400000 bytes of ROM, with or without "
                                       "a 512-byte copier header in front (size mod 0x8000 is 0x200 or 0).",
                                       path.c_str(), size));
      return;
    case ImageCheck::TooShort:
      reporter.ShowBox(caption, Format("%s holds only 0x%llX bytes of ROM: the game's image holds 0x400000.",
                                       path.c_str(), size - size % kImageSizeUnit));
      return;
    case ImageCheck::TooLarge:
      reporter.ShowBox(caption, Format("%s is 0x%llX bytes: images larger than 16 MiB are not opened.",
                                       path.c_str(), size));
      return;
    case ImageCheck::Busy:
      ReportError(reporter, RomSaveError,
                  Format("%s is being saved by another run.  Saving to ROM halted.", path.c_str()));
      return;
  }
}

RomImage::RomImage() = default;
RomImage::~RomImage() { Close(); }

ImageCheck RomImage::ReadImageFile(const std::string& path, bool whole) {
  UniqueFd fd;
  openStatus_ = OpenRegularFile(path, fd);
  if (openStatus_ != FileStatus::Ok) return ImageCheck::OpenFailed;
  // The size first, so nothing of an image of the wrong size is read.
  if (!FileSizeOf(fd, fileSize_)) return ImageCheck::OpenFailed;
  ImageCheck check = CheckImageSize(fileSize_, headerless_);
  if (check != ImageCheck::Ok) return check;
  // Read behind room for the copier header of a headerless image, so the bytes are not moved.
  const size_t front = headerless_ ? kCopierHeaderSize : 0;
  if (!whole) {
    // CheckImageSize has ensured 0x400000 bytes of ROM, so this comes to kRomEnd for both kinds.
    // Bytes beyond it are not kept here; the save paths read the file whole so that tail_ holds
    // them.
    lazySize_ = static_cast<size_t>(std::min<uint64_t>(front + fileSize_, kRomEnd));
    lazy_.reset(new (std::nothrow) uint8_t[lazySize_]);  // not cleared: every piece is read before use
    if (lazy_) {
      file_ = std::move(fd);
      // Close leaves these bits alone. A mark from an earlier image would make FetchPiece skip a
      // piece of the new buffer, which is not initialised.
      std::fill(std::begin(fetched_), std::end(fetched_), 0);
      return ImageCheck::Ok;
    }
    lazySize_ = 0;  // no room for it: read it whole after all, reporting what that finds
  }
  // The zero fill supplies the header bytes of a headerless image.
  std::vector<uint8_t> file(front + static_cast<size_t>(fileSize_), 0);
  if (ReadAt(fd, 0, file.data() + front, static_cast<size_t>(fileSize_)) != static_cast<int64_t>(fileSize_)) {
    openStatus_ = FileStatus::ReadFailed;
    return ImageCheck::OpenFailed;
  }
  // A headerless file of 0x600000 bytes takes 0x600200 here: 0x400200 stay addressable and
  // 0x200000 go to tail_.
  if (file.size() > kRomEnd) {
    tail_.assign(file.begin() + kRomEnd, file.end());
    file.resize(kRomEnd);
  }
  bytes_ = std::move(file);
  return ImageCheck::Ok;
}

ImageCheck RomImage::OpenImage(const std::string& path) {
  Close();
  path_ = path;
  return ReadImageFile(path, false);
}

ImageCheck RomImage::OpenForUpdate(const std::string& path) {
  Close();
  path_ = path;
  // The new file is made beside the file a link names; the lock is held until Commit or Close.
  replacer_ = std::make_unique<OutputFile>();
  // The lock is taken before the image is read, so a second save using the same lock cannot
  // replace the file between this read and Commit.
  openStatus_ = replacer_->Begin(path, ReplaceOptions{LinkPolicy::ReplaceTarget, /*lock=*/true}, false);
  ImageCheck check = ImageCheck::Ok;
  if (openStatus_ == FileStatus::Locked) check = ImageCheck::Busy;
  else if (openStatus_ != FileStatus::Ok) check = ImageCheck::OpenFailed;
  else check = ReadImageFile(replacer_->target(), true);
  // Dropping the replacer gives up the lock at once; path_ and fileSize_ stay for
  // ReportImageProblem.
  if (check != ImageCheck::Ok) replacer_.reset();
  return check;
}

ImageCheck RomImage::OpenWhole(const std::string& path) {
  Close();
  path_ = path;
  return ReadImageFile(path, true);
}

FileStatus RomImage::BeginOutput(const std::string& output) {
  replacer_ = std::make_unique<OutputFile>();
  // A link there is replaced by the new image, as every output of the tool is.
  FileStatus s = replacer_->Begin(output, ReplaceOptions{LinkPolicy::ReplaceLink, /*lock=*/true});
  if (s != FileStatus::Ok) replacer_.reset();
  return s;
}

std::vector<uint8_t> RomImage::FileBytes() const {
  const std::span<const uint8_t> all = bytes();
  // The size test matters after a failed open, which can leave headerless_ set with no bytes
  // loaded; skipping 512 bytes would then pass the end.
  std::vector<uint8_t> file(all.begin() + (headerless_ && all.size() >= kCopierHeaderSize ? kCopierHeaderSize : 0),
                            all.end());
  file.insert(file.end(), tail_.begin(), tail_.end());
  return file;
}

bool RomImage::Commit() {
  if (!replacer_) {
    lastError_ = "the image is not open for saving";
    return false;
  }
  std::vector<uint8_t> file = FileBytes();
  // Cleared so that an older error is not reported as the cause, and saved below before the
  // replacer's cleanup can change it.
  errno = 0;
  bool written = replacer_->Write(file.data(), file.size());
  FileStatus s = written ? replacer_->Commit() : FileStatus::WriteFailed;
  int err = errno;
  // Dropped on success and failure alike, so another Commit needs OpenForUpdate or BeginOutput
  // again.
  replacer_.reset();
  if (s == FileStatus::Ok) return true;
  lastError_ = err != 0 ? std::strerror(err) : FileStatusText(s);
  return false;
}

bool RomImage::OpenForRead(const std::string& path) {
  Close();
  path_ = path;
  // The largest image is 4 MiB + 512; anything beyond cannot be addressed, so stop there.
  openStatus_ = ReadRegularFile(path, kRomEnd, bytes_);
  fileSize_ = bytes_.size();
  return openStatus_ == FileStatus::Ok;
}

void RomImage::OpenFromBytes(std::vector<uint8_t> bytes) {
  Close();
  path_.clear();
  fileSize_ = bytes.size();
  bytes_ = std::move(bytes);
}

// Keeps path_, openStatus_ and lastError_, so a message can still be built afterwards.
void RomImage::Close() {
  replacer_.reset();
  lazy_.reset();
  lazySize_ = 0;
  file_.reset();
  bytes_.clear();
  tail_.clear();
  headerless_ = false;
  fileSize_ = 0;
}

constexpr int kPieceBits = 16;  // an image opened for a load is read in pieces of 64 KiB

// Fills one piece at most once, so a later fetch never overwrites bytes that Write has changed. It
// can be const because fetched_ is mutable and lazy_ points to non-const bytes. Pieces run from 0
// to 64; piece 64 is bit 0 of the second word and holds just the last 0x200 bytes.
void RomImage::FetchPiece(size_t piece) const {
  uint64_t& word = fetched_[piece / 64];
  const uint64_t bit = uint64_t{1} << (piece % 64);
  if (word & bit) return;
  word |= bit;
  const size_t begin = piece << kPieceBits, end = std::min(lazySize_, (piece + 1) << kPieceBits);
  uint8_t* out = lazy_.get();
  // The copier header a headerless image lacks reads as zeros.
  const size_t front = headerless_ ? kCopierHeaderSize : 0;
  size_t at = begin;
  if (at < front) {
    std::memset(out + at, 0, std::min(end, front) - at);
    at = std::min(end, front);
  }
  if (at < end) {
    // Without a header, image offset 0x200 is file offset 0: piece 0 gets 0x200 zeros, then 0xFE00
    // bytes from the file's start, and piece 1 begins at file offset 0xFE00.
    const int64_t got = ReadAt(file_, at - front, out + at, end - at);
    if (got > 0) at += static_cast<size_t>(got);
  }
  // A file cut short since it was opened reads as zeros past its new end.
  if (at < end) std::memset(out + at, 0, end - at);
}

void RomImage::Fetch(uint64_t offset, uint64_t n) const {
  if (!lazy_ || n == 0 || offset >= lazySize_) return;
  // The last byte is inclusive, so a range ending exactly at 0x10000 does not pull in piece 1,
  // while 2 bytes at 0xFFFF need pieces 0 and 1.
  const uint64_t last = std::min<uint64_t>(offset + n, lazySize_) - 1;
  for (size_t piece = offset >> kPieceBits; piece <= (last >> kPieceBits); ++piece) FetchPiece(piece);
}

bool RomImage::Holds(uint64_t offset, uint64_t n) const {
  // Bytes outside the image need no reading, so a range wholly past the end counts as held.
  if (!lazy_ || n == 0 || offset >= lazySize_) return true;
  const uint64_t last = std::min<uint64_t>(offset + n, lazySize_) - 1;
  for (size_t piece = offset >> kPieceBits; piece <= (last >> kPieceBits); ++piece)
    if (!(fetched_[piece / 64] & (uint64_t{1} << (piece % 64)))) return false;
  return true;
}

std::span<const uint8_t> RomImage::bytes() const {
  Fetch(0, size());
  return {Data(), size()};
}

// The span covers the full image, but pieces not yet fetched contain indeterminate bytes. A caller
// that may run past the range has to ask Holds before using its result, as DecompressStructure
// does.
std::span<const uint8_t> RomImage::Bytes(uint32_t offset, uint64_t n) const {
  Fetch(offset, n);
  return {Data(), size()};
}

void RomImage::Read(uint32_t offset, uint8_t* dst, size_t n) const {
  if (n == 0) return;
  Fetch(offset, n);
  const uint64_t size = this->size();
  // For 0x20 bytes at 0x4001F0 in an image ending at 0x400200, 0x10 are copied and the other 0x10
  // are zeroed.
  const size_t inside = offset < size ? static_cast<size_t>(std::min<uint64_t>(n, size - offset)) : 0;
  if (inside > 0) std::memcpy(dst, Data() + offset, inside);
  std::memset(dst + inside, 0, n - inside);
}

bool RomImage::Write(uint32_t offset, const uint8_t* src, size_t n) {
  if (n == 0) return true;  // nothing to copy (and an empty source or image has no data pointer)
  // The sum is made in 64 bits so that a high offset cannot wrap round and pass. A range that
  // leaves the image writes nothing at all.
  if (static_cast<uint64_t>(offset) + n > size()) {
    lastError_ = Format("0x%X bytes at 0x%X leave the image, which ends at 0x%X", static_cast<unsigned>(n), offset,
                        size());
    return false;
  }
  Fetch(offset, n);  // the rest of each piece stays what the file holds
  std::memcpy(const_cast<uint8_t*>(Data()) + offset, src, n);
  return true;
}

uint32_t ReadRomPointer(const RomImage& rom, uint32_t entry) {
  // Bytes 00 00 C1 give 0xC10000, which is file offset 0x10200. An entry outside the image reads
  // as 0 and becomes 0xFF400200, itself outside the image.
  uint32_t snes = rom.ReadByte(entry) | (rom.ReadByte(entry + 1) << 8) | (rom.ReadByte(entry + 2) << 16);
  return SnesToFileOffset(snes);
}

bool WriteRomPointer(RomImage& rom, uint32_t entry, uint32_t offset) {
  uint32_t snes = FileOffsetToSnes(offset);
  uint8_t b[3] = {static_cast<uint8_t>(snes & 0xFF), static_cast<uint8_t>((snes >> 8) & 0xFF),
                  static_cast<uint8_t>((snes >> 16) & 0xFF)};
  // One Write for all three bytes, so a refused range leaves no half-stored pointer. Offsets up to
  // 0x4001FF fit, that one being 0xFFFFFF.
  return rom.Write(entry, b, 3);
}

}  // namespace varnel
