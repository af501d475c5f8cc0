// Fuzzes both patch creators: the input is split into a source and a target (the first two
// bytes give the source's length); a BPS and an IPS patch of them must apply to exactly the
// target, and the BPS patch's info must name both sizes.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "patch/patch_formats.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

std::vector<Bytes> MakeSeeds() {
  fuzz::SeedBuilder a;
  Bytes source(600), target;
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
  target.insert(target.end(), source.begin() + 300, source.end());
  target.insert(target.end(), 40, 0xEE);
  target.insert(target.end(), source.begin(), source.begin() + 300);
  a.U16(static_cast<uint32_t>(source.size())).Append(source).Append(target);
  return {a.bytes};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput in(data, size);
  const Bytes source = in.Take(in.U16());
  const Bytes target = in.Rest();
  Bytes out;
  std::string error;
  const Bytes bps = CreateBps(source, target, "m");
  FUZZ_CHECK(ApplyBps(bps, source, out, error));
  FUZZ_CHECK(out == target);
  BpsInfo info;
  FUZZ_CHECK(ReadBpsInfo(bps, info, error));
  FUZZ_CHECK(info.sourceSize == source.size() && info.targetSize == target.size() && info.metadata == "m");
  Bytes ips;
  FUZZ_CHECK(CreateIps(source, target, ips, error));
  FUZZ_CHECK(ApplyIps(ips, source, out, error));
  FUZZ_CHECK(out == target);
  return 0;
}
