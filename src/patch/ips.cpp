// IPS: "PATCH", records (3-byte offset, 2-byte size, bytes) and RLE records (size 0, 2-byte
// count, one byte), "EOF", and the 3-byte size of a shorter target.

#include <algorithm>
#include <cstring>

#include "patch/patch_formats.h"
#include "room/text_format.h"

namespace varnel {

namespace {

constexpr size_t kMaxRecord = 0xFFFF;
// A record at this offset would begin with the bytes "EOF" and end the patch for every reader.
constexpr size_t kEofOffset = 0x454F46;
constexpr size_t kMergeGap = 6;  // equal bytes a record takes in rather than start a new one (5 bytes a header)
constexpr size_t kMinRle = 9;    // a run this long is cheaper as an RLE record (8 bytes)
// A patch may write at most this much in all: RLE records of 64 KiB at one place would
// otherwise cost far more time than the patch and the target.
constexpr uint64_t kMaxWritten = kMaxPatchTarget;

void Put24(PatchBytes& out, size_t v) {
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void Put16(PatchBytes& out, size_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

class IpsWriter {
 public:
  IpsWriter(const PatchBytes& target, PatchBytes& out) : t_(target), out_(out) {}

  // Target bytes [at, at + n) as plain records.
  void Plain(size_t at, size_t n) {
    while (n > 0) {
      size_t start = at, len = std::min(n, kMaxRecord);
      if (start == kEofOffset) {  // one byte earlier, with the target's byte there
        --start;
        len = std::min(n + 1, kMaxRecord);
      }
      Put24(out_, start);
      Put16(out_, len);
      out_.insert(out_.end(), t_.begin() + static_cast<std::ptrdiff_t>(start),
                  t_.begin() + static_cast<std::ptrdiff_t>(start + len));
      const size_t done = start + len - at;
      at += done;
      n -= done;
    }
  }

  void Rle(size_t at, size_t n) {
    if (at == kEofOffset) {  // the first byte goes into a plain record starting one earlier
      Plain(at, 1);
      ++at;
      --n;
    }
    while (n > 0) {
      const size_t len = std::min(n, kMaxRecord);
      if (len < kMinRle) {
        Plain(at, len);
      } else {
        Put24(out_, at);
        Put16(out_, 0);
        Put16(out_, len);
        out_.push_back(t_[at]);
      }
      at += len;
      n -= len;
    }
  }

  // A differing region: runs of one byte as RLE records, the rest plain.
  void Region(size_t begin, size_t end) {
    size_t plainFrom = begin, i = begin;
    while (i < end) {
      size_t run = 1;
      while (i + run < end && t_[i + run] == t_[i]) ++run;
      if (run >= kMinRle) {
        if (i > plainFrom) Plain(plainFrom, i - plainFrom);
        Rle(i, run);
        plainFrom = i + run;
      }
      i += run;
    }
    if (end > plainFrom) Plain(plainFrom, end - plainFrom);
  }

 private:
  const PatchBytes& t_;
  PatchBytes& out_;
};

struct IpsReader {
  const PatchBytes& p;
  size_t at = 5;
  bool Need(size_t n) const { return p.size() - at >= n; }
  size_t Take(size_t n) {  // big-endian
    size_t v = 0;
    for (size_t k = 0; k < n; ++k) v = v << 8 | p[at++];
    return v;
  }
};

// Walks every record; with `out` the bytes are written (the buffer grows as records reach past
// it). False with `error` for a damaged or truncated patch.
bool WalkIps(const PatchBytes& patch, IpsInfo& info, PatchBytes* out, std::string& error) {
  info = {};
  if (patch.size() < 5 || std::memcmp(patch.data(), "PATCH", 5) != 0) {
    error = "not an IPS patch (it does not start with \"PATCH\")";
    return false;
  }
  IpsReader r{patch};
  uint64_t written = 0;
  for (;;) {
    const size_t recordAt = r.at;
    if (!r.Need(3)) {
      error = "the patch is truncated: it ends without \"EOF\"";
      return false;
    }
    if (std::memcmp(patch.data() + r.at, "EOF", 3) == 0) {
      r.at += 3;
      break;
    }
    const size_t offset = r.Take(3);
    if (!r.Need(2)) {
      error = Format("the patch is truncated: the record at patch byte %zu ends early", recordAt);
      return false;
    }
    size_t size = r.Take(2);
    bool rle = false;
    uint8_t value = 0;
    if (size == 0) {
      if (!r.Need(3)) {
        error = Format("the patch is truncated: the RLE record at patch byte %zu ends early", recordAt);
        return false;
      }
      size = r.Take(2);
      value = static_cast<uint8_t>(r.Take(1));
      rle = true;
      if (size == 0) {
        error = Format("the patch is damaged: the RLE record at patch byte %zu has a count of 0", recordAt);
        return false;
      }
      ++info.rleRecords;
    } else if (!r.Need(size)) {
      error = Format("the patch is truncated: the record at patch byte %zu holds %zu bytes, the patch has %zu more",
                     recordAt, size, patch.size() - r.at);
      return false;
    }
    written += size;
    if (written > kMaxWritten) {
      error = Format("the patch writes more than %llu MiB in all: it is not a patch of one image",
                     static_cast<unsigned long long>(kMaxWritten >> 20));
      return false;
    }
    ++info.records;
    info.end = std::max<uint64_t>(info.end, offset + size);
    if (out) {
      if (out->size() < offset + size) out->resize(offset + size);
      if (rle) std::fill_n(out->begin() + static_cast<std::ptrdiff_t>(offset), size, value);
      else std::memcpy(out->data() + offset, patch.data() + r.at, size);
    }
    if (!rle) r.at += size;
  }
  const size_t rest = patch.size() - r.at;
  if (rest == 3) {
    info.truncates = true;
    info.truncateSize = r.Take(3);
  } else if (rest != 0) {
    error = Format("the patch is damaged: %zu bytes follow \"EOF\" (only a 3-byte size may)", rest);
    return false;
  }
  return true;
}

}  // namespace

bool CreateIps(const PatchBytes& source, const PatchBytes& target, PatchBytes& patch, std::string& error) {
  patch.clear();
  if (target.size() > kMaxIpsImage) {
    error = Format("the modified image is %zu bytes: IPS offsets end at 16 MiB; make a BPS patch (-o NAME.bps)",
                   target.size());
    return false;
  }
  PatchBytes out{'P', 'A', 'T', 'C', 'H'};
  IpsWriter writer(target, out);
  const size_t n = source.size(), m = target.size();
  auto differs = [&](size_t i) { return i >= n || source[i] != target[i]; };
  size_t i = 0;
  while (i < m) {
    if (!differs(i)) {
      ++i;
      continue;
    }
    // A region of differing bytes, taking in short equal gaps.
    const size_t begin = i;
    size_t end = i + 1;
    for (size_t j = end; j < m;) {
      if (differs(j)) {
        end = ++j;
        continue;
      }
      size_t gap = 0;
      while (j + gap < m && gap < kMergeGap && !differs(j + gap)) ++gap;
      if (gap >= kMergeGap || j + gap >= m) break;
      j += gap;
    }
    writer.Region(begin, end);
    i = end;
  }
  out.insert(out.end(), {'E', 'O', 'F'});
  if (m < n) Put24(out, m);
  patch = std::move(out);
  return true;
}

bool ReadIpsInfo(const PatchBytes& patch, IpsInfo& info, std::string& error) {
  return WalkIps(patch, info, nullptr, error);
}

bool ApplyIps(const PatchBytes& patch, const PatchBytes& source, PatchBytes& target, std::string& error) {
  // Built in the target's own storage: a caller applying many patches keeps one buffer.
  if (&target != &source) target.assign(source.begin(), source.end());
  IpsInfo info;
  if (!WalkIps(patch, info, &target, error)) {
    target.clear();
    return false;
  }
  if (info.truncates && info.truncateSize < target.size()) target.resize(info.truncateSize);
  return true;
}

}  // namespace varnel
