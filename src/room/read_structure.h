#pragma once
// Reading one structure of a room from the open ROM image into its buffer: decoded from the
// game's compressed stream (codec/decompress.h) or copied as it lies.

#include <cstdint>

#include "codec/decompress.h"
#include "room/data_block.h"
#include "room/rom_image.h"

namespace varnel {

// Decodes the stream at file offset `offset` into block (its buffer is created here, exactly
// `capacity` bytes; bytes past the produced count are 0). Returns the number of bytes the stream
// produced (may exceed the capacity, or be 0), OutOfMemory, or DecompressionFailed. Reads
// outside the image deliver 0; decoding stops after the token that reaches 0x400200.
int DecompressStructure(DecoderState& state, const RomImage& rom, DataBlock& block, uint32_t offset);

// Creates the block's buffer and reads `capacity` bytes at offset as they are (bytes outside the
// image read as 0). Returns capacity, or OutOfMemory.
int ReadRawStructure(const RomImage& rom, DataBlock& block, uint32_t offset);

}  // namespace varnel
