/*
 * Clears a folder of hidden files left by ended processes. The scan takes a process id from each
 * name, asks the system whether that process still exists, and unlinks a file only if it is also
 * regular and old enough. A mutex guards the set of folders already scanned.
 */
#include "fs/leftovers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <set>

#include "fs/fs_detail.h"

namespace varnel {

using namespace fs_detail;

namespace {

bool Digits(const std::string& s, size_t begin, size_t end) {
  if (begin >= end) return false;
  for (size_t i = begin; i < end; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Signal 0 delivers nothing and only tests the id. EPERM means the process exists under another
// user, so only ESRCH counts as gone.
bool ProcessGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

long LeftoverProcess(const std::string& name) {
  // ".NAME.PID-N.tmp": read from the end, as NAME may hold anything.
  if (name.size() < 10 || name[0] != '.') return 0;
  const std::string tag = name.substr(name.size() - 4);
  if (tag != ".tmp" && tag != ".old") return 0;
  const size_t end = name.size() - 4;
  const size_t dash = name.rfind('-', end - 1);
  if (dash == std::string::npos || !Digits(name, dash + 1, end)) return 0;
  const size_t dot = name.rfind('.', dash - 1);
  // For ".map.bin.4321-7.tmp" the dash is at 13 and the dot at 8, giving 4321. Nine digits at most
  // keep the id within 32 bits.
  if (dot == std::string::npos || dot == 0 || !Digits(name, dot + 1, dash) || dash - dot - 1 > 9) return 0;
  return std::stol(name.substr(dot + 1, dash - dot - 1));
}

void RemoveLeftovers(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> done;
  std::string f = folder.empty() ? "." : folder;
  struct stat st;
  // Tested before the folder is marked as done, so a later call can still clean it once the
  // journal is gone.
  if (::lstat(JoinPath(f, ".varnel-set.journal").c_str(), &st) == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!done.insert(f).second) return;
  }
  DIR* dir = ::opendir(f.c_str());
  if (!dir) return;
  const time_t now = std::time(nullptr);
  const pid_t self = ::getpid();
  while (dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const long pid = LeftoverProcess(name);
    if (pid <= 0 || pid == self || !ProcessGone(pid)) continue;
    const std::string path = JoinPath(f, name);
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < kLeftoverAgeSeconds) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace varnel
