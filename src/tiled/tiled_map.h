#pragma once
// A Tiled map as read from a TMX or TMJ file: what the import needs of it, in Tiled's own terms.
// Positions are Tiled's pixels (room pixels for our maps, 16 x 16 tiles).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace varnel::tiled {

// Tiled's gid flag bits: flipped horizontally, vertically, anti-diagonally, rotated (hexagonal).
inline constexpr uint32_t kGidFlagBits = 0xF0000000u;

// A custom property. The value is kept as text ("true", "12", "Fall"), whatever file form it came
// from; `type` is Tiled's ("string", "int", "float", "bool", ...).
struct Property {
  std::string name;
  std::string type = "string";
  std::string value;
};
using Properties = std::vector<Property>;
const Property* FindProperty(const Properties& properties, const std::string& name);

struct Tileset {
  uint32_t firstGid = 1;
  std::string name;
  int tileCount = 0;
  int tileWidth = 0, tileHeight = 0;
  std::string source;                    // the external file it came from, as written in the map
  std::map<int, Properties> tileProperties;  // by local tile id
};

struct TileLayer {
  std::string name;
  int width = 0, height = 0;
  bool chunks = false;          // an infinite map's layer
  std::vector<uint32_t> gids;   // row by row, with flag bits as stored (as many as the data held)
};

struct MapObject {
  int id = 0;
  std::string name;
  double x = 0, y = 0, width = 0, height = 0;
  double rotation = 0;
  std::string shape = "rectangle";  // rectangle, point, ellipse, polygon, polyline, text
  uint32_t gid = 0;                 // a tile object (Tiled puts its y at the bottom edge)
  Properties properties;
};

struct ObjectLayer {
  std::string name;
  std::vector<MapObject> objects;
};

struct TiledMap {
  int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
  bool infinite = false;
  Properties properties;
  std::vector<Tileset> tilesets;
  std::vector<TileLayer> tileLayers;      // every tile layer, groups flattened, in file order
  std::vector<ObjectLayer> objectLayers;  // every object layer
  std::vector<std::string> otherLayers;   // names of image layers and anything else
};

// Reads a TMX (XML) or TMJ (JSON) map, told apart by its first character, and every external
// tileset it names (TSX or TSJ, resolved against the map's folder). Only the tile layer named
// `decodeLayer` has its cells decoded; other tile layers are listed with their sizes. False with
// `error` naming the file, layer or object at fault.
bool ReadTiledMap(const std::string& path, const std::string& decodeLayer, TiledMap& map, std::string& error);

}  // namespace varnel::tiled
