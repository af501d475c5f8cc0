#pragma once
// Inputs and helpers for the codec tests.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codec/compress.h"
#include "room/read_structure.h"
#include "room/data_block.h"
#include "room/rom_image.h"

namespace varnel::test {

using Bytes = std::vector<uint8_t>;

// An image of `size` zero bytes with `stream` placed at `offset`.
inline void PlaceStream(RomImage& rom, const Bytes& stream, uint32_t offset, uint32_t size = 0) {
  Bytes image(std::max<size_t>(size, offset + stream.size()), 0);
  std::copy(stream.begin(), stream.end(), image.begin() + offset);
  rom.OpenFromBytes(std::move(image));
}

struct Decoded {
  int result = 0;
  Bytes bytes;             // the block's buffer (capacity bytes)
  uint64_t consumed = 0;   // stream bytes the decoder took
};

inline Decoded Decode(const Bytes& stream, int capacity, uint32_t offset = 0x200) {
  RomImage rom;
  PlaceStream(rom, stream, offset);
  static DecoderState state;  // reused across runs, as the loader does
  DataBlock block(capacity, 0);
  Decoded d;
  d.result = DecompressStructure(state, rom, block, offset);
  d.bytes = block.bytes;
  d.consumed = state.position - offset;
  return d;
}

inline Bytes Compress(const Bytes& input, bool optimal = false) {
  static auto state = MakeEncoderState();
  Bytes out(0x20000);
  int n = static_cast<int>(input.size());
  int size = optimal ? CompressStructureOptimal(*state, input.data(), n, out.data(), static_cast<int>(out.size()))
                     : CompressStructure(*state, input.data(), n, out.data(), static_cast<int>(out.size()));
  out.resize(static_cast<size_t>(size));
  return out;
}

// Input families.
inline Bytes Runs(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    uint8_t v = static_cast<uint8_t>(rng());
    size_t len = 1 + rng() % 300;
    for (size_t i = 0; i < len && b.size() < n; ++i) b.push_back(v);
  }
  return b;
}

inline Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// 4-bit-per-pixel 8x8 tiles: a few shapes in a few colours, some blank, some repeated.
inline Bytes TileLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Bytes> shapes;
  for (int s = 0; s < 12; ++s) {
    Bytes tile(32, 0);
    for (int row = 0; row < 8; ++row) {
      uint8_t plane = static_cast<uint8_t>(rng() & rng());
      int colour = 1 + static_cast<int>(rng() % 15);
      for (int bit = 0; bit < 4; ++bit)
        if (colour & (1 << bit)) tile[(bit / 2) * 16 + row * 2 + (bit & 1)] = plane;
    }
    shapes.push_back(tile);
  }
  Bytes b;
  while (b.size() < n) {
    uint32_t pick = rng() % 16;
    Bytes tile = pick < 12 ? shapes[pick] : Bytes(32, 0);
    if (pick == 15) tile = Random(32, rng());
    for (size_t i = 0; i < tile.size() && b.size() < n; ++i) b.push_back(tile[i]);
  }
  return b;
}

// Runs of a byte or two, many followed by the same bytes: runs of every length left behind each
// position, some as long as a copy can be.
inline Bytes FewRuns(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    const int length = rng() % 3 == 0 ? 250 + static_cast<int>(rng() % 12) : 1 + static_cast<int>(rng() % 9);
    b.insert(b.end(), static_cast<size_t>(length), static_cast<uint8_t>(rng() % 2));
    for (uint32_t i = 0, k = 1 + rng() % 3; i < k; ++i) b.push_back(static_cast<uint8_t>(2 + rng() % 3));
  }
  b.resize(n);
  return b;
}

// A room map: 16-bit block numbers, screens of repeated ground with some structures.
inline Bytes MapLike(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b;
  uint16_t ground = static_cast<uint16_t>(rng() % 40);
  while (b.size() < n) {
    uint16_t v = ground;
    if (rng() % 4 == 0) v = static_cast<uint16_t>(rng() % 600);
    else if (rng() % 8 == 0) ground = static_cast<uint16_t>(rng() % 40);
    b.push_back(static_cast<uint8_t>(v));
    if (b.size() < n) b.push_back(static_cast<uint8_t>(v >> 8));
  }
  return b;
}

// Size of a stream of n literals and the end marker.
inline size_t AllLiteralSize(size_t n) { return 2 * ((n + 2) / 16 + 1) + n + 3; }

// The tokens of a stream, read independently of the decoder under test.
struct Token {
  char kind;  // 'L' literal, 'S' short copy, 'C' long copy (two bytes), 'T' long copy (three bytes), 'E' end
  int length;
  int distance;
  bool operator==(const Token&) const = default;
};

inline std::vector<Token> ParseTokens(const Bytes& s) {
  std::vector<Token> tokens;
  size_t pos = 0;
  auto byte = [&]() -> int { return pos < s.size() ? s[pos++] : 0; };
  int word = byte();
  word |= byte() << 8;
  int taken = 0;
  auto flag = [&]() {
    if (taken == 15) {
      int next = byte();
      next |= byte() << 8;
      bool bit = (word >> 15) & 1;
      word = next;
      taken = 0;
      return bit;
    }
    return ((word >> taken++) & 1) != 0;
  };
  while (pos <= s.size() && tokens.size() < 100000) {
    if (flag()) {
      byte();
      tokens.push_back({'L', 1, 0});
    } else if (flag()) {
      int b0 = byte(), b1 = byte();
      int distance = 0x2000 - ((b1 >> 3) * 256 + b0);
      if (b1 & 7) {
        tokens.push_back({'C', (b1 & 7) + 2, distance});
      } else {
        int b2 = byte();
        if (b0 == 0 && b1 == 0xF0 && b2 == 0) {
          tokens.push_back({'E', 0, 0});
          break;
        }
        tokens.push_back({'T', b2 + 1, distance});
      }
    } else {
      int x = flag(), y = flag();
      tokens.push_back({'S', 2 + 2 * x + y, 256 - byte()});
    }
  }
  return tokens;
}

// The bits of a stream's tokens (flags plus data bytes; the end marker not counted).
inline int StreamBits(const Bytes& stream) {
  int bits = 0;
  for (const Token& t : ParseTokens(stream)) bits += t.kind == 'L' ? 9 : t.kind == 'S' ? 12 : t.kind == 'C' ? 18 : t.kind == 'T' ? 26 : 0;
  return bits;
}

// The least bits of any parse of `in`, as StreamBits counts them (the first literal included):
// per position the longest match within 8192 bytes and within 256 (every shorter length at the
// same distance is a match too), found along every distance's diagonal, then every length of
// every token form weighed.
inline int LeastBits(const Bytes& in) {
  const int n = static_cast<int>(in.size());
  std::vector<int> far(n, 0), near(n, 0), cost(n + 1, 0);
  for (int d = 1; d < n && d <= 8192; ++d) {
    int run = 0;
    for (int p = n - 1; p >= d; --p) {
      run = in[p] == in[p - d] ? run + 1 : 0;
      const int length = std::min({run, 256, n - p});
      far[p] = std::max(far[p], length);
      if (d <= 256) near[p] = std::max(near[p], std::min(length, 5));
    }
  }
  for (int p = n - 1; p >= 1; --p) {
    int best = 9 + cost[p + 1];
    for (int l = 2; l <= near[p]; ++l) best = std::min(best, 12 + cost[p + l]);
    for (int l = 3; l <= std::min(far[p], 9); ++l) best = std::min(best, 18 + cost[p + l]);
    for (int l = 10; l <= far[p]; ++l) best = std::min(best, 26 + cost[p + l]);
    cost[p] = best;
  }
  return 9 + cost[1];
}

}  // namespace varnel::test
