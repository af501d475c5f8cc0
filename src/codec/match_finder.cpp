// Longest matches for every position, from one binary tree of suffixes per byte pair.
//
// Each tree orders its positions by the bytes that follow them (compared up to the longest copy)
// and keeps the newest position at the root, every node newer than the nodes below it. Searching
// for the current position walks from the root towards where it belongs; every node whose match
// is longer than all before it is the nearest position with that length, since a nearer one
// would lie above it on the same walk. The walk also re-roots the tree at the current position.
// Nodes more than 8192 back end a walk: everything below them is older still.

#include <algorithm>
#include <new>

#include "codec/encoder_state.h"

namespace varnel {

bool FindMatches(EncoderState& s, const uint8_t* input, int n) {
  try {
    size_t size = static_cast<size_t>(n) + 1;
    s.treeLeft.resize(size);
    s.treeRight.resize(size);
    s.farLength.resize(size);
    s.farDistance.resize(size);
    s.nearLength.resize(size);
    s.nearDistance.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* root = s.treeRoot.data();
  int32_t* left = s.treeLeft.data();
  int32_t* right = s.treeRight.data();
  uint16_t* farLength = s.farLength.data();
  uint16_t* farDistance = s.farDistance.data();
  uint16_t* nearLength = s.nearLength.data();
  uint16_t* nearDistance = s.nearDistance.data();
  for (int i = 0; i + 1 < n; ++i) root[PairAt(input, i)] = -1;

  for (int p = 0; p < n; ++p) {
    farLength[p] = 0;
    farDistance[p] = 0;
    nearLength[p] = 0;
    nearDistance[p] = 0;
    if (p + 1 >= n) continue;
    const int limit = std::min(kMaxCopy, n - p);
    const uint8_t* here = input + p;
    uint32_t pair = PairAt(input, p);
    int node = root[pair];
    root[pair] = p;
    // Older nodes are split into those that sort below p and those above it.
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
        length = MatchLength(there, here, length + 1, limit);
        if (length > best) {
          best = length;
          int distance = p - node;
          farLength[p] = static_cast<uint16_t>(length);
          farDistance[p] = static_cast<uint16_t>(distance);
          if (distance <= kShortReach) {
            nearLength[p] = static_cast<uint16_t>(std::min(length, 5));
            nearDistance[p] = static_cast<uint16_t>(distance);
          }
        }
        if (length == limit) {
          // Equal as far as any copy reaches: p takes the older node's place.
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
  return true;
}

}  // namespace varnel
