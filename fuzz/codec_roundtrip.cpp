// decode(encode(x)) == x for inputs of 2..0x8000 bytes with the greedy encoder, and up to 0x800
// bytes with the optimal one too; the optimal stream is never larger than the greedy one, never
// falls back to it for a wrong copy, and the decoder takes exactly the stream's bytes. Up to 256
// bytes its parse costs the least bits of any (found by a plain search and by weighing every
// length), or it is the greedy stream, which then rounds to fewer bytes.
//
// Input: the bytes to compress (a first byte selects a few structured expansions, so that long
// runs and repeats are reached as well as the fuzzer's own data).

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../tests/unit/codec/codec_fixtures.h"

#include "codec/compress.h"
#include "room/read_structure.h"

namespace {

constexpr int kOptimalUpTo = 0x800;
// The plain search for the least bits: the slowest part of a run, so on the smallest inputs.
constexpr int kLeastBitsUpTo = 256;

std::vector<uint8_t> Shape(const uint8_t* data, size_t size) {
  std::vector<uint8_t> in;
  if (size == 0) return in;
  const uint8_t mode = data[0] % 4;
  ++data;
  --size;
  if (mode == 0 || size == 0) {
    in.assign(data, data + size);
  } else if (mode == 1) {
    // Each pair (value, count): a run.
    for (size_t i = 0; i + 1 < size && in.size() < 0x8000; i += 2) in.insert(in.end(), data[i + 1] + 1u, data[i]);
  } else {
    // The data repeated to a length given by its first two bytes, with every 97th byte changed:
    // up to 0x1000 bytes, up to the largest structure only for one input in sixteen (the
    // optimal encoder takes a while on those under the sanitizers).
    const size_t most = (data[-1] >> 4) == 0xF ? 0x7FFF : 0xFFF;
    size_t n = 2 + ((data[0] | (data[size > 1 ? 1 : 0] << 8)) % most);
    for (size_t i = 0; i < n; ++i) in.push_back(static_cast<uint8_t>(data[i % size] + (mode == 3 && i % 97 == 0)));
  }
  if (in.size() > 0x8000) in.resize(0x8000);
  return in;
}

void Check(const std::vector<uint8_t>& in, const std::vector<uint8_t>& stream) {
  varnel::RomImage rom;
  std::vector<uint8_t> image(0x200 + stream.size() + 7, 0xA5);  // not zero after the stream
  std::copy(stream.begin(), stream.end(), image.begin() + 0x200);
  rom.OpenFromBytes(std::move(image));
  static varnel::DecoderState state;
  varnel::DataBlock block(0x8000, 0);
  int n = varnel::DecompressStructure(state, rom, block, 0x200);
  if (n != static_cast<int>(in.size())) std::abort();
  if (!std::equal(in.begin(), in.end(), block.bytes.begin())) std::abort();
  if (state.position != 0x200 + stream.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> in = Shape(data, size);
  if (in.size() < 2) return 0;
  static auto encoder = varnel::MakeEncoderState();
  static std::vector<uint8_t> greedy, optimal;  // kept between runs: no fresh pages each run
  greedy.assign(0x10000, 0);
  optimal.assign(0x10000, 0);
  const int n = static_cast<int>(in.size());
  int g = varnel::CompressStructure(*encoder, in.data(), n, greedy.data(), 0x10000);
  if (g <= 0) std::abort();
  greedy.resize(static_cast<size_t>(g));
  Check(in, greedy);
  // The optimal encoder weighs every parse: several times the greedy one's work, so under the
  // sanitizers only on inputs up to kOptimalUpTo bytes (its paths are all reached by then).
  if (n > kOptimalUpTo) return 0;
  int o = varnel::CompressStructureOptimal(*encoder, in.data(), n, optimal.data(), 0x10000);
  if (o <= 0 || o > g) std::abort();
  // The optimal encoder checks its copies and falls back to the greedy stream on a mismatch:
  // safe for a save, but a fault of its match finder all the same.
  if (encoder->optimalFallbacks != 0) std::abort();
  optimal.resize(static_cast<size_t>(o));
  Check(in, optimal);
  if (n <= kLeastBitsUpTo && varnel::test::StreamBits(optimal) != varnel::test::LeastBits(in) && optimal != greedy) std::abort();
  return 0;
}
