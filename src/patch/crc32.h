#pragma once
// CRC-32 (ISO-HDLC, the one of zlib, PNG and the patch formats): reflected polynomial
// 0xEDB88320, initial value and final XOR 0xFFFFFFFF.

#include <cstddef>
#include <cstdint>

namespace varnel {

// The CRC of `n` bytes, continuing from `crc` (the CRC of what came before; 0 to start).
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0);

}  // namespace varnel
