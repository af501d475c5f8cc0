// Smallest stream by dynamic programming over input positions.
//
// Every copy form has a fixed cost, so the cheapest coding of input[p, n) depends only on p:
// cost[p] = min over the tokens t that fit at p of bits(t) + cost[p + length(t)]. The tokens at
// p need only two facts: the longest match within 8192 bytes (any shorter length at the same
// distance is a match too) and the longest match within 256 bytes (for short copies). Both come
// exactly from a binary tree of suffixes per byte pair, newest at the root: the descent meets
// the nearest match of every length.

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
constexpr uint32_t kLongThreeBits = 2 + 24;  // up to 256 bytes within 8192
constexpr int kShortMax = 5;
constexpr int kLongMax = 9;
constexpr uint16_t kShortChoice = 0x8000;

inline int CommonLength(const uint8_t* a, const uint8_t* b, int from, int limit) {
  int length = from;
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

bool Allocate(EncoderState& s, int n) {
  try {
    size_t size = static_cast<size_t>(n) + 1;
    s.treeLeft.resize(size);
    s.treeRight.resize(size);
    s.farLength.resize(size);
    s.farDistance.resize(size);
    s.nearLength.resize(size);
    s.nearDistance.resize(size);
    s.cost.resize(size);
    s.choice.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// For every position: the longest match within 8192 bytes and the longest within 256 (capped at
// a short copy's 5 bytes), with their distances.
void FindMatches(EncoderState& s, const uint8_t* input, int n) {
  int32_t* head = s.chainHead.data();
  int32_t* left = s.treeLeft.data();
  int32_t* right = s.treeRight.data();
  for (int i = 0; i + 1 < n; ++i) head[PairAt(input, i)] = -1;

  for (int p = 0; p < n; ++p) {
    s.farLength[p] = 0;
    s.nearLength[p] = 0;
    if (p + 1 >= n) continue;
    const int limit = std::min(kMaxCopy, n - p);
    const uint8_t* here = input + p;
    uint32_t pair = PairAt(input, p);
    int node = head[pair];
    head[pair] = p;
    // p becomes the root; older nodes are split into those below and above it.
    int32_t* below = &left[p];
    int32_t* above = &right[p];
    int belowLength = 0, aboveLength = 0;  // common prefix with the nearest node on each side
    int best = 1;
    for (;;) {
      if (node < 0 || p - node > kLongReach) {
        *below = -1;
        *above = -1;
        break;
      }
      const uint8_t* there = input + node;
      int length = std::min(belowLength, aboveLength);
      if (there[length] == here[length]) {
        length = CommonLength(there, here, length + 1, limit);
        if (length > best) {
          best = length;
          int distance = p - node;
          s.farLength[p] = static_cast<uint16_t>(length);
          s.farDistance[p] = static_cast<uint16_t>(distance);
          if (distance <= kShortReach) {
            s.nearLength[p] = static_cast<uint16_t>(std::min(length, kShortMax));
            s.nearDistance[p] = static_cast<uint16_t>(distance);
          }
        }
        if (length == limit) {
          // Equal as far as any copy reaches: p replaces the older node.
          *below = left[node];
          *above = right[node];
          break;
        }
      }
      if (there[length] < here[length]) {
        *below = node;
        below = &right[node];
        node = *below;
        belowLength = length;
      } else {
        *above = node;
        above = &left[node];
        node = *above;
        aboveLength = length;
      }
    }
  }
}

// cost[p] and the token that achieves it, from the end backwards.
void ChooseTokens(EncoderState& s, int n) {
  uint32_t* cost = s.cost.data();
  cost[n] = 0;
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
      // The three-byte form costs the same for every length: find the cheapest end first.
      const uint32_t* ends = cost + p;
      uint32_t least = ends[kLongMax + 1];
      for (int length = kLongMax + 2; length <= far; ++length) least = std::min(least, ends[length]);
      if (kLongThreeBits + least < best) {
        best = kLongThreeBits + least;
        for (int length = far; length > kLongMax; --length) {
          if (ends[length] == least) {
            choice = static_cast<uint16_t>(length);
            break;
          }
        }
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
  if (!Allocate(s, n)) return 0;
  FindMatches(s, input, n);
  ChooseTokens(s, n);

  StreamWriter w(output, capacity);
  w.Literal(input[0]);  // nothing precedes the first byte
  for (int p = 1; p < n;) {
    uint16_t choice = s.choice[p];
    int length = choice & 0x1FF;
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
  const int64_t size = w.size();

  // The costs count bits; control words round them up to 16, so by a byte or two the greedy
  // stream can come out smaller. Keep whichever is smaller.
  int greedy = CompressStructure(s, input, n, nullptr, 0);
  if (greedy == 0) return 0;
  if (greedy < size) return CompressStructure(s, input, n, output, capacity);
  return static_cast<int>(size);
}

}  // namespace varnel
