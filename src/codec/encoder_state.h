#pragma once
// Internals shared by the greedy and the optimal encoder.

#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/compress.h"

namespace varnel {

inline constexpr int kMaxCopy = 256;      // longest copy of the format
inline constexpr int kShortReach = 256;   // farthest distance of a short copy
inline constexpr int kLongReach = 8192;   // farthest distance of a long copy
// Runs at least this long keep their deep positions (the byte before is the same and at least
// this many are left) out of the optimal encoder's trees. Five is the least: a deep position
// takes the longest short copy, five bytes, from the position before it. Every position kept out
// saves a walk.
inline constexpr int kLongRun = 5;
// Bytes of the greedy coder's key chains (EncoderState::keys), shortest first.
inline constexpr int kKeyLevels = 4;
inline constexpr int kKeyLengths[kKeyLevels] = {3, 8, 32, 128};

inline uint32_t PairAt(const uint8_t* input, int position) {
  return input[position] | (static_cast<uint32_t>(input[position + 1]) << 8);
}

// Length of the common prefix of a and b, given that the first `from` bytes match, up to `limit`.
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

// For every input position p in [0, n), in state.matches: farLength/farDistance, the longest match
// with an earlier position at most 8192 back (0 when none; capped at 256 and at n - p) and the
// nearest position with that length; nearLength/nearDistance, the same within 256 bytes, capped at
// 5 (a short copy). Where the byte at p repeats at p + 1 (p starts or lies in a run) the distances
// are those of some position with that length, not always the nearest. False when the buffers
// cannot be created.
bool FindMatches(EncoderState& state, const uint8_t* input, int n);

// The size of the greedy coder's stream for the input whose matches FindMatches last found: the
// greedy coder takes the longest match at every position (two bytes only within 256), and which
// of equally long ones changes the size only where the match is as long as what is left of the
// input and at most 5 bytes (a short copy only when the oldest such position is within 256).
int64_t GreedyStreamSize(const EncoderState& state, const uint8_t* input, int n);

// Flag bits and data bytes in the order the decoder takes them: flags collect into a control
// word and data bytes into a group; the flag that completes a word writes the word and the
// group collected so far. A token's data bytes join the group only after all its flags.
class StreamWriter {
 public:
  StreamWriter(uint8_t* output, int capacity) : out_(output), capacity_(capacity < 0 ? 0 : capacity) {}

  void Flag(bool bit) {
    if (bit) word_ |= mask_;
    if (mask_ == 0x8000) {
      Flush();
    } else {
      mask_ = static_cast<uint16_t>(mask_ << 1);
    }
  }
  void Data(uint8_t v) { group_[groupLength_++] = v; }

  void Literal(uint8_t v) {
    Flag(true);
    Data(v);
  }
  // `count` literals at once: as many Literal calls.
  void Literals(const uint8_t* v, int count) {
    while (count > 0) {
      const int bit = __builtin_ctz(mask_), room = 16 - bit;
      const int k = count < room ? count : room;
      word_ = static_cast<uint16_t>(word_ | (((1u << k) - 1) << bit));
      if (k < room) {
        std::memcpy(group_ + groupLength_, v, static_cast<size_t>(k));
        groupLength_ += k;
        mask_ = static_cast<uint16_t>(mask_ << k);
      } else {
        // The last flag completes the word: its byte starts the next group.
        std::memcpy(group_ + groupLength_, v, static_cast<size_t>(k - 1));
        groupLength_ += k - 1;
        Flush();
        group_[groupLength_++] = v[k - 1];
      }
      v += k;
      count -= k;
    }
  }
  // Copy of 2..5 bytes from distance 1..256.
  void ShortCopy(int length, int distance) {
    Flag(false);
    Flag(false);
    Flag(((length - 2) >> 1) & 1);
    Flag((length - 2) & 1);
    Data(static_cast<uint8_t>(256 - distance));
  }
  // Copy of 3..9 bytes from distance 1..8192.
  void LongCopy(int length, int distance) {
    int d = kLongReach - distance;
    Flag(false);
    Flag(true);
    Data(static_cast<uint8_t>(d & 0xFF));
    Data(static_cast<uint8_t>(((d >> 8) << 3) + (length - 2)));
  }
  // Copy of 2..256 bytes from distance 1..8192 (count 1 is never written: at distance 512 it
  // would read as the end marker).
  void LongCopy3(int length, int distance) {
    int d = kLongReach - distance;
    Flag(false);
    Flag(true);
    Data(static_cast<uint8_t>(d & 0xFF));
    Data(static_cast<uint8_t>((d >> 8) << 3));
    Data(static_cast<uint8_t>(length - 1));
  }
  // End marker, then zero flags until the word holding the marker has been written.
  void End() {
    Flag(false);
    Flag(true);
    Data(0x00);
    Data(0xF0);
    Data(0x00);
    int64_t before = flushes_;
    do Flag(false);
    while (flushes_ == before);
  }

  int64_t size() const { return size_; }

 private:
  void Store(uint8_t v) {
    if (size_ < capacity_) out_[size_] = v;
    ++size_;
  }
  void Flush() {
    if (size_ + 2 + groupLength_ <= capacity_) {
      out_[size_] = static_cast<uint8_t>(word_ & 0xFF);
      out_[size_ + 1] = static_cast<uint8_t>(word_ >> 8);
      std::memcpy(out_ + size_ + 2, group_, static_cast<size_t>(groupLength_));
      size_ += 2 + groupLength_;
    } else {
      Store(static_cast<uint8_t>(word_ & 0xFF));
      Store(static_cast<uint8_t>(word_ >> 8));
      for (int i = 0; i < groupLength_; ++i) Store(group_[i]);
    }
    groupLength_ = 0;
    word_ = 0;
    mask_ = 1;
    ++flushes_;
  }

  uint8_t* out_;
  int64_t capacity_;
  int64_t size_ = 0;
  uint16_t word_ = 0;
  uint16_t mask_ = 1;
  uint8_t group_[64];  // at most 16 tokens' data plus the end marker
  int groupLength_ = 0;
  int64_t flushes_ = 0;
};

// Writes a stream for inputs too short to hold a pair (0 or 1 bytes).
int CompressTiny(const uint8_t* input, int n, uint8_t* output, int capacity);

}  // namespace varnel
