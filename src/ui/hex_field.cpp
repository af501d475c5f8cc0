#include "ui/hex_field.h"

#include "editing/field_text.h"
#include "room/room_data.h"

namespace varnel::ui {

namespace {
constexpr uint32_t kRomEnd = 0x400200;        // one past the last file offset of a 4 MiB image
constexpr uint32_t kLastBankStart = 0x3F0200; // start of the last bank
constexpr uint32_t kNegativeAddress = 0x380200;

}  // namespace

uint32_t ParseHexField(std::string_view text) { return HexField32(text, kFieldChars); }

uint32_t ClampRoomNumber(uint32_t value) {
  return value > static_cast<uint32_t>(kMaxRoomNumber) ? static_cast<uint32_t>(kMaxRoomNumber) : value;
}

uint32_t ClampInsertAddress(uint32_t value) {
  if (static_cast<int32_t>(value) < 0) return kNegativeAddress;
  if (value >= kRomEnd) return kLastBankStart;
  return value;
}

}  // namespace varnel::ui
