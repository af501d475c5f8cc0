#pragma once
// The workspace of the one open room: its eight structure buffers, the buffers derived from
// them for display, where they came from in the ROM, and a few flags.

#include <array>
#include <cstdint>
#include <vector>

#include "geometry/geometry.h"
#include "room/data_block.h"

namespace varnel {

// Capacities and masks of the eight structures (fixed for the whole run).
inline constexpr int32_t kGfxCapacity = 0x8000;         // "Pixel Data": 1024 4bpp 8x8 tiles of 32 bytes
inline constexpr int32_t kMap16Capacity = 0x2000;       // 1024 16x16 tiles of 8 bytes
inline constexpr uint32_t kMap16Mask = 0x1FFF;
inline constexpr int32_t kMap32Capacity = 0x4000;       // 2048 32x32 blocks of 8 bytes
inline constexpr uint32_t kMap32Mask = 0x3FFF;
inline constexpr int32_t kMapCapacity = 0x2000;         // 4096 block numbers (64 x 64 blocks)
inline constexpr int32_t kBackgroundCapacity = 0x1000;  // 2048 tilemap words
inline constexpr uint32_t kBackgroundMask = 0xFFF;
inline constexpr int32_t kMapDirCapacity = 0x1000;      // 1024 attribute records of 4 bytes
inline constexpr uint32_t kMapDirMask = 0xFFF;
inline constexpr int32_t kPaletteCapacity = 0xE0;       // 112 BGR555 colours = palette rows 1 to 7
inline constexpr int32_t kHeaderCapacity = 0xFFFF;      // the in-memory room header

inline constexpr int kTileCount = kGfxCapacity / 32;    // 1024 8x8 tiles
inline constexpr int kBlockPixels = 32;                 // a Map_32 block is 32 x 32 pixels
inline constexpr int kRoomBlocks = 64;                  // the room is 64 x 64 blocks
inline constexpr int kRoomPixels = kRoomBlocks * kBlockPixels;  // 2048
inline constexpr int kMaxRoomNumber = 0x1BF;

// Where the loaded room lives in the ROM. Every address is a ROM file offset (copier header
// included).
struct RoomSource {
  uint32_t roomNumber = 0;         // 0 to 0x1BF
  uint32_t headerAddress = 0;      // the room header, from the room pointer table
  uint32_t mapAddress = 0;         // compressed Map, from header bytes 0-1
  uint32_t map32Address = 0;       // compressed Map_32, from header bytes 2-3
  uint32_t map16Number = 0;        // Map_16 and Map_Dir number, header byte 4
  uint32_t map16Address = 0;       // compressed Map_16, Map_16 pointer table
  uint32_t mapDirAddress = 0;      // compressed Map_Dir, Map_Dir pointer table
  uint32_t gfxNumber = 0;          // header byte 5
  uint32_t gfxAddress = 0;         // compressed GFX, GFX pointer table
  uint32_t paletteNumber = 0;      // header byte 6
  uint32_t paletteAddress = 0;     // raw palette, palette pointer table
  uint32_t backgroundAddress = 0;  // compressed Background, background table
  uint32_t backgroundSelector = 0; // selector byte of the room's background table entry
};

// Selections that live beside the workspace; UnloadRoom resets the numbers to 0.
struct TileSelections {
  int selected8x8 = 0;          // selected 8x8 tile (the 8x8 editor)
  int selected16x16 = 0;        // selected 16x16 tile: the 16x16 editor's selection and the paint brush
  bool tile16x16Selected = false;  // a 16x16 tile has been selected (UnloadRoom leaves it)
  // Working copy of the selected 16x16 tile, edited in the 16x16 editor until written back.
  std::array<uint16_t, 4> words16x16{};      // its Map_16 record, quadrants TL, TR, BL, BR
  std::array<uint8_t, 4> attributes16x16{};  // its Map_Dir record
  int quadrant16x16 = 0;                     // 0..3: the quadrant the 8x8 preview shows
  uint32_t selectionSerial16x16 = 0;         // grows with every selection, so a window sees a new one
};

struct RoomData {
  DataBlock gfx{kGfxCapacity, 0};
  DataBlock map16{kMap16Capacity, kMap16Mask};
  DataBlock map32{kMap32Capacity, kMap32Mask};
  DataBlock map{kMapCapacity, 0};
  DataBlock background{kBackgroundCapacity, kBackgroundMask};
  DataBlock mapDir{kMapDirCapacity, kMapDirMask};
  DataBlock palette{kPaletteCapacity, 0};
  DataBlock header{kHeaderCapacity, 0};  // RoomHeader: byte k mirrors ROM byte headerAddress + k

  // Derived buffers, rebuilt after every load.
  std::vector<uint8_t> TilePixels;            // one colour index per pixel, 64 bytes per tile
  std::array<uint32_t, 128> PaletteColours{}; // 0x00RRGGBB, eight rows of 16; row 0 is the default row
  std::array<uint32_t, 128> RenderColours{};  // PaletteColours with colour 0 of every row black
  std::array<uint32_t, 16> RowColours{};      // row CurrentPaletteRow of PaletteColours
  int CurrentPaletteRow = 1;

  RoomSource source;
  bool RoomLoaded = false;
  bool MapFileNameNeeded = false;
  TileSelections selection;
};

// Releases every structure buffer and the derived pixels, clears RoomLoaded and resets the
// three selection numbers to 0.
void UnloadRoom(RoomData& room);

// Entry addressing. Every result is a byte offset into the structure, wrapped with its mask
// where it has one.
// Map entry byte offset of block column bx and row by (0 to 63).
uint32_t MapEntryOffset(int bx, int by);
// The block square of Map cell `cell` (0 to 4095: the entry number), in room pixels.
Rect MapCellBox(int cell);
// Map_32 byte offset of quarter q (0 top-left .. 3 bottom-right) of block b.
inline uint32_t Map32EntryOffset(uint32_t block, int quarter) { return (block * 8 + quarter * 2) & kMap32Mask; }
// Map_16 byte offset of quarter q of 16x16 tile t.
inline uint32_t Map16EntryOffset(uint32_t tile, int quarter) { return (tile * 8 + quarter * 2) & kMap16Mask; }
// Map_Dir byte offset of the attribute record of 16x16 tile t.
inline uint32_t MapDirRecordOffset(uint32_t tile) { return (tile * 4) & kMapDirMask; }
// Background byte offset of page p (0 or 1), 8x8 tile column tx and row ty (0 to 31).
inline uint32_t BackgroundEntryOffset(int page, int tx, int ty) {
  return (static_cast<uint32_t>(page * 1024 + ty * 32 + tx) & 2047u) * 2;
}

// TileWord: the SNES tilemap word of Map_16 and Background.
inline constexpr uint16_t kTileNumberMask = 0x03FF;  // bits 0-9: 8x8 tile number
inline constexpr int kTilePaletteShift = 10;         // bits 10-12: palette row
inline constexpr uint16_t kTilePriority = 0x2000;    // bit 13: "Layer Priority"
inline constexpr uint16_t kTileFlipX = 0x4000;       // bit 14: "Flip X"
inline constexpr uint16_t kTileFlipY = 0x8000;       // bit 15: "Flip Y"
inline int TilePaletteRow(uint16_t word) { return (word >> kTilePaletteShift) & 7; }

}  // namespace varnel
