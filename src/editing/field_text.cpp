/*
 * Turns typed text into numbers, numbers into text, and out-of-range numbers into usable ones. The
 * hexadecimal readers share one scanner that records where the digits lie and whether they
 * overflowed, and each reader then decides what to accept. The decimal readers differ in how they
 * treat stray characters: one rejects the whole field, the other stops there.
 */
#include "editing/field_text.h"

#include "room/rom_image.h"
#include "room/room_data.h"
#include "room/text_format.h"

namespace varnel {

namespace {
constexpr uint32_t kLastBankStart = 0x3F0200;   // start of the last bank of a 4 MiB image
constexpr uint32_t kNegativeAddress = 0x380200;
constexpr uint32_t kDecimalCeiling = 1000000000u;
}  // namespace

HexScan ScanHexField(std::string_view text, size_t maxChars) {
  // Blanks, sign and prefix count against the limit too.
  text = text.substr(0, maxChars);
  HexScan scan;
  size_t i = 0;
  while (i < text.size() && IsFieldBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) scan.negative = text[i++] == '-';
  // The prefix is skipped only before a digit, so "0x" alone reads as 0 and stops at the x.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexDigitValue(text[i + 2]) >= 0)
    i += 2;
  scan.start = i;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int d = HexDigitValue(text[i]);
    if (d < 0) break;
    value = value * 16 + static_cast<uint64_t>(d);
    // Cutting back after each digit keeps the 64-bit sum from overflowing: "123456789" leaves
    // 0x23456789 with past32 set.
    if (value > 0xFFFFFFFFu) {
      scan.past32 = true;
      value &= 0xFFFFFFFFu;
    }
  }
  scan.end = i;
  scan.magnitude = static_cast<uint32_t>(value);
  return scan;
}

int64_t ReadHexField(std::string_view text, size_t maxChars) {
  HexScan scan = ScanHexField(text, maxChars);
  // Widened before negating, so a magnitude of 0xFFFFFFFF keeps its sign and size.
  return scan.negative ? -int64_t{scan.magnitude} : int64_t{scan.magnitude};
}

std::optional<uint32_t> ReadHexStrict(std::string_view text) {
  HexScan scan = ScanHexField(text, text.size());
  const bool plain = !text.empty() && !IsFieldBlank(text[0]) && text[0] != '+' && text[0] != '-';
  // The digit count is tested as well because leading zeros, as in "000000001", never set past32.
  if (!plain || scan.digits() == 0 || scan.end != text.size() || scan.past32 || scan.digits() > 8) return std::nullopt;
  return scan.magnitude;
}

uint32_t ReadDecimalField(std::string_view text) {
  size_t i = 0, end = text.size();
  while (i < end && IsFieldBlank(text[i])) ++i;
  while (end > i && IsFieldBlank(text[end - 1])) --end;
  if (i == end) return 0;
  uint64_t value = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<uint32_t>(value);
}

uint32_t ReadLeadingDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsFieldBlank(text[i])) ++i;
  uint32_t value = 0;
  // From 10^8 on, one more digit gives the ceiling: "1234567890" holds 123456789 after nine
  // digits, then becomes 10^9.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value >= kDecimalCeiling / 10 ? kDecimalCeiling : value * 10 + static_cast<uint32_t>(text[i] - '0');
  return value;
}

std::string ShowDecimal(int64_t value) { return Format("%lld", static_cast<long long>(value)); }
std::string ShowHex(uint32_t value) { return Format("%X", static_cast<unsigned>(value)); }

uint32_t ClampRoomNumber(uint32_t value) {
  return value > static_cast<uint32_t>(kMaxRoomNumber) ? static_cast<uint32_t>(kMaxRoomNumber) : value;
}

uint32_t ClampInsertAddress(uint32_t value) {
  // Tested first, since a negative value is also a huge unsigned one and would match the next
  // test.
  if (static_cast<int32_t>(value) < 0) return kNegativeAddress;
  if (value >= kRomEnd) return kLastBankStart;
  return value;
}

}  // namespace varnel
