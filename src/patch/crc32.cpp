/*
 * Runs a table-driven CRC-32 over four bytes at a time, then byte by byte over the last zero to
 * three.
 */
#include "patch/crc32.h"

#include <array>

namespace varnel {

namespace {

// Slicing by four: four table lookups per 32-bit word.
using Tables = std::array<std::array<uint32_t, 256>, 4>;

Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  // t[k][i] is t[0][i] carried through k further zero bytes.
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t k = 1; k < 4; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc) {
  static const Tables t = MakeTables();
  // Undoes the previous call's final inversion, so pieces chain; a crc of 0 gives 0xFFFFFFFF.
  uint32_t c = ~crc;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    c ^= static_cast<uint32_t>(data[i]) | static_cast<uint32_t>(data[i + 1]) << 8 |
         static_cast<uint32_t>(data[i + 2]) << 16 | static_cast<uint32_t>(data[i + 3]) << 24;
    // The first byte, lowest in c, has three bytes after it, hence t[3].
    c = t[3][c & 0xFF] ^ t[2][(c >> 8) & 0xFF] ^ t[1][(c >> 16) & 0xFF] ^ t[0][c >> 24];
  }
  for (; i < n; ++i) c = t[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

}  // namespace varnel
