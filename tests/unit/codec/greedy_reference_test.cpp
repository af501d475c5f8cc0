// The greedy encoder's output is pinned: the game-style search (chains of every pair, walked
// oldest first through the window) written out plainly here, and compared byte for byte with the
// encoder, whose search takes a faster road to the same choices.

#include <gtest/gtest.h>

#include "codec/compress.h"
#include "codec_fixtures.h"

namespace varnel {
namespace {

using test::Bytes;

Bytes ReferenceGreedy(const Bytes& in) {
  const int n = static_cast<int>(in.size());
  std::vector<int> head(65536, -1), tail(65536, -1), next(n, -1);
  for (int i = 0; i + 1 < n; ++i) {
    int pair = in[i] + 256 * in[i + 1];
    if (head[pair] < 0) head[pair] = i;
    else next[tail[pair]] = i;
    tail[pair] = i;
  }
  Bytes out, group = {in[0]};
  int word = 1, mask = 2;
  auto flag = [&](bool bit) {
    if (bit) word |= mask;
    if (mask == 0x8000) {
      out.push_back(static_cast<uint8_t>(word));
      out.push_back(static_cast<uint8_t>(word >> 8));
      out.insert(out.end(), group.begin(), group.end());
      group.clear();
      word = 0;
      mask = 1;
      return true;
    }
    mask <<= 1;
    return false;
  };
  int position = 1;
  for (;;) {
    int best = position, bestLength = 0;
    if (position < n - 1) {
      int windowStart = position - 8192 > 0 ? position - 8192 : 0;
      int m = position + 256 > n ? n - position : 256;
      int pair = in[position] + 256 * in[position + 1];
      int node = head[pair];
      while (node >= 0 && node < windowStart) node = next[node];
      head[pair] = node;
      for (; node >= 0 && node < position; node = next[node]) {
        int length = 2;
        while (length < m && in[node + length] == in[position + length]) ++length;
        if (length == 2 && position - node > 256) continue;
        if (length >= bestLength) {
          best = node;
          bestLength = length;
          if (length == m) break;
        }
      }
    }
    if (best == position) {
      flag(true);
      group.push_back(in[position]);
      position += 1;
    } else {
      int distance = position - best;
      flag(false);
      if (bestLength <= 5 && distance <= 256) {
        flag(false);
        flag(((bestLength - 2) >> 1) & 1);
        flag((bestLength - 2) & 1);
        group.push_back(static_cast<uint8_t>(256 - distance));
      } else {
        int d = 0x2000 - distance;
        flag(true);
        group.push_back(static_cast<uint8_t>(d & 0xFF));
        if (bestLength <= 9) {
          group.push_back(static_cast<uint8_t>((d >> 8) * 8 + (bestLength - 2)));
        } else {
          group.push_back(static_cast<uint8_t>((d >> 8) * 8));
          group.push_back(static_cast<uint8_t>(bestLength - 1));
        }
      }
      position += bestLength;
    }
    if (position == n) {
      flag(false);
      flag(true);
      group.insert(group.end(), {0x00, 0xF0, 0x00});
      while (!flag(false)) {
      }
      return out;
    }
  }
}

TEST(CompressGreedy, MatchesThePlainChainSearchByteForByte) {
  using Maker = Bytes (*)(size_t, uint32_t);
  const std::pair<const char*, Maker> families[] = {
      {"runs", test::Runs}, {"random", test::Random}, {"tiles", test::TileLike}, {"map", test::MapLike}};
  const size_t sizes[] = {2, 3, 4, 17, 255, 256, 257, 300, 511, 0x1000, 0x2000, 0x2100, 0x6000, 0x8000};
  uint32_t seed = 500;
  for (const auto& [name, make] : families) {
    for (size_t n : sizes) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(n));
      Bytes input = make(n, seed++);
      ASSERT_EQ(test::Compress(input), ReferenceGreedy(input));
    }
  }
}

TEST(CompressGreedy, MatchesThePlainChainSearchOnSmallAlphabets) {
  // Few distinct bytes: many equal-length candidates, ties, matches ending at the input's end.
  std::mt19937 rng(9);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    size_t n = 2 + rng() % (round < 250 ? 600 : 20000);
    int alphabet = 1 + static_cast<int>(rng() % 4);
    Bytes input(n);
    for (auto& v : input) v = static_cast<uint8_t>(rng() % alphabet);
    if (round % 3 == 0)  // long repeats at the window's edge
      for (size_t i = 8192; i < n; ++i) input[i] = input[i - 8192 + (rng() % 50 == 0)];
    ASSERT_EQ(test::Compress(input), ReferenceGreedy(input));
  }
}

TEST(CompressGreedy, MatchesThePlainChainSearchOnRepeatedBlocks) {
  // Blocks of a few kinds, repeated and cut at random lengths: matches of every length up to
  // the longest copy, whose searches go on along the longer key chains.
  std::mt19937 rng(77);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<Bytes> kinds(2 + rng() % 6);
    for (Bytes& k : kinds) {
      k.resize(1 + rng() % 200);
      const int alphabet = 1 + static_cast<int>(rng() % 8);
      for (auto& v : k) v = static_cast<uint8_t>(rng() % alphabet);
    }
    const size_t n = 2 + rng() % (round < 30 ? 0x2000 : 0x8000);
    Bytes input;
    while (input.size() < n) {
      const Bytes& k = kinds[rng() % kinds.size()];
      input.insert(input.end(), k.begin(), k.begin() + static_cast<long>(1 + rng() % k.size()));
    }
    input.resize(n);
    ASSERT_EQ(test::Compress(input), ReferenceGreedy(input));
  }
}

TEST(CompressGreedy, MatchesThePlainChainSearchOnRuns) {
  // Runs of a few byte values, short, long and about as long as a copy, between stretches copied
  // from earlier on: matches that start in a run are searched among the earlier runs, and past
  // the run from its last byte, where equal runs followed by equal bytes meet.
  std::mt19937 rng(31);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const size_t n = 2 + rng() % (round < 50 ? 0x1800 : 0x5000);
    const int alphabet = 1 + static_cast<int>(rng() % 5), shape = static_cast<int>(rng() % 4);
    Bytes input;
    while (input.size() < n) {
      if (rng() % 10 == 0 && input.size() > 8) {
        const size_t from = input.size() - 1 - rng() % std::min<size_t>(input.size() - 1, 9000);
        for (size_t i = 0, length = 1 + rng() % 300; i < length; ++i) input.push_back(input[from + i]);
        continue;
      }
      const size_t length = shape == 0   ? 1 + rng() % 6
                            : shape == 1 ? 1 + rng() % 300
                            : shape == 2 ? (rng() % 3 == 0 ? 240 + rng() % 40 : 1 + rng() % 4)
                                         : (rng() % 4 == 0 ? 1 + rng() % 40 : 1);
      input.insert(input.end(), length, static_cast<uint8_t>(rng() % alphabet));
    }
    input.resize(n);
    ASSERT_EQ(test::Compress(input), ReferenceGreedy(input));
  }
}

}  // namespace
}  // namespace varnel
