// The codec beside zlib: decoding against inflate, greedy encoding against deflate at level 6,
// and the optimal encoder against the greedy one. Throughput counts input (uncompressed) bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tests/unit/codec/codec_fixtures.h"
#include "codec/compress.h"
#include "codec/decompress.h"
#include "demo/demo_rom.h"
#include "room/load_room.h"
#include "room/read_structure.h"
#include "room/reporter.h"

namespace {

using varnel::test::Bytes;

// Kind 3 is the default branch; kind 4 does not get this far, because Inputs takes it from the
// sample ROM first.
Bytes MakeInput(int kind, size_t size, uint32_t seed) {
  switch (kind) {
    case 0: return varnel::test::Runs(size, seed);      // long runs of one value
    case 1: return varnel::test::Random(size, seed);    // incompressible
    case 2: return varnel::test::TileLike(size, seed);  // GFX: 4-bit tiles
    default: return varnel::test::MapLike(size, seed);  // Map: 16-bit block numbers
  }
}

// Every distinct structure of the sample ROM's six hand-made rooms, as a save compresses them.
std::vector<Bytes> SampleStructures() {
  std::vector<Bytes> out;
  // The process id in the name keeps two runs at the same time from overwriting each other's
  // image.
  const std::string path = "/tmp/varnel_codec_bench_" + std::to_string(getpid()) + ".smc";
  {
    // The inner block frees the built image before the rooms load. Closing the file inside it
    // flushes the buffered bytes, which must be on the path before LoadRoomFromRom is given it.
    auto rom = varnel::demo::BuildDemoRom();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return out;
    std::fwrite(rom.data(), 1, rom.size(), f);
    std::fclose(f);
  }
  std::set<Bytes> seen;
  for (uint32_t r = 0; r < 6; ++r) {
    varnel::RoomData room;
    varnel::RecordingReporter reporter;
    varnel::NullStatus status;
    room.source.roomNumber = r;
    if (!varnel::LoadRoomFromRom(room, path, reporter, status)) continue;
    // Each block is paired with the number of bytes to take from it: Map_32 up to its current
    // length, the others their whole capacity.
    const std::pair<const varnel::DataBlock*, int> parts[] = {
        {&room.gfx, room.gfx.capacity},     {&room.map16, room.map16.capacity},
        {&room.map32, room.map32.length},   {&room.map, room.map.capacity},
        {&room.background, room.background.capacity}, {&room.mapDir, room.mapDir.capacity}};
    for (auto [block, n] : parts) {
      Bytes input(block->bytes.begin(), block->bytes.begin() + std::min<int>(n, block->capacity));
      // The set gets a copy of its own, made before the move empties input. A structure met again
      // in a later room makes insert report false and is left out, so shared data is measured
      // once.
      if (input.size() >= 2 && seen.insert(input).second) out.push_back(std::move(input));
    }
  }
  std::remove(path.c_str());
  return out;
}

// The inputs of kind k (0..3 above, 4 the sample ROM's structures) at `kib` KiB (0: a
// structure's worth: 32 KiB, or 8 KiB for the map).
const std::vector<Bytes>& Inputs(int kind, int kib) {
  // Inputs are made on first use and kept, because the library may call a benchmark function
  // several times while it settles on an iteration count. Adding to a std::map leaves its other
  // elements in place, so references handed out earlier stay valid.
  static std::map<std::pair<int, int>, std::vector<Bytes>> made;
  auto [it, fresh] = made.try_emplace({kind, kib});
  if (fresh) {
    if (kind == 4) {
      it->second = SampleStructures();
    } else {
      // For example, kib 2 gives 2048 bytes; kib 0 gives 0x2000 (8192) for kind 3 and 0x8000
      // (32768) for kinds 0 to 2. The seed depends on the kind alone, so the sizes of one kind
      // share it.
      const size_t size = kib ? static_cast<size_t>(kib) * 1024 : kind == 3 ? 0x2000 : 0x8000;
      it->second.push_back(MakeInput(kind, size, static_cast<uint32_t>(kind + 1)));
    }
  }
  return it->second;
}
const char* const kKindNames[] = {"runs", "random", "tiles", "map", "sample"};

int Kind(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
// Set while a BySize benchmark runs: its second argument is the size.
bool g_bySize = false;
// The second argument exists only for benchmarks registered with SIZES, so it must not be read
// unless the flag is set; 0 selects a structure's size.
int KiB(const benchmark::State& state) { return g_bySize ? static_cast<int>(state.range(1)) : 0; }

// Called after the timed loop with the compressed size of one pass over the inputs. The ratio is
// compressed over uncompressed: 8192 bytes from a 32768-byte input give 0.25, and smaller is
// better.
void Label(benchmark::State& state, size_t streamSize) {
  size_t total = 0;
  for (const Bytes& in : Inputs(Kind(state), KiB(state))) total += in.size();
  state.SetLabel(kKindNames[Kind(state)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
  state.counters["ratio"] = static_cast<double>(streamSize) / static_cast<double>(total);
}

Bytes ZlibCompress(const Bytes& in) {
  // compressBound gives zlib's worst-case size, so the output has room even for random input.
  // compress2 then replaces size with the real length, to which the buffer is cut.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6);
  out.resize(size);
  return out;
}

// Used for preparing streams outside the timed loops, so one encoder state is kept across calls.
// The output buffer of 0x20000 bytes is twice the largest BySize input of 64 KiB.
Bytes Encode(const Bytes& in, bool optimal = false) {
  static auto encoder = varnel::MakeEncoderState();
  Bytes out(0x20000);
  const int n = static_cast<int>(in.size());
  const int size = optimal ? varnel::CompressStructureOptimal(*encoder, in.data(), n, out.data(), 0x20000)
                           : varnel::CompressStructure(*encoder, in.data(), n, out.data(), 0x20000);
  out.resize(static_cast<size_t>(size));
  return out;
}

// Each stream sits in a ROM image of its own at offset 0x200, beside an output block made for the
// input's size. Encoding and placing happen before the loop, so only DecompressStructure is timed.
void BM_Decode(benchmark::State& state) {
  const auto& inputs = Inputs(Kind(state), KiB(state));
  std::vector<varnel::RomImage> roms(inputs.size());
  std::vector<varnel::DataBlock> blocks;
  size_t streams = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    Bytes stream = Encode(inputs[i]);
    streams += stream.size();
    varnel::test::PlaceStream(roms[i], stream, 0x200);
    blocks.emplace_back(static_cast<int32_t>(inputs[i].size()), 0);
  }
  auto decoder = std::make_unique<varnel::DecoderState>();
  for (auto _ : state) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      int n = varnel::DecompressStructure(*decoder, roms[i], blocks[i], 0x200);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(blocks[i].bytes.data());
    }
  }
  // Comparing after the loop keeps the check out of the measured time; it sees what the last pass
  // left in the blocks.
  for (size_t i = 0; i < inputs.size(); ++i)
    if (blocks[i].bytes != inputs[i]) state.SkipWithError("decoded bytes differ");
  Label(state, streams);
}

void BM_ZlibInflate(benchmark::State& state) {
  const auto& inputs = Inputs(Kind(state), KiB(state));
  std::vector<Bytes> packed, out;
  size_t streams = 0;
  for (const Bytes& in : inputs) {
    packed.push_back(ZlibCompress(in));
    streams += packed.back().size();
    out.emplace_back(in.size());
  }
  // Zeroed allocator fields make zlib use its default allocator, and inflateInit needs the input
  // fields set as well.
  z_stream z{};
  inflateInit(&z);
  for (auto _ : state) {
    for (size_t i = 0; i < inputs.size(); ++i) {
      // Resetting keeps the state allocated by inflateInit, so the loop does not pay for setting
      // it up again for each stream.
      inflateReset(&z);
      z.next_in = packed[i].data();
      z.avail_in = static_cast<uInt>(packed[i].size());
      z.next_out = out[i].data();
      z.avail_out = static_cast<uInt>(out[i].size());
      // The output buffer has exactly the original size, so one call with Z_FINISH can complete
      // the stream.
      benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
      benchmark::DoNotOptimize(out[i].data());
    }
  }
  inflateEnd(&z);
  if (out != inputs) state.SkipWithError("inflated bytes differ");
  Label(state, streams);
}

// The encoder is picked at compile time, so the timed loop makes no choice at run time. Every
// input is written over the same buffer, since only the stream sizes are kept.
template <bool kOptimal>
void BM_Encode(benchmark::State& state) {
  const auto& inputs = Inputs(Kind(state), KiB(state));
  auto encoder = varnel::MakeEncoderState();
  Bytes out(0x20000);
  size_t size = 0;
  for (auto _ : state) {
    // Starting from zero in each pass leaves the total of a single pass for the ratio, whatever
    // the iteration count.
    size = 0;
    for (const Bytes& in : inputs) {
      const int n = static_cast<int>(in.size());
      size += static_cast<size_t>(
          kOptimal ? varnel::CompressStructureOptimal(*encoder, in.data(), n, out.data(), 0x20000)
                   : varnel::CompressStructure(*encoder, in.data(), n, out.data(), 0x20000));
      benchmark::DoNotOptimize(out.data());
    }
  }
  Label(state, size);
}

void BM_ZlibDeflate(benchmark::State& state) {
  const auto& inputs = Inputs(Kind(state), KiB(state));
  Bytes out(compressBound(0x20000));
  z_stream z{};
  deflateInit(&z, 6);
  size_t size = 0;
  for (auto _ : state) {
    size = 0;
    for (const Bytes& in : inputs) {
      deflateReset(&z);
      // zlib declares next_in without const by default; deflate only reads from it.
      z.next_in = const_cast<Bytef*>(in.data());
      z.avail_in = static_cast<uInt>(in.size());
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      benchmark::DoNotOptimize(deflate(&z, Z_FINISH));
      // deflateReset sets total_out back to zero, so this adds the current stream alone.
      size += z.total_out;
    }
  }
  deflateEnd(&z);
  Label(state, size);
}

// Wraps a benchmark so that KiB reads the size argument. The flag is cleared afterwards, or the
// next benchmark with a kind alone would look for an argument it lacks.
template <void (*kRun)(benchmark::State&)>
void BySize(benchmark::State& state) {
  g_bySize = true;
  kRun(state);
  g_bySize = false;
}

// BM_X/k: kind k at a structure's size (4: the sample ROM's structures); BM_XBySize/k/KiB: kind k
// at 1, 2, 8, 32 and 64 KiB.
#define KINDS DenseRange(0, 4)
// Four kinds by five sizes make 20 runs. Kind 4 is left out because its structures bring their own
// sizes.
#define SIZES ArgsProduct({{0, 1, 2, 3}, {1, 2, 8, 32, 64}})
BENCHMARK(BM_Decode)->KINDS;
BENCHMARK(BM_ZlibInflate)->KINDS;
BENCHMARK(BM_Encode<false>)->Name("BM_GreedyEncode")->KINDS;
BENCHMARK(BM_ZlibDeflate)->KINDS;
BENCHMARK(BM_Encode<true>)->Name("BM_OptimalEncode")->KINDS;
BENCHMARK(BySize<BM_Decode>)->Name("BM_DecodeBySize")->SIZES;
BENCHMARK(BySize<BM_ZlibInflate>)->Name("BM_ZlibInflateBySize")->SIZES;
BENCHMARK(BySize<BM_Encode<false>>)->Name("BM_GreedyEncodeBySize")->SIZES;
BENCHMARK(BySize<BM_ZlibDeflate>)->Name("BM_ZlibDeflateBySize")->SIZES;
BENCHMARK(BySize<BM_Encode<true>>)->Name("BM_OptimalEncodeBySize")->SIZES;

}  // namespace

BENCHMARK_MAIN();
