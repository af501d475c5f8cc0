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

// Links every position to the previous one with the same byte pair, and notes each pair's
// first and last position. False when the links cannot be created.
bool LinkPairs(EncoderState& s, const uint8_t* input, int n) {
  try {
    s.pairPrev.resize(static_cast<size_t>(n - 1));
    s.pairNext.resize(static_cast<size_t>(n - 1));
  } catch (const std::bad_alloc&) {
    return false;
  }
  EncoderState::PairEnds* ends = s.pairEnds.data();
  std::memset(static_cast<void*>(ends), 0xFF, s.pairEnds.size() * sizeof(EncoderState::PairEnds));  // all -1
  int32_t* prev = s.pairPrev.data();
  for (int i = 0; i + 1 < n; ++i) {
    EncoderState::PairEnds& e = ends[PairAt(input, i)];
    prev[i] = e.last;
    if (e.last < 0) e.head = i;
    e.last = i;
  }
  s.pairNextLinked = false;
  s.keysLinked = false;
  s.walked = 0;
  return true;
}

// The forward links, from the backward ones: only the search for the oldest full-length match
// needs them.
void LinkPairsForward(EncoderState& s, int n) {
  int32_t* next = s.pairNext.data();
  const int32_t* prev = s.pairPrev.data();
  std::fill(next, next + (n - 1), -1);
  for (int i = 0; i + 1 < n; ++i)
    if (prev[i] >= 0) next[prev[i]] = i;
  s.pairNextLinked = true;
}

// Links every position to the previous one with the same next kKeyLength bytes (or the same
// hash of them: candidates are compared anyway). False when the links cannot be created.
bool LinkKeys(EncoderState& s, const uint8_t* input, int n) {
  try {
    s.keyPrev.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int32_t* last = s.keyLast.data();
  std::fill(last, last + s.keyLast.size(), -1);
  int32_t* prev = s.keyPrev.data();
  for (int i = 0; i + kKeyLength <= n; ++i) {
    int32_t& slot = last[(Load8(input + i) * 0x9E3779B97F4A7C15ull) >> (64 - kKeyBits)];
    prev[i] = slot;
    slot = i;
  }
  return true;
}

// The oldest position in the window whose next `maxLength` bytes equal those at `position`
// (for two bytes: only within 256). One exists: the newest-first walk has seen it.
int OldestFullMatch(EncoderState& s, const uint8_t* input, int n, int position, int maxLength) {
  if (!s.pairNextLinked) LinkPairsForward(s, n);
  int windowStart = position - kLongReach > 0 ? position - kLongReach : 0;
  const int32_t* next = s.pairNext.data();
  EncoderState::PairEnds& ends = s.pairEnds[PairAt(input, position)];
  int node = ends.head;
  while (node < windowStart) node = next[node];
  ends.head = node;  // positions behind the window never come back into it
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
bool GreedyMatch(EncoderState& s, const uint8_t* input, int n, int position, int* length, int* distance) {
  const int windowStart = position - kLongReach > 0 ? position - kLongReach : 0;
  const int maxLength = position + kMaxCopy > n ? n - position : kMaxCopy;
  const uint8_t* here = input + position;
  int best = -1, bestLength = 0;
  int beat = 1;  // a candidate must be longer than this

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
    int l = MatchLength(there, here, 2, maxLength);
    if (l <= beat) return false;
    if (l == 2 && position - node > kShortReach) {
      beat = 2;  // every older pair is too far as well: only longer matches count now
      return false;
    }
    best = node;
    bestLength = beat = l;
    return bestLength == maxLength;
  };

  // Every position with the same byte pair, newest first. Once the best match is 8 bytes long,
  // only positions with the same 8 bytes can do better: a walk that is still long by then goes
  // on along their chain instead.
  const int32_t* prev = s.pairPrev.data();
  bool done = false;
  int node = prev[position];
  if (node == position - 1 && here[0] == here[1]) {
    // Inside a run: the position just before matches as far as the run goes, and so does every
    // older position of the run, no further: only positions before the run can do better.
    done = consider(node);
    int start = node;
    while (start > windowStart && input[start - 1] == here[0]) --start;
    node = prev[start];
  }
  // The key links cost about as much as walking half the input's positions: they are made once
  // the walks have cost that much.
  const bool keys = s.keysLinked || s.walked > n / 2;
  int walked = 0;
  for (; !done && node >= windowStart && (beat < kKeyLength || !keys || walked < kShortWalk); node = prev[node], ++walked)
    if ((done = consider(node))) break;
  s.walked += walked;
  if (!done && node >= windowStart) {
    if (!s.keysLinked && !(s.keysLinked = LinkKeys(s, input, n))) return false;
    const int32_t* keyPrev = s.keyPrev.data();
    for (node = keyPrev[best]; node >= windowStart; node = keyPrev[node])
      if ((done = consider(node))) break;
  }
  // As long as a copy can be: the oldest such match is the one taken.
  if (done) {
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
  if (!LinkPairs(s, input, n)) return 0;

  StreamWriter w(output, capacity);
  w.Literal(input[0]);
  int position = 1;
  while (position < n) {
    int length = 0;
    int distance = 0;
    if (position < n - 1 && !GreedyMatch(s, input, n, position, &length, &distance)) return 0;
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
