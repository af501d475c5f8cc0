// Patches of a 4 MiB image: the time to make a BPS and an IPS patch and to apply them, with
// the patch's size beside the bytes that differ (counters "patch" and "differing").
//
// The edits are those of a hack: scattered bytes, a 64 KiB structure moved to free space, and
// 1 KiB inserted into the middle (everything behind it shifted).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "demo/demo_rom.h"
#include "patch/patch_formats.h"
#include "patch/patch_image.h"

namespace {

using varnel::PatchBytes;

const PatchBytes& Original() {
  static const PatchBytes rom = varnel::SplitCopierHeader(varnel::demo::BuildDemoRom()).rom;
  return rom;
}

PatchBytes Modified(int kind) {
  PatchBytes t = Original();
  switch (kind) {
    case 0:  // scattered: one byte in every 4 KiB
      for (size_t i = 123; i < t.size(); i += 4096) t[i] ^= 0xA5;
      break;
    case 1:  // a structure moved: copied to the end, the old place cleared
      std::copy_n(Original().begin() + 0x20000, 0x10000, t.end() - 0x10000);
      std::fill_n(t.begin() + 0x20000, 0x10000, 0);
      break;
    default: {  // 1 KiB inserted at 2 MiB
      PatchBytes inserted(1024);
      for (size_t i = 0; i < inserted.size(); ++i) inserted[i] = static_cast<uint8_t>(i * 13 + 7);
      t.insert(t.begin() + 0x200000, inserted.begin(), inserted.end());
      t.resize(Original().size());
    }
  }
  return t;
}

size_t Differing(const PatchBytes& a, const PatchBytes& b) {
  size_t n = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) n += i >= a.size() || i >= b.size() || a[i] != b[i];
  return n;
}

const char* const kKinds[] = {"scattered", "moved", "inserted"};

void BM_CreateBps(benchmark::State& state) {
  const PatchBytes target = Modified(static_cast<int>(state.range(0)));
  PatchBytes patch;
  for (auto _ : state) {
    patch = varnel::CreateBps(Original(), target, "{}");
    benchmark::DoNotOptimize(patch.data());
  }
  state.SetLabel(kKinds[state.range(0)]);
  state.counters["patch"] = static_cast<double>(patch.size());
  state.counters["differing"] = static_cast<double>(Differing(Original(), target));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * target.size()));
}
BENCHMARK(BM_CreateBps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_CreateIps(benchmark::State& state) {
  const PatchBytes target = Modified(static_cast<int>(state.range(0)));
  PatchBytes patch;
  std::string error;
  for (auto _ : state) {
    varnel::CreateIps(Original(), target, patch, error);
    benchmark::DoNotOptimize(patch.data());
  }
  state.SetLabel(kKinds[state.range(0)]);
  state.counters["patch"] = static_cast<double>(patch.size());
  state.counters["differing"] = static_cast<double>(Differing(Original(), target));
}
BENCHMARK(BM_CreateIps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ApplyBps(benchmark::State& state) {
  const PatchBytes target = Modified(static_cast<int>(state.range(0)));
  const PatchBytes patch = varnel::CreateBps(Original(), target, "{}");
  PatchBytes out;
  std::string error;
  for (auto _ : state) {
    if (!varnel::ApplyBps(patch, Original(), out, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(kKinds[state.range(0)]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * target.size()));
}
BENCHMARK(BM_ApplyBps)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
