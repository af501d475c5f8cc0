#include <gtest/gtest.h>

#include <random>

#include "codec/compress.h"
#include "codec_fixtures.h"

namespace varnel {
namespace {

using test::Bytes;
using test::Compress;

// Token costs in bits: flags plus data bytes.
int TokenBits(const test::Token& t) {
  switch (t.kind) {
    case 'L': return 9;
    case 'S': return 12;
    case 'C': return 18;
    case 'T': return 26;
    default: return 0;
  }
}

// The least bits of any parse, by brute force: every earlier position is tried at every position.
int BruteForceBits(const Bytes& in) {
  const int n = static_cast<int>(in.size());
  std::vector<int> cost(n + 1, 0);
  for (int p = n - 1; p >= 1; --p) {
    int best = 9 + cost[p + 1];
    for (int s = std::max(0, p - 8192); s < p; ++s) {
      int distance = p - s;
      for (int length = 1; length <= std::min(256, n - p) && in[s + length - 1] == in[p + length - 1]; ++length) {
        if (length >= 2 && length <= 5 && distance <= 256) best = std::min(best, 12 + cost[p + length]);
        if (length >= 3 && length <= 9) best = std::min(best, 18 + cost[p + length]);
        if (length >= 2) best = std::min(best, 26 + cost[p + length]);
      }
    }
    cost[p] = best;
  }
  return 9 + cost[1];
}

TEST(CompressOptimal, FindsTheCheapestParse) {
  using Maker = Bytes (*)(size_t, uint32_t);
  const Maker makers[] = {test::Runs, test::TileLike, test::MapLike, test::Random, test::FewRuns};
  uint32_t seed = 100;
  for (Maker make : makers) {
    for (size_t n : {2u, 3u, 40u, 300u, 700u}) {
      SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(n));
      Bytes input = make(n, seed++);
      Bytes stream = Compress(input, true);
      auto tokens = test::ParseTokens(stream);
      int bits = 0;
      for (const auto& t : tokens) bits += TokenBits(t);
      // Either the cheapest parse, or the greedy stream when that rounds to fewer bytes.
      if (bits != BruteForceBits(input)) {
        EXPECT_EQ(stream, Compress(input, false));
      }
    }
  }
}

TEST(CompressOptimal, NeverLargerThanGreedyAndSmallerOnRoomData) {
  using Maker = Bytes (*)(size_t, uint32_t);
  const std::pair<const char*, Maker> families[] = {
      {"runs", test::Runs}, {"random", test::Random}, {"tiles", test::TileLike}, {"map", test::MapLike}};
  for (const auto& [name, make] : families) {
    size_t greedyTotal = 0, optimalTotal = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      for (size_t n : {2u, 17u, 0x1000u, 0x2000u, 0x8000u}) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(n));
        Bytes input = make(n, seed);
        size_t greedy = Compress(input, false).size();
        size_t optimal = Compress(input, true).size();
        EXPECT_LE(optimal, greedy);
        greedyTotal += greedy;
        optimalTotal += optimal;
      }
    }
    if (std::string(name) != "random") {
      EXPECT_LT(optimalTotal, greedyTotal) << name;
    }
    std::printf("%s: greedy %zu, optimal %zu bytes\n", name, greedyTotal, optimalTotal);
  }
}

// The benchmark's inputs, at the sizes the first, plain search over every position gave them:
// any shortcut in finding matches or choosing tokens must keep the parse exactly as small.
TEST(CompressOptimal, BenchmarkInputsKeepTheirSizes) {
  const struct {
    const char* name;
    Bytes input;
    size_t size;
  } cases[] = {
      {"runs", test::Runs(0x8000, 1), 1113},
      {"random", test::Random(0x8000, 2), 36766},
      {"tiles", test::TileLike(0x8000, 3), 4033},
      {"map", test::MapLike(0x2000, 4), 3798},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream = Compress(c.input, true);
    EXPECT_EQ(stream.size(), c.size);
    auto d = test::Decode(stream, static_cast<int>(c.input.size()));
    ASSERT_EQ(d.result, static_cast<int>(c.input.size()));
    EXPECT_EQ(d.bytes, c.input);
  }
}

TEST(CompressOptimal, NeverWritesTheEndMarkerAsACopy) {
  // A single byte repeating 512 back is the one copy whose bytes would read 00 F0 00.
  Bytes input = test::Random(600, 8);
  for (size_t i = 512; i < input.size(); ++i) input[i] = input[i - 512];
  for (auto& t : test::ParseTokens(Compress(input, true))) EXPECT_FALSE(t.kind == 'T' && t.length == 1);
  auto d = test::Decode(Compress(input, true), 0x1000);
  ASSERT_EQ(d.result, 600);
  EXPECT_TRUE(std::equal(input.begin(), input.end(), d.bytes.begin()));
}

TEST(CompressOptimal, CapacityAndFailureContractMatchesGreedy) {
  Bytes input = test::MapLike(0x1000, 3);
  Bytes full = Compress(input, true);
  auto state = MakeEncoderState();
  const int size = static_cast<int>(full.size());
  for (int capacity : {0, 1, size - 1, size}) {
    SCOPED_TRACE(capacity);
    Bytes out(static_cast<size_t>(size) + 4, 0xCC);
    EXPECT_EQ(CompressStructureOptimal(*state, input.data(), 0x1000, out.data(), capacity), size);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + capacity, full.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + capacity, out.end(), [](uint8_t v) { return v == 0xCC; }));
  }
  EXPECT_EQ(CompressStructureOptimal(*state, input.data(), -5, nullptr, 0), 0);
}

}  // namespace
}  // namespace varnel
