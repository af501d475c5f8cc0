#include "codec/compress.h"

#include <climits>
#include <cstring>
#include <new>

#include "codec/encoder_state.h"

namespace varnel {
namespace {

int ClampSize(int64_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

// Length of the common prefix of a and b, at least `from` (already known to match), below `limit`.
inline int MatchLength(const uint8_t* a, const uint8_t* b, int from, int limit) {
  int length = from;
  while (length + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (x != y) return length + (__builtin_ctzll(x ^ y) >> 3);
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// Builds every pair's chain of positions, oldest first. False when the nodes cannot be created.
bool BuildChains(EncoderState& s, const uint8_t* input, int n) {
  try {
    s.chainNext.resize(static_cast<size_t>(n - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* head = s.chainHead.data();
  int32_t* tail = s.chainTail.data();
  int32_t* next = s.chainNext.data();
  // Only the pairs present in this input are touched, so the tables need no full clear.
  for (int i = 0; i + 1 < n; ++i) head[PairAt(input, i)] = -1;
  for (int i = 0; i + 1 < n; ++i) {
    uint32_t pair = PairAt(input, i);
    next[i] = -1;
    if (head[pair] < 0) {
      head[pair] = i;
    } else {
      next[tail[pair]] = i;
    }
    tail[pair] = i;
  }
  return true;
}

}  // namespace

std::unique_ptr<EncoderState> MakeEncoderState() { return std::make_unique<EncoderState>(); }

int CompressTiny(const uint8_t* input, int n, uint8_t* output, int capacity) {
  StreamWriter w(output, capacity);
  if (n == 1) w.Literal(input[0]);
  w.End();
  return ClampSize(w.size());
}

int CompressStructure(EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  if (n < 0) return 0;
  if (n < 2) return CompressTiny(input, n, output, capacity);
  if (!BuildChains(s, input, n)) return 0;
  int32_t* head = s.chainHead.data();
  const int32_t* next = s.chainNext.data();

  StreamWriter w(output, capacity);
  w.Literal(input[0]);
  int position = 1;
  while (position < n) {
    int best = position;
    int bestLength = 0;
    if (position < n - 1) {
      int windowStart = position - kLongReach > 0 ? position - kLongReach : 0;
      int maxLength = position + kMaxCopy > n ? n - position : kMaxCopy;
      uint32_t pair = PairAt(input, position);
      // Drop the positions that have left the window; the chain always holds `position` itself.
      int node = head[pair];
      while (node < windowStart) node = next[node];
      head[pair] = node;
      const uint8_t* here = input + position;
      for (; node < position; node = next[node]) {
        const uint8_t* there = input + node;
        // A candidate that cannot reach bestLength changes nothing.
        if (bestLength > 2 && there[bestLength - 1] != here[bestLength - 1]) continue;
        int length = MatchLength(there, here, 2, maxLength);
        if (length == 2 && position - node > kShortReach) continue;
        if (length >= bestLength) {
          best = node;
          bestLength = length;
          if (length == maxLength) break;
        }
      }
    }
    if (best == position) {
      w.Literal(input[position]);
      ++position;
      continue;
    }
    int distance = position - best;
    if (bestLength <= 5 && distance <= kShortReach) {
      w.ShortCopy(bestLength, distance);
    } else if (bestLength <= 9) {
      w.LongCopy(bestLength, distance);
    } else {
      w.LongCopy3(bestLength, distance);
    }
    position += bestLength;
  }
  w.End();
  return ClampSize(w.size());
}

}  // namespace varnel
