#pragma once
// Writing the game's compressed stream format.

#include <cstdint>
#include <memory>

namespace varnel {

// Chains and buffers of the greedy encoder; the caller owns one and reuses it across a save.
struct EncoderState;
std::unique_ptr<EncoderState> MakeEncoderState();

// Greedy encoder. n is at least 2. Writes at most `capacity` bytes to output and returns the
// stream's size (bytes that would not fit are counted but not stored), or 0 when the chains
// cannot be created.
int CompressStructure(EncoderState& state, const uint8_t* input, int n, uint8_t* output, int capacity);

// Smallest stream for the same format (dynamic programming over positions); never larger than
// the greedy stream. Same contract as CompressStructure.
int CompressStructureOptimal(EncoderState& state, const uint8_t* input, int n, uint8_t* output, int capacity);

}  // namespace varnel
