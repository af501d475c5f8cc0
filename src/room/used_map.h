#pragma once
// What the image uses: the byte ranges that something the game reaches still needs, so a save
// never places a structure over them.
//
// The rule (also in the README):
//   - the copier header, file offsets [0, 0x200) (zeros standing in for it in a headerless image);
//   - the ROM's internal header and vectors, file offsets [0x101B0, 0x10200) (SNES C0:FFB0 to
//     C0:FFFF), and the six pointer tables, [0x1AE86, 0x1BCD9);
//   - for every room 0 to 0x1BF whose load succeeds (as the editor's load: every structure
//     decodes to at least one byte; header warnings do not stop it):
//       its room header, [header, header + used length of the header as read),
//       its Map and Map_32 streams, and its Background stream,
//       the Map_16 and Map_Dir streams of its Map_16 number, the GFX stream of its GFX number,
//       the 0xE0 palette bytes of its palette number;
//     a stream's extent is [start, the byte after the last one its decoder consumed).
// Rooms whose load fails mark nothing, so a damaged table entry does not mark random bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "room/rom_image.h"

namespace varnel {

enum class UsedKind {
  CopierHeader,
  InternalHeader,
  PointerTables,
  RoomHeader,    // number: the room
  Map32,         // number: the room
  Map,           // number: the room
  Background,    // number: the room
  Map16,         // number: the Map_16 number
  MapDir,        // number: the Map_16 number
  Gfx,           // number: the GFX number
  Palette,       // number: the palette number
  ThisSave,      // a structure the running save has just placed
};

struct UsedRange {
  uint32_t begin = 0, end = 0;  // ROM file offsets, [begin, end)
  UsedKind kind = UsedKind::PointerTables;
  uint32_t number = 0;          // see UsedKind
  uint32_t room = 0;            // the lowest room that uses it (shared structures, room ones)
  uint32_t rooms = 1;           // how many rooms use it (rooms may share a header or a stream)
  std::string saved;            // ThisSave: the name the save gave the structure
};

// Short names for reports and listings: "the pointer tables", "the header of room 0x12",
// "Map_16 0x5 (room 0x3)", "the Map of room 0x4 (and 2 more rooms)", ...
std::string DescribeUsed(const UsedRange& range);
// The kind as a word for JSON: "internalHeader", "pointerTables", "roomHeader", "map32", ...
const char* UsedKindName(UsedKind kind);

class UsedMap {
 public:
  // Every range, ordered by begin (then end); ranges may overlap.
  const std::vector<UsedRange>& ranges() const { return ranges_; }
  void Add(UsedRange range);
  // The first range that overlaps [begin, end), or nullptr. `runEnd` receives the end of the
  // run of used bytes it starts (overlapping and touching ranges merged): the first free offset.
  const UsedRange* FirstOverlap(uint32_t begin, uint32_t end, uint32_t& runEnd) const;
  // Bytes covered by at least one range.
  uint64_t UsedBytes() const;

 private:
  std::vector<UsedRange> ranges_;
};

// Builds the map of the image (its bytes in the form with the copier header).
UsedMap BuildUsedMap(const RomImage& rom);

}  // namespace varnel
