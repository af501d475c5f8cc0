// Smallest stream by dynamic programming over input positions.
//
// Every token form has a fixed cost in bits, so the cheapest coding of input[p, n) depends only
// on p: cost[p] = min over the tokens t that fit at p of bits(t) + cost[p + length(t)]. The
// tokens at p need only two facts: the longest match within 8192 bytes (every shorter length at
// the same distance is a match too) and the longest within 256 bytes, for short copies.

#include <algorithm>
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
constexpr uint32_t kEndBits = 2 + 24;        // the end marker
constexpr int kLongMax = 9;
constexpr uint16_t kShortChoice = 0x8000;

// The three-byte form costs the same for every length from 10 to the longest match, so at p it
// needs the least cost[q] over q in [p + 10, p + far]. As p goes down the range's lower end goes
// down one by one while its upper end jumps about: the positions from the lower end whose cost is
// below that of every position before them (the successive minima) answer any upper end, the
// last of them not beyond it. They form a stack, the lowest position on top.
class SuccessiveMinima {
 public:
  void Reset(size_t n) {
    stack_.clear();
    stack_.reserve(n);
    hint_ = 0;
  }
  // Makes q (below every position so far) the lower end.
  void Lower(int q, const uint32_t* cost) {
    while (!stack_.empty() && cost[stack_.back()] >= cost[q]) stack_.pop_back();
    stack_.push_back(q);
  }
  // The position of the least cost from the lower end up to `upper`.
  int Least(int upper) {
    // stack_ holds positions in decreasing order; the first one not beyond `upper` is the answer.
    // The upper end mostly moves by a step or two from one position to the next: first look
    // near the last answer.
    const int32_t* data = stack_.data();
    size_t i = std::min(hint_, stack_.size() - 1);
    for (int step = 0; step < 4; ++step) {
      if (data[i] > upper) {
        ++i;  // the answer lies further on
      } else if (i > 0 && data[i - 1] <= upper) {
        --i;
      } else {
        hint_ = i;
        return data[i];
      }
    }
    // Its positions are distinct and the range spans at most 256 of them, so only the last 256
    // entries need a look; a search without branches, as which way it goes is as good as random.
    size_t count = std::min(stack_.size(), static_cast<size_t>(kMaxCopy));
    const int32_t* base = data + (stack_.size() - count);
    while (count > 1) {
      const size_t half = count / 2;
      base = base[half] > upper ? base + half : base;
      count -= half;
    }
    base += *base > upper ? 1 : 0;
    hint_ = static_cast<size_t>(base - data);
    return *base;
  }

 private:
  std::vector<int32_t> stack_;
  size_t hint_ = 0;
};

void ChooseTokens(EncoderState& s, SuccessiveMinima& minima, int n) {
  uint32_t* cost = s.cost.data();
  cost[n] = 0;
  for (int p = n - 1; p >= 1; --p) {
    if (p + kLongMax + 1 <= n) minima.Lower(p + kLongMax + 1, cost);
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
      const int end = minima.Least(p + far);
      const uint32_t c = kLongThreeBits + cost[end];
      if (c < best) {
        best = c;
        choice = static_cast<uint16_t>(end - p);
      }
    }
    cost[p] = best;
    s.choice[p] = choice;
  }
}

}  // namespace

int CompressStructureOptimal(EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  if (n < 0) return 0;
  if (n < 2) return CompressTiny(input, n, output, capacity);
  if (!FindMatches(s, input, n)) return 0;
  SuccessiveMinima minima;
  try {
    s.cost.resize(static_cast<size_t>(n) + 1);
    s.choice.resize(static_cast<size_t>(n) + 1);
    minima.Reset(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ChooseTokens(s, minima, n);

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
  // greedy stream can come out smaller. Keep whichever is smaller. No stream takes fewer bytes
  // than its bits fill, and no parse fewer bits than this one: when this stream is no larger
  // than that, the greedy one cannot be smaller.
  const int64_t bits = int64_t{kLiteralBits} + s.cost[1] + kEndBits;
  if (w.size() * 8 < bits + 8) return static_cast<int>(w.size());
  const int greedy = CompressStructure(s, input, n, nullptr, 0);
  if (greedy > 0 && greedy < w.size()) return CompressStructure(s, input, n, output, capacity);
  return static_cast<int>(w.size());
}

}  // namespace varnel
