#pragma once
// The game's compressed stream format, read straight from the open ROM image.

#include <cstdint>

#include "room/data_block.h"
#include "room/rom_image.h"

namespace varnel {

inline constexpr uint32_t kWindowSize = 8192;

// State of one decoding run; create once per room load and reuse for every structure.
struct DecoderState {
  uint8_t window[kWindowSize];
  // (working fields are the decoder's own)
};

// Decodes the stream at file offset `offset` into block (its buffer is created here, exactly
// `capacity` bytes). Returns the number of bytes the stream produced (may exceed the capacity,
// or be 0), OutOfMemory, or DecompressionFailed.
int DecompressStructure(DecoderState& state, const RomImage& rom, DataBlock& block, uint32_t offset);

// Creates the block's buffer and reads `capacity` bytes at offset as they are. Returns capacity.
int ReadRawStructure(const RomImage& rom, DataBlock& block, uint32_t offset);

}  // namespace varnel
