#pragma once
// Painting many 16x16 tiles at once: a brush stroke that paints every tile its path crosses,
// and a rectangle fill. Each Map cell touched gets its four tiles worked out first and is then
// stored once through StoreWorkingBlock, so every cell follows the Map_32 sharing rules of a
// single paste (identical blocks reused, unnamed blocks released, the table compact).
//
// Positions are room tiles: column tx and row ty of the 16 x 16 tile, 0..127.

#include <cstdint>
#include <vector>

#include "geometry/geometry.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

inline constexpr int kRoomTiles = 128;  // 16 x 16 tiles per room side

struct RoomTile {
  int tx = 0, ty = 0;
  bool operator==(const RoomTile&) const = default;
};

// The room tile under a client position (view pixels, taken as the mouse rules take them:
// ClientPoint); false right of or below the room.
bool RoomTileAt(const ViewState& view, ViewPoint at, RoomTile& tile);

// The tiles a straight stroke from `from` to `to` crosses, in order, each once; neighbours share
// an edge, so a fast diagonal drag leaves no gaps.
std::vector<RoomTile> TilesAlong(RoomTile from, RoomTile to);

// What a paint did.
struct PaintResult {
  std::vector<Rect> changedBlocks;  // room pixels, 32 x 32, one per Map cell whose block changed
  bool tableFull = false;           // a cell needed a new block and the table had no room: that cell
                                    // and the ones after it were left as they were
};

// Puts `tile` into every listed room tile, cell by cell in order of first appearance.
PaintResult PaintTiles(RoomData& room, const std::vector<RoomTile>& tiles, uint16_t tile);
// Every tile of the rectangle with corners a and b (both included).
PaintResult FillTiles(RoomData& room, RoomTile a, RoomTile b, uint16_t tile);

}  // namespace varnel
