#pragma once
// Painting the map with 16x16 tiles. The Map names one Map_32 block per 32 x 32 cell and blocks
// are shared by every cell that names them, so a paste never edits a block in place: it builds
// the wanted four tiles in a working block, reuses an identical block or appends one, and
// releases the cell's former block once no cell names it.

#include <array>
#include <cstdint>
#include <string>

#include "render/render_target.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

inline constexpr int kMap32BlockBytes = 8;
inline constexpr int kMap32MaxBlocks = kMap32Capacity / kMap32BlockBytes;  // 2048
inline constexpr int kMapCells = kMapCapacity / 2;                        // 4096

// One Map_32 block being composed: Map_16 numbers of quarters TL, TR, BL, BR
// (quarter q at column q % 2, row q / 2).
using WorkingBlock = std::array<uint16_t, 4>;

// Blocks in use: Map_32 length / 8.
int BlockCount(const RoomData& room);

// Copies block `block` (wrapped into the table) into `working`.
void LoadWorkingBlock(const RoomData& room, WorkingBlock& working, uint32_t block);

// Points Map cell `cell` (0..4095) at a block holding `working`: the lowest identical block, or
// a new one appended at the end. The cell's former block is released when nothing names it any
// more, the last block taking its slot. False, with nothing changed, when a new block is needed
// and the table is full.
bool StoreWorkingBlock(RoomData& room, const WorkingBlock& working, int cell);

// Where a click on the map view lands. `at` is a client position (view pixels, each coordinate
// taken as an unsigned 16-bit value: ClientPoint).
struct MapClick {
  int bx = 0, by = 0;  // room block column and row, 0..63
  int cell = 0;        // Map cell index
  int quarter = 0;     // 0..3, the 16x16 quarter under the pointer
  Rect viewBlock;      // the block's square in view pixels
};
// False when the click lies right of or below the room.
bool LocateMapClick(const ViewState& view, ViewPoint at, MapClick& click);

// A left click on the map: the tile under the pointer becomes the 16x16 selection `selection`
// (the room's own) and the picked tile frame moves there. The caller captures the mouse,
// refreshes the two frames (frame-only) and posts the status text to part 1.
struct PickResult {
  bool picked = false;
  Rect newFrame, oldFrame;  // room pixels, 16 x 16
  int tile = 0;             // the Map_16 number selected
  std::string status;       // "Copy 16x16 tile %X."
};
PickResult PickMapTile(const RoomData& room, TileSelections& selection, ViewState& view, ViewPoint at);

// A right click on the map: the selected 16x16 tile goes into the quarter under the pointer.
// A full block table shows the "Error: Map_32 space exhausted!" box through `reporter` and
// changes nothing. After a paste the caller re-renders and presents `viewBlock` and posts the
// status text to part 1.
struct PasteResult {
  bool painted = false;
  Rect viewBlock;       // view pixels
  std::string status;   // "Paste 16x16 tile %X."
};
PasteResult PasteMapTile(RoomData& room, const ViewState& view, ViewPoint at, Reporter& reporter);

inline constexpr const char* kMap32FullCaption = "Error: Map_32 space exhausted!";
inline constexpr const char* kMap32FullText =
    "The 16x16 tile cannot be pasted to create a new 32x32 block.\r\n"
    "Either make the map less complex or split it into different maps.";

}  // namespace varnel
