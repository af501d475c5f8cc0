#pragma once
// Files in and out of the editor: what the editor opens is a regular file, and what it writes
// replaces the old file only once the new one is complete and on disk.
//
// Reading
//   OpenRegularFile / ReadRegularFile open only a regular file. The open never blocks: a FIFO
//   without a writer, a device or a folder is refused at once with NotRegular (the open uses
//   O_NONBLOCK and the kind is checked on the open descriptor, so nothing can be swapped in
//   between a check and the open).
//   ResolveInFolder resolves a name inside a folder through every symbolic link and refuses a
//   file whose real place is outside that folder.
//
// Writing (FileReplacer, ReplaceFile)
//   - The new bytes go to a temporary file in the target's own folder (an unnamed one where the
//     file system allows it, else a hidden name of at most 255 bytes); the old file is untouched
//     until the new one is complete, flushed and fsync'ed. It then takes the old one's place by
//     rename, and the folder is fsync'ed before success is returned.
//   - On any failure the old file is as it was and no temporary file is left behind.
//   - Only a regular file is replaced: a FIFO, device or folder at the path is refused with
//     NotRegular, before anything is created.
//   - Symbolic links, by LinkPolicy: ReplaceLink puts the new file in the link's place (the file
//     the link named is never opened or written); ReplaceTarget replaces the file the link names,
//     in that file's folder, and the link stays.
//   - The permission bits of the replaced file are kept; a new file gets 0666 less the umask.
//   - Several files replaced as a unit, with a journal against a kill: see file_set.h.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varnel {

enum class FileStatus {
  Ok,
  NotFound,       // nothing at the path, or a folder on the way is missing
  NotRegular,     // a folder, FIFO, device or socket
  OutsideFolder,  // ResolveInFolder: the real file lies outside the folder
  OpenFailed,     // no permission, or any other refusal to open
  ReadFailed,
  CreateFailed,   // the new file could not be created (no write permission on the folder, ...)
  WriteFailed,    // writing, flushing, fsync or renaming failed (disk full, ...)
  Locked,         // ReplaceOptions::lock: another program holds the file's lock
  NoReader,       // OutputFile: a FIFO that no program reads from (writing to it would wait)
};

// The system's reason (an errno value) for the last failure the file layer returned on this
// thread, 0 when it had none (a status of its own, such as NotRegular).
int LastFileError();
// A short English phrase for a status ("not a regular file"), for reports that add it.
const char* FileStatusText(FileStatus status);
// The text of a report about `subject` (a path or file name): the subject, with the reason in
// brackets where the usual box would not tell it ("a.smc (not a regular file)").
// The reason is the system's (err, LastFileError by default) where the status has none of its own.
std::string FileReportText(const std::string& subject, FileStatus status);
std::string FileReportText(const std::string& subject, FileStatus status, int err);

// An open file descriptor, closed when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Opens a regular file for reading, or for reading and writing in place (blocking reads and
// writes from then on). Never blocks on the open.
FileStatus OpenRegularFile(const std::string& path, UniqueFd& fd, bool forWriting = false);
// The size of an open file; false when it cannot be told.
bool FileSizeOf(const UniqueFd& fd, uint64_t& size);
// Reads n bytes from offset, fewer only at the file's end: the count read, or -1 on a read error.
int64_t ReadAt(const UniqueFd& fd, uint64_t offset, uint8_t* dst, size_t n);
// A stdio stream that is a terminal (progress lines go only there).
bool IsTerminal(std::FILE* stream);
// The same as OpenRegularFile, as a stdio stream ("rb"); nullptr with *status set on failure.
std::FILE* OpenRegularFileStream(const std::string& path, FileStatus* status = nullptr);
// The regular file at path (not a link) holds exactly these n bytes.
bool FileHolds(const std::string& path, const void* data, size_t n);
// Reads a regular file's first `limit` bytes at most (callers that must tell a longer file ask
// for one byte more than they take).
FileStatus ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out);

// The real path of folder + name with every link resolved, when it exists and lies inside the
// real folder; else NotFound, OutsideFolder or OpenFailed. `folder` is empty (the current folder)
// or ends in a separator.
FileStatus ResolveInFolder(const std::string& folder, const std::string& name, std::string& real);

enum class LinkPolicy {
  ReplaceLink,    // a symbolic link at the path is replaced by the new file
  ReplaceTarget,  // the file the link names is replaced; the link stays
};

struct ReplaceOptions {
  LinkPolicy links = LinkPolicy::ReplaceLink;
  // Takes an exclusive advisory lock (flock) on the file being replaced from Begin to the end of
  // Commit; Begin returns Locked when another process holds one.
  bool lock = false;
};

// One file being replaced: Begin, then Write (or stream()), then Commit. Without Commit (or on
// failure) the temporary file is removed and the old file stays.
class FileReplacer {
 public:
  FileReplacer() = default;
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer() { Abandon(); }

  FileStatus Begin(const std::string& path, const ReplaceOptions& options = {});
  // Appends bytes; false once anything failed (Commit then returns WriteFailed).
  bool Write(const void* data, size_t n);
  // A stdio stream on the new file, for writers that need one (libpng); valid until Commit.
  std::FILE* stream();
  // Flushes and fsyncs the file, puts it in place, fsyncs the folder.
  FileStatus Commit();
  // Removes the new file; the old one stays. Nothing happens after a successful Commit.
  void Abandon();

  // The file that is replaced (the link's target under ReplaceTarget).
  const std::string& target() const { return target_; }

 private:
  friend class FileSet;
  // The steps of Commit, split for FileSet.
  FileStatus Finish();                 // flush, fsync the new file
  // A hard link to the old file, to put back on failure (under `planned` when given).
  FileStatus Backup(const std::string& planned = {});
  // Gives an unnamed new file its temporary name (`planned` when given).
  FileStatus NameTemp(const std::string& planned = {});
  FileStatus Install();                // the new file takes the target's name
  bool Restore();                      // puts the old file (or no file) back after Install
  void DropBackup();
  FileStatus SyncFolder();

  std::string target_, folder_, name_;
  std::string tempPath_;               // the new file's name in the folder, once it has one
  std::string backupPath_;
  UniqueFd fd_;
  UniqueFd lockFd_;
  std::FILE* stream_ = nullptr;
  bool unnamed_ = false;               // O_TMPFILE: the new file has no name until Install
  bool existed_ = false;
  bool installed_ = false;
  bool failed_ = false;
  bool active_ = false;
};

// Writes n bytes as the new content of path (see FileReplacer).
FileStatus ReplaceFile(const std::string& path, const void* data, size_t n, const ReplaceOptions& options = {});

// Steps of a replacement at which a test can make it fail (or end the process). Journal and
// Complete are a set's: writing its journal, and the step that makes the whole set new.
enum class FileStep { Create, Write, SyncFile, Backup, Install, SyncFolder, Journal, Complete };
// Called before each step with the target's path; returning true makes the step fail. Tests only.
void SetFileFaultHook(std::function<bool(FileStep, const std::string&)> hook);

}  // namespace varnel
