/*
 * Reads two image files, sets their copier headers aside and builds a BPS or IPS patch from the
 * ROM parts alone. The format can be chosen from a file name's ending. Read failures come back as
 * false with a message in error.
 */
#include "patch/patch_files.h"

#include <algorithm>
#include <cctype>

#include "fs/file_io.h"
#include "room/text_format.h"

namespace varnel {

PatchFormat PatchFormatForName(const std::string& name, bool* known) {
  // A name under four characters gives an empty ending, so it counts as BPS with known false.
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : "";
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (known) *known = ext == ".bps" || ext == ".ips";
  return ext == ".ips" ? PatchFormat::Ips : PatchFormat::Bps;
}

std::string PatchMetadata(const std::string& creator) { return "{\"creator\":\"" + creator + "\"}"; }

bool ReadPatchImage(const std::string& path, PatchImage& image, std::string& error) {
  PatchBytes bytes;
  // Asks for one byte past the limit, so the size check below can tell an oversized file from one
  // exactly at it.
  const FileStatus st = ReadRegularFile(path, kMaxPatchImageFile + 1, bytes);
  if (st != FileStatus::Ok) {
    error = "Couldn't open file: " + FileReportText(path, st);
    return false;
  }
  if (bytes.size() > kMaxPatchImageFile) {
    error = Format("%s: larger than %zu bytes, not an image", path.c_str(), kMaxPatchImageFile);
    return false;
  }
  image = SplitCopierHeader(std::move(bytes));
  return true;
}

bool MakePatch(const std::string& original, const std::string& modified, PatchFormat format,
               const std::string& metadata, PatchBytes& patch, std::string& error) {
  PatchImage source, target;
  // Stops at the first failure, so error speaks of the original when both files are bad.
  if (!ReadPatchImage(original, source, error) || !ReadPatchImage(modified, target, error)) return false;
  if (format == PatchFormat::Bps) {
    patch = CreateBps(source.rom, target.rom, metadata);
    return true;
  }
  return CreateIps(source.rom, target.rom, patch, error);
}

}  // namespace varnel
