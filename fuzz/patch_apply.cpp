// Fuzzes both patch readers in memory: the input is a patch (BPS or IPS, by its first bytes)
// applied to a small fixed source. Besides the sanitizers: a refused patch gives no target and
// a reason; an accepted BPS patch gives exactly its stated size and CRC32; the info readers agree
// with apply on what they accept.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "patch/crc32.h"
#include "patch/patch_formats.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

const Bytes& Source() {
  static const Bytes s = [] {
    Bytes b(4096);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>((i * 31) ^ (i >> 5));
    return b;
  }();
  return s;
}

std::vector<Bytes> MakeSeeds() {
  Bytes target = Source();
  for (size_t i = 0; i < target.size(); i += 97) target[i] ^= 0x3C;
  std::copy_n(Source().begin(), 512, target.begin() + 2048);
  target.insert(target.end(), 300, 0x11);
  std::vector<Bytes> seeds{CreateBps(Source(), target, "{\"creator\":\"seed\"}")};
  Bytes ips;
  std::string error;
  if (CreateIps(Source(), target, ips, error)) seeds.push_back(ips);
  Bytes shorter(Source().begin(), Source().begin() + 3000);
  if (CreateIps(Source(), shorter, ips, error)) seeds.push_back(ips);
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes patch(data, data + size);
  // Kept between runs: an IPS record may reach 16 MiB, and a fresh target that size each run
  // spent most of the time in page faults.
  static Bytes target;
  std::string error;
  const bool applied = ApplyPatch(patch, Source(), target, error);
  FUZZ_CHECK(applied == error.empty());
  if (!applied) FUZZ_CHECK(target.empty());
  PatchFormat format{};
  if (!DetectPatchFormat(patch, format)) {
    FUZZ_CHECK(!applied);
    return 0;
  }
  if (format == PatchFormat::Bps) {
    BpsInfo info;
    std::string infoError;
    const bool read = ReadBpsInfo(patch, info, infoError);
    if (applied) {
      FUZZ_CHECK(read);
      FUZZ_CHECK(target.size() == info.targetSize);
      FUZZ_CHECK(Crc32(target.data(), target.size()) == info.targetCrc);
    }
  } else {
    IpsInfo info;
    std::string infoError;
    FUZZ_CHECK(ReadIpsInfo(patch, info, infoError) == applied);
    if (applied) FUZZ_CHECK(target.size() <= std::max<uint64_t>(Source().size(), info.end));
  }
  return 0;
}
