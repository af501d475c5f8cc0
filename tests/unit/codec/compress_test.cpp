/*
 * Pins the greedy encoder's exact bytes and its choice of token forms, then puts both encoders
 * through the decoder. The byte-exact streams fix the format itself, while the token tests parse
 * the stream with a reader separate from the decoder, so an encoder and decoder that were wrong in
 * the same way would still be noticed. The parameterized tests at the end run once per encoder,
 * the flag going straight to Compress.
 */
#include "codec/compress.h"

#include <gtest/gtest.h>

#include "codec_fixtures.h"

namespace varnel {
namespace {

using test::Bytes;
using test::Compress;
using test::Decode;
using test::Token;

Bytes Seq(int from, int to) {
  Bytes b;
  for (int v = from; v <= to; ++v) b.push_back(static_cast<uint8_t>(v));
  return b;
}

// Bytes from 0x10..0xFF in which no byte pair occurs twice.
Bytes DistinctPairs(size_t n, uint32_t seed) {
  // Tries one seed after another until no pair repeats. Only 240 * 240 = 57600 pairs exist, so an
  // n above 57601 would loop forever. Values below 0x10 never occur, which leaves 0x01 and 0x02
  // free as separators.
  for (;; ++seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(0x10 + rng() % 0xF0);
    std::vector<bool> seen(65536);
    bool ok = true;
    for (size_t i = 0; i + 1 < n && ok; ++i) {
      uint32_t pair = b[i] | (b[i + 1] << 8);
      ok = !seen[pair];
      seen[pair] = true;
    }
    if (ok) return b;
  }
}

TEST(CompressGreedy, ByteExactStreams) {
  struct Case {
    const char* name;
    Bytes input;
    Bytes stream;
  };
  Bytes fifteen = Seq(0, 14);
  Bytes sixteen = {0xFF, 0xFF};
  sixteen.insert(sixteen.end(), fifteen.begin(), fifteen.end());
  // Taking the 16th flag already loads the next control word, so 02 00 stands before the literal
  // 0F. Its flags 0, 1 then introduce the end marker.
  sixteen.insert(sixteen.end(), {0x02, 0x00, 0x0F, 0x00, 0xF0, 0x00});
  // Control words are read from the lowest bit. In the first case 0x15 gives 1, 01, 01: a literal,
  // a long copy, the end. FF FD has 5 in its low three bits, so length 7, and 31 * 256 + 255 =
  // 8191 above them, so distance 0x2000 - 8191 = 1.
  const Case cases[] = {
      {"eight equal bytes", Bytes(8, 0x41), {0x15, 0x00, 0x41, 0xFF, 0xFD, 0x00, 0xF0, 0x00}},
      {"sixteen literals: the 16th byte follows the second word", Seq(0, 15), sixteen},
      {"300 equal bytes: 256 from distance 1, then 43 from the oldest candidate",
       Bytes(300, 0x77),
       {0x55, 0x00, 0x77, 0xFF, 0xF8, 0xFF, 0xFF, 0xF0, 0x2A, 0x00, 0xF0, 0x00}},
      // A B C 1 1 | ABC from 5 back | 2 | ABC from 4 back (the later of two equal candidates) | 3
      {"later candidate of equal length wins",
       {'A', 'B', 'C', '1', '1', 'A', 'B', 'C', '2', 'A', 'B', 'C', '3'},
       {0x1F, 0x63, 'A', 'B', 'C', '1', '1', 0xFB, '2', 0xFC, '3', 0x01, 0x00, 0x00, 0xF0, 0x00}},
      {"two bytes", {0x12, 0x34}, {0x0B, 0x00, 0x12, 0x34, 0x00, 0xF0, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Compress(c.input), c.stream);
  }
}

TEST(CompressGreedy, TwoByteMatchesOnlyWithin256) {
  // "AB" recurring exactly 256 back becomes a short copy; 257 back it stays two literals.
  for (size_t gap : {254u, 255u}) {
    SCOPED_TRACE(gap);
    Bytes input = {'A', 'B'};
    Bytes filler = DistinctPairs(gap, 1);
    input.insert(input.end(), filler.begin(), filler.end());
    input.insert(input.end(), {'A', 'B', 'D'});
    auto tokens = test::ParseTokens(Compress(input));
    // The distance includes "AB" itself: gap 254 gives 256, the farthest a short copy's single
    // byte can express.
    int distance = static_cast<int>(gap) + 2;
    bool copied = std::find(tokens.begin(), tokens.end(), Token{'S', 2, distance}) != tokens.end();
    EXPECT_EQ(copied, distance <= 256);
    if (distance > 256) {
      EXPECT_EQ(Compress(input).size(), test::AllLiteralSize(input.size()));
    }
  }
}

TEST(CompressGreedy, LongerMatchesUseTheLongForms) {
  // 10 bytes from 300 back: the three-byte form; 9 bytes: the two-byte form; 4 bytes close by: short.
  Bytes head = DistinctPairs(12, 2);
  Bytes filler = DistinctPairs(288, 77);
  Bytes input = head;
  input.insert(input.end(), filler.begin(), filler.end());
  // Head and filler make 300 bytes, hence distance 300. The separator 0x01 stops that copy at 10,
  // one more than the two-byte form holds. The nine bytes that follow match equally well 311 and
  // 11 back, and the later candidate wins.
  input.insert(input.end(), head.begin(), head.begin() + 10);
  input.push_back(0x01);
  input.insert(input.end(), head.begin(), head.begin() + 9);
  input.push_back(0x02);
  auto tokens = test::ParseTokens(Compress(input));
  auto has = [&](Token t) { return std::find(tokens.begin(), tokens.end(), t) != tokens.end(); };
  EXPECT_TRUE(has({'T', 10, 300}));
  EXPECT_TRUE(has({'C', 9, 11}));
  auto d = Decode(Compress(input), 0x1000);
  ASSERT_EQ(d.result, static_cast<int>(input.size()));
}

TEST(CompressGreedy, ShortInputsStillMakeValidStreams) {
  for (size_t n : {0u, 1u}) {
    SCOPED_TRACE(n);
    Bytes input(n, 0x5A);
    auto d = Decode(Compress(input), 16);
    EXPECT_EQ(d.result, static_cast<int>(n));
    EXPECT_TRUE(std::equal(input.begin(), input.end(), d.bytes.begin()));
  }
  auto state = MakeEncoderState();
  uint8_t out[16];
  // A negative length gives no stream at all, unlike the empty input above, whose stream still has
  // to carry an end marker.
  EXPECT_EQ(CompressStructure(*state, out, -1, out, 16), 0);
}

TEST(CompressGreedy, BytesBeyondTheCapacityAreCountedNotStored) {
  Bytes input = test::TileLike(0x800, 4);
  Bytes full = Compress(input);
  auto state = MakeEncoderState();
  const int size = static_cast<int>(full.size());
  // Capacity 1 splits the first control word, and size - 3 leaves out just the end marker.
  for (int capacity : {0, 1, 2, 3, size / 2, size - 3, size - 1, size}) {
    SCOPED_TRACE(capacity);
    Bytes out(static_cast<size_t>(size) + 8, 0xCC);
    EXPECT_EQ(CompressStructure(*state, input.data(), static_cast<int>(input.size()), out.data(), capacity), size);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + capacity, full.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + capacity, out.end(), [](uint8_t v) { return v == 0xCC; }));
  }
}

// decode(encode(x)) == x, the decoder taking exactly the stream's bytes, for both encoders.
class RoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(RoundTrip, EveryInputFamilyAndSize) {
  const bool optimal = GetParam();
  using Maker = Bytes (*)(size_t, uint32_t);
  const std::pair<const char*, Maker> families[] = {
      {"runs", test::Runs}, {"random", test::Random}, {"tiles", test::TileLike}, {"map", test::MapLike}};
  // The sizes sit on both sides of the format's limits: 16 flags to a control word, 256 bytes to
  // the longest copy, 0x2000 bytes to the farthest distance.
  const size_t sizes[] = {2, 3, 5, 15, 16, 17, 31, 256, 257, 258, 1000, 0x1000, 0x2000, 0x2001, 0x4000, 0x6000, 0x8000};
  uint32_t seed = 1;
  for (const auto& [name, make] : families) {
    for (size_t n : sizes) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(n));
      Bytes input = make(n, seed++);
      Bytes stream = Compress(input, optimal);
      auto d = Decode(stream, 0x8000);
      ASSERT_EQ(d.result, static_cast<int>(n));
      ASSERT_TRUE(std::equal(input.begin(), input.end(), d.bytes.begin()));
      ASSERT_EQ(d.consumed, stream.size());
    }
  }
}

TEST_P(RoundTrip, AllOneValueAndPeriodicData) {
  const bool optimal = GetParam();
  for (size_t n : {2u, 9u, 10u, 257u, 8192u, 8193u, 0x8000u}) {
    // With period 8192 and n = 8193, only the last byte repeats, at the farthest distance a copy
    // can reach. A period longer than n leaves plain random bytes.
    for (size_t period : {1u, 2u, 3u, 7u, 256u, 300u, 8192u}) {
      SCOPED_TRACE(std::to_string(n) + " period " + std::to_string(period));
      Bytes pattern = test::Random(period, static_cast<uint32_t>(period));
      Bytes input(n);
      for (size_t i = 0; i < n; ++i) input[i] = pattern[i % period];
      Bytes stream = Compress(input, optimal);
      auto d = Decode(stream, 0x8000);
      ASSERT_EQ(d.result, static_cast<int>(n));
      ASSERT_TRUE(std::equal(input.begin(), input.end(), d.bytes.begin()));
    }
  }
}

TEST_P(RoundTrip, CompressingDecodedOutputGivesTheSameBytes) {
  Bytes input = test::MapLike(0x2000, 42);
  // The capacity equals the input's size, so first.bytes has no tail of zeros and can be
  // compressed again as it is.
  auto first = Decode(Compress(input, GetParam()), 0x2000);
  auto second = Decode(Compress(first.bytes, GetParam()), 0x2000);
  EXPECT_EQ(second.bytes, input);
}

INSTANTIATE_TEST_SUITE_P(Encoders, RoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Optimal" : "Greedy"; });

}  // namespace
}  // namespace varnel
