#pragma once
// Turning a laid-out room into the bytes the ROM holds: the room header with its eight lists,
// and the Map and Map_32 structures built from a grid of 16x16 tiles.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnel::demo {

// Object records, laid out as the header lists store them. Positions are room pixels.
struct Entrance {
  uint16_t screenX, screenY;          // top-left corner of the 256 x 224 screen
  uint16_t characterX, characterY;    // top-left corner of the character's 16 x 16 square
  uint16_t scrollMinX, scrollMaxX;    // range of the screen's top-left corner
  uint16_t scrollMinY, scrollMaxY;
};
struct Exit {
  uint16_t x, y;
  uint8_t width, height;  // 16-pixel units minus one
  uint16_t toRoom;
  uint8_t toEntrance;
  uint8_t direction;
};
struct EventArea {
  uint16_t x, y;
  uint8_t width, height;  // 16-pixel units minus one
  uint16_t okToRun, id;
};
struct Chest {
  uint16_t visibility;  // 2 visible, 4 hidden
  uint16_t uniqueId;
  uint16_t x, y;
  uint16_t text, text2;  // indices of 3-byte text pointers
};
// An entry of an indirect list: two bytes the game interprets, then a sub-list of records.
template <std::size_t N>
struct SubList {
  uint16_t tag;
  std::vector<std::array<uint8_t, N>> records;
};

struct RoomObjects {
  std::vector<Entrance> entrances;
  std::vector<Exit> exits;
  std::vector<std::array<uint8_t, 2>> unknown1;        // "???1" records
  std::vector<SubList<11>> sprites;                    // Sprite list
  std::vector<SubList<4>> unknown2;                    // "???2" list
  std::vector<std::array<uint8_t, 2>> spritePalettes;  // Sprite palette list
  std::vector<EventArea> events;                       // Monster area list
  std::vector<Chest> chests;
};

// An entrance whose character starts at the room pixel (x, y), with the screen centred on it
// inside the scroll area [left, right) x [top, bottom) (room pixels, multiples of 16).
Entrance MakeEntrance(int x, int y, int left, int top, int right, int bottom);

// The room header for a header stored at file offset `headerAddress`, followed directly by a
// Map stream of `mapStreamSize` bytes and then the Map_32 stream (the two offsets of the fixed
// part point there). Sub-list addresses point into the header's bank.
std::vector<uint8_t> BuildRoomHeader(const RoomObjects& objects, uint32_t headerAddress, uint8_t map16Number,
                                     uint8_t gfxNumber, uint8_t paletteNumber, std::size_t mapStreamSize);

// A room as 128 x 128 16x16 tiles (Map_16 numbers), row by row.
inline constexpr int kRoomTiles = 128;
struct RoomStructures {
  std::vector<uint8_t> map;    // 0x2000 bytes: 4096 Map_32 block numbers
  std::vector<uint8_t> map32;  // 8 bytes per distinct block, in order of first use
};
// Groups the tiles into 32x32 blocks, shares identical blocks and lays out the Map by screens.
// Returns empty structures when the room needs more than 2048 distinct blocks.
RoomStructures BuildRoomStructures(const std::vector<uint16_t>& tiles);

}  // namespace varnel::demo
