/*
 * Parses typed ROM addresses into file offsets and checks whether an offset may be used for
 * inserting. A leading dollar sign or a colon marks an SNES address; other text is read as a plain
 * hexadecimal file offset.
 */
#include "editing/rom_address.h"

#include "editing/field_text.h"
#include "room/rom_image.h"
#include "room/text_format.h"

namespace varnel {

std::optional<uint32_t> ReadRomAddress(std::string_view text) {
  std::string snes(text);
  const bool dollar = !snes.empty() && snes[0] == '$';
  if (dollar) snes.erase(0, 1);
  const size_t colon = snes.find(':');
  if (dollar || colon != std::string::npos) {
    // The colon must stand after two bank digits with four digits behind it: C2:0000 has it at
    // position 2 of 7 characters.
    if (colon != std::string::npos && (colon != 2 || snes.size() != 7)) return std::nullopt;
    if (colon != std::string::npos) snes.erase(colon, 1);
    // Without the test for x, a prefixed number such as 0x1234 would count as six digits.
    if (snes.size() != 6 || snes.find_first_of("xX") != std::string::npos) return std::nullopt;
    auto v = ReadHexStrict(snes);
    if (!v || *v < 0xC00000u || *v > 0xFFFFFFu) return std::nullopt;
    return SnesToFileOffset(*v);
  }
  return ReadHexStrict(text);
}

std::string ReadInsertAddress(std::string_view text, uint32_t& offset) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsFieldBlank(text[begin])) ++begin;
  while (end > begin && IsFieldBlank(text[end - 1])) --end;
  const std::string_view typed = text.substr(begin, end - begin);
  std::string shown;
  // This shortened copy, with control characters replaced, is for the messages only; the parser
  // gets the full trimmed text.
  for (char c : typed.substr(0, 24)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  if (typed.size() > 24) shown += "...";
  const std::optional<uint32_t> v = ReadRomAddress(typed);
  if (!v)
    return "'" + shown + "' is not an address: a hexadecimal file offset, or an SNES address as C2:0000 or $C20000";
  if (*v < kFirstInsertOffset || *v >= kRomEnd)
    return Format("'%s' is not inside the ROM past its copier header and internal header: file offsets %X to %X, "
                  "SNES C1:0000 to FF:FFFF",
                  shown.c_str(), kFirstInsertOffset, kRomEnd - 1);
  offset = *v;
  return {};
}

}  // namespace varnel
