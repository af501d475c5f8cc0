#pragma once
// The game's internal checksum, in the HiROM internal header of bank 0xC0: a 16-bit sum of every
// ROM byte and its complement (the two add up to 0xFFFF).

#include <cstdint>

#include "room/rom_image.h"

namespace varnel {

inline constexpr uint32_t kChecksumComplementAt = 0x101DC;  // SNES C0:FFDC, 16 bits
inline constexpr uint32_t kChecksumAt = 0x101DE;            // SNES C0:FFDE, 16 bits

struct RomChecksum {
  uint16_t stored = 0;
  uint16_t storedComplement = 0;
  uint16_t computed = 0;
  bool right() const { return stored == computed && static_cast<uint16_t>(~computed) == storedComplement; }
};

// The sum of every ROM byte (copier header excluded), mod 0x10000, with the four checksum bytes
// counted as a right pair would leave them summing (0xFF + 0xFF + 0x00 + 0x00), so the result
// does not depend on what is stored there.
uint16_t ComputeChecksum(const RomImage& rom);
RomChecksum ReadChecksum(const RomImage& rom);
// Stores the computed checksum and its complement. False when the image is too small to hold
// its internal header.
bool FixChecksum(RomImage& rom);

}  // namespace varnel
