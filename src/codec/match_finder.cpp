// Longest matches for every position, from one binary tree of suffixes per byte pair.
//
// Each tree orders its positions by the bytes that follow them (compared up to the longest copy)
// and keeps the newest position at the root, every node newer than the nodes below it. Searching
// for the current position walks from the root towards where it belongs; every node whose match
// is longer than all before it is the nearest position with that length, since a nearer one
// would lie above it on the same walk. The walk also re-roots the tree at the current position.
// Nodes more than 8192 back end a walk: everything below them is older still.
//
// Runs of one byte make those trees deep: the positions of a run sort by how much of the run is
// left, so each new one walks past most of an earlier run. Positions deep inside a long run (the
// byte before is the same and kLongRun or more are left) are therefore kept out of the trees, and
// are done at the run's start. Take p with `left` bytes of its run of c to go, then x. An earlier
// position inside a run of c matches p as far as the shorter of what is left of the two runs;
// only if that is the same do they go on, as far as the bytes after both runs agree. So:
//  - A position kept out gives a position with fewer than kLongRun left at most what that has
//    left, and so does the position of its own run that has as much left as the other, which is
//    nearer and in the trees (or is the position just before, at distance 1).
//  - A position with two to four bytes of its run left can match more than that only with a
//    position with as many left and the same byte after the run: those have a tree of their own,
//    much smaller than the pair's. Every other run gives at most what is left of it, and the newest
//    run of each length (ShortRuns) is the nearest to give that.
//  - Deep inside a run, distance 1 gives `left`. Longer needs an earlier run of c at least `left`
//    long (so a long one) and followed by x, from the position as far from its end as p is from
//    p's run end (the distance is that between the run ends). Long runs are chained by the byte
//    pair at their last byte; one walk along the chain, at the run start, gives for each length of
//    earlier run the most bytes in common after both runs, and from those the longest match at
//    every deep position.
//  - At the run start shorter runs count too: their positions are in the trees (ShortRuns for two
//    to four bytes), and a run that began before the window has the window's first position as
//    its best. For short copies an earlier run within 256 matches as far as the shorter run (at
//    least 5 bytes from a long one) from its first position, which is in the trees (or is the
//    window's first position).
// A search that would walk too many of those chains gives way to every position in the trees.

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "codec/encoder_state.h"

namespace varnel {
namespace {

struct Found {
  int length = 0;
  int distance = 0;
  int nearLength = 0;
  int nearDistance = 0;

  void Offer(int l, int d) {
    if (l > length) {
      length = l;
      distance = d;
    }
    if (d <= kShortReach && std::min(l, 5) > nearLength) {
      nearLength = std::min(l, 5);
      nearDistance = d;
    }
  }
};

// The tree of p (p + 2 <= n), given run[p]: that of its byte pair, except where a run of two to
// four bytes starts at p: then that of the run's byte, its length and the byte after it (or the
// input's end), hashed (a tree shared by a few keys is still in order, only larger).
inline uint32_t TreeSlot(const uint8_t* input, const uint16_t* run, int n, int p) {
  const int k = run[p];
  if (k < 2 || k >= kLongRun) return PairAt(input, p);
  const uint32_t after = p + k < n ? input[p + k] : 256;
  const uint32_t key = (input[p] * 3u + static_cast<uint32_t>(k - 2)) * 257u + after;
  return kPairCount + ((key * 0x9E3779B1u) >> (32 - kRunTreeBits));
}

// When no position of p's tree is in reach (p + 2 <= n), makes p its only node, as a walk would,
// and returns true: most positions of data that does not compress, at less than a walk's cost.
inline bool StartsTree(EncoderState& s, uint32_t slot, const uint8_t* input, int n, int p) {
  int32_t& root = s.treeRoot[slot];
  const int node = root - s.treeBase;
  if (node >= 0 && p - node <= kLongReach) return false;
  if (p + 2 < n) __builtin_prefetch(&s.treeRoot[PairAt(input, p + 1)]);
  root = p + s.treeBase;
  s.tree[2 * p] = -1;
  s.tree[2 * p + 1] = -1;
  return true;
}

// Walks the tree of p's byte pair (p + 2 <= n), offering every longer match found, and makes p
// the tree's root (the older nodes split into those sorting below and above it). Two positions
// starting runs of one byte match as far as the shorter run when their runs differ: `run` gives
// that without comparing the bytes.
void WalkTree(EncoderState& s, uint32_t slot, const uint16_t* run, const uint8_t* input, int n, int p, Found& found) {
  int32_t* root = s.treeRoot.data();
  if (p + 2 < n) __builtin_prefetch(&root[PairAt(input, p + 1)]);  // the next walk's (by pair), meanwhile
  int32_t* tree = s.tree.data();
  const int limit = std::min(kMaxCopy, n - p);
  const uint8_t* here = input + p;
  int node = root[slot] - s.treeBase;  // below 0: none in this input
  root[slot] = p + s.treeBase;
  int32_t* below = &tree[2 * p];      // where the next node found below p goes
  int32_t* above = &tree[2 * p + 1];  // and above it
  int belowLength = 0, aboveLength = 0;  // common prefix with the nearest node on each side
  int best = 1;
  const int runHere = run[p];
  for (;;) {
    if (node < 0 || p - node > kLongReach) {
      *below = -1;
      *above = -1;
      return;
    }
    const uint8_t* there = input + node;
    int length = std::min(belowLength, aboveLength);
    if (there[length] == here[length]) {
      // Both start runs of the same byte only if the node's second byte is that byte too (run[]
      // holds a long run's length at its last byte).
      if (runHere < 2 || there[1] != here[1]) {
        length = MatchLength(there, here, length + 1, limit);
      } else if (run[node] != runHere) {
        length = std::min<int>(run[node], runHere);
      } else {
        length = MatchLength(there, here, std::max(length + 1, runHere), limit);
      }
      if (length > best) {
        best = length;
        found.Offer(length, p - node);
      }
      if (length == limit) {
        // Equal as far as any copy reaches: p takes the older node's place.
        *below = tree[2 * node];
        *above = tree[2 * node + 1];
        return;
      }
    }
    if (there[length] < here[length]) {
      *below = node;
      below = &tree[2 * node + 1];
      node = *below;
      belowLength = length;
    } else {
      *above = node;
      above = &tree[2 * node];
      node = *above;
      aboveLength = length;
    }
  }
}

// The walk for p: none at all when its tree has no node in reach.
inline void Walk(EncoderState& s, const uint16_t* run, const uint8_t* input, int n, int p, Found& found) {
  const uint32_t slot = TreeSlot(input, run, n, p);
  if (!StartsTree(s, slot, input, n, p)) WalkTree(s, slot, run, input, n, p, found);
}

// The newest position where each byte's run of two, three or four bytes starts, for the
// positions whose walk does not meet them (see TreeSlot). For a position with at least k bytes of
// its byte ahead, the newest run of k is the nearest run to give k of them: a longer run's position
// with k bytes left starts a run of k too, and a newer one.
class ShortRuns {
 public:
  ShortRuns() { std::fill(newest_, newest_ + 256 * 3, -(1 << 30)); }

  // For p, at least `longest` (at most 4) bytes of c from p on: the nearest run of each length
  // up to that.
  void Offer(Found& f, int p, uint8_t c, int longest) const {
    for (int k = longest; k >= 2; --k) {
      const int q = newest_[c * 3 + k - 2];
      if (p - q <= kLongReach) f.Offer(k, p - q);
    }
  }
  // p, in the trees, starts a run of `length` bytes of c.
  void Add(int p, uint8_t c, int length) {
    if (length >= 2 && length < kLongRun) newest_[c * 3 + length - 2] = p;
  }

 private:
  int32_t newest_[256 * 3];
};

// What the walk for p, starting a run of two or more bytes, does not meet: the runs in other
// trees than p's (see TreeSlot), and the position before p when that is in the run too (deep
// inside a long run, it is in no tree).
void OfferRuns(ShortRuns& runs, const uint16_t* run, const uint8_t* input, int p, Found& f) {
  const int k = run[p];
  const uint8_t c = input[p];
  if (p >= 1 && input[p - 1] == c) f.Offer(k, 1);
  const int most = std::min(k, kLongRun - 1);  // the most the runs can give
  if (f.length < most || f.nearLength < most) runs.Offer(f, p, c, most);  // else they give nothing new
  runs.Add(p, c, k);
}

// The search for p (p + 2 <= n) among the positions before it.
[[gnu::always_inline]] inline void Search(EncoderState& s, ShortRuns& runs, const uint16_t* run, const uint8_t* input,
                                          int n, int p, Found& f) {
  Walk(s, run, input, n, p, f);
  if (run[p] >= 2) OfferRuns(runs, run, input, p, f);
}

// Makes every tree empty for an input of n bytes: roots are stored as positions plus a base, and
// the new base lies beyond every root stored so far.
void EmptyTrees(EncoderState& s, int n) {
  if (s.treeTop > INT32_MAX - n) {
    std::fill(s.treeRoot.begin(), s.treeRoot.end(), 0);
    s.treeTop = 1;
  }
  s.treeBase = s.treeTop;
  s.treeTop += n;
}

void Store(EncoderState& s, int p, const Found& f) {
  s.matches[p] = {static_cast<uint16_t>(f.length), static_cast<uint16_t>(f.distance),
                  static_cast<uint16_t>(f.nearLength), static_cast<uint16_t>(f.nearDistance)};
}

// Every position in the trees (for p in a run, run[p] as above).
void SearchEveryPosition(EncoderState& s, const uint16_t* run, const uint8_t* input, int n) {
  EmptyTrees(s, n);
  ShortRuns runs;
  for (int p = 0; p < n; ++p) {
    Found f;
    if (p + 1 < n) Search(s, runs, run, input, n, p, f);
    Store(s, p, f);
  }
}

constexpr int kEndBits = 12;  // run-end chains hash their byte pairs into 2^12 slots

inline uint32_t EndSlot(uint32_t pair) { return (pair * 0x9E3779B1u) >> (32 - kEndBits); }

// Eight 16-bit lanes: two match records, or eight run lengths, per store.
using Lanes = uint16_t __attribute__((vector_size(16)));

// matches[q] for q in [from, to], deep inside a run ending at `end` that no earlier run beats:
// the rest of the run (at most a copy's length) at distance 1, and five bytes at distance 1.
void FillDeep(MatchFacts* matches, int from, int to, int end) {
  static_assert(sizeof(MatchFacts) == 8);
  static_assert(kLongRun >= 5, "five bytes from the position before need five left");
  int q = from;
  const Lanes longest = {kMaxCopy, 1, 5, 1, kMaxCopy, 1, 5, 1};
  for (; q + 1 < std::min(to + 1, end - kMaxCopy); q += 2) std::memcpy(matches + q, &longest, 16);
  if (q < end - kMaxCopy && q <= to) {
    matches[q] = {kMaxCopy, 1, 5, 1};
    ++q;
  }
  const uint16_t left = static_cast<uint16_t>(end - q);
  Lanes v = {left, 1, 5, 1, static_cast<uint16_t>(left - 1), 1, 5, 1};
  const Lanes two = {2, 0, 0, 0, 2, 0, 0, 0};
  for (; q < to; q += 2) {
    std::memcpy(matches + q, &v, 16);
    v -= two;
  }
  if (q == to) matches[q] = {static_cast<uint16_t>(end - q), 1, 5, 1};
}

// Per length of an earlier long run, for the search at a run start: the most bytes after both
// runs in common and the distance between their ends.
struct Tail {
  int common, distance;
};

// Positions deep inside long runs kept out of the trees; false when the run-end chains got too
// long to walk. run: bytes from each position equal to it (at most kMaxCopy); at the last byte of
// a long run, once passed, the length of that run instead. endPrev: per last byte of a long run,
// the previous one whose byte pair hashes alike.
bool SearchAroundRuns(EncoderState& s, uint16_t* run, int32_t* endPrev, const uint8_t* input, int n) {
  int32_t endHead[1 << kEndBits];
  std::fill(endHead, endHead + (1 << kEndBits), -1);
  Tail tails[kMaxCopy + 1];
  EmptyTrees(s, n);
  int64_t budget = 16 * static_cast<int64_t>(n) + 1024;  // chain steps before giving way
  ShortRuns runs;
  int runStart = 0, runLast = -1;  // the first and last byte of the last long run

  for (int p = 0; p < n; ++p) {
    Found f;
    if (p + 1 >= n) {
      Store(s, p, f);
      continue;
    }
    const uint8_t c = input[p];
    if (run[p] < kLongRun) {
      Search(s, runs, run, input, n, p, f);
      Store(s, p, f);
      if (p == runLast) {
        const uint32_t slot = EndSlot(PairAt(input, p));
        endPrev[p] = endHead[slot];
        endHead[slot] = p;
        run[p] = static_cast<uint16_t>(std::min(p + 1 - runStart, kMaxCopy));
      }
      continue;
    }
    runStart = p;  // a long run starts (its deep positions are passed over)

    // A long run starts at p: its start and its deep positions.
    int end = p;
    while (run[end] == kMaxCopy) end += kMaxCopy - 1;
    end += run[end];
    runLast = end - 1;
    // Earlier long runs of c followed by the same byte, by their length (up to that of this run):
    // the most bytes after both runs in common and the distance between their ends.
    const int length = end - p;
    const int classes = std::min(length, kMaxCopy);
    bool anyTail = false;
    const int first = end < n ? endHead[EndSlot(PairAt(input, end - 1))] : -1;
    if (first >= 0 && end - 1 - first <= kLongReach) {
      for (int k = kLongRun; k <= classes; ++k) tails[k] = {0, 0};
      const int most = std::min(kMaxCopy - 2, n - end);
      const uint8_t* here = input + end;
      int beat = 0;  // the longest common part so far of runs at least as long as this one
      const uint32_t pair = PairAt(input, end - 1);
      for (int last = first; last >= 0; last = endPrev[last]) {
        const int distance = end - 1 - last;
        if (distance > kLongReach) break;
        if (--budget < 0) return false;
        if (PairAt(input, last) != pair) continue;
        const int k = std::min<int>(run[last], classes);
        const uint8_t* there = input + last + 1;
        Tail& t = tails[k];
        // Only a longer common part than all runs at least as long counts.
        const int floor = std::max(t.common, k == classes ? beat : 0);
        if (floor < most && there[floor] == here[floor]) {
          const int common = MatchLength(there, here, 1, most);
          if (common > t.common) {
            t.common = common;
            t.distance = distance;
            anyTail = true;
            if (k == classes) beat = common;
          }
        }
        if (beat == most) break;
      }
    }
    // Positions from p on, fewer bytes of the run left each: the earlier runs at least as long
    // as what is left match those bytes and then their common part.
    int farCommon = 0, farDistance = 0;
    auto longer = [&](int left) {  // the longest common part of the runs at least `left` long
      if (left > classes) return;
      const Tail& t = tails[left];
      if (t.common > farCommon) {
        farCommon = t.common;
        farDistance = t.distance;
      }
    };
    {
      // Run starts are in the trees; runs that began before the window are represented by the
      // window's first position (of the short copies, of the long ones).
      const int limit = std::min(kMaxCopy, n - p);
      Found g;
      Search(s, runs, run, input, n, p, g);
      for (int reach : {kShortReach, kLongReach}) {
        const int w = p - reach;
        if (w >= 0 && input[w] == c && input[w + 1] == c)
          g.Offer(MatchLength(input + w, input + p, 2, limit), reach);
      }
      if (anyTail) longer(length);
      if (length < limit && farCommon > 0) g.Offer(length + std::min(farCommon, limit - length), farDistance);
      Store(s, p, g);
    }
    // Deep inside: distance 1 gives what is left of the run (and 5 bytes for short copies), an
    // earlier run its common part on top.
    if (!anyTail) {
      FillDeep(s.matches.data(), p + 1, end - kLongRun, end);
      s.deepRuns.push_back(p + 1);
      s.deepRuns.push_back(end - kLongRun);
      p = end - kLongRun;
      continue;
    }
    for (int q = p + 1; end - q >= kLongRun; ++q) {
      const int left = end - q;
      const int limit = std::min(kMaxCopy, n - q);
      longer(left);
      MatchFacts& m = s.matches[q];
      m = {static_cast<uint16_t>(std::min(left, limit)), 1, 5, 1};
      if (left < limit && farCommon > 0) {
        m.farLength = static_cast<uint16_t>(left + std::min(farCommon, limit - left));
        m.farDistance = static_cast<uint16_t>(farDistance);
      }
    }
    p = end - kLongRun;  // the deep positions are done
  }
  return true;
}

// run[i]: how many bytes from i on equal input[i], at most kMaxCopy. Eight positions at a time
// where their bytes all differ from the next (incompressible data) or all equal it (runs).
void MeasureRuns(const uint8_t* input, int n, uint16_t* run) {
  int length = 1;  // run[i + 1], in a register: through memory each step would wait for the last
  run[n - 1] = 1;
  int i = n - 2;
  for (; i >= 7; i -= 8) {
    uint64_t a, b;
    std::memcpy(&a, input + i - 7, 8);
    std::memcpy(&b, input + i - 6, 8);
    const uint64_t differ = a ^ b;  // byte k is 0 where input[i - 7 + k] == input[i - 6 + k]
    constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    if (((differ - kLow) & ~differ & kHigh) == 0) {
      const Lanes ones = {1, 1, 1, 1, 1, 1, 1, 1};
      std::memcpy(run + i - 7, &ones, 16);
      length = 1;
    } else if (differ == 0 && length + 8 <= kMaxCopy) {
      const Lanes ramp = {8, 7, 6, 5, 4, 3, 2, 1};  // run[i - 7] .. run[i]
      const Lanes v = ramp + static_cast<uint16_t>(length);
      std::memcpy(run + i - 7, &v, 16);
      length += 8;
    } else if (differ == 0) {
      for (int k = 0; k < 8; ++k) run[i - k] = static_cast<uint16_t>(std::min(length + 1 + k, kMaxCopy));
      length = std::min(length + 8, kMaxCopy);
    } else {
      for (int k = 0; k < 8; ++k) {
        length = input[i - k] == input[i - k + 1] ? std::min(length + 1, kMaxCopy) : 1;
        run[i - k] = static_cast<uint16_t>(length);
      }
    }
  }
  for (; i >= 0; --i) {
    length = input[i] == input[i + 1] ? std::min(length + 1, kMaxCopy) : 1;
    run[i] = static_cast<uint16_t>(length);
  }
}

}  // namespace

bool FindMatches(EncoderState& s, const uint8_t* input, int n) {
  try {
    size_t size = static_cast<size_t>(n) + 1;
    s.tree.resize(2 * size);
    s.matches.resize(size);
    // The parse's costs are made only once the matches are known: until then they hold the
    // run-end chains.
    s.cost.resize(size);
    s.runLength.resize(size);
    s.deepRuns.clear();
    s.deepRuns.reserve(2 * (size / kLongRun + 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (n <= 0) return true;
  uint16_t* run = s.runLength.data();
  auto measureRuns = [&] { MeasureRuns(input, n, run); };
  measureRuns();
  if (!SearchAroundRuns(s, run, reinterpret_cast<int32_t*>(s.cost.data()), input, n)) {
    measureRuns();
    s.deepRuns.clear();
    SearchEveryPosition(s, run, input, n);
  }
  return true;
}

}  // namespace varnel
