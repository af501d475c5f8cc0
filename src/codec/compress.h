#pragma once
// Writing the game's compressed stream format (read by DecompressStructure).

#include <cstdint>
#include <memory>
#include <vector>

namespace varnel {

inline constexpr int kPairCount = 65536;  // one chain or tree per byte pair: first + 256 * second

// Chains, trees and buffers of the encoders (about 512 KiB plus a few bytes per input byte);
// the caller owns one and reuses it across a save.
struct EncoderState {
  // Greedy: chains of positions per byte pair, oldest first. Only entries of pairs present in
  // the current input are meaningful.
  std::vector<int32_t> chainHead = std::vector<int32_t>(kPairCount);
  std::vector<int32_t> chainTail = std::vector<int32_t>(kPairCount);
  std::vector<int32_t> chainNext;  // per input position: the next position of the same pair, or -1

  // Optimal: binary trees of suffixes per byte pair (newest at the root), one node per position.
  std::vector<int32_t> treeLeft, treeRight;
  // Per position: the longest match and, for short copies, the longest one within 256 bytes.
  std::vector<uint16_t> farLength, farDistance, nearLength, nearDistance;
  std::vector<uint32_t> cost;    // bits to code input[p, n)
  std::vector<uint16_t> choice;  // token chosen at p: 1 literal, else copy length; high bit: short
  std::vector<uint8_t> scratch;  // greedy stream when it has to be compared
};
std::unique_ptr<EncoderState> MakeEncoderState();

// Greedy encoder: at every position the longest earlier occurrence within the 8192-byte window,
// found through chains of positions keyed by the byte pair there. n is the number of input bytes
// (callers pass at least 2; 0 and 1 give a valid stream as well). Writes at most `capacity` bytes
// to output and returns the stream's size: bytes that do not fit are counted but not stored, so
// a result above `capacity` means the stream is incomplete. Returns 0 when the chains cannot be
// created or n is negative.
int CompressStructure(EncoderState& state, const uint8_t* input, int n, uint8_t* output, int capacity);

// Smallest stream for the same format (dynamic programming over positions with exact longest
// matches); never larger than the greedy stream. Same contract as CompressStructure.
int CompressStructureOptimal(EncoderState& state, const uint8_t* input, int n, uint8_t* output, int capacity);

}  // namespace varnel
