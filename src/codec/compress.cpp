#include "codec/compress.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "codec/encoder_state.h"

namespace varnel {
namespace {

static_assert(sizeof(EncoderState::keys) == kKeyLevels * sizeof(EncoderState::KeyChain) &&
              sizeof(EncoderState::runKeys) == kKeyLevels * sizeof(EncoderState::KeyChain));

int ClampSize(int64_t size) { return size > INT_MAX ? INT_MAX : static_cast<int>(size); }

inline uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Inputs up to this many bytes reset the pair table entry by entry; longer ones all at once.
constexpr int kPairResetByEntry = 0x4000;

// Makes every entry of pairLast -1 again (those of other pairs already are).
void ResetPairs(EncoderState& s, const uint8_t* input, int n) {
  int32_t* last = s.pairLast.data();
  if (n > kPairResetByEntry) {
    std::fill(last, last + kPairCount, -1);
    return;
  }
  for (int i = 0; i + 1 < n; ++i) last[PairAt(input, i)] = -1;
}

// Links every position whose two bytes differ to the previous one with the same byte pair, and
// every run of two or more equal bytes to the previous run of the same value. The positions
// inside a run (those followed by the same byte) are on no pair chain: a match starting in a run
// is found from the run's last byte (see GreedyMatch). False when the links cannot be created.
bool LinkPairs(EncoderState& s, const uint8_t* input, int n) {
  try {
    s.pairPrev.resize(static_cast<size_t>(n - 1));
    s.pairNext.resize(static_cast<size_t>(n - 1));
    s.runEnd.resize(static_cast<size_t>(n - 1));
    s.runPrev.resize(static_cast<size_t>(n - 1));
    s.runEnds.clear();
    s.runEnds.reserve(static_cast<size_t>(n / 2));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* last = s.pairLast.data();
  int32_t* prev = s.pairPrev.data();
  int32_t runLast[256];
  std::fill(runLast, runLast + 256, -1);
  for (int i = 0; i + 1 < n;) {
    if (input[i] != input[i + 1]) {
      int32_t& l = last[PairAt(input, i)];
      prev[i] = l;
      l = i;
      ++i;
      continue;
    }
    const int start = i, end = start + 1 + MatchLength(input + start, input + start + 1, 0, n - start - 1);
    std::fill(prev + start, prev + end - 1, start);
    s.runEnd[start] = end;
    s.runPrev[start] = runLast[input[start]];
    runLast[input[start]] = start;
    i = end - 1;  // the run's last byte starts a pair of two different bytes (or ends the input)
    if (end < n) s.runEnds.push_back(i);
  }
  s.pairNextLinked = false;
  for (auto& k : s.keys) k.linked = false;
  for (int64_t& w : s.wanted) w = 0;
  s.runPairs.linked = false;
  for (auto& k : s.runKeys) k.linked = false;
  for (int64_t& w : s.runWanted) w = 0;
  return true;
}

// The forward links and each pair's oldest position, from the backward links: only the search
// for the oldest full-length match needs them.
void LinkPairsForward(EncoderState& s, const uint8_t* input, int n) {
  int32_t* next = s.pairNext.data();
  const int32_t* prev = s.pairPrev.data();
  std::fill(next, next + (n - 1), -1);
  for (int i = 0; i + 1 < n; ++i) {
    if (input[i] == input[i + 1]) continue;
    if (prev[i] >= 0) {
      next[prev[i]] = i;
    } else {
      s.pairHead[PairAt(input, i)] = i;
    }
  }
  s.pairNextLinked = true;
}

inline uint64_t Rotate(uint64_t v, int by) { return (v << by) | (v >> (64 - by)); }

// The hash of the key of `length` bytes at p into 2^bits slots.
inline uint32_t KeySlot(const uint8_t* p, int length, int bits) {
  uint64_t v;
  if (length <= 3) {
    v = p[0] | (static_cast<uint64_t>(p[1]) << 8) | (length == 3 ? static_cast<uint64_t>(p[2]) << 16 : 0);
  } else {
    // Keys above 32 bytes hash four 8-byte pieces spread over them: positions sharing the key
    // still share the hash.
    const int step = length <= 32 ? 8 : (length - 8) / 3;
    v = Load8(p);
    for (int i = step, j = 1; i + 8 <= length && j < 4; i += step, ++j) v ^= Rotate(Load8(p + i), 17 * j);
  }
  return static_cast<uint32_t>((v * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// Slots for an input of n bytes: about two per position, at most 2^kKeyBits.
int KeyBits(int n) {
  int bits = 8;
  while (bits < kKeyBits && (1 << bits) < 2 * n) ++bits;
  return bits;
}

// Links every position from `from` on that is on a pair chain (or, with `only`, each of those
// positions) to the previous one with the same next `length` bytes (or the same hash of them:
// candidates are compared anyway). A chain made for a search at `from` + 8192 is never walked
// below `from`. False when the links cannot be created.
bool LinkKeys(EncoderState::KeyChain& k, int length, const uint8_t* input, int n, const std::vector<int32_t>* only,
              int from) {
  const int bits = KeyBits(only ? static_cast<int>(only->size()) : n);
  try {
    k.prev.resize(static_cast<size_t>(n));
    k.last.resize(size_t{1} << kKeyBits);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* last = k.last.data();
  std::fill(last, last + (size_t{1} << bits), -1);
  int32_t* prev = k.prev.data();
  if (only) {
    for (auto i = std::lower_bound(only->begin(), only->end(), from); i != only->end(); ++i) {
      if (*i + length > n) break;
      int32_t& slot = last[KeySlot(input + *i, length, bits)];
      prev[*i] = slot;
      slot = *i;
    }
  } else {
    // Positions inside runs get a link too, never a place in the slot: no walk reaches them.
    for (int i = from; i + length <= n; ++i) {
      int32_t& slot = last[KeySlot(input + i, length, bits)];
      prev[i] = slot;
      slot = input[i] != input[i + 1] ? i : slot;
    }
  }
  k.linked = true;
  return true;
}

// The chains a search walks: by the pair, then by keys of kKeyLengths bytes.
struct Chains {
  const int32_t* pairs;
  EncoderState::KeyChain* keys;
  int64_t* wanted;           // per key chain: steps of this input's walks it would have saved
  const std::vector<int32_t>* only;  // the positions linked (null: every one on a pair chain)
  int linkedCount;           // how many
};

// One greedy search: the match taken at `position` so far and the rules for the candidates
// still to weigh. Candidates come from chains of positions `offset` bytes after them (0, or a
// run's length less one when the search starts in a run).
struct Search {
  const uint8_t* input;
  int n;
  int position;
  int windowStart;  // oldest candidate position
  int maxLength;    // longest match that counts
  int best = -1;    // the match so far: its position (-1 for none) and length
  int bestLength = 0;
};

// The oldest candidate in the window whose next `maxLength` bytes equal those at the search's
// position, found through the forward pair links `offset` bytes after it (for two bytes: only
// within 256). One exists: the newest-first walk has seen it.
int OldestFullMatch(EncoderState& s, const Search& q, int offset) {
  if (!s.pairNextLinked) LinkPairsForward(s, q.input, q.n);
  const int32_t* next = s.pairNext.data();
  const int key = q.position + offset;
  int32_t& head = s.pairHead[PairAt(q.input, key)];
  int node = head;
  while (node < q.windowStart) node = next[node];
  head = node;  // positions behind the window never come back into it
  while (node >= 0 && node < q.windowStart + offset) node = next[node];
  const uint8_t* here = q.input + q.position;
  const int m = q.maxLength;
  for (; node >= 0 && node < key; node = next[node]) {
    if (m == 2 && q.position - node > kShortReach) continue;
    const uint8_t* there = q.input + node - offset;
    if (there[m - 1] == here[m - 1] && MatchLength(there, here, 0, m) == m) return node - offset;
  }
  return -1;
}

// Walks the chains for matches longer than the best so far (all of them when `offset` is 0),
// from the newest candidate: one counts only when it is longer than the best so far, so equally
// long older ones lose. A candidate at c is found on the chains at c + offset: with an offset
// only candidates sharing the run of `offset` + 1 bytes at the position, and the pair after it,
// are on them. False when links cannot be created.
//
// Only candidates with more bytes in common than the best so far can still count, so once that
// is at least a key's length less one (past the offset), only older positions with the same key
// can: the walk goes on along the longest such key's chain (keys of 3, 8, 32 and 128 bytes; the
// pair chain first). A key chain costs about as much to make as walking a quarter of the input's
// positions: it is made once the walks of this input it would have shortened have cost that much.
template <bool kShifted>
bool ChainMatch(EncoderState& s, Search& q, int shift, const Chains& c) {
  const int offset = kShifted ? shift : 0;
  const uint8_t* const input = q.input;
  const int n = q.n, key = q.position + offset, maxLength = q.maxLength;
  const int nodeStart = q.windowStart + offset;
  const uint8_t* here = input + q.position;
  // A candidate must be longer than this; with an offset every one on the chains that does not
  // start a run as long as the position's is shorter than it.
  int best = q.best, bestLength = q.bestLength;
  int beat = std::max({bestLength, offset + 1, 1});
  int level = -1;  // the chain walked: -1 the pairs', else keys[level]
  // Bytes every candidate on the pair chain is known to share with the position.
  const int known = offset == 0 ? 2 : 0;

  // Weighs the candidate at node: 0 when it is not the best, 1 when it is, 2 when nothing can
  // beat it.
  auto consider = [&](int node) {
    const uint8_t* there = input + node - offset;
    // Near the end a far two-byte pair can leave beat at maxLength: nothing is longer then,
    // and here[beat] would lie past the input.
    if (beat >= maxLength) return 0;
    if (beat >= 2) {
      // Longer than beat needs bytes [0, beat] equal: look at the last of them, then at the
      // eight ending there and the first eight, before comparing in full.
      if (there[beat] != here[beat]) return 0;
      if (beat >= 8 && (Load8(there + beat - 7) != Load8(here + beat - 7) || Load8(there) != Load8(here)))
        return 0;
    }
    // The pair chain's positions share the first two bytes; a key chain's may only share the hash.
    int l = MatchLength(there, here, level < 0 ? known : 0, maxLength);
    if (l <= beat) return 0;
    if (l == 2 && q.position - (node - offset) > kShortReach) {
      beat = 2;  // every older pair is too far as well: only longer matches count now
      return 0;
    }
    best = node - offset;
    bestLength = beat = l;
    return l == maxLength ? 2 : 1;
  };

  const int32_t* chain = c.pairs;
  // The walk goes on at chain[from]; every position between `from` and `key` has been weighed,
  // or cannot do better. `from` shares at least `beat` - offset bytes with key.
  int from = key;
  // Moves on to the longest key chain that holds every candidate still able to do better, and
  // returns where the walk goes on: there, or at `next` on the same chain (kNoLinks when links
  // cannot be created). The walk's node stays out of the lambdas, in a register.
  constexpr int kNoLinks = -2;
  auto climb = [&](int next) -> int {
    for (int k = kKeyLevels - 1; k > level; --k) {
      const int length = kKeyLengths[k];
      if (length > beat - offset + 1 || key + length > n) continue;
      if (!c.keys[k].linked) {
        if (c.wanted[k] <= c.linkedCount / 4) continue;
        if (!LinkKeys(c.keys[k], length, input, n, c.only, std::max(0, key - kLongReach))) return kNoLinks;
      }
      // With `beat` bytes or more `from` shares the key; with one more than beat only positions
      // older than the best share it (a newer one would have been the best).
      chain = c.keys[k].prev.data();
      level = k;
      return chain[length <= beat - offset ? from : key];
    }
    return next;
  };
  // Steps a key chain would have saved count towards making it: those walked while the best
  // match was long enough for it.
  auto account = [&](int steps) {
    for (int k = kKeyLevels - 1; k > level; --k) {
      if (kKeyLengths[k] <= beat - offset + 1) {
        c.wanted[k] += steps;
        return;
      }
    }
  };
  bool done = false;
  int walked = 0;
  int node = chain[key];
  while (node >= nodeStart) {
    const int weighed = consider(node);
    if (weighed != 0) {
      done = weighed == 2;
      if (done) break;
      from = node;
      node = climb(chain[node]);
      if (node == kNoLinks) return false;
      continue;
    }
    node = chain[node];
    if ((++walked & 63) == 0 && level < kKeyLevels - 1) {
      account(64);
      node = climb(node);
      if (node == kNoLinks) return false;
    }
  }
  account(walked & 63);
  q.bestLength = bestLength;
  q.best = best;
  if (!done) return true;
  // As long as a copy can be: the oldest such match is the one taken. On a chain that holds every
  // such match (a key chain with a key no longer, or the run ends' pair chain) the walk just goes
  // on to the window's start; else it takes the pairs from the oldest on.
  if (level >= 0 ? kKeyLengths[level] <= maxLength - offset : c.only != nullptr) {
    for (node = chain[node]; node >= nodeStart; node = chain[node]) {
      const uint8_t* there = input + node - offset;
      if (there[maxLength - 1] == here[maxLength - 1] && MatchLength(there, here, 0, maxLength) == maxLength)
        q.best = node - offset;
    }
  } else {
    const int oldest = OldestFullMatch(s, q, offset);
    if (oldest >= 0) q.best = oldest;
  }
  return true;
}

// A search at a position where a run of `run` equal bytes starts (run <= maxLength; run ==
// maxLength when the run is at least that long), among the earlier runs of the same byte value.
// A candidate c in a run matches for the bytes of that run from c on, or of this one if shorter;
// only when both are equally long can it go further. So a run shorter than this one gives its
// whole length at its first position in the window, a longer one `run` bytes at `run` before
// its end. Taken, newest first: the nearest run at least as long; at full length, the oldest;
// else the longest shorter run. True when a run at least as long lies in the window (not at full
// length).
bool RunMatch(const EncoderState& s, Search& q, int start, int run) {
  const int* runEnd = s.runEnd.data();
  const int* runPrev = s.runPrev.data();
  const bool full = run == q.maxLength;
  for (int r = runPrev[start]; r >= 0; r = runPrev[r]) {
    const int end = runEnd[r];
    if (end - 2 < q.windowStart) break;
    const int first = std::max(r, q.windowStart), length = end - first;
    if (length >= run) {
      if (full) {
        q.best = first;
        q.bestLength = run;
        continue;
      }
      if (run > 2 || q.position - (end - 2) <= kShortReach) {
        q.best = end - run;
        q.bestLength = run;
      }
      return true;
    }
    if (length > q.bestLength && (length > 2 || q.position - first <= kShortReach)) {
      q.best = first;
      q.bestLength = length;
    }
  }
  return false;
}

// The match the greedy coder takes at `position` (which has a byte pair): its length (0 for
// none) and distance. False when links cannot be created.
//
// A match starting in a run of one byte value: a candidate longer than the run must start a
// run exactly as long, followed by the same byte, so it lies on the pair chain of the run's last
// byte, the run's length less one before the candidate. A candidate as long as the run comes
// from the run itself (the byte before) or from an earlier run at least as long.
bool GreedyMatch(EncoderState& s, const uint8_t* input, int n, int position, int* length, int* distance) {
  Search q{input, n, position, std::max(0, position - kLongReach), std::min(kMaxCopy, n - position)};
  if (q.maxLength == 2) q.windowStart = std::max(q.windowStart, position - kShortReach);  // two bytes reach 256
  const uint8_t* here = input + position;
  if (here[0] != here[1]) {
    if (!ChainMatch<false>(s, q, 0, Chains{s.pairPrev.data(), s.keys, s.wanted, nullptr, n})) return false;
  } else {
    const int run = 1 + MatchLength(here, here + 1, 0, q.maxLength - 1);
    const bool inside = input[position - 1] == here[0];
    const int start = inside ? s.pairPrev[position - 1] : position;
    if (run == q.maxLength) {
      if (inside) {
        q.best = std::max(start, q.windowStart);
        q.bestLength = run;
      }
      RunMatch(s, q, start, run);
    } else {
      if (inside) {
        q.best = position - 1;
        q.bestLength = run;
      }
      if (inside || RunMatch(s, q, start, run)) {
        if (!s.runPairs.linked && !LinkKeys(s.runPairs, 2, input, n, &s.runEnds, std::max(0, position - kLongReach)))
          return false;
        const Chains runs{s.runPairs.prev.data(), s.runKeys, s.runWanted, &s.runEnds,
                          static_cast<int>(s.runEnds.size())};
        if (!ChainMatch<true>(s, q, run - 1, runs)) return false;
      }
    }
  }
  *length = q.bestLength;
  *distance = position - q.best;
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

// At every position the longest earlier match in the window; among equally long ones the
// nearest, except that a match as long as a copy can be (256, or what is left of the input)
// comes from the oldest position that has it. Two-byte matches count only within 256 bytes.
int CompressStructure(EncoderState& s, const uint8_t* input, int n, uint8_t* output, int capacity) {
  if (n < 0) return 0;
  if (n < 2) return CompressTiny(input, n, output, capacity);
  if (!LinkPairs(s, input, n)) {
    ResetPairs(s, input, n);
    return 0;
  }
  struct Reset {
    EncoderState& s;
    const uint8_t* input;
    int n;
    ~Reset() { ResetPairs(s, input, n); }
  } reset{s, input, n};

  StreamWriter w(output, capacity);
  w.Literal(input[0]);
  const int32_t* prev = s.pairPrev.data();
  int position = 1;
  while (position < n) {
    // Most positions of data that does not compress have no earlier pair in the window at all:
    // they are literals without a search, written in one batch (and so is the last byte).
    int plain = position;
    while (plain < n - 1 && input[plain] != input[plain + 1] && prev[plain] < std::max(0, plain - kLongReach)) ++plain;
    if (plain == n - 1) ++plain;
    if (plain > position) {
      w.Literals(input + position, plain - position);
      position = plain;
      continue;
    }
    int length = 0;
    int distance = 0;
    if (!GreedyMatch(s, input, n, position, &length, &distance)) return 0;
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
