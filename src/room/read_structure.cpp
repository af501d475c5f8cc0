#include "room/read_structure.h"

#include "room/error_codes.h"

namespace varnel {

static_assert(kStreamLimit == kRomEnd, "streams end where the largest image does");

int DecompressStructure(DecoderState& state, const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (block.capacity < 0 || !block.TryCreate()) return OutOfMemory;
  const int produced = DecodeStream(state, rom.bytes(), offset, block.bytes);
  return produced == kStreamBroken ? DecompressionFailed : produced;
}

int ReadRawStructure(const RomImage& rom, DataBlock& block, uint32_t offset) {
  if (block.capacity < 0 || !block.TryCreate()) return OutOfMemory;
  const uint64_t size = rom.size();
  uint64_t at = offset;
  for (uint8_t& b : block.bytes) {
    b = at < size ? rom.bytes()[at] : 0;
    ++at;
  }
  return block.capacity;
}

}  // namespace varnel
