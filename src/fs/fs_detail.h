#pragma once
// Helpers shared by the files of the file layer (not for its users).

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "fs/file_io.h"

namespace varnel::fs_detail {

constexpr size_t kNameMax = 255;  // bytes in one file name on the usual file systems

// The test hook of SetFileFaultHook: true makes the step fail (errno EIO).
bool Fault(FileStep step, const std::string& target);
// A failure, with the system's reason kept for the report (LastFileError).
FileStatus Failed(FileStatus status, int err = errno);
// Forgets the last failure's reason: a public operation starts with this.
void ClearError();
// The status of a failed open or stat, by its errno (kept for LastFileError).
FileStatus OpenError(int err);

template <typename F>
auto NoIntr(F f) {
  decltype(f()) r;
  do r = f();
  while (r < 0 && errno == EINTR);
  return r;
}

// "dir/name" split at the last separator; the folder is "." for a bare name.
void SplitPath(const std::string& path, std::string& folder, std::string& name);
std::string JoinPath(const std::string& folder, const std::string& name);
// A hidden name beside `name` that no other run uses: ".NAME.PID-N.tag", the NAME part cut so
// that the whole stays within the file system's 255-byte limit.
std::string HiddenName(const std::string& name, const char* tag);
bool WriteAll(int fd, const uint8_t* p, size_t n);
// A stdio stream ("wb") on a copy of fd, or nullptr.
std::FILE* StreamOn(int fd);
// Flushes and closes a stream made by StreamOn: false when anything written to it was lost.
bool CloseStream(std::FILE* stream);
bool SyncFolderOf(const std::string& folder);

}  // namespace varnel::fs_detail
