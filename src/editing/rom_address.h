#pragma once
// ROM addresses as users type them, the same in the insertion dialog and the `varnel` tool.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnel {

// A hexadecimal file offset (with or without 0x; the file offset includes the copier header), or
// an SNES HiROM address written C2:0000, $C20000 or $C2:0000 (banks C0 to FF; file offset =
// SNES address - C00000 + 200). nullopt for anything else.
std::optional<uint32_t> ReadRomAddress(std::string_view text);

// The first file offset a structure may be inserted at: past the copier header and bank C0's
// end, where the ROM's internal header and vectors lie (SNES C1:0000).
inline constexpr uint32_t kFirstInsertOffset = 0x10200;

// Reads an insert or continue address typed into the insertion dialog (blanks around it
// allowed): "" and `offset` set when it may be used, else the sentence that says why not.
std::string ReadInsertAddress(std::string_view text, uint32_t& offset);

}  // namespace varnel
