#pragma once
// Replacing a file without ever leaving a half-written one in its place.

#include <cstddef>
#include <cstdint>
#include <string>

namespace varnel {

enum class FileWriteResult {
  Ok,
  CreateFailed,  // the file (or its temporary copy) could not be created
  WriteFailed,   // writing, closing or renaming failed; the old file is untouched
};

// Writes n bytes to a temporary file beside `path` and renames it over `path` only once it
// is complete. A path that exists but may not be written (read-only, a directory) is refused
// with CreateFailed, as opening it for writing would be. A symbolic link is followed, so the
// file it names is replaced and the link stays.
FileWriteResult WriteFileReplacing(const std::string& path, const uint8_t* data, size_t n);

}  // namespace varnel
