#include "editing/field_text.h"

namespace varnel {

HexScan ScanHexField(std::string_view text, size_t maxChars) {
  text = text.substr(0, maxChars);
  HexScan scan;
  size_t i = 0;
  while (i < text.size() && IsFieldBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) scan.negative = text[i++] == '-';
  if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      HexDigitValue(text[i + 2]) >= 0)
    i += 2;
  for (; i < text.size(); ++i) {
    int d = HexDigitValue(text[i]);
    if (d < 0) break;
    scan.value = scan.value * 16 + static_cast<uint64_t>(d);
    if (scan.value > 0xFFFFFFFFu) scan.past32 = true;
  }
  return scan;
}

uint32_t HexField32(std::string_view text, size_t maxChars) {
  HexScan scan = ScanHexField(text, maxChars);
  uint32_t value = scan.past32 ? 0xFFFFFFFFu : static_cast<uint32_t>(scan.value);
  return scan.negative ? 0u - value : value;
}

}  // namespace varnel
