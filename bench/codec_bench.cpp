// The codec beside zlib: decoding against inflate, greedy encoding against deflate at level 6,
// and the optimal encoder against the greedy one. Throughput counts input (uncompressed) bytes.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>

#include "../tests/unit/codec/codec_fixtures.h"
#include "codec/compress.h"
#include "room/read_structure.h"

namespace {

using varnel::test::Bytes;

// The inputs: a structure's worth of each kind of data.
const Bytes& Input(int kind) {
  static const Bytes inputs[] = {
      varnel::test::Runs(0x8000, 1),      // long runs of one value
      varnel::test::Random(0x8000, 2),    // incompressible
      varnel::test::TileLike(0x8000, 3),  // GFX: 1024 4-bit tiles
      varnel::test::MapLike(0x2000, 4),   // Map: 4096 16-bit block numbers
  };
  return inputs[kind];
}
const char* const kKindNames[] = {"runs", "random", "tiles", "map"};

void Label(benchmark::State& state, size_t streamSize) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  state.SetLabel(kKindNames[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["ratio"] = static_cast<double>(streamSize) / static_cast<double>(in.size());
}

Bytes ZlibCompress(const Bytes& in) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6);
  out.resize(size);
  return out;
}

void BM_Decode(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  Bytes stream = varnel::test::Compress(in);
  varnel::RomImage rom;
  varnel::test::PlaceStream(rom, stream, 0x200, 0x10200);
  auto decoder = std::make_unique<varnel::DecoderState>();
  varnel::DataBlock block(static_cast<int32_t>(in.size()), 0);
  for (auto _ : state) {
    int n = varnel::DecompressStructure(*decoder, rom, block, 0x200);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(block.bytes.data());
  }
  if (block.bytes != in) state.SkipWithError("decoded bytes differ");
  Label(state, stream.size());
}

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  Bytes packed = ZlibCompress(in);
  Bytes out(in.size());
  z_stream z{};
  inflateInit(&z);
  for (auto _ : state) {
    inflateReset(&z);
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
    benchmark::DoNotOptimize(out.data());
  }
  inflateEnd(&z);
  if (out != in) state.SkipWithError("inflated bytes differ");
  Label(state, packed.size());
}

template <bool kOptimal>
void BM_Encode(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  auto encoder = varnel::MakeEncoderState();
  Bytes out(0x10000);
  int size = 0;
  for (auto _ : state) {
    size = kOptimal ? varnel::CompressStructureOptimal(*encoder, in.data(), static_cast<int>(in.size()), out.data(),
                                                       0xFFFF)
                    : varnel::CompressStructure(*encoder, in.data(), static_cast<int>(in.size()), out.data(), 0xFFFF);
    benchmark::DoNotOptimize(out.data());
  }
  Label(state, static_cast<size_t>(size));
}

void BM_ZlibDeflate(benchmark::State& state) {
  const Bytes& in = Input(static_cast<int>(state.range(0)));
  Bytes out(compressBound(static_cast<uLong>(in.size())));
  z_stream z{};
  deflateInit(&z, 6);
  size_t size = 0;
  for (auto _ : state) {
    deflateReset(&z);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    benchmark::DoNotOptimize(deflate(&z, Z_FINISH));
    size = z.total_out;
  }
  deflateEnd(&z);
  Label(state, size);
}

#define KINDS DenseRange(0, 3)
BENCHMARK(BM_Decode)->KINDS;
BENCHMARK(BM_ZlibInflate)->KINDS;
BENCHMARK(BM_Encode<false>)->Name("BM_GreedyEncode")->KINDS;
BENCHMARK(BM_ZlibDeflate)->KINDS;
BENCHMARK(BM_Encode<true>)->Name("BM_OptimalEncode")->KINDS;

}  // namespace

BENCHMARK_MAIN();
