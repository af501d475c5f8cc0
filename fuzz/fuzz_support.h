#pragma once
// Helpers shared by the fuzz targets: reading the fuzzer's bytes as fields, per-process scratch
// files, invariant checks that abort, and writing the seed corpus.
//
// Seeds are never stored in the repository: every target builds its own from the sample ROM.
// With VARNEL_FUZZ_SEEDS=DIR in the environment a target writes its seeds into DIR and exits
// instead of fuzzing (scripts/fuzz does this before each run).

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace varnel::fuzz {

using Bytes = std::vector<uint8_t>;

// The fuzzer's bytes, taken front to back; past the end every field reads as 0.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t remaining() const { return size_ - pos_; }
  bool empty() const { return pos_ >= size_; }
  uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t U16() {
    uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  uint32_t U24() {
    uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U8()) << 16);
  }
  uint32_t U32() {
    uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  // Up to n bytes (fewer at the end of the input).
  Bytes Take(size_t n) {
    size_t k = n < remaining() ? n : remaining();
    Bytes out(data_ + pos_, data_ + pos_ + k);
    pos_ += k;
    return out;
  }
  Bytes Rest() { return Take(remaining()); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// n bytes of `pattern` repeated (or of `otherwise` when the pattern is empty), copied in doubling
// blocks rather than byte by byte.
inline Bytes Repeated(const Bytes& pattern, size_t n, uint8_t otherwise = 0) {
  Bytes out(n, otherwise);
  if (pattern.empty() || n == 0) return out;
  size_t have = std::min(pattern.size(), n);
  std::copy(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(have), out.begin());
  while (have < n) {
    size_t more = std::min(have, n - have);
    std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(more), out.begin() + static_cast<std::ptrdiff_t>(have));
    have += more;
  }
  return out;
}

// Writes little-endian fields, the mirror of FuzzInput (for seeds).
struct SeedBuilder {
  Bytes bytes;
  SeedBuilder& U8(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  SeedBuilder& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  SeedBuilder& U24(uint32_t v) { return U16(v).U8(v >> 16); }
  SeedBuilder& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  SeedBuilder& Append(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
};

// An invariant that must hold: on violation print what broke and abort, so libFuzzer keeps the
// input as a crash.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: invariant violated: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}
#define FUZZ_CHECK(cond)                                              \
  do {                                                                \
    if (!(cond)) ::varnel::fuzz::Fail(__FILE__, __LINE__, #cond);     \
  } while (0)

// For code that only checks results (reference transcriptions, comparisons): left out of the
// coverage instrumentation, whose comparison hooks would cost most of its time and guide nothing.
#if defined(__clang__)
#define FUZZ_CHECKER_CODE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_CHECKER_CODE
#endif

// VARNEL_FUZZ_TRACE=1 makes a target print what it does (for reading a crash input).
inline bool Trace() {
  static const bool on = std::getenv("VARNEL_FUZZ_TRACE") != nullptr;
  return on;
}

// A scratch folder for this process, removed at exit. It lies inside $VARNEL_FUZZ_SCRATCH when
// that is set (scripts/fuzz removes that folder once the fuzzer has ended, however it ended),
// else in /dev/shm (or the temporary folder); there, folders left by processes that no longer
// run (a crash ends a fuzzer without its exit handlers) are removed first.
inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    namespace fs = std::filesystem;
    std::error_code ec;
    const char* given = std::getenv("VARNEL_FUZZ_SCRATCH");
    fs::path root = given && *given ? fs::path(given)
                    : fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm")
                                                       : fs::temp_directory_path();
    const std::string prefix = "varnel-fuzz-";
    for (const auto& e : fs::directory_iterator(root, ec)) {
      std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      char* end = nullptr;
      long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
      if (end && *end == '\0' && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        fs::remove_all(e.path(), ec);
    }
    fs::path p = root / (prefix + std::to_string(::getpid()));
    fs::remove_all(p, ec);
    fs::create_directories(p);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(ScratchFolder(), e);
    });
    return p;
  }();
  return folder;
}

inline bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = n == 0 || std::fwrite(data, 1, n, f) == n;
  ok = std::fclose(f) == 0 && ok;
  return ok;
}
inline bool WriteWholeFile(const std::string& path, const Bytes& b) { return WriteWholeFile(path, b.data(), b.size()); }

// Called from LLVMFuzzerInitialize: when VARNEL_FUZZ_SEEDS names a folder, writes the seeds
// that `make` returns into it (seed-000, seed-001, ...) and ends the process.
template <typename MakeSeeds>
void WriteSeedsIfAsked(MakeSeeds make) {
  const char* dir = std::getenv("VARNEL_FUZZ_SEEDS");
  if (!dir || !*dir) return;
  std::filesystem::create_directories(dir);
  std::vector<Bytes> seeds = make();
  for (size_t i = 0; i < seeds.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed-%03zu", i);
    if (!WriteWholeFile(std::string(dir) + name, seeds[i])) {
      std::fprintf(stderr, "cannot write seeds into %s\n", dir);
      std::exit(1);
    }
  }
  std::fprintf(stderr, "%zu seeds written to %s\n", seeds.size(), dir);
  std::exit(0);
}

}  // namespace varnel::fuzz
