#include "codec/compress.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "codec/encoder_state.h"

namespace varnel {
namespace {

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

// Links every position to the previous one with the same byte pair. False when the links
// cannot be created.
bool LinkPairs(EncoderState& s, const uint8_t* input, int n) {
  try {
    s.pairPrev.resize(static_cast<size_t>(n - 1));
    s.pairNext.resize(static_cast<size_t>(n - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* last = s.pairLast.data();
  int32_t* prev = s.pairPrev.data();
  for (int i = 0; i + 1 < n; ++i) {
    int32_t& l = last[PairAt(input, i)];
    prev[i] = l;
    l = i;
  }
  s.pairNextLinked = false;
  for (auto& k : s.keys) k.linked = false;
  for (int64_t& w : s.wanted) w = 0;
  return true;
}

// The forward links and each pair's oldest position, from the backward links: only the search
// for the oldest full-length match needs them.
void LinkPairsForward(EncoderState& s, const uint8_t* input, int n) {
  int32_t* next = s.pairNext.data();
  const int32_t* prev = s.pairPrev.data();
  std::fill(next, next + (n - 1), -1);
  for (int i = 0; i + 1 < n; ++i) {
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
  if (length == 3) {
    v = p[0] | (static_cast<uint64_t>(p[1]) << 8) | (static_cast<uint64_t>(p[2]) << 16);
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

// Links every position to the previous one with the same next kKeyLengths[level] bytes (or the
// same hash of them: candidates are compared anyway). False when the links cannot be created.
bool LinkKeys(EncoderState& s, int level, const uint8_t* input, int n) {
  EncoderState::KeyChain& k = s.keys[level];
  const int length = kKeyLengths[level], bits = KeyBits(n);
  try {
    k.prev.resize(static_cast<size_t>(n));
    k.last.resize(size_t{1} << kKeyBits);
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* last = k.last.data();
  std::fill(last, last + (size_t{1} << bits), -1);
  int32_t* prev = k.prev.data();
  for (int i = 0; i + length <= n; ++i) {
    int32_t& slot = last[KeySlot(input + i, length, bits)];
    prev[i] = slot;
    slot = i;
  }
  k.linked = true;
  return true;
}

// The oldest position in the window whose next `maxLength` bytes equal those at `position`
// (for two bytes: only within 256). One exists: the newest-first walk has seen it.
int OldestFullMatch(EncoderState& s, const uint8_t* input, int n, int position, int maxLength) {
  if (!s.pairNextLinked) LinkPairsForward(s, input, n);
  int windowStart = position - kLongReach > 0 ? position - kLongReach : 0;
  const int32_t* next = s.pairNext.data();
  int32_t& head = s.pairHead[PairAt(input, position)];
  int node = head;
  while (node < windowStart) node = next[node];
  head = node;  // positions behind the window never come back into it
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
// none) and distance. Walking from the newest candidate, one counts only when it is longer than
// the best so far, so equally long older ones lose. False when links cannot be created.
//
// Only candidates with more bytes in common than the best so far can still count, so once that
// is at least a key's length less one, only older positions with the same key can: the walk
// goes on along the longest such key's chain (keys of 3, 8 and 32 bytes; the pair chain first).
// A key chain costs about as much to make as walking a quarter of the input's positions: it is
// made once the walks of this input it would have shortened have cost that much.
bool GreedyMatch(EncoderState& s, const uint8_t* input, int n, int position, int* length, int* distance) {
  const int windowStart = position - kLongReach > 0 ? position - kLongReach : 0;
  const int maxLength = position + kMaxCopy > n ? n - position : kMaxCopy;
  const uint8_t* here = input + position;
  int best = -1, bestLength = 0;
  int beat = 1;  // a candidate must be longer than this
  int level = -1;  // the chain walked: -1 the pairs', else keys[level]

  // Weighs the candidate at node; true when nothing can beat it.
  auto consider = [&](int node) {
    const uint8_t* there = input + node;
    // Near the end a far two-byte pair can leave beat at maxLength: nothing is longer then,
    // and here[beat] would lie past the input.
    if (beat >= maxLength) return false;
    if (beat >= 2) {
      // Longer than beat needs bytes [0, beat] equal: look at the last of them, then at the
      // eight ending there and the first eight, before comparing in full.
      if (there[beat] != here[beat]) return false;
      if (beat >= 8 && (Load8(there + beat - 7) != Load8(here + beat - 7) || Load8(there) != Load8(here)))
        return false;
    }
    // The pair chain's positions share the first two bytes; a key chain's may only share the hash.
    int l = MatchLength(there, here, level < 0 ? 2 : 0, maxLength);
    if (l <= beat) return false;
    if (l == 2 && position - node > kShortReach) {
      beat = 2;  // every older pair is too far as well: only longer matches count now
      return false;
    }
    best = node;
    bestLength = beat = l;
    return bestLength == maxLength;
  };

  const int32_t* chain = s.pairPrev.data();
  // The walk goes on at chain[from]; every position between `from` and `position` has been
  // weighed, or cannot do better. `from` shares at least `beat` bytes with here.
  int from = position;
  bool done = false;
  int node = chain[position];
  if (node == position - 1 && here[0] == here[1]) {
    // Inside a run: the position just before matches as far as the run goes, and so does every
    // older position of the run, no further: only positions before the run can do better.
    done = consider(node);
    int start = node;
    while (start > windowStart && input[start - 1] == here[0]) --start;
    node = chain[start];
    from = start;
  }
  // Moves on to the longest key chain that holds every candidate still able to do better.
  auto climb = [&]() -> bool {
    for (int k = kKeyLevels - 1; k > level; --k) {
      const int key = kKeyLengths[k];
      if (key > beat + 1 || position + key > n) continue;
      if (!s.keys[k].linked) {
        if (s.wanted[k] <= n / 4) continue;
        if (!LinkKeys(s, k, input, n)) return false;
      }
      // With `beat` bytes or more `from` shares the key; with one more than beat only positions
      // older than the best share it (a newer one would have been the best).
      chain = s.keys[k].prev.data();
      level = k;
      node = chain[key <= beat ? from : position];
      return true;
    }
    return true;
  };
  // Steps a key chain would have saved count towards making it: those walked while the best
  // match was long enough for it.
  auto account = [&](int steps) {
    for (int k = kKeyLevels - 1; k > level; --k) {
      if (kKeyLengths[k] <= beat + 1) {
        s.wanted[k] += steps;
        return;
      }
    }
  };
  if (!done && beat >= 2 && !climb()) return false;
  int walked = 0;
  while (!done && node >= windowStart) {
    const int before = best;
    done = consider(node);
    if (best != before) {
      from = best;
      if (!done && !climb()) return false;
      continue;
    }
    node = chain[node];
    if ((++walked & 63) == 0 && level < kKeyLevels - 1) {
      account(64);
      if (!climb()) return false;
    }
  }
  account(walked & 63);
  // As long as a copy can be: the oldest such match is the one taken. On a key chain that holds
  // every such match the walk just goes on to the window's start; else it takes the pairs from
  // the oldest on.
  if (done && level >= 0 && kKeyLengths[level] <= maxLength) {
    for (node = chain[best]; node >= windowStart; node = chain[node]) {
      const uint8_t* there = input + node;
      if (there[maxLength - 1] == here[maxLength - 1] && MatchLength(there, here, 0, maxLength) == maxLength)
        best = node;
    }
  } else if (done) {
    const int oldest = OldestFullMatch(s, input, n, position, maxLength);
    if (oldest >= 0) best = oldest;
  }
  *length = bestLength;
  *distance = position - best;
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
  int position = 1;
  while (position < n) {
    int length = 0;
    int distance = 0;
    // Most positions of data that does not compress have no earlier pair in the window at all.
    if (position < n - 1 && s.pairPrev[position] >= std::max(0, position - kLongReach) &&
        !GreedyMatch(s, input, n, position, &length, &distance))
      return 0;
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
