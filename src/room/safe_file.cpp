#include "room/safe_file.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace varnel {
namespace fs = std::filesystem;

namespace {

// The file that a write to `path` changes: the target of a symbolic link, else the path.
fs::path ResolveTarget(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  if (fs::is_symlink(fs::symlink_status(p, ec))) {
    fs::path target = fs::canonical(p, ec);
    if (!ec) return target;
  }
  return p;
}

// Creates a new temporary file beside target; exclusive creation, so nothing that already
// exists (or a link planted under the name) is ever written through.
std::FILE* CreateTemporary(const fs::path& target, fs::path& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned n = counter.fetch_add(1);
    fs::path name = target;
    name += ".tmp" + std::to_string(n);
    if (std::FILE* f = std::fopen(name.string().c_str(), "wbx")) {
      tmp = name;
      return f;
    }
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(name, ec))) return nullptr;  // not a name clash: give up
  }
  return nullptr;
}

}  // namespace

FileWriteResult WriteFileReplacing(const std::string& path, const uint8_t* data, size_t n) {
  fs::path target = ResolveTarget(path);
  std::error_code ec;
  fs::file_status st = fs::status(target, ec);
  bool exists = fs::exists(st);
  if (exists) {
    if (!fs::is_regular_file(st)) return FileWriteResult::CreateFailed;
    // Renaming would replace a file the user may not write; refuse it as "wb" would.
    std::FILE* probe = std::fopen(target.string().c_str(), "r+b");
    if (!probe) return FileWriteResult::CreateFailed;
    std::fclose(probe);
  }

  fs::path tmp;
  std::FILE* f = CreateTemporary(target, tmp);
  if (!f) return FileWriteResult::CreateFailed;
  bool ok = n == 0 || std::fwrite(data, 1, n, f) == n;
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (ok && exists) fs::permissions(tmp, st.permissions(), ec);  // keep the old file's mode
  if (ok) {
    fs::rename(tmp, target, ec);
    ok = !ec;
  }
  if (!ok) {
    fs::remove(tmp, ec);
    return FileWriteResult::WriteFailed;
  }
  return FileWriteResult::Ok;
}

}  // namespace varnel
