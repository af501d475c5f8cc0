#pragma once
// The game's compressed stream format, read straight from the bytes of an image. The codec knows
// bytes only: the room layer creates the structure buffers and reports (room/read_structure.h).
//
// A stream is a sequence of tokens announced by flag bits taken from 16-bit control words
// (low byte first, bit 0 first). The next control word is read from the stream when the 16th
// flag bit of the current word is requested, before that bit's token reads its data bytes.
//
//   flags 1         literal      one byte v: output v
//   flags 0 1       long copy    b0 b1 [b2 when (b1 & 7) == 0]
//                                D = (b1 >> 3) * 256 + b0, distance 0x2000 - D (1..8192);
//                                count (b1 & 7) + 2 (3..9), or b2 + 1 (1..256) with the third byte;
//                                00 F0 00 is the end of the stream
//   flags 0 0 x y   short copy   one byte d: count 2 + 2x + y (2..5), distance 256 - d (1..256)
//
// Copies take their bytes one at a time from `distance` bytes back in the output, so a distance
// below the count repeats the most recent bytes.

#include <cstdint>
#include <span>

namespace varnel {

inline constexpr uint32_t kWindowSize = 8192;        // bytes of earlier output a copy may reach
inline constexpr uint32_t kStreamLimit = 0x400200;   // the decoder never reads a stream past the
                                                     // end of the largest image (kRomEnd)
inline constexpr int kStreamBroken = -1;             // DecodeStream: a copy reached before the first byte

// End-of-stream marker: a long copy with these three data bytes.
inline constexpr uint8_t kEndMarker[3] = {0x00, 0xF0, 0x00};

// State of one decoding run; create once per room load and reuse for every structure.
// The window holds the last 8192 output bytes once a stream produces more than its block holds;
// until then copies read the block's own buffer.
struct DecoderState {
  uint8_t window[kWindowSize];
  uint32_t windowPosition = 0;  // next write index in window
  bool wrapped = false;         // window filled at least once
  uint64_t position = 0;        // file offset of the next stream byte, counted by the decoder
  int64_t count = 0;            // bytes produced so far (may exceed the block's capacity)
  bool failed = false;          // a copy reached before the first output byte
  // Set by the caller: once the block is full, stop after the token that makes the count reach
  // this many bytes instead of counting the rest of the stream (-1: count it all). From 8192
  // bytes on nothing that follows can fail the stream, so a count of at least that and more than
  // the block's capacity already says all a load makes of the stream.
  int64_t stopAfter = -1;
};

// Decodes the stream at byte `offset` of `image` into `out`, whose size is the capacity: bytes
// past the capacity are counted but not stored, bytes of `out` past the produced count are 0.
// Returns the number of bytes the stream produced (may exceed the capacity, or be 0), or
// kStreamBroken. Reads outside the image deliver 0; decoding stops after the token that reaches
// kStreamLimit.
int DecodeStream(DecoderState& state, std::span<const uint8_t> image, uint64_t offset, std::span<uint8_t> out);

}  // namespace varnel
