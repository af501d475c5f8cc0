// The optimal encoder's match finder beside a plain search over every distance.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "codec/encoder_state.h"
#include "codec_fixtures.h"

namespace varnel {
namespace {

using test::Bytes;

struct Facts {
  std::vector<int> farLength, farDistance, nearLength, nearDistance;
};

// Every distance in turn, nearest first, along its diagonal: the length of the match there
// (capped at 256 and at the input's end) replaces the best only when longer, so the nearest
// distance of each best length is kept; short copies count 5 bytes at most and reach 256 back.
Facts PlainSearch(const Bytes& in) {
  const int n = static_cast<int>(in.size());
  Facts f{std::vector<int>(n, 0), std::vector<int>(n, 0), std::vector<int>(n, 0), std::vector<int>(n, 0)};
  std::vector<int> cap(n);
  for (int p = 0; p < n; ++p) cap[p] = std::min(kMaxCopy, n - p);
  const uint8_t* b = in.data();
  int* farLength = f.farLength.data();
  for (int d = 1; d <= std::min(kLongReach, n - 1); ++d) {
    int run = 0;  // bytes from p on equal to those d back
    for (int p = n - 1; p >= d; --p) {
      run = b[p] == b[p - d] ? run + 1 : 0;
      if (run < 2) continue;
      const int length = std::min(run, cap[p]);
      if (length > farLength[p]) {
        farLength[p] = length;
        f.farDistance[p] = d;
      }
      if (d <= kShortReach && std::min(length, 5) > f.nearLength[p]) {
        f.nearLength[p] = std::min(length, 5);
        f.nearDistance[p] = d;
      }
    }
  }
  return f;
}

int CommonLength(const Bytes& in, int from, int p) {
  int length = 0;
  while (p + length < static_cast<int>(in.size()) && in[from + length] == in[p + length]) ++length;
  return length;
}

void ExpectSameFacts(const Bytes& in, const std::string& name) {
  static auto state = MakeEncoderState();
  const int n = static_cast<int>(in.size());
  ASSERT_TRUE(FindMatches(*state, in.data(), n));
  const Facts want = PlainSearch(in);
  int wrong = 0;
  for (int p = 0; p < n && wrong < 5; ++p) {
    const MatchFacts& got = state->matches[p];
    const bool inRun = p + 1 < n && in[p] == in[p + 1];
    auto reaches = [&](int length, int distance, int reach) {
      return length == 0 ? distance == 0
                         : distance >= 1 && distance <= std::min(reach, p) &&
                               CommonLength(in, p - distance, p) >= length;
    };
    const bool same = got.farLength == want.farLength[p] && got.nearLength == want.nearLength[p] &&
                      (inRun ? reaches(got.farLength, got.farDistance, kLongReach) &&
                                   reaches(got.nearLength, got.nearDistance, kShortReach)
                             : got.farDistance == want.farDistance[p] && got.nearDistance == want.nearDistance[p]);
    if (!same) {
      ++wrong;
      ADD_FAILURE() << name << ", " << n << " bytes, position " << p << ": far " << got.farLength << "@"
                    << got.farDistance << " near " << got.nearLength << "@" << got.nearDistance << ", want far "
                    << want.farLength[p] << "@" << want.farDistance[p] << " near " << want.nearLength[p] << "@"
                    << want.nearDistance[p];
    }
  }
}

// Random bytes from a small alphabet: many short matches at every distance.
Bytes SmallAlphabet(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  const uint32_t letters = 2 + seed % 4;
  for (auto& v : b) v = static_cast<uint8_t>(rng() % letters);
  return b;
}

// Blocks of 32 bytes drawn from a few, some with one byte changed: long repeats of blocks.
Bytes TileBlocks(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Bytes> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(SmallAlphabet(32, rng()));
  Bytes b;
  while (b.size() < n) {
    Bytes block = blocks[rng() % blocks.size()];
    if (rng() % 5 == 0) block[rng() % 32] ^= 1;
    b.insert(b.end(), block.begin(), block.end());
  }
  b.resize(n);
  return b;
}

// Stretches copied from 8190 to 8194 bytes back in turn, with a byte changed in each.
Bytes RepeatsNearTheReach(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b = test::Random(n, seed);
  int turn = 0;
  for (size_t at = kLongReach + 8, length = 30; at + length <= n; at += length + rng() % 300, length = 30 + rng() % 60) {
    const size_t distance = kLongReach - 2 + turn++ % 5;
    std::copy(b.begin() + (at - distance), b.begin() + (at - distance + length), b.begin() + at);
    b[at + rng() % length] ^= 0x10;
  }
  return b;
}

// Many runs of 16 zeros, each followed by 1 and then a random byte: every run's start has
// hundreds of earlier runs to look at, and at 12000 bytes that is enough to give way to searching
// every position.
Bytes ManyLikeRuns(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    b.insert(b.end(), 16, 0);
    b.push_back(1);
    b.push_back(static_cast<uint8_t>(2 + rng() % 200));
  }
  b.resize(n);
  return b;
}

// Runs of two to four of any byte, each followed by any byte: runs of one length and byte
// followed by different bytes, and more kinds of run than the short runs' trees have slots.
Bytes ShortRunsOfAnyByte(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    b.insert(b.end(), 2 + rng() % 3, static_cast<uint8_t>(rng() % (seed == 9 ? 256 : 8)));
    b.push_back(static_cast<uint8_t>(rng()));
  }
  b.resize(n);
  return b;
}

// The same text again and again at one period: every position matches up to the copy's limit.
Bytes Periodic(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  const size_t period = 1 + rng() % 40;
  Bytes unit = SmallAlphabet(period, seed);
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = unit[i % period];
  return b;
}

TEST(MatchFinder, SameFactsAsAPlainSearch) {
  using Maker = Bytes (*)(size_t, uint32_t);
  const std::pair<const char*, Maker> families[] = {
      {"small alphabet", SmallAlphabet}, {"runs", test::Runs},      {"few runs", test::FewRuns},
      {"tile blocks", TileBlocks},       {"periodic", Periodic},    {"tiles", test::TileLike},
      {"map", test::MapLike},            {"random", test::Random},  {"short runs", ShortRunsOfAnyByte},
  };
  for (const auto& [name, make] : families)
    for (uint32_t seed = 1; seed <= 3; ++seed) ExpectSameFacts(make(seed * seed * 300, seed), name);
  // Past the window's reach.
  for (const auto& [name, make] : {families[1], families[3], families[8]})
    ExpectSameFacts(make(kLongReach + 600, 9), name);
  ExpectSameFacts(RepeatsNearTheReach(kLongReach + 3000, 1), "near the reach");
  ExpectSameFacts(ManyLikeRuns(3000, 1), "many like runs");
  {
    // A long run of zeros ending in 00 2E 13, and three zeros later: the run's last byte, where
    // the finder keeps that run's length, is no run start. (With trees keyed by a hash of three
    // bytes, 00 00 00 and 00 2E 13 shared a tree in 2^16 slots; with trees by byte pair they
    // cannot, and the case stays should the key change again.)
    Bytes in = test::Random(600, 3);
    std::replace(in.begin(), in.end(), uint8_t{0}, uint8_t{7});
    std::fill(in.begin() + 100, in.begin() + 120, 0);
    in[120] = 0x2E;
    in[121] = 0x13;
    std::fill(in.begin() + 300, in.begin() + 303, 0);
    ExpectSameFacts(in, "run end in a shared tree");
  }
  ExpectSameFacts(ManyLikeRuns(12000, 2), "many like runs");
  for (size_t n : {1u, 2u, 3u, 7u}) ExpectSameFacts(SmallAlphabet(n, 5), "tiny");
}

// The optimal encoder keeps the greedy stream when that is smaller, and tells from the matches
// found whether it is.
TEST(MatchFinder, GreedySizeFromTheMatchesIsTheGreedyStreamsSize) {
  using Maker = Bytes (*)(size_t, uint32_t);
  const Maker makers[] = {SmallAlphabet, test::Runs, test::FewRuns, TileBlocks, test::TileLike, test::MapLike, test::Random};
  auto state = MakeEncoderState();
  auto check = [&](const Bytes& in) {
    const int n = static_cast<int>(in.size());
    const int greedy = CompressStructure(*state, in.data(), n, nullptr, 0);
    ASSERT_TRUE(FindMatches(*state, in.data(), n));
    EXPECT_EQ(GreedyStreamSize(*state, in.data(), n), greedy) << n << " bytes";
  };
  uint32_t seed = 1;
  for (Maker make : makers)
    for (size_t n : {2u, 3u, 6u, 40u, 500u, 3000u, 20000u}) check(make(n, seed++));
  // Ending in a match as long as what is left, found both within 256 and further back: the
  // oldest one decides between a short and a long copy.
  // At 256 the oldest is still in a short copy's reach, at 257 it is not: from 3 to 5 bytes the
  // stream then holds a long copy instead, which costs more.
  auto ending = [](int length, int oldest) {
    Bytes in = test::Random(10000, static_cast<uint32_t>(length * 7));
    const Bytes tail(in.end() - length, in.end());
    std::copy(tail.begin(), tail.end(), in.end() - length - 50);
    std::copy(tail.begin(), tail.end(), in.end() - length - oldest);
    return in;
  };
  for (int length = 2; length <= 6; ++length) {
    for (int oldest : {100, 256, 257, 300, 9000}) check(ending(length, oldest));
    const Bytes within = ending(length, 256), beyond = ending(length, 257);
    const int sizeWithin = CompressStructure(*state, within.data(), static_cast<int>(within.size()), nullptr, 0);
    const int sizeBeyond = CompressStructure(*state, beyond.data(), static_cast<int>(beyond.size()), nullptr, 0);
    if (length >= 3 && length <= 5)
      EXPECT_LT(sizeWithin, sizeBeyond) << length << " bytes";
    else
      EXPECT_EQ(sizeWithin, sizeBeyond) << length << " bytes";
  }
}

}  // namespace
}  // namespace varnel
