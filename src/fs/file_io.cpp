/*
 * Opens, reads and compares regular files, and replaces a file by renaming a finished temporary
 * over it. Readers go through OpenRegularFile, which refuses devices, pipes and folders.
 * FileReplacer works in a fixed order: Begin creates the temporary in the target's folder, Write
 * or stream() fills it, and Commit runs Finish, Backup, Install and SyncFolder, taking the
 * installation back if a step fails. Failures leave an errno value in a per-thread variable that
 * FileReportText turns into words, and Fault lets a hook make chosen steps fail.
 */
#include "fs/file_io.h"

#include "fs/fs_detail.h"
#include "fs/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace varnel {

namespace fs_detail {

namespace {

std::function<bool(FileStep, const std::string&)>& FaultHook() {
  // A static inside the function is built on first use, so the hook does not depend on the order
  // in which globals are initialised.
  static std::function<bool(FileStep, const std::string&)> hook;
  return hook;
}

// One value per thread, so a failure in one thread does not change the report of another.
thread_local int tLastError = 0;

}  // namespace

bool Fault(FileStep step, const std::string& target) {
  const auto& hook = FaultHook();
  if (!hook || !hook(step, target)) return false;
  // Both places get the same value, whichever of them the caller's failure path reads.
  errno = tLastError = EIO;  // a failure made by a test reads as a failing disk
  return true;
}

FileStatus Failed(FileStatus status, int err) {
  tLastError = err;
  return status;
}

int LastError() { return tLastError; }
void ClearError() { tLastError = 0; }

void SetHook(std::function<bool(FileStep, const std::string&)> hook) { FaultHook() = std::move(hook); }

// Splits at the last slash: "a.bin" gives "." and "a.bin", "/a.bin" gives "/" and "a.bin". A path
// ending in a slash gives an empty name, which FileReplacer::Begin refuses.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  size_t cut = path.find_last_of('/');
  if (cut == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = cut == 0 ? "/" : path.substr(0, cut);
    name = path.substr(cut + 1);
  }
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Makes a name such as ".room.dat.412-7.tmp" from "room.dat", process 412 and counter 7. The
// process number and the atomic counter keep names of parallel processes and threads apart. A long
// name is cut at its end to fit kNameMax, while the tail that makes it unique stays whole.
std::string HiddenName(const std::string& name, const char* tag) {
  static std::atomic<unsigned> counter{0};
  std::string tail = "." + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "." + tag;
  size_t room = kNameMax - 1 - tail.size();
  return "." + name.substr(0, room) + tail;
}

FileStatus OpenError(int err) {
  tLastError = err;
  switch (err) {
    case ENOENT:
    case ENOTDIR: return FileStatus::NotFound;
    case ENXIO:
    case EISDIR: return FileStatus::NotRegular;
    default: return FileStatus::OpenFailed;
  }
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = NoIntr([&] { return ::write(fd, p, n); });
    // write may take fewer bytes than asked, so the loop goes on with the rest. A result of 0
    // counts as failure, or the loop might never end.
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The stream gets a duplicate descriptor, so closing it leaves fd open for the fsync in
// FileReplacer::Finish. Both share one file position.
std::FILE* StreamOn(int fd) {
  int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return nullptr;
  std::FILE* stream = ::fdopen(copy, "wb");
  if (!stream) ::close(copy);
  return stream;
}

bool CloseStream(std::FILE* stream) {
  bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
  // fclose stands first in the condition so that it runs even after a failed flush; otherwise the
  // stream would leak. A write error from earlier shows up through ferror.
  return std::fclose(stream) == 0 && ok;
}

// Syncing a file does not make its folder entry durable; the folder needs an fsync of its own.
bool SyncFolderOf(const std::string& folder) {
  UniqueFd dir(NoIntr([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  return dir && ::fsync(dir.get()) == 0;
}

}  // namespace fs_detail

using namespace fs_detail;

int LastFileError() { return fs_detail::LastError(); }

void SetFileFaultHook(std::function<bool(FileStep, const std::string&)> hook) { fs_detail::SetHook(std::move(hook)); }

const char* FileStatusText(FileStatus status) {
  switch (status) {
    case FileStatus::Ok: return "done";
    case FileStatus::NotFound: return "no such file";
    case FileStatus::NotRegular: return "not a regular file";
    case FileStatus::OutsideFolder: return "lies outside the definition's folder";
    case FileStatus::OpenFailed: return "cannot be opened";
    case FileStatus::ReadFailed: return "cannot be read";
    case FileStatus::CreateFailed: return "cannot be created";
    case FileStatus::WriteFailed: return "cannot be written";
    case FileStatus::Locked: return "is in use by another program";
    case FileStatus::NoReader: return "no program reads from it";
  }
  return "";
}

// Uses the last error of this thread, so call it before another file operation clears or replaces
// that value.
std::string FileReportText(const std::string& subject, FileStatus status) {
  return FileReportText(subject, status, fs_detail::LastError());
}

std::string FileReportText(const std::string& subject, FileStatus status, int err) {
  // For these statuses errno says nothing useful, so the status text is used: "a.bin (is in use by
  // another program)". Others show the system's message if there is an error number, and the bare
  // subject if not.
  if (status == FileStatus::NotRegular || status == FileStatus::Locked || status == FileStatus::NoReader)
    return subject + " (" + FileStatusText(status) + ")";
  if (status != FileStatus::Ok && status != FileStatus::OutsideFolder && err != 0)
    return subject + " (" + std::strerror(err) + ")";
  return subject;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
  // Without the self test, a move onto itself would give up the descriptor and then store it again
  // by way of reset. Otherwise reset closes the old descriptor before taking the new one.
  if (this != &o) reset(o.release());
  return *this;
}

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}



// ---- reading ----

FileStatus OpenRegularFile(const std::string& path, UniqueFd& fd, bool forWriting) {
  ClearError();
  // Emptied at the start and filled only on success, so after a failure the caller holds no
  // descriptor.
  fd.reset();
  // Look first, so that a device is never even opened; then check the open file itself.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return OpenError(errno);
  if (!S_ISREG(st.st_mode)) return FileStatus::NotRegular;
  // O_NONBLOCK keeps open from hanging if a pipe has taken the file's place since the stat. The
  // flag is removed below, once the open file is known to be regular.
  UniqueFd f(NoIntr([&] { return ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }));
  if (!f) return OpenError(errno);
  if (::fstat(f.get(), &st) != 0) return Failed(FileStatus::OpenFailed);
  if (!S_ISREG(st.st_mode)) return FileStatus::NotRegular;
  int flags = ::fcntl(f.get(), F_GETFL);
  if (flags < 0 || ::fcntl(f.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) return Failed(FileStatus::OpenFailed);
  fd = std::move(f);
  return FileStatus::Ok;
}

bool FileSizeOf(const UniqueFd& fd, uint64_t& size) {
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || st.st_size < 0) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

// Returns fewer than n bytes only at the end of the file: 8 bytes wanted at offset 6 of a 10-byte
// file give 4. An error gives -1 even if some bytes were already read. pread leaves the file
// position alone.
int64_t ReadAt(const UniqueFd& fd, uint64_t offset, uint8_t* dst, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = NoIntr([&] { return ::pread(fd.get(), dst + got, n - got, static_cast<off_t>(offset + got)); });
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

std::FILE* OpenRegularFileStream(const std::string& path, FileStatus* status) {
  UniqueFd fd;
  FileStatus s = OpenRegularFile(path, fd);
  std::FILE* f = nullptr;
  if (s == FileStatus::Ok) {
    f = ::fdopen(fd.get(), "rb");
    // After a successful fdopen the stream owns the descriptor, so fd must let go of it; on
    // failure fd still closes it.
    if (f) fd.release();
    else s = FileStatus::OpenFailed;
  }
  if (status) *status = s;
  return f;
}

// Reads at most limit bytes, and a longer file still gives Ok: 100 bytes with a limit of 64 return
// the first 64. A caller that must notice this passes one byte more than it accepts, as FileHolds
// does.
FileStatus ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
  out.clear();
  UniqueFd fd;
  FileStatus s = OpenRegularFile(path, fd);
  if (s != FileStatus::Ok) return s;
  struct stat st;
  size_t expect = limit;
  // The size is only a first guess for the buffer; the end of the file is known when read returns
  // 0.
  if (::fstat(fd.get(), &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) < limit)
    expect = static_cast<size_t>(st.st_size);
  out.resize(expect);
  size_t got = 0;
  for (;;) {
    if (got == out.size()) {
      if (got >= limit) break;
      // The file grew since it was looked at: read on, up to the limit.
      out.resize(std::min(limit, got + 65536));
    }
    ssize_t r = NoIntr([&] { return ::read(fd.get(), out.data() + got, out.size() - got); });
    if (r < 0) {
      out.clear();
      return Failed(FileStatus::ReadFailed);
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  out.resize(got);
  return FileStatus::Ok;
}

bool FileHolds(const std::string& path, const void* data, size_t n) {
  struct stat st;
  // lstat does not follow links, so a symbolic link never counts as holding the data, even if its
  // target does.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != n) return false;
  std::vector<uint8_t> bytes;
  if (ReadRegularFile(path, n + 1, bytes) != FileStatus::Ok || bytes.size() != n) return false;
  return n == 0 || std::memcmp(bytes.data(), data, n) == 0;
}

// The two strings are joined as they are, so a folder that is not empty must bring its own
// trailing slash. realpath resolves links and ".." before the comparison, and both files and links
// must exist for it to succeed.
FileStatus ResolveInFolder(const std::string& folder, const std::string& name, std::string& real) {
  ClearError();
  real.clear();
  char buffer[PATH_MAX];
  if (!::realpath(folder.empty() ? "." : folder.c_str(), buffer)) return OpenError(errno);
  std::string realFolder = buffer;
  if (!::realpath((folder + name).c_str(), buffer)) return OpenError(errno);
  std::string file = buffer;
  // The slash at the end keeps "/data/ab" from passing as a file inside "/data/a". The size test
  // catches the root folder itself, which equals its own prefix.
  std::string prefix = realFolder == "/" ? "/" : realFolder + "/";
  if (file.compare(0, prefix.size(), prefix) != 0 || file.size() == prefix.size()) return FileStatus::OutsideFolder;
  real = file;
  return FileStatus::Ok;
}

// ---- writing ----

FileStatus FileReplacer::Begin(const std::string& path, const ReplaceOptions& options) {
  ClearError();
  Abandon();
  // Set before the checks, so Abandon also cleans up after a Begin that stopped halfway. With no
  // temporary open, Write and Finish then refuse to work.
  active_ = true;
  failed_ = installed_ = unnamed_ = existed_ = false;
  tempPath_.clear();
  backupPath_.clear();
  target_ = path;

  struct stat st;
  bool keepMode = false;
  mode_t mode = 0;
  if (::lstat(path.c_str(), &st) == 0) {
    existed_ = true;
    if (S_ISLNK(st.st_mode) && options.links == LinkPolicy::ReplaceTarget) {
      char buffer[PATH_MAX];
      if (!::realpath(path.c_str(), buffer)) return OpenError(errno);  // a link to nothing
      target_ = buffer;
      if (::stat(target_.c_str(), &st) != 0) return OpenError(errno);
    }
    // Still a link here means that the link itself is to be replaced: its target is not checked,
    // its mode not copied and no lock taken.
    if (!S_ISLNK(st.st_mode)) {
      if (!S_ISREG(st.st_mode)) return FileStatus::NotRegular;
      // Renaming would replace a file the user may not write: refuse it, as opening would.
      if (::access(target_.c_str(), W_OK) != 0) return Failed(FileStatus::CreateFailed);
      keepMode = true;
      mode = st.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return Failed(errno == ENOTDIR ? FileStatus::CreateFailed : FileStatus::OpenFailed);
  }
  SplitPath(target_, folder_, name_);
  if (name_.empty()) return FileStatus::NotRegular;
  RemoveLeftovers(folder_);

  if (options.lock && existed_ && keepMode) {
    lockFd_.reset(NoIntr([&] { return ::open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY); }));
    if (!lockFd_) return Failed(FileStatus::OpenFailed);
    // LOCK_NB gives Locked at once instead of waiting for the other holder.
    if (::flock(lockFd_.get(), LOCK_EX | LOCK_NB) != 0)
      return errno == EWOULDBLOCK ? FileStatus::Locked : FileStatus::OpenFailed;
    // A replacement that ended between the open and the lock has put a new file at the path:
    // the lock is on the old one, so it protects nothing.
    struct stat held, now;
    if (::fstat(lockFd_.get(), &held) != 0 || ::stat(target_.c_str(), &now) != 0 || held.st_dev != now.st_dev ||
        held.st_ino != now.st_ino)
      return FileStatus::Locked;
  }

  if (Fault(FileStep::Create, target_)) return Failed(FileStatus::CreateFailed);
#ifdef O_TMPFILE
  // An unnamed file in the folder: nothing is visible until it is complete.
  fd_.reset(NoIntr([&] { return ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }));
  if (fd_) {
    // A linked name is made from /proc; without it the unnamed file could not be kept.
    if (::access(("/proc/self/fd/" + std::to_string(fd_.get())).c_str(), F_OK) == 0) unnamed_ = true;
    else fd_.reset();
  }
#endif
  if (!fd_) {
    // O_EXCL refuses a name that exists already, and the next attempt gets a new counter value.
    // Any other error would repeat, so it ends the loop.
    for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
      std::string temp = JoinPath(folder_, HiddenName(name_, "tmp"));
      fd_.reset(NoIntr([&] {
        return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      }));
      if (fd_) tempPath_ = temp;
      else if (errno != EEXIST) break;
    }
    if (!fd_) return Failed(FileStatus::CreateFailed);
  }
  // The creation mode is narrowed by the umask; fchmod is not, so a replaced file keeps its exact
  // permission bits.
  if (keepMode) ::fchmod(fd_.get(), mode);
  return FileStatus::Ok;
}

// A failure sticks: later calls return false and Finish reports WriteFailed, so a temporary with a
// gap is not installed. With n = 0 the data pointer is not used.
bool FileReplacer::Write(const void* data, size_t n) {
  if (!active_ || failed_ || !fd_) return false;
  if (Fault(FileStep::Write, target_) || (n > 0 && !WriteAll(fd_.get(), static_cast<const uint8_t*>(data), n))) {
    Failed(FileStatus::WriteFailed);
    failed_ = true;
  }
  return !failed_;
}

// Created on first use and the same one afterwards. It belongs to the replacer, and Finish or
// Abandon closes it, so the caller must not.
std::FILE* FileReplacer::stream() {
  if (!stream_ && fd_ && active_) stream_ = StreamOn(fd_.get());
  return stream_;
}

FileStatus FileReplacer::Finish() {
  if (!active_ || !fd_) return Failed(FileStatus::WriteFailed);
  // Closing comes before fsync, since bytes still in the stream's buffer would miss it. The member
  // is cleared first, so a later Abandon cannot close the stream twice.
  if (stream_ && !CloseStream(std::exchange(stream_, nullptr))) failed_ = true;
  if (failed_) return Failed(FileStatus::WriteFailed);
  if (Fault(FileStep::SyncFile, target_) || ::fsync(fd_.get()) != 0) return Failed(FileStatus::WriteFailed);
  return FileStatus::Ok;
}

FileStatus FileReplacer::Backup(const std::string& planned) {
  if (!existed_) return FileStatus::Ok;
  if (Fault(FileStep::Backup, target_)) return Failed(FileStatus::WriteFailed);
  // A generated name can be tried again with a new counter value; a planned name is fixed and gets
  // one attempt.
  for (int attempt = 0; attempt < (planned.empty() ? 100 : 1); ++attempt) {
    std::string backup = planned.empty() ? JoinPath(folder_, HiddenName(name_, "old")) : planned;
    // A second name for the old file (or the old link itself: links are not followed).
    if (::linkat(AT_FDCWD, target_.c_str(), AT_FDCWD, backup.c_str(), 0) == 0) {
      backupPath_ = backup;
      return FileStatus::Ok;
    }
    if (errno != EEXIST) break;
  }
  return Failed(FileStatus::WriteFailed);
}

FileStatus FileReplacer::NameTemp(const std::string& planned) {
  if (unnamed_) {
    std::string proc = "/proc/self/fd/" + std::to_string(fd_.get());
    for (int attempt = 0; attempt < (planned.empty() ? 100 : 1) && tempPath_.empty(); ++attempt) {
      std::string temp = planned.empty() ? JoinPath(folder_, HiddenName(name_, "tmp")) : planned;
      // The /proc entry is a symbolic link to the open file; AT_SYMLINK_FOLLOW links the file
      // behind it instead of the entry.
      if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) tempPath_ = temp;
      else if (errno != EEXIST) return Failed(FileStatus::WriteFailed);
    }
    if (tempPath_.empty()) return Failed(FileStatus::WriteFailed);
    unnamed_ = false;
  }
  return FileStatus::Ok;
}

FileStatus FileReplacer::Install() {
  if (Fault(FileStep::Install, target_)) return Failed(FileStatus::WriteFailed);
  FileStatus s = NameTemp();
  if (s != FileStatus::Ok) return s;
  // The temporary is in the same folder, so rename swaps it in as one step: others see the old
  // file or the complete new one.
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) return Failed(FileStatus::WriteFailed);
  tempPath_.clear();
  installed_ = true;
  return FileStatus::Ok;
}

// Takes back an installation: the backup is renamed over the new file, or, without a backup, the
// new file is deleted. An existing target therefore needs Backup before Install. If nothing was
// installed there is nothing to undo, and the result is true.
bool FileReplacer::Restore() {
  if (!installed_) return true;
  bool ok = backupPath_.empty() ? ::unlink(target_.c_str()) == 0
                                : ::rename(backupPath_.c_str(), target_.c_str()) == 0;
  if (ok) {
    backupPath_.clear();
    installed_ = false;
  }
  return ok;
}

void FileReplacer::DropBackup() {
  if (!backupPath_.empty()) ::unlink(backupPath_.c_str());
  backupPath_.clear();
}

FileStatus FileReplacer::SyncFolder() {
  if (Fault(FileStep::SyncFolder, target_)) return Failed(FileStatus::WriteFailed);
  UniqueFd dir(NoIntr([&] { return ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (!dir || ::fsync(dir.get()) != 0) return Failed(FileStatus::WriteFailed);
  return FileStatus::Ok;
}

// The order carries the guarantee: contents reach the disk before the rename makes them visible,
// and the old file keeps a second name until the folder is synced.
FileStatus FileReplacer::Commit() {
  FileStatus s = Finish();
  if (s == FileStatus::Ok) s = Backup();
  if (s == FileStatus::Ok) s = Install();
  if (s == FileStatus::Ok) s = SyncFolder();
  if (s != FileStatus::Ok) {
    // Must come before Abandon, which deletes the backup that Restore needs.
    Restore();
    Abandon();
    return s;
  }
  DropBackup();
  fd_.reset();
  lockFd_.reset();
  active_ = false;
  return FileStatus::Ok;
}

void FileReplacer::Abandon() {
  if (!active_) return;
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  // An unnamed temporary has no path to delete; it vanishes when fd_ closes below.
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  DropBackup();
  fd_.reset();
  lockFd_.reset();
  active_ = false;
}

FileStatus ReplaceFile(const std::string& path, const void* data, size_t n, const ReplaceOptions& options) {
  FileReplacer file;
  FileStatus s = file.Begin(path, options);
  if (s != FileStatus::Ok) return s;
  if (!file.Write(data, n)) return Failed(FileStatus::WriteFailed);
  return file.Commit();
}

}  // namespace varnel
