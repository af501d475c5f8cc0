#pragma once
// The Map_Dir record of a 16x16 tile as Tiled tile properties, named as the "Adjust 16x16
// Attributes (Map_Dir)" dialog shows its controls: a bool per check box, the exit kind by the
// name in its list, "Byte 3" and "Byte 4" as ints. One table, read by the export and the import.

#include <array>
#include <cstdint>
#include <string>

#include "tiled/tiled_map.h"

namespace varnel::tiled {

enum class AttributeKind { Bool, ExitKind, Byte };

struct TileAttributeField {
  const char* name;   // the property's name
  AttributeKind kind;
  int byte;           // 0..3 of the record
  uint8_t mask;       // the bits it covers
};

inline constexpr TileAttributeField kTileAttributeFields[] = {
    {"Can't walk through tile from Above", AttributeKind::Bool, 0, 0x08},
    {"Can't walk through tile from Below", AttributeKind::Bool, 0, 0x04},
    {"Can't walk through tile from Left", AttributeKind::Bool, 0, 0x02},
    {"Can't walk through tile from Right", AttributeKind::Bool, 0, 0x01},
    {"Event", AttributeKind::Bool, 0, 0x10},
    // The left group counts down from the top bit, the right group up from bit 0.
    {"Can't walk through Bit 1 (?)", AttributeKind::Bool, 0, 0x80},
    {"Can't walk through Bit 2 (?)", AttributeKind::Bool, 0, 0x40},
    {"Can't walk through Bit 3 (?)", AttributeKind::Bool, 0, 0x20},
    {"Can walk into exit from", AttributeKind::ExitKind, 1, 0xF0},
    {"Can walk into exit Bit 1 (?)", AttributeKind::Bool, 1, 0x01},
    {"Can walk into exit Bit 2 (?)", AttributeKind::Bool, 1, 0x02},
    {"Can walk into exit Bit 3 (?)", AttributeKind::Bool, 1, 0x04},
    {"Can walk into exit Bit 4 (?)", AttributeKind::Bool, 1, 0x08},
    {"Byte 3", AttributeKind::Byte, 2, 0xFF},
    {"Byte 4", AttributeKind::Byte, 3, 0xFF},
};

// The exit kind's text: the dialog's list entry; the four "Do Not Use!" entries (12 to 15) get
// their number in brackets so that each stays itself through Tiled.
std::string ExitKindText(int kind);
// The kind of a text: a list name, "Do Not Use! (12)" .. "(15)" (a bare "Do Not Use!" is 12),
// or the number 0..15 itself; -1 for anything else.
int ExitKindFromText(const std::string& text);

// Every field of a record as properties, in table order.
Properties TileAttributeProperties(const std::array<uint8_t, 4>& record);

// The record with every property of the table that `properties` holds applied (the others keep
// their bits; properties of other names are left to the user). False with `error` naming the
// property and its value when one is not of its field's kind or range.
bool ApplyTileAttributes(const Properties& properties, std::array<uint8_t, 4>& record, std::string& error);

// "true"/"false" (also "1"/"0") as Tiled writes bools; false when it is neither.
bool ParseBool(const std::string& text, bool& value);
// A whole number in text form ("12", "12.0"); false for anything else.
bool ParseWhole(const std::string& text, int64_t& value);

}  // namespace varnel::tiled
