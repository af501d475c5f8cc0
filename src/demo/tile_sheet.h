#pragma once
// Building blocks of the sample ROM's graphics: pictures of colour indices, a pool of 8x8 tiles
// that reuses identical and mirrored tiles, and a Map_16 set (with its Map_Dir) that reuses
// identical 16x16 tiles.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "room/map_dir.h"

namespace varnel::demo {

// A picture of colour indices (0 = transparent) with one palette row per 8x8 cell. Width and
// height are multiples of 16 pixels so that it slices into 16x16 tiles.
class Canvas {
 public:
  Canvas(int width, int height, int row);

  int width() const { return width_; }
  int height() const { return height_; }
  // Pixel coordinates; reads outside give 0, writes outside are ignored.
  uint8_t Get(int x, int y) const;
  void Set(int x, int y, uint8_t index);
  // Fills [x0, x1) x [y0, y1).
  void Fill(int x0, int y0, int x1, int y1, uint8_t index);
  // Palette row of the 8x8 cell that holds pixel (x, y).
  int Row(int x, int y) const;
  // Sets the palette row of every 8x8 cell that [x0, x1) x [y0, y1) touches.
  void SetRow(int x0, int y0, int x1, int y1, int row);
  // Mirrors the whole picture (pixels and cell rows).
  Canvas Flipped(bool horizontal, bool vertical) const;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> rows_;  // one per 8x8 cell, row-major
};

using TilePixels8 = std::array<uint8_t, 64>;

// The GFX of the sample ROM. Tile 0 is the empty tile.
class TileSheet {
 public:
  TileSheet();
  // The TileWord bits of a tile showing these pixels (row by row): the tile number and the
  // flip bits of an existing tile that shows them when flipped, or a new tile. When the sheet
  // is full the empty tile is returned.
  uint16_t Add(const TilePixels8& pixels);
  int count() const { return static_cast<int>(tiles_.size()); }
  bool overflowed() const { return overflowed_; }
  // 0x8000 bytes of 4-bit-per-pixel planar tiles; unused tiles are zero.
  std::vector<uint8_t> Gfx() const;

 private:
  std::vector<TilePixels8> tiles_;
  std::map<TilePixels8, uint16_t> known_;  // pixels -> tile number
  bool overflowed_ = false;
};

// Exit kinds (high nibble of Map_Dir byte 1).
enum ExitKind : uint8_t {
  kNoExit = 0,
  kExitFromBelow = 1,
  kExitFromAbove = 2,
  kExitFromRight = 3,
  kExitFromLeft = 4,
  kFall = 5,
  kWarp = 6,
  kExitAnyway = 11,  // "Exit"
};

struct TileAttr {
  uint8_t walk = 0;        // Map_Dir byte 0: blocked sides and the event bit
  uint8_t exit = kNoExit;  // exit kind 0 to 15
  uint8_t byte3 = 0;       // raw bytes 2 and 3 of the record
  uint8_t byte4 = 0;
};

// Priority of the four quarters of a 16x16 tile (bit 0 top-left .. bit 3 bottom-right).
inline constexpr unsigned kPriorityTop = 0x3;
inline constexpr unsigned kPriorityAll = 0xF;

// One Map_16 set and the Map_Dir that goes with it.
class Map16Set {
 public:
  // The 16x16 tile at pixel (x, y) of the canvas (a multiple of 16): its 8x8 quarters go into
  // the sheet; an identical 16x16 tile with the same attributes is reused. Returns its number.
  uint16_t Add(TileSheet& sheet, const Canvas& canvas, int x, int y, TileAttr attr, unsigned priority = 0);
  // A 16x16 tile made of four TileWords (top-left, top-right, bottom-left, bottom-right).
  uint16_t AddWords(const std::array<uint16_t, 4>& words, TileAttr attr);
  // Another entry with the same look as tile n and other attributes.
  uint16_t WithAttr(uint16_t n, TileAttr attr);

  int count() const { return static_cast<int>(entries_.size()); }
  bool overflowed() const { return overflowed_; }
  std::vector<uint8_t> Map16Bytes() const;   // 0x2000 bytes
  std::vector<uint8_t> MapDirBytes() const;  // 0x1000 bytes

 private:
  using Entry = std::array<uint16_t, 6>;  // four words, then Map_Dir bytes 0-1 and 2-3
  std::vector<Entry> entries_;
  std::map<Entry, uint16_t> known_;
  bool overflowed_ = false;
};

}  // namespace varnel::demo
