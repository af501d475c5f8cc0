#include "room/read_structure.h"

#include "room/error_codes.h"

namespace varnel {

static_assert(kStreamLimit == kRomEnd, "streams end where the largest image does");

int DecompressStructure(DecoderState& state, const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (block.capacity < 0 || !block.TryCreate()) return OutOfMemory;
  // The image may be read only as far as asked: decode over what has been read, and again over
  // more when the decoder got near its end (it looks a few bytes ahead of what it takes).
  constexpr uint64_t kLookAhead = 64;
  for (uint64_t reach = 0x10000;; reach *= 4) {
    const std::span<const uint8_t> image = rom.Bytes(offset, reach);
    const int produced = DecodeStream(state, image, offset, block.bytes);
    if (state.position + kLookAhead <= offset + reach || offset + reach >= image.size())
      return produced == kStreamBroken ? DecompressionFailed : produced;
  }
}

int ReadRawStructure(const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (block.capacity < 0 || !block.TryCreate()) return OutOfMemory;
  rom.Read(offset, block.bytes.data(), block.bytes.size());
  return block.capacity;
}

}  // namespace varnel
