#include "room/file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace varnel {
namespace fs = std::filesystem;

namespace {

FileStepHook& StepHook() {
  static FileStepHook hook;
  return hook;
}

// One step that writes to disk; false (errno EIO) when the test hook makes it fail.
bool Step() {
  if (StepHook() && !StepHook()()) {
    errno = EIO;
    return false;
  }
  return true;
}

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

// The file that a write to `path` changes under the link rule.
fs::path ResolveTarget(const std::string& path, LinkRule links) {
  std::error_code ec;
  fs::path p(path);
  if (links == LinkRule::ReplaceTarget && fs::is_symlink(fs::symlink_status(p, ec))) {
    fs::path target = fs::canonical(p, ec);
    if (!ec) return target;
  }
  return p;
}

fs::path FolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Creates a new temporary file in `folder` with exclusive creation, so nothing that already
// exists (or a link planted under the name) is ever written through. The name is short, so it
// fits wherever the file to replace does.
int CreateTemporary(const fs::path& folder, mode_t mode, fs::path& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path name = folder / (".varnel-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      tmp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool WriteAll(int fd, const uint8_t* data, size_t n) {
  constexpr size_t kChunk = 1 << 20;
  while (n > 0) {
    if (!Step()) return false;
    size_t part = n < kChunk ? n : kChunk;
    ssize_t w = ::write(fd, data, part);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems refuse it for folders
  ::close(fd);
}

// Writes the new contents beside `target` and renames them over it. `old` is the stat of the
// file replaced, or null for a new file.
FileWriteResult ReplaceWith(const fs::path& target, const struct stat* old, const uint8_t* data, size_t n,
                            std::string* error) {
  auto fail = [&](FileWriteResult r, const std::string& what) {
    if (error) *error = Failed(what);
    return r;
  };
  fs::path folder = FolderOf(target);
  fs::path tmp;
  if (!Step()) return fail(FileWriteResult::CreateFailed, "creating a temporary file in " + folder.string());
  int fd = CreateTemporary(folder, old ? 0600 : 0666, tmp);
  if (fd < 0) return fail(FileWriteResult::CreateFailed, "creating a temporary file in " + folder.string());

  auto abandon = [&](const std::string& what) {
    int saved = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(FileWriteResult::WriteFailed, what);
  };
  if (!WriteAll(fd, data, n)) return abandon("writing " + tmp.string());
  if (old) {
    // Keep the old file's mode and, where permitted, its owner.
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) { /* not permitted: the new file is ours */ }
    if (::fchmod(fd, old->st_mode & 07777) != 0) return abandon("setting the mode of " + tmp.string());
  }
  if (!Step() || ::fsync(fd) != 0) return abandon("flushing " + tmp.string() + " to disk");
  if (::close(fd) != 0) {
    fd = -1;
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(FileWriteResult::WriteFailed, "closing " + tmp.string());
  }
  if (!Step() || ::rename(tmp.c_str(), target.c_str()) != 0) {
    int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return fail(FileWriteResult::WriteFailed, "renaming " + tmp.string() + " to " + target.string());
  }
  SyncFolder(folder);
  return FileWriteResult::Ok;
}

}  // namespace

void SetFileStepHook(FileStepHook hook) { StepHook() = std::move(hook); }

FileWriteResult WriteFileReplacing(const std::string& path, const uint8_t* data, size_t n, LinkRule links,
                                   std::string* error) {
  fs::path target = ResolveTarget(path, links);
  struct stat st {};
  bool exists = ::lstat(target.c_str(), &st) == 0;
  if (exists && links == LinkRule::ReplaceLink && S_ISLNK(st.st_mode)) {
    exists = false;  // the link goes; the new file takes its name with the default mode
  } else if (exists) {
    if (!S_ISREG(st.st_mode)) {
      if (error) *error = target.string() + " is not a regular file";
      return FileWriteResult::CreateFailed;
    }
    // Renaming would replace a file the user may not write; refuse it as "wb" would.
    if (::access(target.c_str(), W_OK) != 0) {
      if (error) *error = Failed(target.string());
      return FileWriteResult::CreateFailed;
    }
  }
  return ReplaceWith(target, exists ? &st : nullptr, data, n, error);
}

FileUpdate::OpenResult FileUpdate::Open(const std::string& path) {
  Close();
  std::error_code ec;
  fs::path target = ResolveTarget(path, LinkRule::ReplaceTarget);
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Non-blocking, so a FIFO given as the file does not hang the open.
    int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      struct stat st {};
      if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return OpenResult::NotRegular;
      return OpenResult::OpenFailed;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0) {
      ::close(fd);
      return OpenResult::OpenFailed;
    }
    if (!S_ISREG(held.st_mode)) {
      ::close(fd);
      return OpenResult::NotRegular;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return errno == EWOULDBLOCK ? OpenResult::Busy : OpenResult::OpenFailed;
    }
    // A save that finished while we waited has renamed a new file into place: lock that one.
    struct stat now {};
    if (::stat(target.c_str(), &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino) {
      ::close(fd);
      continue;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    fd_ = fd;
    size_ = static_cast<uint64_t>(held.st_size);
    target_ = target.string();
    return OpenResult::Ok;
  }
  return OpenResult::Busy;
}

bool FileUpdate::ReadAll(std::vector<uint8_t>& out, uint64_t limit) {
  out.clear();
  if (fd_ < 0 || size_ > limit) return false;
  out.resize(static_cast<size_t>(size_));
  size_t got = 0;
  while (got < out.size()) {
    ssize_t r = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;  // an error, or the file shrank under us
    got += static_cast<size_t>(r);
  }
  return true;
}

bool FileUpdate::Replace(const uint8_t* data, size_t n, std::string& error) {
  if (fd_ < 0) {
    error = "the file is not open";
    return false;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error = Failed(target_);
    return false;
  }
  return ReplaceWith(target_, &st, data, n, &error) == FileWriteResult::Ok;
}

void FileUpdate::Close() {
  if (fd_ >= 0) ::close(fd_);  // closing ends the lock
  fd_ = -1;
  size_ = 0;
  target_.clear();
}

}  // namespace varnel
