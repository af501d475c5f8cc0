#pragma once
// Reading the numbers users type into edit fields, for every dialog and for the `varnel` tool.
//
// Hexadecimal fields read the way "%X" reads them: leading white space, an optional sign, an
// optional 0x (only when a digit follows), then hexadecimal digits up to the first other
// character; no digits gives 0. One overflow rule everywhere: digits past 32 bits wrap (the
// magnitude is the typed number modulo 2^32), a minus sign then negates it, and each field keeps
// the low bits it has room for (16 for a record's word, 8 for a Map_Dir byte).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

inline constexpr size_t kHexFieldChars = 18;     // the object, room number and insertion dialogs
inline constexpr size_t kMapDirHexChars = 19;    // the byte fields of the 16x16 attribute dialog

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
  size_t start = 0;        // index of the first character after blanks, sign and 0x
  size_t end = 0;          // one past the last digit read (== start when there is none)
  bool negative = false;
  uint32_t magnitude = 0;  // the digits read, modulo 2^32
  bool past32 = false;     // the digits' value passed 0xFFFFFFFF
  size_t digits() const { return end - start; }
};

// Scans the hexadecimal number at the start of the first maxChars characters of text.
HexScan ScanHexField(std::string_view text, size_t maxChars = kHexFieldChars);

// The signed value of a hexadecimal field: the magnitude (mod 2^32), negated after a minus sign.
int64_t ReadHexField(std::string_view text, size_t maxChars = kHexFieldChars);
// The same as the 32 bits an unsigned field stores (a minus sign negates modulo 2^32).
inline uint32_t ReadHexField32(std::string_view text, size_t maxChars = kHexFieldChars) {
  return static_cast<uint32_t>(ReadHexField(text, maxChars));
}

// The stricter reading of the `varnel` tool: the whole text is one to eight hexadecimal digits,
// with or without 0x; anything else (blanks, signs, trailing text, more than 32 bits) is refused.
std::optional<uint32_t> ReadHexStrict(std::string_view text);

// A decimal field as a whole: an unsigned decimal number with blanks around it allowed; any
// other text, or a number past 32 bits, reads as 0.
uint32_t ReadDecimalField(std::string_view text);
// A digits-only edit field: blanks skipped, then digits up to the first other character;
// nothing readable gives 0, large numbers saturate at 10^9.
uint32_t ReadLeadingDecimal(std::string_view text);

std::string ShowDecimal(int64_t value);
std::string ShowHex(uint32_t value);  // upper case, no prefix, no leading zeros

// Room numbers above 0x1BF (compared unsigned, so negative input too) become 0x1BF.
uint32_t ClampRoomNumber(uint32_t value);
// Insertion addresses (ROM file offsets): at or past 0x400200 become 0x3F0200, negative ones
// (as signed 32-bit values) 0x380200.
uint32_t ClampInsertAddress(uint32_t value);

}  // namespace varnel
