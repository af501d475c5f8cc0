/*
 * Filters the scan's per-room tile counts, so a world scanned without them gives an empty list.
 */
#include "world/tile_search.h"

namespace varnel {

std::vector<TileUseInRoom> FindTileInRooms(const World& world, uint32_t map16Number, int tile) {
  std::vector<TileUseInRoom> found;
  const auto index = static_cast<size_t>(tile) & 1023;
  for (const WorldRoom& r : world.rooms) {
    // The size test also keeps uncounted rooms from being indexed.
    if (!r.loads || r.map16Number != map16Number || r.map16Use.size() <= index) continue;
    if (const int cells = r.map16Use[index]; cells > 0) found.push_back({r.number, cells});
  }
  return found;
}

}  // namespace varnel
