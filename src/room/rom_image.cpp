#include "room/rom_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "room/error_codes.h"
#include "room/file_io.h"
#include "room/reporter.h"
#include "room/text_format.h"

namespace varnel {

ImageCheck CheckImageSize(uint64_t fileSize, bool& headerless) {
  uint64_t rest = fileSize % kImageSizeUnit;
  if (rest != 0 && rest != kCopierHeaderSize) return ImageCheck::OddSize;
  headerless = rest == 0;
  uint64_t rom = fileSize - rest;
  if (rom < kRomSize) return ImageCheck::TooShort;
  if (rom + kCopierHeaderSize > kLargestImage) return ImageCheck::TooLarge;
  return ImageCheck::Ok;
}

void ReportImageProblem(Reporter& reporter, ImageCheck check, const std::string& path, uint64_t fileSize) {
  const unsigned long long size = fileSize;
  const char* caption = kNotAnImageCaption;
  switch (check) {
    case ImageCheck::Ok: return;
    case ImageCheck::OpenFailed: ReportError(reporter, OpenFailed, path); return;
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

ImageCheck RomImage::Take(std::vector<uint8_t> file) {
  fileSize_ = file.size();
  ImageCheck check = CheckImageSize(fileSize_, headerless_);
  if (check != ImageCheck::Ok) return check;
  if (headerless_) file.insert(file.begin(), kCopierHeaderSize, 0);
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
  // Non-blocking, so a FIFO given as the image does not hang the open; only regular files pass.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ImageCheck::OpenFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ImageCheck::OpenFailed;
  }
  // The size first, so nothing of an image of the wrong size is read.
  fileSize_ = static_cast<uint64_t>(st.st_size);
  bool headerless = false;
  ImageCheck check = CheckImageSize(fileSize_, headerless);
  std::vector<uint8_t> file;
  if (check == ImageCheck::Ok) {
    file.resize(static_cast<size_t>(fileSize_));
    size_t got = 0;
    while (got < file.size()) {
      ssize_t r = ::pread(fd, file.data() + got, file.size() - got, static_cast<off_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (got != file.size()) check = ImageCheck::OpenFailed;
  }
  ::close(fd);
  return check == ImageCheck::Ok ? Take(std::move(file)) : check;
}

ImageCheck RomImage::OpenForUpdate(const std::string& path) {
  Close();
  path_ = path;
  update_ = std::make_unique<FileUpdate>();
  switch (update_->Open(path)) {
    case FileUpdate::OpenResult::Ok: break;
    case FileUpdate::OpenResult::Busy: update_.reset(); return ImageCheck::Busy;
    default: update_.reset(); return ImageCheck::OpenFailed;
  }
  fileSize_ = update_->size();
  bool headerless = false;
  ImageCheck check = CheckImageSize(fileSize_, headerless);
  std::vector<uint8_t> file;
  if (check == ImageCheck::Ok && !update_->ReadAll(file, kLargestImage)) check = ImageCheck::OpenFailed;
  if (check == ImageCheck::Ok) check = Take(std::move(file));
  if (check != ImageCheck::Ok) update_.reset();
  return check;
}

std::vector<uint8_t> RomImage::FileBytes() const {
  std::vector<uint8_t> file(bytes_.begin() + (headerless_ && bytes_.size() >= kCopierHeaderSize ? kCopierHeaderSize : 0),
                            bytes_.end());
  file.insert(file.end(), tail_.begin(), tail_.end());
  return file;
}

bool RomImage::Commit() {
  if (!update_) {
    lastError_ = "the image is not open for saving";
    return false;
  }
  std::vector<uint8_t> file = FileBytes();
  return update_->Replace(file.data(), file.size(), lastError_);
}

bool RomImage::OpenForRead(const std::string& path) {
  Close();
  path_ = path;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // The largest image is 4 MiB + 512; anything beyond cannot be addressed, so stop there.
  bytes_.resize(kRomEnd);
  size_t got = std::fread(bytes_.data(), 1, bytes_.size(), f);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  bytes_.resize(got);
  fileSize_ = got;
  return !failed;
}

void RomImage::OpenFromBytes(std::vector<uint8_t> bytes) {
  Close();
  path_.clear();
  fileSize_ = bytes.size();
  bytes_ = std::move(bytes);
}

void RomImage::Close() {
  update_.reset();
  bytes_.clear();
  tail_.clear();
  headerless_ = false;
  fileSize_ = 0;
}

void RomImage::Read(uint32_t offset, uint8_t* dst, size_t n) const {
  for (size_t i = 0; i < n; ++i) {
    uint64_t at = static_cast<uint64_t>(offset) + i;
    dst[i] = at < bytes_.size() ? bytes_[at] : 0;
  }
}

bool RomImage::Write(uint32_t offset, const uint8_t* src, size_t n) {
  if (n == 0) return true;  // nothing to copy (and an empty source or image has no data pointer)
  if (static_cast<uint64_t>(offset) + n > bytes_.size()) {
    lastError_ = Format("0x%X bytes at 0x%X leave the image, which ends at 0x%X", static_cast<unsigned>(n), offset,
                        size());
    return false;
  }
  std::memcpy(bytes_.data() + offset, src, n);
  return true;
}

uint32_t ReadRomPointer(const RomImage& rom, uint32_t entry) {
  uint32_t snes = rom.ReadByte(entry) | (rom.ReadByte(entry + 1) << 8) | (rom.ReadByte(entry + 2) << 16);
  return SnesToFileOffset(snes);
}

bool WriteRomPointer(RomImage& rom, uint32_t entry, uint32_t offset) {
  uint32_t snes = FileOffsetToSnes(offset);
  uint8_t b[3] = {static_cast<uint8_t>(snes & 0xFF), static_cast<uint8_t>((snes >> 8) & 0xFF),
                  static_cast<uint8_t>((snes >> 16) & 0xFF)};
  return rom.Write(entry, b, 3);
}

}  // namespace varnel
