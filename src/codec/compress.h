#pragma once
// Writing the game's compressed stream format (read by DecompressStructure).

#include <cstdint>
#include <memory>
#include <vector>

namespace varnel {

inline constexpr int kPairCount = 65536;  // one chain or tree per byte pair: first + 256 * second
inline constexpr int kKeyBits = 14;       // the greedy coder's key chains hash into at most 2^14 slots
inline constexpr int kRunTreeBits = 12;   // the optimal encoder's trees of short runs: 2^12 slots

// The optimal encoder's matches at one input position (see FindMatches).
struct MatchFacts {
  uint16_t farLength, farDistance, nearLength, nearDistance;
};

// Chains, trees and buffers of the encoders (784 KiB, up to 1.3 MiB once the greedy coder has
// made its longer chains, plus up to about 80 bytes per input byte); the caller owns one and
// reuses it across a save.
struct EncoderState {
  // The optimal encoder's match finder: one tree of suffixes per byte pair (and per hashed kind
  // of short run), its newest position plus treeBase. Entries below treeBase are from earlier
  // inputs, so the table is never cleared; treeTop is one past the largest entry.
  std::vector<int32_t> treeRoot = std::vector<int32_t>(kPairCount + (1 << kRunTreeBits));
  int32_t treeBase = 1, treeTop = 1;
  // Per input position p: at 2p the older positions sorting below p, at 2p + 1 those above it.
  std::vector<int32_t> tree;
  // Per input position: the longest and nearest match within 8192 bytes and within 256 bytes.
  std::vector<MatchFacts> matches;
  // Per long run whose deep positions were filled in without a search, the first and the last of
  // them: at those the longest match reaches the run's end (at most 256 bytes) at distance 1, and
  // the run ends kLongRun bytes after the last.
  std::vector<int32_t> deepRuns;

  // Greedy: each byte pair's newest position so far while linking (-1 for none; entries of pairs
  // the last input did not have stay -1 between inputs, so a small input resets only its own),
  // and its oldest position not yet behind the window (meaningful only for the input's pairs).
  std::vector<int32_t> pairLast = std::vector<int32_t>(kPairCount, -1);
  std::vector<int32_t> pairHead = std::vector<int32_t>(kPairCount);
  // Per input position whose two bytes differ: the previous one with the same pair, or -1; per
  // position inside a run of one byte value (the same byte after it): the run's first position.
  std::vector<int32_t> pairPrev;
  std::vector<int32_t> pairNext;  // and the next one with the same pair (linked only when needed)
  bool pairNextLinked = false;
  // Greedy, runs of two or more equal bytes, by their first position: where the run ends
  // (exclusive) and the previous run of the same byte value (-1 for none).
  std::vector<int32_t> runEnd, runPrev;
  // Greedy, for longer matches: per key length (3, 8, 32 and 128 bytes), each position's previous
  // one with the same next bytes (by a hash into `last`), linked only once searches need them.
  struct KeyChain {
    std::vector<int32_t> last;
    std::vector<int32_t> prev;
    bool linked = false;
  };
  KeyChain keys[4];  // kKeyLevels
  int64_t wanted[4] = {};  // per key chain: steps of the current input's walks it would have saved
  // Greedy, for matches starting in a run: the runs' last bytes that a different byte follows, in
  // order, and the same chains over those positions only (the pair's first, always linked).
  std::vector<int32_t> runEnds;
  KeyChain runPairs, runKeys[4];
  int64_t runWanted[4] = {};

  // Optimal: per input position p, the bits to code input[p, n) and the token chosen at p, in one
  // word (see ChooseTokens); while the matches are found, per long run's last byte the previous
  // one whose byte pair hashes alike.
  std::vector<uint32_t> cost;
  // Optimal, while the matches are found: per position how many bytes from it equal it (at most
  // kMaxCopy; see FindMatches).
  std::vector<uint16_t> runLength;
  // Optimal streams that failed their own copy check and were replaced by the greedy stream: a
  // fault of the match finder, never expected (the fuzz target and the tests watch it).
  int64_t optimalFallbacks = 0;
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
