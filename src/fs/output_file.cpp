/*
 * Writes output either through a FileReplacer or straight to a descriptor. Begin makes that choice
 * from the path and records it in streaming_, which then steers Write, stream and Commit. On the
 * descriptor route a failed write is remembered in failed_, so Commit reports it even if the
 * caller ignored it.
 */
#include "fs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "fs/fs_detail.h"

namespace varnel {

namespace {

// The descriptor a name of one of the process's own streams stands for, or -1.
int OwnStream(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const std::string p = prefix;
    // At most six digits are accepted, so fd cannot overflow below. "/dev/fd/12" gives 12, while a
    // bare "/dev/fd/" is no stream name and is looked up as an ordinary path.
    if (path.compare(0, p.size(), p) != 0 || path.size() == p.size() || path.size() > p.size() + 6) continue;
    int fd = 0;
    for (size_t i = p.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9') return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

}  // namespace

// stdio_ is still set here only when Commit did not close it.
OutputFile::~OutputFile() {
  if (stdio_) std::fclose(stdio_);
}

FileStatus OutputFile::Begin(const std::string& path, const ReplaceOptions& options, bool streamAllowed) {
  fs_detail::ClearError();
  streaming_ = failed_ = false;
  fd_.reset();
  int own = OwnStream(path);
  struct stat st;
  // The process's own streams skip the stat: standard output redirected to a regular file must be
  // written in order, not replaced. st holds a result only when exists is true.
  const bool exists = own < 0 && ::stat(path.c_str(), &st) == 0;
  const bool stream = own >= 0 || (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)));
  if (exists && S_ISDIR(st.st_mode)) return FileStatus::NotRegular;
  if (!stream) return file_.Begin(path, options);
  if (!streamAllowed) return FileStatus::NotRegular;
  streaming_ = true;
  if (own >= 0) {
    // Works on a duplicate, so that the close in Commit leaves the process's own stream open.
    fd_.reset(::fcntl(own, F_DUPFD_CLOEXEC, 0));
    if (!fd_) return fs_detail::Failed(FileStatus::OpenFailed);
    return FileStatus::Ok;
  }
  // Never waits: a FIFO without a reader is refused at once.
  fd_.reset(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd_) return errno == ENXIO ? FileStatus::NoReader : fs_detail::Failed(FileStatus::OpenFailed);
  // Non-blocking mode was needed for the open alone. Left on, a write to a full pipe would give
  // EAGAIN instead of waiting for the reader.
  int flags = ::fcntl(fd_.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd_.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) return fs_detail::Failed(FileStatus::OpenFailed);
  return FileStatus::Ok;
}

bool OutputFile::Write(const void* data, size_t n) {
  if (!streaming_) return file_.Write(data, n);
  if (failed_ || !fd_) return false;
  if (n > 0 && !fs_detail::WriteAll(fd_.get(), static_cast<const uint8_t*>(data), n)) {
    // Stays set, so nothing more is written through here after a gap in the stream.
    failed_ = true;
    fs_detail::Failed(FileStatus::WriteFailed);
  }
  return !failed_;
}

std::FILE* OutputFile::stream() {
  if (!streaming_) return file_.stream();
  if (!stdio_ && fd_) stdio_ = fs_detail::StreamOn(fd_.get());
  return stdio_;
}

FileStatus OutputFile::Commit() {
  if (!streaming_) return file_.Commit();
  // The stdio buffer is flushed before the descriptor is closed. Clearing stdio_ first keeps the
  // destructor from closing the stream a second time.
  if (stdio_ && !fs_detail::CloseStream(std::exchange(stdio_, nullptr))) failed_ = true;
  // A stream is done when the last byte is handed on; the close reports a late failure.
  if (fd_ && ::close(fd_.release()) != 0 && errno != EINTR) failed_ = true;
  return failed_ ? fs_detail::Failed(FileStatus::WriteFailed) : FileStatus::Ok;
}

FileStatus WriteOutputFile(const std::string& path, const void* data, size_t n, bool streamAllowed) {
  OutputFile out;
  FileStatus s = out.Begin(path, {}, streamAllowed);
  if (s != FileStatus::Ok) return s;
  if (!out.Write(data, n)) return FileStatus::WriteFailed;
  return out.Commit();
}

// False when either path cannot be examined, such as an output that does not exist yet.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace varnel
