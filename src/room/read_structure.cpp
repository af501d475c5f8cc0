#include "room/read_structure.h"

#include <algorithm>

#include "room/error_codes.h"

namespace varnel {

static_assert(kStreamLimit == kRomEnd, "streams end where the largest image does");

int DecompressStructure(DecoderState& state, const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (block.capacity < 0 || !block.TryCreate()) return OutOfMemory;
  // The image may be read only as far as asked: decode over what has been read, and again over
  // more when the decoder got near its end (it looks a few bytes ahead of what it takes).
  constexpr uint64_t kLookAhead = 64;
  // The first read covers a stream of literals that fills the block (18 bytes for 16), so that a
  // large structure is decoded once; up to 256 KiB, so that a large capacity given for a short
  // stream does not read the whole image.
  const uint64_t literals = static_cast<uint64_t>(block.capacity) / 16 * 18 + 2 * kLookAhead;
  for (uint64_t reach = std::clamp<uint64_t>(literals, 0x10000, 0x40000);; reach *= 4) {
    const std::span<const uint8_t> image = rom.Bytes(offset, reach);
    const int produced = DecodeStream(state, image, offset, block.bytes);
    // Done once every byte the decoder may have looked at was read from the file: always so for
    // an image in memory, whose stream running on through the image is then decoded once.
    if (rom.Holds(offset, state.position + kLookAhead - offset) || offset + reach >= image.size())
      return produced == kStreamBroken ? DecompressionFailed : produced;
  }
}

int ReadRawStructure(const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (block.capacity < 0 || !block.TryCreate()) return OutOfMemory;
  rom.Read(offset, block.bytes.data(), block.bytes.size());
  return block.capacity;
}

}  // namespace varnel
