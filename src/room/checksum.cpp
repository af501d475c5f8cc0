/*
 * Sums the ROM image with its own checksum bytes neutralised, so the result can be compared with
 * the stored pair, or written over it without changing.
 */
#include "room/checksum.h"

#include <span>

namespace varnel {

uint16_t ComputeChecksum(const RomImage& rom) {
  std::span<const uint8_t> bytes = rom.bytes();
  uint32_t sum = 0;
  for (size_t i = kCopierHeaderSize; i < bytes.size(); ++i) sum += bytes[i];
  for (uint8_t b : rom.tail()) sum += b;
  // Count the checksum bytes as FF FF 00 00, whatever they hold.
  for (uint32_t i = 0; i < 4; ++i) sum -= rom.ReadByte(kChecksumComplementAt + i);
  // A sum of 0x1234 is stored as CB ED 34 12, whose bytes add up to 0x1FE, the same amount as
  // added here.
  sum += 0xFF + 0xFF;
  return static_cast<uint16_t>(sum);
}

RomChecksum ReadChecksum(const RomImage& rom) {
  return {rom.ReadWord(kChecksumAt), rom.ReadWord(kChecksumComplementAt), ComputeChecksum(rom)};
}

bool FixChecksum(RomImage& rom) {
  uint16_t sum = ComputeChecksum(rom);
  uint16_t complement = static_cast<uint16_t>(~sum);
  uint8_t bytes[4] = {static_cast<uint8_t>(complement), static_cast<uint8_t>(complement >> 8),
                      static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)};
  return rom.Write(kChecksumComplementAt, bytes, 4);
}

}  // namespace varnel
