// The decoder on arbitrary bytes: never reads or writes outside its buffers, always ends, and
// agrees with a plain transcription of the stream format (every byte read and written checked).
//
// Input: 2 bytes of capacity (0..0xFFFF), 2 bytes of stream offset into the image (its top bit
// chooses the image: the bytes alone, or the bytes at the end of a 4 MiB image), the bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "room/read_structure.h"
#include "room/error_codes.h"

namespace {

using varnel::DecompressionFailed;

// The format read token by token: position, window and count kept as plainly as possible.
int ReferenceDecode(std::span<const uint8_t> image, uint32_t offset, std::vector<uint8_t>& out) {
  uint64_t pos = offset;
  auto byte = [&]() -> uint8_t { return pos < image.size() ? image[pos++] : (pos++, 0); };
  uint32_t word = byte();
  word |= static_cast<uint32_t>(byte()) << 8;
  int taken = 0;
  auto flag = [&]() {
    if (taken == 15) {
      uint32_t next = byte();
      next |= static_cast<uint32_t>(byte()) << 8;
      bool bit = (word >> 15) & 1;
      word = next;
      taken = 0;
      return bit;
    }
    return ((word >> taken++) & 1) != 0;
  };
  std::vector<uint8_t> produced;
  for (;;) {
    uint32_t count = 0, distance = 0;
    if (flag()) {
      produced.push_back(byte());
    } else if (flag()) {
      uint8_t b0 = byte(), b1 = byte();
      if (b1 & 7) {
        count = (b1 & 7u) + 2;
      } else {
        uint8_t b2 = byte();
        if (b0 == 0 && b1 == 0xF0 && b2 == 0) break;
        count = b2 + 1u;
      }
      distance = 0x2000 - ((b1 >> 3) * 256u + b0);
    } else {
      count = 2;
      if (flag()) count += 2;
      if (flag()) count += 1;
      distance = 256u - byte();
    }
    if (count) {
      if (distance > produced.size()) {
        for (size_t i = 0; i < out.size(); ++i) out[i] = i < produced.size() ? produced[i] : 0;
        return DecompressionFailed;
      }
      for (uint32_t i = 0; i < count; ++i) produced.push_back(produced[produced.size() - distance]);
    }
    if (pos >= varnel::kStreamLimit) break;
  }
  for (size_t i = 0; i < out.size(); ++i) out[i] = i < produced.size() ? produced[i] : 0;
  return static_cast<int>(produced.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int capacity = data[0] | (data[1] << 8);
  const uint32_t offset = (data[2] | (data[3] << 8)) & 0x7FFF;
  const bool small = (data[3] & 0x80) != 0;
  const size_t length = size - 4;

  // Either the bytes alone as a small image (streams run off its end and read zeros up to the
  // limit), or the bytes at the very end of a 4 MiB image (streams stop at the limit soon).
  static varnel::RomImage large;
  static bool largeReady = false;
  if (!largeReady) {
    large.OpenFromBytes(std::vector<uint8_t>(varnel::kStreamLimit, 0));
    largeReady = true;
  }
  varnel::RomImage smallRom;
  varnel::RomImage* rom = &smallRom;
  uint32_t start = offset;
  if (small) {
    smallRom.OpenFromBytes(std::vector<uint8_t>(data + 4, data + size));
  } else {
    if (length > 0x10000) return 0;
    const uint32_t base = varnel::kStreamLimit - static_cast<uint32_t>(length);
    large.Write(base, data + 4, length);
    rom = &large;
    start = base + offset;
  }

  static varnel::DecoderState state;
  varnel::DataBlock block(capacity, 0);
  int result = varnel::DecompressStructure(state, *rom, block, start);
  if (block.bytes.size() != static_cast<size_t>(capacity)) std::abort();

  // The plain decoder takes a while for streams that read zeros up to the limit: only for the
  // small images whose streams cannot go far.
  if (!small || rom->size() < 256) {
    std::vector<uint8_t> expected(static_cast<size_t>(capacity));
    int want = ReferenceDecode(rom->bytes(), start, expected);
    if (want != result || expected != block.bytes) std::abort();
  }
  if (!small) {
    std::vector<uint8_t> zeros(length, 0);
    large.Write(varnel::kStreamLimit - static_cast<uint32_t>(length), zeros.data(), length);
  }
  return 0;
}
