#pragma once
// The hexadecimal edit fields of the room number and insertion dialogs: what they accept and
// how out-of-range values are brought back into range.

#include <cstdint>
#include <string_view>

namespace varnel::ui {

// Reads a field the way "%X" reads it: leading white space, an optional sign, an optional 0x,
// then hexadecimal digits up to the first other character. Only the first kFieldChars
// characters are read. No digits gives 0. A magnitude past 32 bits saturates at 0xFFFFFFFF;
// a minus sign negates the value (modulo 2^32).
inline constexpr int kFieldChars = 18;
uint32_t ParseHexField(std::string_view text);

// Room numbers above 0x1BF (compared unsigned, so negative input too) become 0x1BF.
uint32_t ClampRoomNumber(uint32_t value);

// Insertion addresses (ROM file offsets): at or past 0x400200 become 0x3F0200, negative ones
// (as signed 32-bit values) 0x380200.
uint32_t ClampInsertAddress(uint32_t value);

}  // namespace varnel::ui
