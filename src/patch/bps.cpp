// BPS: the patch format of "BPS1", its variable-length numbers, the creator's copy finder and
// the checked reader.

#include <algorithm>
#include <cstring>

#include "patch/crc32.h"
#include "patch/patch_formats.h"
#include "room/text_format.h"

namespace varnel {

namespace {

constexpr uint8_t kMagic[4] = {'B', 'P', 'S', '1'};
constexpr size_t kTrailer = 12;  // three CRC32s
enum Action : uint64_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };
const char* const kActionNames[4] = {"SourceRead", "TargetRead", "SourceCopy", "TargetCopy"};

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(PatchBytes& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A number: seven bits a byte, low first, the last byte marked by bit 7; each byte after the
// first stands for one more than its bits say, so every value has one form.
void PutNumber(PatchBytes& out, uint64_t v) {
  for (;;) {
    const uint8_t low = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
    if (v == 0) {
      out.push_back(0x80 | low);
      return;
    }
    out.push_back(low);
    --v;
  }
}

// Reads the patch's bytes in [at, end) front to back.
struct Cursor {
  const uint8_t* data;
  size_t end;
  size_t at;
  // False at the end, or for a number past 2^56 (no size of ours comes near it).
  bool Number(uint64_t& v) {
    v = 0;
    uint64_t shift = 1;
    for (;;) {
      if (at >= end || shift > (uint64_t{1} << 49)) return false;
      const uint8_t x = data[at++];
      v += (x & 0x7Fu) * shift;
      if (x & 0x80) return true;
      shift <<= 7;
      v += shift;
    }
  }
};

// The header: sizes and metadata; the cursor is then at the first action.
bool ReadHeader(const PatchBytes& patch, BpsInfo& info, Cursor& c, std::string& error) {
  if (patch.size() < 4 || std::memcmp(patch.data(), kMagic, 4) != 0) {
    error = "not a BPS patch (it does not start with \"BPS1\")";
    return false;
  }
  if (patch.size() < 4 + 3 + kTrailer) {
    error = Format("the patch is truncated: %zu bytes, too short for a BPS patch", patch.size());
    return false;
  }
  c = {patch.data(), patch.size() - kTrailer, 4};
  uint64_t metadataSize = 0;
  if (!c.Number(info.sourceSize) || !c.Number(info.targetSize) || !c.Number(metadataSize)) {
    error = "the patch is damaged or truncated: its header ends early";
    return false;
  }
  if (metadataSize > c.end - c.at) {
    error = Format("the patch is damaged or truncated: its metadata of %llu bytes runs past its end",
                   static_cast<unsigned long long>(metadataSize));
    return false;
  }
  info.metadata.assign(reinterpret_cast<const char*>(patch.data() + c.at), static_cast<size_t>(metadataSize));
  c.at += static_cast<size_t>(metadataSize);
  const uint8_t* trailer = patch.data() + patch.size() - kTrailer;
  info.sourceCrc = Le32(trailer);
  info.targetCrc = Le32(trailer + 4);
  info.patchCrc = Le32(trailer + 8);
  info.computedPatchCrc = Crc32(patch.data(), patch.size() - 4);
  return true;
}

// Walks every action, checking its bounds against the target size (and, with a source, the
// source size); with `target` the bytes are written. One pass, each action writing at least one
// byte: linear in the patch and the target.
bool WalkActions(Cursor& c, BpsInfo& info, const PatchBytes* source, uint8_t* target, std::string& error) {
  uint64_t out = 0, sourceRelative = 0, targetRelative = 0;
  const uint64_t targetSize = info.targetSize;
  const uint64_t sourceSize = source ? source->size() : info.sourceSize;
  while (c.at < c.end) {
    const size_t actionAt = c.at;
    uint64_t word = 0;
    if (!c.Number(word)) {
      error = Format("the patch is damaged: the action at byte %zu ends early", actionAt);
      return false;
    }
    const uint64_t kind = word & 3, length = (word >> 2) + 1;
    auto fail = [&](const char* what) {
      error = Format("the patch is damaged: %s at patch byte %zu (target offset 0x%llX, %llu bytes) %s",
                     kActionNames[kind], actionAt, static_cast<unsigned long long>(out),
                     static_cast<unsigned long long>(length), what);
      return false;
    };
    if (length > targetSize - out) return fail("writes past the end of the target");
    switch (kind) {
      case SourceRead:
        if (out + length > sourceSize) return fail("reads past the end of the source");
        if (target) std::memcpy(target + out, source->data() + out, static_cast<size_t>(length));
        break;
      case TargetRead:
        if (length > c.end - c.at) return fail("holds more bytes than the patch has");
        if (target) std::memcpy(target + out, c.data + c.at, static_cast<size_t>(length));
        c.at += static_cast<size_t>(length);
        break;
      case SourceCopy:
      case TargetCopy: {
        uint64_t encoded = 0;
        if (!c.Number(encoded)) return fail("ends early");
        uint64_t& relative = kind == SourceCopy ? sourceRelative : targetRelative;
        const uint64_t distance = encoded >> 1;
        if (encoded & 1) {
          if (distance > relative) return fail("copies from before the start");
          relative -= distance;
        } else {
          if (distance > kMaxPatchTarget * 2) return fail("copies from past the end");
          relative += distance;
        }
        if (kind == SourceCopy) {
          if (relative > sourceSize || length > sourceSize - relative) return fail("copies from past the end of the source");
          if (target) std::memcpy(target + out, source->data() + relative, static_cast<size_t>(length));
        } else {
          // From what is written already; the run may overlap what it writes (byte by byte).
          if (relative >= out) return fail("copies from target bytes not yet written");
          if (target)
            for (uint64_t k = 0; k < length; ++k) target[out + k] = target[relative + k];
        }
        relative += length;
        break;
      }
    }
    info.actions[kind] += 1;
    info.bytes[kind] += length;
    out += length;
  }
  if (out != targetSize) {
    error = Format("the patch is damaged or truncated: its actions write 0x%llX of the target's 0x%llX bytes",
                   static_cast<unsigned long long>(out), static_cast<unsigned long long>(targetSize));
    return false;
  }
  return true;
}

// ---- the creator ----

// Candidates for a copy: chains of earlier positions with the same hash of four bytes.
// The table has about two heads per position of the larger input (at most 2^20).
class Chains {
 public:
  Chains(size_t positions, int bits) : bits_(bits), head_(size_t{1} << bits, -1), prev_(positions, -1) {}
  static int BitsFor(size_t positions) {
    int bits = 10;
    while (bits < 20 && (size_t{1} << bits) < 2 * positions) ++bits;
    return bits;
  }
  uint32_t Hash(const uint8_t* p) const {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - bits_);
  }
  void Insert(const uint8_t* data, size_t size, size_t at) {
    if (at + 4 > size) return;
    const uint32_t h = Hash(data + at);
    prev_[at] = head_[h];
    head_[h] = static_cast<int32_t>(at);
  }
  int32_t First(uint32_t h) const { return head_[h]; }
  int32_t Next(int32_t at) const { return prev_[static_cast<size_t>(at)]; }

 private:
  int bits_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;
};

size_t MatchLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + static_cast<size_t>(__builtin_ctzll(x ^ y) / 8);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

constexpr size_t kMinCopy = 6;         // shorter copies cost about what their bytes would
constexpr size_t kMinSourceRead = 3;   // between literals; any length after a copy
constexpr size_t kGoodEnough = 256;    // a match this long ends the search
constexpr int kSourceDepth = 32, kTargetDepth = 16;

class BpsEncoder {
 public:
  BpsEncoder(const PatchBytes& source, const PatchBytes& target, PatchBytes& out)
      : s_(source),
        t_(target),
        out_(out),
        sourceChains_(source.size(), Chains::BitsFor(std::max(source.size(), target.size()))),
        targetChains_(target.size(), Chains::BitsFor(std::max(source.size(), target.size()))) {
    for (size_t i = 0; i < s_.size(); ++i) sourceChains_.Insert(s_.data(), s_.size(), i);
  }

  void Run() {
    const size_t m = t_.size();
    size_t i = 0;
    while (i < m) {
      size_t sourceRead = i < s_.size() ? MatchLength(s_.data() + i, t_.data() + i, std::min(s_.size(), m) - i) : 0;
      Action kind = SourceRead;
      size_t best = sourceRead, from = 0;
      if (sourceRead < kGoodEnough && i + 4 <= m) {
        const uint32_t h = sourceChains_.Hash(t_.data() + i);  // both tables have the same size
        Search(sourceChains_, h, kSourceDepth, s_, i, SourceCopy, kind, best, from);
        Search(targetChains_, h, kTargetDepth, t_, i, TargetCopy, kind, best, from);
      }
      const bool worth = kind == SourceRead ? (best >= kMinSourceRead || (best > 0 && literals_ == 0)) : true;
      if (!worth) {
        ++literals_;
        targetChains_.Insert(t_.data(), m, i);
        ++i;
        continue;
      }
      Flush(i);
      Emit(kind, best, from);
      for (size_t k = 0; k < best; ++k) targetChains_.Insert(t_.data(), m, i + k);
      i += best;
    }
    Flush(m);
  }

 private:
  // The longest match for target position i along one chain; a copy must beat what is found by
  // more than the few bytes its offset costs over a SourceRead.
  void Search(const Chains& chains, uint32_t h, int depth, const PatchBytes& in, size_t i, Action copy, Action& kind,
              size_t& best, size_t& from) {
    const size_t m = t_.size();
    for (int32_t at = chains.First(h); at >= 0 && depth-- > 0; at = chains.Next(at)) {
      const size_t a = static_cast<size_t>(at);
      if (copy == TargetCopy && a >= i) continue;
      // Overlapping target runs compare against the target itself: it is all known here.
      const size_t limit = copy == SourceCopy ? std::min(in.size() - a, m - i) : m - i;
      const size_t len = MatchLength(in.data() + a, t_.data() + i, limit);
      const size_t needed = kind == SourceRead ? std::max(kMinCopy, best + 3) : best + 1;
      if (len >= needed) {
        kind = copy;
        best = len;
        from = a;
        if (len >= kGoodEnough) return;
      }
    }
  }

  void Flush(size_t upTo) {
    if (literals_ == 0) return;
    PutNumber(out_, ((literals_ - 1) << 2) | TargetRead);
    out_.insert(out_.end(), t_.begin() + static_cast<std::ptrdiff_t>(upTo - literals_),
                t_.begin() + static_cast<std::ptrdiff_t>(upTo));
    literals_ = 0;
  }

  void Emit(Action kind, size_t length, size_t from) {
    PutNumber(out_, ((static_cast<uint64_t>(length) - 1) << 2) | kind);
    if (kind == SourceRead) return;
    size_t& relative = kind == SourceCopy ? sourceRelative_ : targetRelative_;
    const bool back = from < relative;
    const uint64_t distance = back ? relative - from : from - relative;
    PutNumber(out_, distance << 1 | (back ? 1 : 0));
    relative = from + length;
  }

  const PatchBytes& s_;
  const PatchBytes& t_;
  PatchBytes& out_;
  Chains sourceChains_, targetChains_;
  size_t literals_ = 0;
  size_t sourceRelative_ = 0, targetRelative_ = 0;
};

}  // namespace

bool DetectPatchFormat(const PatchBytes& patch, PatchFormat& format) {
  if (patch.size() >= 4 && std::memcmp(patch.data(), kMagic, 4) == 0) {
    format = PatchFormat::Bps;
    return true;
  }
  if (patch.size() >= 5 && std::memcmp(patch.data(), "PATCH", 5) == 0) {
    format = PatchFormat::Ips;
    return true;
  }
  return false;
}

PatchBytes CreateBps(const PatchBytes& source, const PatchBytes& target, const std::string& metadata) {
  PatchBytes out(kMagic, kMagic + 4);
  PutNumber(out, source.size());
  PutNumber(out, target.size());
  PutNumber(out, metadata.size());
  out.insert(out.end(), metadata.begin(), metadata.end());
  BpsEncoder(source, target, out).Run();
  PutLe32(out, Crc32(source.data(), source.size()));
  PutLe32(out, Crc32(target.data(), target.size()));
  PutLe32(out, Crc32(out.data(), out.size()));
  return out;
}

namespace {

// The header, and the checks that need no source: the patch's own CRC32 and the target's size.
bool ReadChecked(const PatchBytes& patch, BpsInfo& info, Cursor& c, std::string& error) {
  if (!ReadHeader(patch, info, c, error)) return false;
  if (info.computedPatchCrc != info.patchCrc) {
    error = Format("the patch is damaged or truncated: its CRC32 is %08X, it says %08X", info.computedPatchCrc,
                   info.patchCrc);
    return false;
  }
  if (info.targetSize > kMaxPatchTarget) {
    error = Format("the patch makes a target of %llu bytes, more than the %llu MiB this tool applies",
                   static_cast<unsigned long long>(info.targetSize),
                   static_cast<unsigned long long>(kMaxPatchTarget >> 20));
    return false;
  }
  return true;
}

}  // namespace

bool ReadBpsInfo(const PatchBytes& patch, BpsInfo& info, std::string& error) {
  info = {};
  Cursor c{};
  return ReadChecked(patch, info, c, error) && WalkActions(c, info, nullptr, nullptr, error);
}

bool ApplyBps(const PatchBytes& patch, const PatchBytes& source, PatchBytes& target, std::string& error) {
  target.clear();
  BpsInfo info;
  Cursor c{};
  if (!ReadChecked(patch, info, c, error)) return false;
  if (info.sourceSize != source.size()) {
    error = Format("wrong original: it is %zu bytes, the patch was made for one of %llu bytes", source.size(),
                   static_cast<unsigned long long>(info.sourceSize));
    return false;
  }
  const uint32_t sourceCrc = Crc32(source.data(), source.size());
  if (sourceCrc != info.sourceCrc) {
    error = Format("wrong original: its CRC32 is %08X, the patch was made for %08X", sourceCrc, info.sourceCrc);
    return false;
  }
  PatchBytes out(static_cast<size_t>(info.targetSize));
  if (!WalkActions(c, info, &source, out.data(), error)) return false;
  const uint32_t targetCrc = Crc32(out.data(), out.size());
  if (targetCrc != info.targetCrc) {
    error = Format("the result's CRC32 is %08X, the patch says %08X: the patch is damaged", targetCrc, info.targetCrc);
    return false;
  }
  target = std::move(out);
  return true;
}

bool ApplyPatch(const PatchBytes& patch, const PatchBytes& source, PatchBytes& target, std::string& error) {
  PatchFormat format{};
  if (!DetectPatchFormat(patch, format)) {
    target.clear();
    error = "not a patch: it starts with neither \"BPS1\" nor \"PATCH\"";
    return false;
  }
  return format == PatchFormat::Bps ? ApplyBps(patch, source, target, error) : ApplyIps(patch, source, target, error);
}

}  // namespace varnel
