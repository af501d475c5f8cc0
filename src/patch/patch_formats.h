#pragma once
// ROM patches in the two formats the SNES scene uses, made and applied in memory:
//
// BPS ("BPS1", as publicly described): source size, target size, metadata, then actions
//   SourceRead (bytes of the source at the same place), TargetRead (bytes in the patch),
//   SourceCopy and TargetCopy (runs from elsewhere in the source or in the target written so
//   far, at offsets relative to where the last copy of that kind ended), then the CRC32s of the
//   source, the target and the patch before them.
// IPS ("PATCH"): records of a 3-byte offset and up to 0xFFFF bytes, or RLE records (size 0, a
//   count and a byte), then "EOF" and, when the target is shorter than the source, its 3-byte
//   size.
//
// Patches describe the ROM without the copier header; the callers take it off and put it back.
// Applying checks everything before it returns a target: sizes, CRCs and every action's bounds.
// It allocates at most the target size the patch states (never more than kMaxPatchTarget) and
// runs in time linear in the patch and the target.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

using PatchBytes = std::vector<uint8_t>;

enum class PatchFormat { Bps, Ips };

// The largest target a patch may make, and so the most memory applying one takes.
inline constexpr uint64_t kMaxPatchTarget = 64u << 20;
// IPS offsets have 24 bits: images past this cannot be described.
inline constexpr uint64_t kMaxIpsImage = 1u << 24;

// The format a patch's first bytes name; false when neither.
bool DetectPatchFormat(const PatchBytes& patch, PatchFormat& format);

// ---- BPS ----

// A BPS patch that turns source into target. `metadata` goes into the patch as it is.
PatchBytes CreateBps(const PatchBytes& source, const PatchBytes& target, const std::string& metadata);

struct BpsInfo {
  uint64_t sourceSize = 0, targetSize = 0;
  std::string metadata;
  uint32_t sourceCrc = 0, targetCrc = 0, patchCrc = 0;
  uint32_t computedPatchCrc = 0;
  // Action counts, and the bytes each kind writes.
  uint64_t actions[4] = {}, bytes[4] = {};  // SourceRead, TargetRead, SourceCopy, TargetCopy
};

// Reads the header, the trailer and every action without a source (info). False with `error`
// saying what is wrong; `info` holds what could be read.
bool ReadBpsInfo(const PatchBytes& patch, BpsInfo& info, std::string& error);

// Applies a BPS patch. False with `error` (one sentence) and `target` empty when the source is
// not the patch's, the patch is damaged or truncated, or an action leaves its bounds.
bool ApplyBps(const PatchBytes& patch, const PatchBytes& source, PatchBytes& target, std::string& error);

// ---- IPS ----

// An IPS patch that turns source into target; false with `error` when the target is past
// kMaxIpsImage (or would need a record at one).
bool CreateIps(const PatchBytes& source, const PatchBytes& target, PatchBytes& patch, std::string& error);

struct IpsInfo {
  uint64_t records = 0, rleRecords = 0;
  uint64_t end = 0;            // the highest offset written, plus one
  bool truncates = false;
  uint64_t truncateSize = 0;   // the size after "EOF"
};

bool ReadIpsInfo(const PatchBytes& patch, IpsInfo& info, std::string& error);
bool ApplyIps(const PatchBytes& patch, const PatchBytes& source, PatchBytes& target, std::string& error);

// Either format by its first bytes.
bool ApplyPatch(const PatchBytes& patch, const PatchBytes& source, PatchBytes& target, std::string& error);

}  // namespace varnel
