// Smallest stream by dynamic programming over input positions.
//
// Every token form has a fixed cost in bits, so the cheapest coding of input[p, n) depends only
// on p: cost[p] = min over the tokens t that fit at p of bits(t) + cost[p + length(t)]. The
// tokens at p need only two facts: the longest match within 8192 bytes (every shorter length at
// the same distance is a match too) and the longest within 256 bytes, for short copies.

#include <algorithm>
#include <climits>
#include <new>

#include "codec/compress.h"
#include "codec/encoder_state.h"

namespace varnel {
namespace {

// Bits of each token: flags plus data bytes.
constexpr uint32_t kLiteralBits = 1 + 8;
constexpr uint32_t kShortBits = 4 + 8;       // 2..5 bytes within 256
constexpr uint32_t kLongBits = 2 + 16;       // 3..9 bytes within 8192
constexpr uint32_t kLongThreeBits = 2 + 24;  // 10..256 bytes within 8192 (shorter never pays)
constexpr int kLongMax = 9;
constexpr uint16_t kShortChoice = 0x8000;
constexpr int kBlock = 16;  // cost minima are kept per block of positions

// Least cost[q] for q in [from, to], and the largest q that has it; every cost[q] with q > p is
// final, and so is least[b] for every block b lying wholly above p.
struct RangeLeast {
  const uint32_t* cost;
  const uint32_t* least;

  uint32_t Find(int from, int to, int* at) const {
    uint32_t best = UINT32_MAX;
    int where = to;
    int q = to;
    // Partial block at the top, whole blocks, then the partial block at the bottom, each
    // scanned downwards so that ties keep the longest copy.
    for (; q >= from && (q + 1) % kBlock != 0; --q) {
      if (cost[q] < best) best = cost[q], where = q;
    }
    for (; q - kBlock + 1 >= from; q -= kBlock) {
      if (least[q / kBlock] < best) {
        best = least[q / kBlock];
        for (int r = q; r > q - kBlock; --r)
          if (cost[r] == best) {
            where = r;
            break;
          }
      }
    }
    for (; q >= from; --q) {
      if (cost[q] < best) best = cost[q], where = q;
    }
    *at = where;
    return best;
  }
};

void ChooseTokens(EncoderState& s, int n) {
  uint32_t* cost = s.cost.data();
  uint32_t* least = s.blockLeast.data();
  std::fill(s.blockLeast.begin(), s.blockLeast.end(), UINT32_MAX);
  const RangeLeast range{cost, least};
  cost[n] = 0;
  least[n / kBlock] = 0;
  for (int p = n - 1; p >= 1; --p) {
    uint32_t best = kLiteralBits + cost[p + 1];
    uint16_t choice = 1;
    for (int length = 2; length <= s.nearLength[p]; ++length) {
      uint32_t c = kShortBits + cost[p + length];
      if (c < best) {
        best = c;
        choice = static_cast<uint16_t>(kShortChoice | length);
      }
    }
    const int far = s.farLength[p];
    for (int length = 3; length <= std::min(far, kLongMax); ++length) {
      uint32_t c = kLongBits + cost[p + length];
      if (c < best) {
        best = c;
        choice = static_cast<uint16_t>(length);
      }
    }
    if (far > kLongMax) {
      int end;
      uint32_t c = kLongThreeBits + range.Find(p + kLongMax + 1, p + far, &end);
      if (c < best) {
        best = c;
        choice = static_cast<uint16_t>(end - p);
      }
    }
    cost[p] = best;
    least[p / kBlock] = std::min(least[p / kBlock], best);
    s.choice[p] = choice;
  }
}

}  // namespace

int CompressStructureOptimal(EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  if (n < 0) return 0;
  if (n < 2) return CompressTiny(input, n, output, capacity);
  // The greedy stream's size is the one to beat.
  const int greedy = CompressStructure(s, input, n, nullptr, 0);
  if (greedy == 0 || !FindMatches(s, input, n)) return 0;
  try {
    s.cost.resize(static_cast<size_t>(n) + 1);
    s.choice.resize(static_cast<size_t>(n) + 1);
    s.blockLeast.resize(static_cast<size_t>(n) / kBlock + 1);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ChooseTokens(s, n);

  StreamWriter w(output, capacity);
  w.Literal(input[0]);  // nothing precedes the first byte
  for (int p = 1; p < n;) {
    const uint16_t choice = s.choice[p];
    const int length = choice & 0x1FF;
    if (choice == 1) {
      w.Literal(input[p]);
    } else if (choice & kShortChoice) {
      w.ShortCopy(length, s.nearDistance[p]);
    } else if (length <= kLongMax) {
      w.LongCopy(length, s.farDistance[p]);
    } else {
      w.LongCopy3(length, s.farDistance[p]);
    }
    p += length;
  }
  w.End();
  // The costs count bits, but control words round them up to whole words: by a byte or two the
  // greedy stream can come out smaller. Keep whichever is smaller.
  if (greedy < w.size()) return CompressStructure(s, input, n, output, capacity);
  return static_cast<int>(w.size());
}

}  // namespace varnel
