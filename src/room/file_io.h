#pragma once
// Files on disk written so that a crash, a full disk or a kill at any moment leaves either the
// old file or the complete new one, never a mix; and files that two saves must not update at once.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varnel {

enum class FileWriteResult {
  Ok,
  CreateFailed,  // the file (or its temporary copy) could not be created
  WriteFailed,   // writing, flushing or renaming failed; the old file is untouched
};

// Where the path to replace is a symbolic link: replace the file it names (the link stays and
// leads to the new file), or replace the link itself with the new file.
enum class LinkRule { ReplaceTarget, ReplaceLink };

// Writes n bytes to a new temporary file in the folder of the file to replace, flushes it to
// disk (fsync), gives it the old file's mode and renames it over that file, then flushes the
// folder. A path that exists but may not be written (read-only, not a regular file) is refused
// with CreateFailed, as opening it for writing would be. `error`, when given, receives what
// failed (the step and the system's reason).
FileWriteResult WriteFileReplacing(const std::string& path, const uint8_t* data, size_t n,
                                   LinkRule links = LinkRule::ReplaceTarget, std::string* error = nullptr);

// An existing regular file held for one read-change-replace. Open takes an advisory lock
// (flock) on it, so a second update of the same file (by this program or another that locks
// alike) is refused while the first runs; Replace writes the new contents as WriteFileReplacing
// does, into the file a symbolic link names. The lock ends with Close or the object.
class FileUpdate {
 public:
  enum class OpenResult {
    Ok,
    OpenFailed,  // missing, or may not be read and written
    NotRegular,  // a folder, FIFO, device...
    Busy,        // another update of the file holds the lock
  };

  FileUpdate() = default;
  FileUpdate(const FileUpdate&) = delete;
  FileUpdate& operator=(const FileUpdate&) = delete;
  ~FileUpdate() { Close(); }

  OpenResult Open(const std::string& path);
  // Size of the open file in bytes.
  uint64_t size() const { return size_; }
  // Reads the whole file (at most `limit` bytes; false when it is larger or a read fails).
  bool ReadAll(std::vector<uint8_t>& out, uint64_t limit);
  // Replaces the file's contents whole; false with `error` set when that failed (the old
  // contents stay then).
  bool Replace(const uint8_t* data, size_t n, std::string& error);
  void Close();

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string target_;  // the file itself: symbolic links resolved
};

// Called before every step that writes to disk (creating a temporary file, each write of at
// most 1 MiB, the flush, the rename): returning false makes that step fail as a full disk would.
// For tests of what a save leaves behind when it fails or is killed at any step.
using FileStepHook = std::function<bool()>;
void SetFileStepHook(FileStepHook hook);

}  // namespace varnel
