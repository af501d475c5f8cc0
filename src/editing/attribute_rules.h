#pragma once
// The rules of the two attribute dialogs: "Adjust 8x8 Attributes" edits the flips, priority and
// palette row of one TileWord; "Adjust 16x16 Attributes (Map_Dir)" edits the four Map_Dir bytes
// of a 16x16 tile. The dialogs show a fields record and turn it back into the value on OK.

#include <array>
#include <cstdint>
#include <string>

namespace varnel {

// ---- Adjust 8x8 Attributes ----

struct TileWordFields {
  bool flipX = false;     // bit 14
  bool flipY = false;     // bit 15
  bool priority = false;  // bit 13, "Layer Priority"
  std::string palette;    // the "Palette (1-7)" field, decimal
};

TileWordFields TileWordToFields(uint16_t word);
// The word after OK: tile number of `word` kept, the rest from the fields. The palette field
// reads like a digits-only edit field: leading blanks skipped, digits up to the first other
// character, nothing readable gives 0; values above 7 give 7.
uint16_t FieldsToTileWord(uint16_t word, const TileWordFields& fields);

// ---- Adjust 16x16 Attributes (Map_Dir) ----

inline constexpr int kExitKindCount = 16;
// Texts of the "Can walk into exit from..." list, in list order (index = byte 1 bits 4-7).
extern const char* const kExitKindNames[kExitKindCount];

struct MapDirFields {
  // "Can't walk through tile from..." (byte 0 bits 0-3).
  bool fromRight = false, fromLeft = false, fromBelow = false, fromAbove = false;
  bool event = false;  // byte 0 bit 4, "Event"
  // Left group: "Bit 1 (?)" is byte 0 bit 7, "Bit 2 (?)" bit 6, "Bit 3 (?)" bit 5.
  std::array<bool, 3> leftBits{};
  int exitKind = 0;  // byte 1 bits 4-7, the list's selected entry
  // Right group: "Bit 1 (?)" to "Bit 4 (?)" are byte 1 bits 0 to 3.
  std::array<bool, 4> rightBits{};
  std::string byte3;  // byte 2, hexadecimal
  std::string byte4;  // byte 3, hexadecimal
};

MapDirFields MapDirToFields(const std::array<uint8_t, 4>& attributes);
// The four bytes after OK. The hexadecimal fields read at most 19 characters like "%X": leading
// blanks, an optional sign and 0x prefix, hex digits up to the first other character; nothing
// readable gives 0; only the low 8 bits are kept ("1FF" gives 0xFF).
std::array<uint8_t, 4> FieldsToMapDir(const MapDirFields& fields);

}  // namespace varnel
