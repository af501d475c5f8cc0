#pragma once
// Reading the numbers users type into the dialogs' edit fields, the way "%X" reads them:
// leading white space, an optional sign, an optional 0x (only when a digit follows), then
// hexadecimal digits up to the first other character.

#include <cstdint>
#include <string_view>

namespace varnel {

inline constexpr bool IsFieldBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
inline constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct HexScan {
  bool negative = false;
  uint64_t value = 0;     // the digits read, modulo 2^64
  bool past32 = false;    // the digits' value passed 0xFFFFFFFF at some point
};

// Scans the hexadecimal number at the start of the first maxChars characters of text.
// No digits gives 0.
HexScan ScanHexField(std::string_view text, size_t maxChars);

// The 32-bit value "%X" stores: a magnitude past 32 bits saturates at 0xFFFFFFFF, and a minus
// sign negates the value (modulo 2^32).
uint32_t HexField32(std::string_view text, size_t maxChars);

}  // namespace varnel
