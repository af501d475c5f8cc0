#pragma once
// Writing the game's compressed stream format (read by DecompressStructure).

#include <cstdint>
#include <memory>
#include <vector>

namespace varnel {

inline constexpr int kPairCount = 65536;  // one chain or tree per byte pair: first + 256 * second

// Chains, trees and buffers of the encoders (about 768 KiB plus some 30 bytes per input byte);
// the caller owns one and reuses it across a save.
struct EncoderState {
  // One tree of suffixes per byte pair (its newest position); only pairs present in the current
  // input are meaningful.
  std::vector<int32_t> treeRoot = std::vector<int32_t>(kPairCount);
  std::vector<int32_t> treeLeft, treeRight;  // per input position: older positions sorting below, above
  // Per input position: the longest and nearest match within 8192 bytes and within 256 bytes.
  std::vector<uint16_t> farLength, farDistance, nearLength, nearDistance;

  // Greedy: every pair's positions, linked both ways. A pair's entry is valid only when its
  // stamp is the current run's, which spares clearing the table for every input.
  struct PairChain {
    uint32_t stamp = 0;
    int32_t head = -1;  // the oldest position not yet known to be behind the window
    int32_t tail = -1;  // the newest position
    int32_t unused = 0;
  };
  std::vector<PairChain> chains = std::vector<PairChain>(kPairCount);
  uint32_t stamp = 0;
  std::vector<int32_t> chainPrev;  // per input position: the previous position of the same pair, or -1
  std::vector<int32_t> chainNext;  // per input position: the next one, or -1 (built when needed)
  bool chainNextBuilt = false;

  // Optimal: bits to code input[p, n), the token chosen at p, and minima of the costs per block.
  std::vector<uint32_t> cost;
  std::vector<uint16_t> choice;  // 1 literal, else the copy length; kShortChoice marks a short copy
  std::vector<uint32_t> blockLeast;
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
