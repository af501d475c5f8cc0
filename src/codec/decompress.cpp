#include "codec/decompress.h"

#include <algorithm>
#include <cstring>

namespace varnel {
namespace {

// Reads the stream: the image in memory, zero bytes past its end. Flag bits come from 16-bit
// control words, bit 0 first; the next word is read when the 16th bit of the current one is
// requested, before that bit's token takes any data byte.
class StreamReader {
 public:
  StreamReader(std::span<const uint8_t> image, uint64_t position)
      : data_(image.data()), size_(image.size()), position_(position) {
    bits_ = Word();
  }

  uint8_t Byte() {
    uint8_t v = position_ < size_ ? data_[position_] : 0;
    ++position_;
    return v;
  }
  uint32_t Word() {
    uint32_t lo = Byte();
    return lo | (static_cast<uint32_t>(Byte()) << 8);
  }
  bool Flag() {
    bool bit = (bits_ & 1) != 0;
    if (left_ == 1) {
      bits_ = Word();
      left_ = 16;
    } else {
      bits_ >>= 1;
      --left_;
    }
    return bit;
  }

  uint64_t position() const { return position_; }
  uint64_t size() const { return size_; }
  const uint8_t* data() const { return data_; }

 protected:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t position_;
  uint32_t bits_ = 0;  // the flags not yet taken from the current word, next one in bit 0
  int left_ = 16;      // how many there are
};

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Output: straight into the block while everything fits; once a token would run past the
// capacity, through the 8192-byte ring so that later copies still see the bytes not stored.
class Output {
 public:
  Output(DecoderState& state, uint8_t* out, int64_t capacity) : s_(state), out_(out), capacity_(capacity) {}

  int64_t count() const { return s_.count; }

  void Literal(uint8_t v) {
    if (!ring_ && s_.count < capacity_) {
      out_[s_.count++] = v;
      return;
    }
    EnterRing();
    Emit(v);
  }

  // Returns false (producing nothing) when the source lies before the first output byte.
  bool Copy(uint32_t distance, uint32_t count) {
    if (!ring_ && s_.count + count <= capacity_) {
      if (distance > s_.count) return false;
      uint8_t* dst = out_ + s_.count;
      const uint8_t* src = dst - distance;
      if (distance >= count) {
        std::memcpy(dst, src, count);
      } else if (distance == 1) {
        std::memset(dst, *src, count);
      } else {
        for (uint32_t i = 0; i < count; ++i) dst[i] = src[i];
      }
      s_.count += count;
      return true;
    }
    EnterRing();
    int64_t source = static_cast<int64_t>(s_.windowPosition) - distance;
    if (source < 0) {
      if (!s_.wrapped) return false;
      source += kWindowSize;
    }
    uint32_t from = static_cast<uint32_t>(source);
    for (uint32_t i = 0; i < count; ++i) {
      Emit(s_.window[from]);
      from = (from + 1) & (kWindowSize - 1);
    }
    return true;
  }

 private:
  void EnterRing() {
    if (ring_) return;
    ring_ = true;
    // Everything produced so far is in the block; the ring takes over its last 8192 bytes.
    int64_t begin = std::max<int64_t>(0, s_.count - kWindowSize);
    for (int64_t i = begin; i < s_.count; ++i) s_.window[i & (kWindowSize - 1)] = out_[i];
    s_.windowPosition = static_cast<uint32_t>(s_.count & (kWindowSize - 1));
    s_.wrapped = s_.count >= kWindowSize;
  }

  void Emit(uint8_t v) {
    s_.window[s_.windowPosition] = v;
    if (++s_.windowPosition == kWindowSize) {
      s_.windowPosition = 0;
      s_.wrapped = true;
    }
    if (s_.count < capacity_) out_[s_.count] = v;
    ++s_.count;
  }

  DecoderState& s_;
  uint8_t* out_;
  int64_t capacity_;
  bool ring_ = false;
};

// One decoding run. While the stream is well inside the image, tokens are decoded straight from
// memory into the block (literals in batches, copies in 8-byte pieces that may write a little
// past their end, to be overwritten or cleared; near the block's end, exactly). The token that
// runs past the block's end, and every token near the image's end, is decoded with every read and
// write checked.
class Decoder : private StreamReader {
 public:
  Decoder(DecoderState& state, std::span<const uint8_t> image, uint64_t offset, uint8_t* out, int64_t capacity)
      : StreamReader(image, offset), s_(state), out_(state, out, capacity), block_(out), capacity_(capacity) {}

  using StreamReader::position;

  void Run() {
    bool more = FastRun();
    while (more && s_.count < capacity_) more = Token() && position_ < kStreamLimit && !s_.failed;
    if (more) CountRest();
    // Clear what the fast path wrote past the last byte produced, and whatever the buffer held.
    if (s_.count < capacity_) std::memset(block_ + s_.count, 0, static_cast<size_t>(capacity_ - s_.count));
  }

 private:
  // Stream bytes the fast path may read ahead of a token: a batch of 16 literals with a new
  // control word, or any token.
  static constexpr uint64_t kFastReadMargin = 24;

  // Decodes while the read margin holds and the tokens fit in the block, on local copies of the
  // state. False when the stream has ended (end marker or a failed copy), true when the checked
  // path has to go on.
  bool FastRun() {
    const uint64_t fastEnd = std::min<uint64_t>(size(), kStreamLimit);
    if (fastEnd < kFastReadMargin) return true;
    const uint64_t readEnd = fastEnd - kFastReadMargin;
    const uint8_t* const data = data_;
    uint8_t* const block = block_;
    const int64_t capacity = capacity_;
    uint64_t pos = position_;
    uint32_t bits = bits_;
    int left = left_;
    int64_t count = 0;
    bool more = true;

    auto flag = [&]() {
      bool bit = (bits & 1) != 0;
      if (left == 1) {
        bits = Load16(data + pos);
        pos += 2;
        left = 16;
      } else {
        bits >>= 1;
        --left;
      }
      return bit;
    };

    while (pos <= readEnd && count < capacity) {
      uint8_t* out = block + count;
      if (bits & 1) {
        int k = __builtin_ctz(~bits);  // at most `left`: the bits above the word's are 0
        if (k == left && count + 16 <= capacity) {
          // The rest of the word is literals: their bytes, the next word, the last one's byte.
          std::memcpy(out, data + pos, 16);
          out[left - 1] = data[pos + static_cast<uint64_t>(left) + 1];
          bits = Load16(data + pos + static_cast<uint64_t>(left) - 1);
          pos += static_cast<uint64_t>(left) + 2;
          count += left;
          left = 16;
          // And so for every following word of literals only, four at a time while they last.
          while (bits == 0xFFFF && count + 64 <= capacity && pos + 54 <= readEnd) {
            const uint8_t* in = data + pos;
            if ((Load16(in + 15) & Load16(in + 33) & Load16(in + 51)) != 0xFFFF) break;
            uint8_t* to = block + count;
            for (int w = 0; w < 4; ++w) {
              std::memcpy(to + 16 * w, in + 18 * w, 16);
              to[16 * w + 15] = in[18 * w + 17];
            }
            bits = Load16(in + 69);
            pos += 72;
            count += 64;
          }
          while (bits == 0xFFFF && count + 16 <= capacity && pos <= readEnd) {
            std::memcpy(block + count, data + pos, 16);
            block[count + 15] = data[pos + 17];
            bits = Load16(data + pos + 15);
            pos += 18;
            count += 16;
          }
          continue;
        }
        // The run of literals in the current word (as many as the block still holds).
        if (k > left - 1) k = left - 1;
        if (count + 16 <= capacity) {
          std::memcpy(out, data + pos, 16);
        } else {
          if (k > capacity - count) k = static_cast<int>(capacity - count);
          std::memcpy(out, data + pos, static_cast<size_t>(k));
        }
        pos += static_cast<uint64_t>(k);
        count += k;
        bits >>= k;
        left -= k;
        if (left == 1 && (bits & 1) && count < capacity) {
          // The 16th flag is a literal too: the next word comes before its byte.
          bits = Load16(data + pos);
          left = 16;
          block[count++] = data[pos + 2];
          pos += 3;
        }
        continue;
      }
      const uint64_t tokenPos = pos;
      const uint32_t tokenBits = bits;
      const int tokenLeft = left;
      uint32_t length, distance;
      if (left > 4 && !(bits & 2)) {
        // A short copy whose four flags lie within the word: its count from two of them at once.
        length = 2 + ((bits >> 1) & 2) + ((bits >> 3) & 1);
        bits >>= 4;
        left -= 4;
        distance = 256u - data[pos++];
      } else if (flag(), flag()) {
        uint8_t b0 = data[pos], b1 = data[pos + 1];
        pos += 2;
        if ((b1 & 7) != 0) {
          length = (b1 & 7u) + 2;
        } else {
          uint8_t b2 = data[pos++];
          if (b0 == kEndMarker[0] && b1 == kEndMarker[1] && b2 == kEndMarker[2]) {
            more = false;
            break;
          }
          length = b2 + 1u;
        }
        distance = kWindowSize - ((b1 >> 3) * 256u + b0);
      } else {
        length = 2;
        if (flag()) length += 2;
        if (flag()) length += 1;
        distance = 256u - data[pos++];
      }
      if (distance > count) {
        s_.failed = true;
        more = false;
        break;
      }
      if (count + length > capacity) {
        // Runs past the block's end: the checked path takes this token.
        pos = tokenPos;
        bits = tokenBits;
        left = tokenLeft;
        break;
      }
      const uint8_t* from = out - distance;
      if (distance == 1) {
        std::memset(out, *from, length);
      } else if (distance >= 8 && count + length + 8 <= capacity) {
        for (uint32_t i = 0; i < length; i += 8) std::memcpy(out + i, from + i, 8);
      } else if (distance >= length) {
        std::memcpy(out, from, length);
      } else {
        for (uint32_t i = 0; i < length; ++i) out[i] = from[i];
      }
      count += length;
    }
    position_ = pos;
    bits_ = bits;
    left_ = left;
    s_.count = count;
    return more;
  }

  // The next token's count and distance, read with checked reads. A literal has distance 0
  // and its byte in `count`; false at the end marker.
  bool ReadToken(uint32_t& count, uint32_t& distance) {
    if (Flag()) {
      count = Byte();
      distance = 0;
      return true;
    }
    if (Flag()) {
      uint8_t b0 = Byte();
      uint8_t b1 = Byte();
      if ((b1 & 7) != 0) {
        count = (b1 & 7u) + 2;
      } else {
        uint8_t b2 = Byte();
        if (b0 == kEndMarker[0] && b1 == kEndMarker[1] && b2 == kEndMarker[2]) return false;
        count = b2 + 1u;
      }
      distance = kWindowSize - ((b1 >> 3) * 256u + b0);
    } else {
      count = 2;
      if (Flag()) count += 2;
      if (Flag()) count += 1;
      distance = 256u - Byte();
    }
    return true;
  }

  // One token with checked reads and writes; false at the end marker.
  bool Token() {
    uint32_t count, distance;
    if (!ReadToken(count, distance)) return false;
    if (distance == 0) out_.Literal(static_cast<uint8_t>(count));
    else if (!out_.Copy(distance, count)) s_.failed = true;
    return true;
  }

  // Once the block is full nothing more lands in it: the rest of the stream is only counted, so
  // "Structure too large" can give its size. A copy that reaches before the first byte still
  // fails the stream (possible only while fewer than 8192 bytes have been produced).
  void CountRest() {
    int64_t count = s_.count;
    const int64_t stop = s_.stopAfter >= 0 ? s_.stopAfter : INT64_MAX;
    for (;;) {
      if (count >= stop) break;
      if (position_ >= size_ && bits_ == 0 && count >= 256 && position_ + 6 < kStreamLimit) {
        // Past the image every byte is 0: four short copies of 2 bytes from 256 back per control
        // word (four flags and one byte each, and the next word), up to the token that reaches
        // the stream limit.
        uint64_t cycles = (kStreamLimit - position_ - 1) / 6;
        if (stop != INT64_MAX) cycles = std::min<uint64_t>(cycles, static_cast<uint64_t>(stop - count + 7) / 8);
        position_ += 6 * cycles;
        count += 8 * static_cast<int64_t>(cycles);
      }
      // Whole words of 16 literals, as a stream sent through free space of FF bytes has them: 15
      // bytes, the next word, the 16th byte; no token of them ends at or past the limit.
      const uint64_t wordsEnd = std::min<uint64_t>(size_, kStreamLimit);
      while (left_ == 16 && bits_ == 0xFFFF && position_ + 18 < wordsEnd && count + 16 <= stop) {
        bits_ = Load16(data_ + position_ + 15);
        position_ += 18;
        count += 16;
      }
      if (count >= stop) break;
      if ((bits_ & 1) && left_ > 1) {
        // The run of literals in the current word, short of its 16th flag, and up to the one
        // that reaches the limit (a token is always taken, even from the limit on).
        uint64_t k = static_cast<uint64_t>(__builtin_ctz(~bits_));
        uint64_t toLimit = position_ < kStreamLimit ? kStreamLimit - position_ : 1;
        k = std::min({k, static_cast<uint64_t>(left_ - 1), toLimit, static_cast<uint64_t>(stop - count)});
        position_ += k;
        count += static_cast<int64_t>(k);
        bits_ >>= k;
        left_ -= static_cast<int>(k);
      } else {
        uint32_t n, distance;
        if (!ReadToken(n, distance)) break;
        if (distance > count) {
          s_.failed = true;
          break;
        }
        count += distance == 0 ? 1 : n;
      }
      if (position_ >= kStreamLimit) break;
    }
    s_.count = count;
  }

  DecoderState& s_;
  Output out_;
  uint8_t* block_;
  int64_t capacity_;
};

}  // namespace

int DecodeStream(DecoderState& state, std::span<const uint8_t> image, uint64_t offset, std::span<uint8_t> out) {
  state.windowPosition = 0;
  state.wrapped = false;
  state.count = 0;
  state.failed = false;

  Decoder d(state, image, offset, out.data(), static_cast<int64_t>(out.size()));
  d.Run();
  state.position = d.position();
  if (state.failed) return kStreamBroken;
  return static_cast<int>(state.count);
}

}  // namespace varnel
