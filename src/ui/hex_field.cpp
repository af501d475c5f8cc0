#include "ui/hex_field.h"

#include "room/room_data.h"

namespace varnel::ui {

namespace {
constexpr uint32_t kRomEnd = 0x400200;        // one past the last file offset of a 4 MiB image
constexpr uint32_t kLastBankStart = 0x3F0200; // start of the last bank
constexpr uint32_t kNegativeAddress = 0x380200;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

uint32_t ParseHexField(std::string_view text) {
  text = text.substr(0, kFieldChars);
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // "0x" counts as a prefix only when a digit follows; "0x" alone reads as 0.
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && HexDigit(text[i + 2]) >= 0)
    i += 2;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int d = HexDigit(text[i]);
    if (d < 0) break;
    magnitude = magnitude * 16 + static_cast<uint64_t>(d);
    if (magnitude > 0xFFFFFFFFu) magnitude = 0xFFFFFFFFu + uint64_t{1};  // keeps saturating
  }
  uint32_t value = magnitude > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(magnitude);
  return negative ? static_cast<uint32_t>(0u - value) : value;
}

uint32_t ClampRoomNumber(uint32_t value) {
  return value > static_cast<uint32_t>(kMaxRoomNumber) ? static_cast<uint32_t>(kMaxRoomNumber) : value;
}

uint32_t ClampInsertAddress(uint32_t value) {
  if (static_cast<int32_t>(value) < 0) return kNegativeAddress;
  if (value >= kRomEnd) return kLastBankStart;
  return value;
}

}  // namespace varnel::ui
