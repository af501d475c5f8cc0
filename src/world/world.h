#pragma once
// The world: every room of an image with whether it loads, its entrances and its exits, and the
// exits that lead nowhere. One scan over the image; the room browser, exit following, the world
// window, `varnel world` and searches over all rooms read it, nothing else loads rooms for them.

#include <cstdint>
#include <string>
#include <vector>

#include "room/rom_image.h"
#include "room/structure_cache.h"

namespace varnel {

// Why an exit leads nowhere.
enum class ExitProblem {
  None,
  RoomPastLast,       // its room number is past 0x1BF
  RoomDoesNotLoad,    // its room does not load
  EntrancePastCount,  // its entrance is not below the room's entrance count
};

struct WorldExit {
  uint16_t room = 0;              // destination room, as stored
  uint8_t entrance = 0;           // destination entrance index, as stored
  uint16_t x = 0, y = 0;          // the exit area's top-left corner, room pixels
  uint8_t width = 0, height = 0;  // as stored: 16-pixel units minus one
  ExitProblem problem = ExitProblem::None;
  bool broken() const { return problem != ExitProblem::None; }
};

struct WorldRoom {
  uint32_t number = 0;
  // Every structure decodes to at least one byte (the editor's load succeeds, header warnings
  // aside); the same rule as the map of used bytes.
  bool loads = false;
  // The structure that stops the load ("Map Data", ...); empty when the room loads.
  std::string failed;
  uint32_t headerAddress = 0;  // file offset of the room header
  uint32_t map16Number = 0, gfxNumber = 0, paletteNumber = 0;
  // Entrance records, counted as the editor counts them; 0 for a room that does not load.
  int entrances = 0;
  // In record order; empty for a room that does not load.
  std::vector<WorldExit> exits;
  // Only with WorldScanOptions::countMap16Use, for a room that loads (else empty): for each of
  // the 1024 Map_16 tiles, the 16 x 16 cells of the map that show it, as the renderer reads the
  // map (numbers wrapped at the table's 1024 tiles).
  std::vector<uint16_t> map16Use;

  int brokenExits() const;
};

struct WorldScanOptions {
  // Count the Map_16 tiles each room's map shows (WorldRoom::map16Use): a search over all rooms
  // for a tile reads these instead of loading the rooms. About 16 K lookups a room.
  bool countMap16Use = false;
};

struct World {
  std::vector<WorldRoom> rooms;  // rooms 0 to 0x1BF, in order

  // The room, or nullptr for a number past 0x1BF.
  const WorldRoom* room(uint32_t number) const { return number < rooms.size() ? &rooms[number] : nullptr; }
  int brokenExits() const;
  // Rooms that load and that no exit of another room leads to (broken exits do not count), in
  // room order.
  std::vector<uint32_t> Unreached() const;
};

// Scans every room of the image. Streams are decoded through `cache` (one is made for the scan
// when null): rooms that share a stream decode it once, and later loads of the same image
// through the same cache copy it.
World ScanWorld(const RomImage& rom, StructureCache* cache = nullptr, const WorldScanOptions& options = {});

// Says why an exit is broken, e.g. "room 0x1C5 is past 0x1BF", "room 0x12 does not load (Map
// Data)", "room 0x12 has no entrance 4 (it has 2)"; empty for an exit that is not broken.
std::string ExitWhy(const World& world, const WorldExit& exit);

// Judges an exit to (room, entrance) against the world: what ScanWorld sets in `problem`.
ExitProblem JudgeExit(const World& world, uint32_t room, uint32_t entrance);

}  // namespace varnel
