// Smallest stream by dynamic programming over input positions.
//
// Every token form has a fixed cost in bits, so the cheapest coding of input[p, n) depends only
// on p: cost[p] = min over the tokens t that fit at p of bits(t) + cost[p + length(t)]. The
// tokens at p need only two facts: the longest match within 8192 bytes (every shorter length at
// the same distance is a match too) and the longest within 256 bytes, for short copies.

#include <algorithm>
#include <cstring>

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

// The cheapest coding of input[p, n) never costs less than that of input[p + 1, n): the token
// at p, made one byte shorter at the same distance (or one or two literals in place of a copy
// of two or three), codes input[p + 1, n) with what follows it for no more. So among the lengths
// a token form can take at p the longest costs least, and of the lengths that cost as little the
// shortest is taken (as a search over every length would, in order). The costs of positions from
// the top down fall in steps: `level` numbers the steps (0 at n) and `low` holds each step's
// lowest position, so the shortest length at p with the least cost is
// max(shortest, low[level[p + longest]] - p). (While p is being chosen, low holds the lowest
// position above p; a step that goes on below p gives the shortest form either way.)
//
// cost[p] holds the bits times four plus the form chosen, so the least of the forms' values is
// the least cost and, of equal costs, the first form in this order (as comparing them in turn
// would choose).
enum Form : uint32_t { kLiteral, kShort, kLong, kLongThree };
constexpr uint32_t Bits(uint32_t packed) { return packed >> 2; }
constexpr Form FormOf(uint32_t packed) { return static_cast<Form>(packed & 3); }
// The value of taking `form` of `bits` at p when the rest costs `rest` (a packed cost).
constexpr uint32_t Take(uint32_t rest, uint32_t bits, Form form) { return (rest & ~3u) + (bits << 2) + form; }

void ChooseTokens(EncoderState& s, int n) {
  uint32_t* cost = s.cost.data();
  const MatchFacts* matches = s.matches.data();
  // The trees are no longer needed once the matches are known.
  int32_t* level = s.tree.data();
  int32_t* low = s.tree.data() + n + 1;
  cost[n] = 0;
  level[n] = 0;
  low[0] = n;
  uint32_t next = 0;  // cost[p + 1], kept out of memory: each position waits for the last
  int step = 0;       // level[p + 1]
  int target = -1;    // where the three-byte copies chosen at p + 1, p + 2, ... end
  int streak = 0;     // how many of those in a row
  const int32_t* deep = s.deepRuns.data();
  int run = static_cast<int>(s.deepRuns.size() / 2) - 1;  // the last run starting at or below p
  for (int p = n - 1; p >= 1; --p) {
    if (streak >= kLongMax) {
      // The nine positions above p all cost cost[target] plus a three-byte copy. Then so does
      // every position below whose longest copy ends at target too: any other token costs more
      // than that on top of one of those nine. Inside long runs that is most positions.
      // (Those nine end at target from at least ten bytes before it, so any such copy is long.)
      // Where the match finder filled a run's deep positions, it tells how far that goes.
      while (run >= 0 && deep[2 * run] > p) --run;
      int q = p;
      if (run >= 0 && deep[2 * run + 1] >= p && deep[2 * run + 1] + kLongRun == target)
        q = std::max(deep[2 * run], target - kMaxCopy) - 1;
      while (q >= 1 && matches[q].farLength == target - q) --q;
      if (q < p) {
        std::fill(cost + q + 1, cost + p + 1, next);
        std::fill(level + q + 1, level + p + 1, step);
        low[step] = q + 1;
        p = q + 1;
        streak = 0;
        continue;
      }
    }
    const MatchFacts m = matches[p];
    const int near = m.nearLength, far = m.farLength;
    if (far < 3 && near < 2) {
      // Only a literal fits (most positions of data that does not compress).
      const uint32_t best = Take(next, kLiteralBits, kLiteral);
      cost[p] = best;
      streak = 1;
      target = -2;
      ++step;  // a literal always costs more than what follows it
      next = best;
      level[p] = step;
      low[step] = p;
      continue;
    }
    // Else every form is weighed, those that do not fit at p as never cheaper (their costs are
    // read all the same, from positions at or above p).
    const uint32_t literal = Take(next, kLiteralBits, kLiteral);
    const uint32_t shortRest = cost[p + near], longRest = cost[p + std::min(far, kLongMax)], threeRest = cost[p + far];
    const uint32_t shortCopy = near >= 2 ? Take(shortRest, kShortBits, kShort) : UINT32_MAX;
    const uint32_t longCopy = far >= 3 ? Take(longRest, kLongBits, kLong) : UINT32_MAX;
    const uint32_t longThree = far > kLongMax ? Take(threeRest, kLongThreeBits, kLongThree) : UINT32_MAX;
    const uint32_t best = std::min(std::min(literal, shortCopy), std::min(longCopy, longThree));
    cost[p] = best;
    const int ends = FormOf(best) == kLongThree ? p + far : -2;
    streak = ends == target && ends >= 0 ? streak + 1 : 1;
    target = ends;
    step += Bits(best) != Bits(next) ? 1 : 0;
    next = best;
    level[p] = step;
    low[step] = p;
  }
}

// Whether `length` bytes from `distance` back repeat those at p (as the decoder copies them, one
// by one, also where the two overlap).
bool Repeats(const uint8_t* input, int p, int distance, int length) {
  return distance >= 1 && distance <= p && std::memcmp(input + p - distance, input + p, static_cast<size_t>(length)) == 0;
}

// Writes the chosen tokens; returns the stream's size, or -1 should a copy not repeat the bytes it
// stands for (every copy is compared before it is written: a stream that decodes wrongly would
// go unnoticed into the image).
int64_t WriteTokens(const EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  const int32_t* level = s.tree.data();
  const int32_t* low = s.tree.data() + n + 1;
  auto shortest = [&](int p, int least, int longest) { return std::max(least, low[level[p + longest]] - p); };
  StreamWriter w(output, capacity);
  w.Literal(input[0]);  // nothing precedes the first byte
  for (int p = 1; p < n;) {
    const MatchFacts& m = s.matches[p];
    int length = 1;
    switch (FormOf(s.cost[p])) {
      case kLiteral:
        // And the literals after it, in one go.
        while (p + length < n && FormOf(s.cost[p + length]) == kLiteral) ++length;
        w.Literals(input + p, length);
        break;
      case kShort:
        length = shortest(p, 2, m.nearLength);
        if (!Repeats(input, p, m.nearDistance, length)) return -1;
        w.ShortCopy(length, m.nearDistance);
        break;
      case kLong:
        length = shortest(p, 3, std::min<int>(m.farLength, kLongMax));
        if (!Repeats(input, p, m.farDistance, length)) return -1;
        w.LongCopy(length, m.farDistance);
        break;
      default:
        length = shortest(p, kLongMax + 1, m.farLength);
        if (!Repeats(input, p, m.farDistance, length)) return -1;
        w.LongCopy3(length, m.farDistance);
        break;
    }
    p += length;
  }
  w.End();
  return w.size();
}

// What a StreamWriter would write, counted: a control word for every 16 flags and the data bytes.
// The end marker's word is always written: when its flags fill a word, one of padding follows.
struct StreamSize {
  int64_t flags = 0, data = 0;
  void Literals(int count) {
    flags += count;
    data += count;
  }
  void ShortCopy() {
    flags += 4;
    data += 1;
  }
  void LongCopy() {
    flags += 2;
    data += 2;
  }
  void LongCopy3() {
    flags += 2;
    data += 3;
  }
  int64_t End() {
    flags += 2;
    data += 3;
    return 2 * (flags / 16 + 1) + data;
  }
};

bool GreedyTakesLiteral(const MatchFacts& m) { return m.farLength == 0 || (m.farLength == 2 && m.nearLength < 2); }

}  // namespace

int64_t GreedyStreamSize(const EncoderState& s, const uint8_t* input, int n) {
  StreamSize w;
  w.Literals(1);
  for (int p = 1; p < n;) {
    const MatchFacts& m = s.matches[p];
    const int length = m.farLength;
    if (GreedyTakesLiteral(m)) {
      int count = 1;
      while (p + count < n && GreedyTakesLiteral(s.matches[p + count])) ++count;
      w.Literals(count);
      p += count;
      continue;
    }
    bool nearby = m.nearLength >= length;
    if (nearby && length >= 3 && length == n - p) {
      // As long as a copy can be here: the oldest position with it is taken.
      const int from = std::max(0, p - kLongReach);
      int oldest = from;
      while (std::memcmp(input + oldest, input + p, static_cast<size_t>(length)) != 0) ++oldest;
      nearby = p - oldest <= kShortReach;
    }
    if (length <= 5 && nearby) {
      w.ShortCopy();
    } else if (length <= kLongMax) {
      w.LongCopy();
    } else {
      w.LongCopy3();
    }
    p += length;
  }
  return w.End();
}

int CompressStructureOptimal(EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  if (n < 0) return 0;
  if (n < 2) return CompressTiny(input, n, output, capacity);
  if (!FindMatches(s, input, n)) return 0;
  ChooseTokens(s, n);
  const int64_t size = WriteTokens(s, input, n, output, capacity);
  if (size < 0) {
    ++s.optimalFallbacks;
    return CompressStructure(s, input, n, output, capacity);
  }
  // The costs count bits, but control words round them up to whole words: by a byte or two the
  // greedy stream can come out smaller. Keep whichever is smaller. No stream takes fewer bytes
  // than its bits fill, and no parse fewer bits than this one: when this stream is no larger
  // than that, the greedy one cannot be smaller. Else the matches found tell the greedy
  // stream's size without running the greedy coder.
  const int64_t bits = int64_t{kLiteralBits} + Bits(s.cost[1]) + kEndBits;
  if (size * 8 >= bits + 8 && GreedyStreamSize(s, input, n) < size) {
    const int greedy = CompressStructure(s, input, n, output, capacity);
    if (greedy > 0) return greedy;
    return static_cast<int>(WriteTokens(s, input, n, output, capacity));
  }
  return static_cast<int>(size);
}

}  // namespace varnel
