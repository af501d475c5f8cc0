#include "codec/decompress.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "room/error_codes.h"

namespace varnel {
namespace {

// The stream as the decoder sees it: the image in memory, zero bytes past its end.
class StreamReader {
 public:
  StreamReader(const RomImage& rom, uint64_t position)
      : data_(rom.bytes().data()), size_(rom.bytes().size()), position_(position) {}

  uint8_t Byte() {
    uint8_t v = position_ < size_ ? data_[position_] : 0;
    ++position_;
    return v;
  }
  uint16_t Word() {
    uint16_t lo = Byte();
    return static_cast<uint16_t>(lo | (Byte() << 8));
  }
  uint64_t position() const { return position_; }

 private:
  const uint8_t* data_;
  uint64_t size_;
  uint64_t position_;
};

// Flag bits, bit 0 first. The next control word is read when the 16th bit of the current one is
// requested, before that bit's token takes any data byte.
class FlagReader {
 public:
  explicit FlagReader(StreamReader& in) : in_(in), word_(in.Word()) {}

  bool Take() {
    if (mask_ != 0x8000) {
      bool bit = (word_ & mask_) != 0;
      mask_ = static_cast<uint16_t>(mask_ << 1);
      return bit;
    }
    uint16_t next = in_.Word();
    bool bit = (word_ & 0x8000) != 0;
    word_ = next;
    mask_ = 1;
    return bit;
  }

 private:
  StreamReader& in_;
  uint16_t word_;
  uint16_t mask_ = 1;
};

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

bool CreateBuffer(DataBlock& block) {
  if (block.capacity < 0) return false;
  try {
    block.Create();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

int DecompressStructure(DecoderState& state, const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (!CreateBuffer(block)) return OutOfMemory;
  state.windowPosition = 0;
  state.wrapped = false;
  state.count = 0;
  state.failed = false;

  StreamReader in(rom, offset);
  FlagReader flags(in);
  Output out(state, block.bytes.data(), block.capacity);

  for (;;) {
    if (flags.Take()) {
      out.Literal(in.Byte());
    } else if (flags.Take()) {
      uint8_t b0 = in.Byte();
      uint8_t b1 = in.Byte();
      uint32_t count;
      if ((b1 & 7) != 0) {
        count = (b1 & 7u) + 2;
      } else {
        uint8_t b2 = in.Byte();
        if (b0 == kEndMarker[0] && b1 == kEndMarker[1] && b2 == kEndMarker[2]) break;
        count = b2 + 1u;
      }
      uint32_t distance = kWindowSize - ((b1 >> 3) * 256u + b0);
      if (!out.Copy(distance, count)) state.failed = true;
    } else {
      uint32_t count = 2;
      if (flags.Take()) count += 2;
      if (flags.Take()) count += 1;
      uint32_t distance = 256u - in.Byte();
      if (!out.Copy(distance, count)) state.failed = true;
    }
    if (in.position() >= kStreamLimit || state.failed) break;
  }
  state.position = in.position();
  // The block was created zero-filled, so bytes past the produced count are already 0.
  if (state.failed) return DecompressionFailed;
  return static_cast<int>(state.count);
}

int ReadRawStructure(const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (!CreateBuffer(block)) return OutOfMemory;
  StreamReader in(rom, offset);
  for (uint8_t& b : block.bytes) b = in.Byte();
  return block.capacity;
}

}  // namespace varnel
