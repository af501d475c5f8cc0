/*
 * Measures the optimal encoder against three yardsticks: a least cost computed independently, the
 * greedy encoder's streams and fixed sizes. The inputs come from seeded generators, so every run
 * sees the same bytes. Two of the tests also decode the stream, since a small size means nothing
 * unless the input comes back.
 */
#include <gtest/gtest.h>

#include <random>

#include "codec/compress.h"
#include "codec_fixtures.h"

namespace varnel {
namespace {

using test::Bytes;
using test::Compress;

TEST(CompressOptimal, FindsTheCheapestParse) {
  using Maker = Bytes (*)(size_t, uint32_t);
  const Maker makers[] = {test::Runs, test::TileLike, test::MapLike, test::Random, test::FewRuns};
  uint32_t seed = 100;
  for (Maker make : makers) {
    // LeastBits compares positions at every distance, so its work grows with the square of n at
    // these sizes.
    for (size_t n : {2u, 3u, 40u, 300u, 700u}) {
      SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(n));
      Bytes input = make(n, seed++);
      Bytes stream = Compress(input, true);
      // Either the cheapest parse, or the greedy stream when that rounds to fewer bytes.
      if (test::StreamBits(stream) != test::LeastBits(input)) {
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
    // A single input may tie, as two bytes leave nothing to gain, so the strict test is on a
    // family's total. Random data has too few matches to promise even that.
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
  // The last 88 bytes repeat at distance 512, which is 0x2000 - 0x1E00: b0 is 00, b1 is 1E << 3 =
  // F0, and a length of 1 would make b2 zero.
  for (size_t i = 512; i < input.size(); ++i) input[i] = input[i - 512];
  for (auto& t : test::ParseTokens(Compress(input, true))) EXPECT_FALSE(t.kind == 'T' && t.length == 1);
  // ParseTokens takes an early marker for the end and stops there, so the decode is needed too: it
  // would return fewer than 600.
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
    // The four spare bytes keep a write past the end visible even when the capacity equals the
    // full size.
    Bytes out(static_cast<size_t>(size) + 4, 0xCC);
    EXPECT_EQ(CompressStructureOptimal(*state, input.data(), 0x1000, out.data(), capacity), size);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + capacity, full.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + capacity, out.end(), [](uint8_t v) { return v == 0xCC; }));
  }
  EXPECT_EQ(CompressStructureOptimal(*state, input.data(), -5, nullptr, 0), 0);
}

}  // namespace
}  // namespace varnel
