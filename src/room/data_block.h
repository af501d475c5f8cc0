#pragma once
// One structure buffer of the open room.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace varnel {

struct DataBlock {
  std::vector<uint8_t> bytes;  // exactly `capacity` bytes while present, empty when absent
  int32_t capacity = 0;        // fixed size in bytes
  uint32_t mask = 0;           // capacity - 1 for structures addressed by entry number, 0 for none
  int32_t length = 0;          // meaningful bytes (may exceed capacity after a truncated load)

  DataBlock() = default;
  DataBlock(int32_t cap, uint32_t m) : capacity(cap), mask(m) {}

  bool present() const { return !bytes.empty(); }
  // Creates the buffer: `capacity` zero bytes.
  void Create() { bytes.assign(static_cast<size_t>(capacity), 0); }
  // Create() that reports a failed allocation instead of throwing; the block stays absent then.
  bool TryCreate() {
    try {
      Create();
    } catch (const std::exception&) {  // bad_alloc, or length_error for a nonsense capacity
      Release();
      return false;
    }
    return true;
  }
  void Release() {
    bytes.clear();
    bytes.shrink_to_fit();
  }

  // Byte offset as a structure addresses it: masked where the structure has a mask.
  // Returns capacity (an out-of-range marker) for an unmasked offset past the end.
  uint32_t Wrap(uint32_t offset) const { return mask ? (offset & mask) : offset; }

  // Bounds-checked reads: masked offsets wrap; anything still outside the buffer,
  // or an absent buffer, reads as 0.
  uint8_t ReadByte(uint32_t offset) const {
    uint32_t o = Wrap(offset);
    return o < bytes.size() ? bytes[o] : 0;
  }
  // Little-endian 16-bit value at offset (each byte wrapped on its own).
  uint16_t ReadWord(uint32_t offset) const {
    return static_cast<uint16_t>(ReadByte(offset) | (ReadByte(offset + 1) << 8));
  }
  void WriteByte(uint32_t offset, uint8_t v) {
    uint32_t o = Wrap(offset);
    if (o < bytes.size()) bytes[o] = v;
  }
  void WriteWord(uint32_t offset, uint16_t v) {
    WriteByte(offset, static_cast<uint8_t>(v & 0xFF));
    WriteByte(offset + 1, static_cast<uint8_t>(v >> 8));
  }
};

}  // namespace varnel
