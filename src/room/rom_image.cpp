#include "room/rom_image.h"

#include <cerrno>
#include <cstring>

namespace varnel {

bool RomImage::OpenForRead(const std::string& path) {
  Close();
  path_ = path;
  bytes_.clear();
  // The largest image is 4 MiB + 512; anything beyond cannot be addressed, so stop there.
  openStatus_ = ReadRegularFile(path, kRomEnd, bytes_);
  return openStatus_ == FileStatus::Ok;
}

void RomImage::OpenFromBytes(std::vector<uint8_t> bytes) {
  Close();
  path_.clear();
  bytes_ = std::move(bytes);
}

bool RomImage::OpenForWrite(const std::string& path) {
  Close();
  path_ = path;
  bytes_.clear();
  // Only a regular file is written in place; the open never blocks on a FIFO.
  UniqueFd fd;
  openStatus_ = OpenRegularFile(path, fd, /*forWriting=*/true);
  if (openStatus_ != FileStatus::Ok) return false;
  file_ = ::fdopen(fd.get(), "r+b");
  if (!file_) {
    openStatus_ = FileStatus::OpenFailed;
    return false;
  }
  fd.release();
  return true;
}

bool RomImage::Close() {
  if (!file_) return true;
  bool ok = std::fflush(file_) == 0;
  if (!ok) lastError_ = std::strerror(errno);
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  return ok;
}

void RomImage::Read(uint32_t offset, uint8_t* dst, size_t n) const {
  for (size_t i = 0; i < n; ++i) {
    uint64_t at = static_cast<uint64_t>(offset) + i;
    dst[i] = at < bytes_.size() ? bytes_[at] : 0;
  }
}

bool RomImage::Write(uint32_t offset, const uint8_t* src, size_t n) {
  if (static_cast<uint64_t>(offset) + n > kRomEnd) {
    lastError_ = "write past the end of the largest ROM image";
    return false;
  }
  if (n == 0) return true;  // nothing to copy (and an empty source or image has no data pointer)
  if (file_) {
    if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 || std::fwrite(src, 1, n, file_) != n) {
      lastError_ = std::strerror(errno);
      return false;
    }
  }
  if (!bytes_.empty() || !file_) {
    if (offset + n > bytes_.size()) bytes_.resize(offset + n, 0);
    std::memcpy(bytes_.data() + offset, src, n);
  }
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
