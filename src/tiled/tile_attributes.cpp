/*
 * Converts a four-byte tile attribute record to named properties and back. Both directions walk
 * kTileAttributeFields, where each entry's byte and mask locate the bits and its kind chooses the
 * text form: a bool, an exit kind's name or a number. The parsers accept more spellings than the
 * writer produces.
 */
#include "tiled/tile_attributes.h"

#include <cmath>
#include <cstdlib>

#include "editing/attribute_rules.h"

namespace varnel::tiled {

namespace {
constexpr int kFirstDoNotUse = 12;
const char* const kDoNotUse = "Do Not Use!";
}  // namespace

std::string ExitKindText(int kind) {
  kind &= 15;
  // These kinds share one name, so the number keeps their texts distinct and readable back: 13
  // gives "Do Not Use! (13)".
  if (kind >= kFirstDoNotUse) return std::string(kDoNotUse) + " (" + std::to_string(kind) + ")";
  return kExitKindNames[kind];
}

int ExitKindFromText(const std::string& text) {
  for (int k = 0; k < kExitKindCount; ++k)
    if (text == ExitKindText(k)) return k;
  // The name without a number cannot tell the kinds apart, so it becomes the first, 12.
  if (text == kDoNotUse) return kFirstDoNotUse;
  int64_t v = 0;
  if (ParseWhole(text, v) && v >= 0 && v < kExitKindCount) return static_cast<int>(v);
  return -1;
}

bool ParseBool(const std::string& text, bool& value) {
  if (text == "true" || text == "1") value = true;
  else if (text == "false" || text == "0") value = false;
  else return false;
  return true;
}

bool ParseWhole(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  // Text must be used up to its end, so "12x" fails, while "3.0" and "1e3" pass as whole. Up to
  // 1e15 a double holds every whole number exactly and the cast fits.
  if (end != text.c_str() + text.size() || !std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 1e15) return false;
  value = static_cast<int64_t>(d);
  return true;
}

Properties TileAttributeProperties(const std::array<uint8_t, 4>& record) {
  Properties out;
  for (const TileAttributeField& f : kTileAttributeFields) {
    const uint8_t bits = record[f.byte] & f.mask;
    switch (f.kind) {
      case AttributeKind::Bool: out.push_back({f.name, "bool", bits ? "true" : "false"}); break;
      // An exit kind sits in the high four bits of its byte: 0x50 is kind 5.
      case AttributeKind::ExitKind: out.push_back({f.name, "string", ExitKindText(bits >> 4)}); break;
      case AttributeKind::Byte: out.push_back({f.name, "int", std::to_string(bits)}); break;
    }
  }
  return out;
}

bool ApplyTileAttributes(const Properties& properties, std::array<uint8_t, 4>& record, std::string& error) {
  for (const TileAttributeField& f : kTileAttributeFields) {
    const Property* p = FindProperty(properties, f.name);
    // An absent property leaves the record's bits as they were.
    if (!p) continue;
    uint8_t bits = 0;
    const std::string shown = "property \"" + std::string(f.name) + "\" \"" + p->value + "\"";
    switch (f.kind) {
      case AttributeKind::Bool: {
        bool on = false;
        if (!ParseBool(p->value, on)) {
          error = shown + " is not true or false";
          return false;
        }
        bits = on ? f.mask : 0;
        break;
      }
      case AttributeKind::ExitKind: {
        const int kind = ExitKindFromText(p->value);
        if (kind < 0) {
          error = shown + " is not an exit kind of the list (\"No Exit\" ... \"Exit\", or 0 to 15)";
          return false;
        }
        bits = static_cast<uint8_t>(kind << 4);
        break;
      }
      case AttributeKind::Byte: {
        int64_t v = 0;
        if (!ParseWhole(p->value, v) || v < 0 || v > 255) {
          error = shown + " is out of range (0 to 255)";
          return false;
        }
        bits = static_cast<uint8_t>(v);
        break;
      }
    }
    // Only the masked bits change, so fields sharing a byte survive: 0x35 with mask 0xF0 and kind
    // 10 becomes 0xA5. Fields are stored one by one, so after a failure the record already holds
    // the earlier ones.
    record[f.byte] = static_cast<uint8_t>((record[f.byte] & ~f.mask) | bits);
  }
  return true;
}

}  // namespace varnel::tiled
