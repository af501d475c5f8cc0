/*
 * Converts a tile word and the four Map_Dir bytes into a record of flags and text, and packs such
 * a record back into bits. One direction splits out bits and formats numbers; the other parses the
 * text and rebuilds the value. The two pairs share no state. Unreadable text raises no error but
 * is reduced to a value that fits its bit field.
 */
#include "editing/attribute_rules.h"

#include "editing/field_text.h"
#include "room/map_dir.h"
#include "room/room_data.h"

namespace varnel {

const char* const kExitKindNames[kExitKindCount] = {
    "No Exit",        "Exit from Below", "Exit from Above", "Exit from Right", "Exit from Left", "Fall",
    "Warp",           "Warp from Below", "Warp from Above", "Warp from Right", "Warp from Left", "Exit",
    "Do Not Use!",    "Do Not Use!",     "Do Not Use!",     "Do Not Use!"};

TileWordFields TileWordToFields(uint16_t word) {
  TileWordFields f;
  f.flipX = (word & kTileFlipX) != 0;
  f.flipY = (word & kTileFlipY) != 0;
  f.priority = (word & kTilePriority) != 0;
  f.palette = std::to_string(TilePaletteRow(word));
  return f;
}

uint16_t FieldsToTileWord(uint16_t word, const TileWordFields& fields) {
  // Only the tile number survives from the old word, so a flag cleared in the record ends up
  // cleared.
  uint32_t n = word & kTileNumberMask;
  if (fields.flipX) n |= kTileFlipX;
  if (fields.flipY) n |= kTileFlipY;
  if (fields.priority) n |= kTilePriority;
  uint32_t p = ReadLeadingDecimal(fields.palette);
  // Clamped before the mask: 9 becomes row 7, whereas the three-bit mask alone would turn it into
  // row 1.
  if (p > 7) p = 7;
  n |= (p << kTilePaletteShift) & 0x1C00;
  return static_cast<uint16_t>(n);
}

MapDirFields MapDirToFields(const std::array<uint8_t, 4>& a) {
  MapDirFields f;
  f.fromRight = a[0] & kBlockedFromRight;
  f.fromLeft = a[0] & kBlockedFromLeft;
  f.fromBelow = a[0] & kBlockedFromBelow;
  f.fromAbove = a[0] & kBlockedFromAbove;
  f.event = a[0] & kEventTile;
  // Entry 0 is the highest of these bits and the shift walks down; the right group counts up from
  // bit 0.
  for (int i = 0; i < 3; ++i) f.leftBits[static_cast<size_t>(i)] = a[0] & (kWalkUnknownBit1 >> i);
  f.exitKind = ExitType(a[1]);
  for (int i = 0; i < 4; ++i) f.rightBits[static_cast<size_t>(i)] = a[1] & (1 << i);
  f.byte3 = ShowHex(a[2]);
  f.byte4 = ShowHex(a[3]);
  return f;
}

std::array<uint8_t, 4> FieldsToMapDir(const MapDirFields& f) {
  uint32_t b0 = (f.fromRight ? kBlockedFromRight : 0) | (f.fromLeft ? kBlockedFromLeft : 0) |
                (f.fromBelow ? kBlockedFromBelow : 0) | (f.fromAbove ? kBlockedFromAbove : 0) |
                (f.event ? kEventTile : 0);
  for (int i = 0; i < 3; ++i)
    if (f.leftBits[static_cast<size_t>(i)]) b0 |= kWalkUnknownBit1 >> i;
  uint32_t b1 = WithExitType(0, f.exitKind);
  for (int i = 0; i < 4; ++i)
    if (f.rightBits[static_cast<size_t>(i)]) b1 |= 1u << i;
  // A minus sign wraps before the cut to eight bits, so "-1" stores 0xFF.
  uint32_t b2 = ReadHexField32(f.byte3, kMapDirHexChars), b3 = ReadHexField32(f.byte4, kMapDirHexChars);
  return {static_cast<uint8_t>(b0), static_cast<uint8_t>(b1), static_cast<uint8_t>(b2 & 0xFF),
          static_cast<uint8_t>(b3 & 0xFF)};
}

}  // namespace varnel
