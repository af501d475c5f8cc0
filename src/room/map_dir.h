#pragma once
// The Map_Dir record of a 16x16 tile: 4 bytes at MapDirRecordOffset(tile), shown by the tile
// markers and edited in the "Adjust 16x16 Attributes (Map_Dir)" dialog. Every bit is named here.
//
//   byte 0  bit 0  can't be walked through from the right     bit 4  event tile
//           bit 1  ... from the left                           bit 5  "Bit 3 (?)"
//           bit 2  ... from below                              bit 6  "Bit 2 (?)"
//           bit 3  ... from above                              bit 7  "Bit 1 (?)"
//   byte 1  bits 0-3  "Bit 1 (?)" to "Bit 4 (?)"               bits 4-7  exit type 0..15
//   bytes 2, 3  carried as they are (shown in hexadecimal)

#include <cstdint>

namespace varnel {

inline constexpr uint8_t kBlockedFromRight = 0x01;  // byte 0
inline constexpr uint8_t kBlockedFromLeft = 0x02;
inline constexpr uint8_t kBlockedFromBelow = 0x04;
inline constexpr uint8_t kBlockedFromAbove = 0x08;
inline constexpr uint8_t kBlockedAll = 0x0F;
inline constexpr uint8_t kEventTile = 0x10;
inline constexpr uint8_t kWalkUnknownBit1 = 0x80;   // byte 0: "Bit 1 (?)"; "Bit 2 (?)" and "Bit 3 (?)" follow down
inline constexpr int kExitTypeShift = 4;            // byte 1 bits 4-7
inline constexpr uint8_t kExitUnknownBits = 0x0F;   // byte 1 bits 0-3: "Bit 1 (?)" is bit 0

inline constexpr int ExitType(uint8_t byte1) { return byte1 >> kExitTypeShift; }
inline constexpr uint8_t WithExitType(uint8_t byte1, int type) {
  return static_cast<uint8_t>((byte1 & kExitUnknownBits) | (type & 15) << kExitTypeShift);
}

}  // namespace varnel
