#pragma once
// A room as a Tiled map and back.
//
// Export: the map (TMX or TMJ) with, beside it, the Map_16 tileset (TSX and its PNG, shared by
// every room of the same Map_16, GFX and palette numbers) and two PNGs of the background. Layers,
// bottom to top: image layer "Background" (page 0 of the Background, 256 x 256, repeated over the
// room), tile layer "Map" (each cell the Map_16 tile the renderer draws there), image layer
// "Background priority" (the background cells the composition rule draws over the foreground:
// foreground priority clear, background priority set), then the object layers "Entrances",
// "Exits", "Events" and "Chests". Drawn over black with the object layers hidden, the map is the
// room's export picture pixel for pixel. Tile properties of the tileset carry Map_Dir.
//
// Import: "Map", the tile properties and the four object layers go back into the room as one
// edit of the document; the image layers, GFX, palette, Background and Map_16 stay as they are.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "editing/room_document.h"
#include "room/room_data.h"

namespace varnel::tiled {

inline constexpr const char* kMapLayer = "Map";
inline constexpr const char* kBackgroundLayer = "Background";
inline constexpr const char* kPriorityLayer = "Background priority";
inline constexpr int kMapTiles = 128;     // cells per side
inline constexpr int kTilesetTiles = 1024;  // Map_16 tiles
inline constexpr int kTilesetColumns = 32;

enum class MapFormat { Tmx, Tmj };

// The file names beside a map at `mapPath` (folder included).
struct TiledFiles {
  std::string tileset;       // tiles-M16-XX-GFX-YY-PAL-ZZ.tsx
  std::string tilesetImage;  // the same name, .png
  std::string background;    // <map name>-background.png
  std::string priority;      // <map name>-priority.png
};
TiledFiles TiledFilesFor(const RoomData& room, const std::string& mapPath);

// Tilesets already written in one run of many rooms, so that rooms sharing one write it once.
class TilesetRegistry {
 public:
  // True for the first caller of a path.
  bool Claim(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return paths_.insert(path).second;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> paths_;
};

// Writes the map and its files (images first, the map last). "" on success, else the one line
// that says what failed.
std::string ExportTiledMap(const RoomData& room, const std::string& mapPath, MapFormat format,
                           TilesetRegistry* shared = nullptr);

// What an import did or why it refused.
struct TiledImportResult {
  bool ok = false;
  std::string error;               // one line, when !ok
  std::vector<std::string> notes;  // layers ignored, ...
  int cellsChanged = 0;            // Map cells (32 x 32) whose tiles changed
  int tilesChanged = 0;            // Map_Dir records changed
  bool objectsChanged = false;
  bool mapChanged() const { return cellsChanged > 0 || objectsChanged; }  // Map, Map_32 or header
};

// Reads the map at `path` and puts it into the document's room as one edit named "Import from
// Tiled" (nothing recorded when nothing differs). On refusal nothing changes.
TiledImportResult ImportTiledMap(RoomDocument& document, const std::string& path);

}  // namespace varnel::tiled
