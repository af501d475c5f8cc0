#include "codec/compress.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "codec/encoder_state.h"

namespace varnel {
namespace {

int ClampSize(int64_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

// Links every position to the previous one of the same byte pair. False when the links cannot
// be created.
bool BuildChains(EncoderState& s, const uint8_t* input, int n) {
  try {
    s.chainPrev.resize(static_cast<size_t>(n - 1));
    s.chainNext.resize(static_cast<size_t>(n - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (++s.stamp == 0) {
    for (auto& c : s.chains) c.stamp = 0;
    s.stamp = 1;
  }
  const uint32_t stamp = s.stamp;
  EncoderState::PairChain* chains = s.chains.data();
  int32_t* prev = s.chainPrev.data();
  for (int i = 0; i + 1 < n; ++i) {
    EncoderState::PairChain& c = chains[PairAt(input, i)];
    if (c.stamp != stamp) {
      c.stamp = stamp;
      c.head = i;
      prev[i] = -1;
    } else {
      prev[i] = c.tail;
    }
    c.tail = i;
  }
  s.chainNextBuilt = false;
  return true;
}

void BuildNextLinks(EncoderState& s, int n) {
  int32_t* next = s.chainNext.data();
  const int32_t* prev = s.chainPrev.data();
  std::fill(next, next + (n - 1), -1);
  for (int i = 0; i + 1 < n; ++i)
    if (prev[i] >= 0) next[prev[i]] = i;
  s.chainNextBuilt = true;
}

// The oldest position in the window whose next `maxLength` bytes equal those at `position`
// (for two bytes: only within 256). One exists: the newest-first walk has seen it.
int OldestFullMatch(EncoderState& s, const uint8_t* input, int n, int position, int maxLength) {
  if (!s.chainNextBuilt) BuildNextLinks(s, n);
  const int windowStart = position - kLongReach > 0 ? position - kLongReach : 0;
  const int32_t* next = s.chainNext.data();
  EncoderState::PairChain& chain = s.chains[PairAt(input, position)];
  int node = chain.head;
  while (node < windowStart) node = next[node];
  chain.head = node;  // positions behind the window never come back into it
  const uint8_t* here = input + position;
  for (; node >= 0 && node < position; node = next[node]) {
    if (maxLength == 2 && position - node > kShortReach) continue;
    const uint8_t* there = input + node;
    if (there[maxLength - 1] == here[maxLength - 1] && MatchLength(there, here, 2, maxLength) == maxLength)
      return node;
  }
  return -1;
}

// The match the greedy coder takes at `position` (which has a byte pair): its length (0 for
// none) and distance. Walking the pair's chain from the newest position, a candidate counts only
// when it is longer than the best so far, so equally long older ones lose; the byte just past the
// best length rules most candidates out.
void GreedyMatch(EncoderState& s, const uint8_t* input, int n, int position, int* length, int* distance) {
  const int windowStart = position - kLongReach > 0 ? position - kLongReach : 0;
  const int maxLength = position + kMaxCopy > n ? n - position : kMaxCopy;
  const int32_t* prev = s.chainPrev.data();
  const uint8_t* here = input + position;
  int best = -1, bestLength = 0;
  int beat = 1;  // a candidate must be longer than this
  for (int node = prev[position]; node >= windowStart; node = prev[node]) {
    const uint8_t* there = input + node;
    if (beat >= 2 && there[beat] != here[beat]) continue;
    int l = MatchLength(there, here, 2, maxLength);
    if (l <= beat) continue;
    if (l == 2 && position - node > kShortReach) {
      beat = 2;  // every older pair is too far as well: only longer matches count now
      continue;
    }
    best = node;
    bestLength = beat = l;
    if (bestLength == maxLength) {
      best = OldestFullMatch(s, input, n, position, maxLength);
      break;
    }
  }
  *length = bestLength;
  *distance = position - best;
}

}  // namespace

std::unique_ptr<EncoderState> MakeEncoderState() { return std::make_unique<EncoderState>(); }

int CompressTiny(const uint8_t* input, int n, uint8_t* output, int capacity) {
  StreamWriter w(output, capacity);
  if (n == 1) w.Literal(input[0]);
  w.End();
  return ClampSize(w.size());
}

// At every position the longest earlier match in the window; among equally long ones the
// nearest, except that a match as long as a copy can be (256, or what is left of the input)
// comes from the oldest position that has it. Two-byte matches count only within 256 bytes.
int CompressStructure(EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  if (n < 0) return 0;
  if (n < 2) return CompressTiny(input, n, output, capacity);
  if (!BuildChains(s, input, n)) return 0;

  StreamWriter w(output, capacity);
  w.Literal(input[0]);
  int position = 1;
  while (position < n) {
    int length = 0;
    int distance = 0;
    if (position < n - 1) GreedyMatch(s, input, n, position, &length, &distance);
    if (length == 0) {
      w.Literal(input[position]);
      ++position;
      continue;
    }
    if (length <= 5 && distance <= kShortReach) {
      w.ShortCopy(length, distance);
    } else if (length <= 9) {
      w.LongCopy(length, distance);
    } else {
      w.LongCopy3(length, distance);
    }
    position += length;
  }
  w.End();
  return ClampSize(w.size());
}

}  // namespace varnel
