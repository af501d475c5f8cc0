// A room written as a Tiled map: the pictures (tileset and background images), the TSX, and the
// map as TMX (pugixml) or TMJ (nlohmann-json).

#include <png.h>

#include <csetjmp>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "editing/room_objects.h"
#include "fs/file_io.h"
#include "room/text_format.h"
#include "tiled/object_layers.h"
#include "tiled/tile_attributes.h"
#include "tiled/tiled_room.h"

namespace varnel::tiled {

namespace {

using Json = nlohmann::ordered_json;

// The sheet is square: 512 / 16 gives 32 columns, and 32 rows of 32 hold the 1024 tiles with no
// cell left over.
constexpr int kTilesetPixels = kTilesetColumns * 16;  // 512 x 512
constexpr int kBackgroundPixels = 256;
// Full alpha in the top byte. A pixel left at 0 is wholly transparent, so this bit pattern is what
// tells drawn black from an empty pixel.
constexpr uint32_t kOpaque = 0xFF000000u;

// Pictures as 0xAARRGGBB, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // Starts out all zero, which is transparent; PriorityPicture relies on this for the cells it
  // skips.
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
};

// The colour index of pixel (c, r) of a TileWord's 8x8 tile, flips applied.
int IndexOf(const RoomData& room, uint16_t word, int c, int r) {
  // A flip mirrors the source coordinate, not the target one: with X flip, column 0 of the output
  // reads column 7 of the tile.
  const int sc = (word & kTileFlipX) ? 7 - c : c;
  const int sr = (word & kTileFlipY) ? 7 - r : r;
  // A tile takes 64 entries, one per pixel. Tile 3 with X flip at (2, 1) reads column 5 of row 1:
  // 3 * 64 + 13 = 205.
  const size_t at = static_cast<size_t>(word & kTileNumberMask) * 64 + static_cast<size_t>(sr * 8 + sc);
  // A tile number past the end of the loaded pixels reads as index 0, so it draws as transparent
  // or black. The mask keeps the index inside one 16-colour palette row.
  return at < room.TilePixels.size() ? room.TilePixels[at] & 15 : 0;
}
uint32_t ColourOf(const RoomData& room, uint16_t word, int index) {
  // Each palette row is 16 colours, so row 2 with index 5 is entry 37. The OR forces full alpha
  // whatever the stored colour has in its top byte.
  return kOpaque | room.RenderColours[static_cast<size_t>(TilePaletteRow(word) * 16 + index)];
}

// Draws an 8x8 cell at (x, y): index 0 is transparent, or black when `opaque`.
void DrawCell(const RoomData& room, uint16_t word, Picture& pic, int x, int y, bool opaque) {
  // Nothing is clipped here: the caller must pass an x and y that leave 8 pixels to the right and
  // below inside the picture.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const int index = IndexOf(room, word, c, r);
      uint32_t& px = pic.pixels[static_cast<size_t>(y + r) * pic.width + x + c];
      // Index 0 also writes its pixel, so a cell replaces what was there and does not blend over
      // it. The callers draw each cell at most once.
      px = index ? ColourOf(room, word, index) : opaque ? kOpaque : 0;
    }
}

Picture TilesetPicture(const RoomData& room) {
  Picture pic(kTilesetPixels, kTilesetPixels);
  for (int t = 0; t < kTilesetTiles; ++t) {
    // Tiles run left to right, then down, the order in which Tiled numbers a sheet. Tile 33 is
    // column 1 of row 1, at pixel (16, 16).
    const int x = t % kTilesetColumns * 16, y = t / kTilesetColumns * 16;
    // Quarters go top left, top right, bottom left, bottom right: q % 2 picks the column and q / 2
    // the row.
    for (int q = 0; q < 4; ++q)
      DrawCell(room, room.map16.ReadWord(Map16EntryOffset(static_cast<uint32_t>(t), q)), pic, x + q % 2 * 8, y + q / 2 * 8,
               false);
  }
  return pic;
}

uint16_t BackgroundWord(const RoomData& room, int tx, int ty) {
  // The masks wrap the coordinates at 32 cells, so the 256-pixel background repeats across the
  // room. PriorityPicture asks for cells up to 255; cell 40 reads cell 8.
  return room.background.ReadWord(BackgroundEntryOffset(0, tx & 31, ty & 31));
}

// Drawn opaque because this is the bottom layer of the map: index 0 has to show black and not a
// hole.
Picture BackgroundPicture(const RoomData& room) {
  Picture pic(kBackgroundPixels, kBackgroundPixels);
  for (int ty = 0; ty < 32; ++ty)
    for (int tx = 0; tx < 32; ++tx) DrawCell(room, BackgroundWord(room, tx, ty), pic, tx * 8, ty * 8, true);
  return pic;
}

// The Map_16 tile of room tile (tx, ty), 0..127, as the renderer reaches it.
uint16_t MapTile(const RoomData& room, int tx, int ty) {
  // A map entry names a block of 2 x 2 tiles, and the block's entry names the tile. Tile (5, 2)
  // lies in block (2, 1), quarter 0 * 2 + 1 = 1.
  const uint16_t block = room.map.ReadWord(MapEntryOffset(tx / 2, ty / 2));
  return room.map32.ReadWord(Map32EntryOffset(block, (ty % 2) * 2 + tx % 2));
}

// The background cells drawn over the foreground.
Picture PriorityPicture(const RoomData& room) {
  Picture pic(kRoomPixels, kRoomPixels);
  for (int ty = 0; ty < kMapTiles; ++ty)
    for (int tx = 0; tx < kMapTiles; ++tx) {
      const uint16_t m16 = MapTile(room, tx, ty);
      for (int q = 0; q < 4; ++q) {
        const int cx = tx * 2 + q % 2, cy = ty * 2 + q / 2;  // 8x8 cell of the room
        const uint16_t fg = room.map16.ReadWord(Map16EntryOffset(m16, q));
        const uint16_t bg = BackgroundWord(room, cx, cy);
        // A background cell goes in front only when it has the priority bit and the foreground
        // cell at the same place has not. All other cells stay transparent, so the Map layer shows
        // through. Testing per 8x8 cell matters, as the quarters of one tile can differ in
        // priority.
        if (!(fg & kTilePriority) && (bg & kTilePriority)) DrawCell(room, bg, pic, cx * 8, cy * 8, false);
      }
    }
  return pic;
}

// RGBA through libpng, set for speed as the bitmap export's PNG is: the fastest zlib level and
// the cheap Sub filter (the pictures are tiles, mostly transparent or repeating).
bool EncodeRgbaPng(const Picture& pic, std::vector<uint8_t>& out) {
  // With no error handler given, libpng reports an error by a jump to the setjmp below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // Reached also when only the info struct failed; the write struct is then still freed.
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    return false;
  }
  out.clear();
  // Allocated before the setjmp, so that a jump out of libpng does not skip the vector's
  // destructor.
  std::vector<uint8_t> row(static_cast<size_t>(pic.width) * 4);
  // Turns true only after the last write call. Changing it earlier would leave its value
  // indeterminate after a jump, since it is a plain local.
  bool ok = false;
  if (!setjmp(png_jmpbuf(png))) {
    // The encoded bytes are appended to `out` in memory. The flush callback is empty, as there is
    // no stream behind it.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
          auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
          o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The level, filter and header must all be set before this call, which writes the header
    // chunks.
    png_write_info(png, info);
    for (int y = 0; y < pic.height; ++y) {
      const uint32_t* src = pic.pixels.data() + static_cast<size_t>(y) * pic.width;
      for (int x = 0; x < pic.width; ++x) {
        // PNG wants the bytes in the order R, G, B, A. Shifts take them from the 0xAARRGGBB value,
        // so the machine's byte order plays no part: 0xFF102030 becomes 10 20 30 FF.
        row[4 * x] = static_cast<uint8_t>(src[x] >> 16);
        row[4 * x + 1] = static_cast<uint8_t>(src[x] >> 8);
        row[4 * x + 2] = static_cast<uint8_t>(src[x]);
        row[4 * x + 3] = static_cast<uint8_t>(src[x] >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  // Both the normal path and the jump from an error arrive here, so the structs are freed either
  // way.
  png_destroy_write_struct(&png, &info);
  return ok;
}

// Always two digits, which keeps the file names even: 5 gives "05". Only the low byte is shown.
std::string Hex2(uint32_t v) { return Format("%02X", v & 0xFF); }

std::string WriteFailure(const std::string& path, FileStatus st) { return "Couldn't write file: " + FileReportText(path, st); }

// An empty result means success, here and in WriteText; ExportTiledMap tests for exactly that.
std::string WritePicture(const Picture& pic, const std::string& path) {
  std::vector<uint8_t> png;
  if (!EncodeRgbaPng(pic, png)) return "Out of Memory!!! (" + path + ")";
  FileStatus st = ReplaceFile(path, png.data(), png.size());
  return st == FileStatus::Ok ? "" : WriteFailure(path, st);
}

std::string WriteText(const std::string& text, const std::string& path) {
  FileStatus st = ReplaceFile(path, text.data(), text.size());
  return st == FileStatus::Ok ? "" : WriteFailure(path, st);
}

std::string BaseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string TilesetName(const RoomData& room) {
  // The import finds its tileset by a name that starts with "Map_16" (Map16Tileset), so a change
  // to this prefix has to be made there too.
  return "Map_16 " + Hex2(room.source.map16Number) + ", GFX " + Hex2(room.source.gfxNumber) + ", palette " +
         Hex2(room.source.paletteNumber);
}

std::string SaveXml(const pugi::xml_document& doc) {
  std::ostringstream s;
  doc.save(s, " ", pugi::format_default, pugi::encoding_utf8);
  return s.str();
}

void XmlProperties(pugi::xml_node owner, const Properties& props) {
  // An owner without properties gets no empty <properties> element.
  if (props.empty()) return;
  pugi::xml_node list = owner.append_child("properties");
  for (const Property& p : props) {
    pugi::xml_node n = list.append_child("property");
    n.append_attribute("name") = p.name.c_str();
    // Tiled takes a property without a type as a string, so that type is left out.
    if (p.type != "string") n.append_attribute("type") = p.type.c_str();
    n.append_attribute("value") = p.value.c_str();
  }
}

std::string TilesetXml(const RoomData& room, const std::string& imageName) {
  // No declaration node is added here; pugixml's default format puts its own at the top when the
  // document has none.
  pugi::xml_document doc;
  pugi::xml_node ts = doc.append_child("tileset");
  ts.append_attribute("version") = "1.8";
  ts.append_attribute("name") = TilesetName(room).c_str();
  ts.append_attribute("tilewidth") = 16;
  ts.append_attribute("tileheight") = 16;
  ts.append_attribute("tilecount") = kTilesetTiles;
  ts.append_attribute("columns") = kTilesetColumns;
  pugi::xml_node image = ts.append_child("image");
  image.append_attribute("source") = imageName.c_str();
  image.append_attribute("width") = kTilesetPixels;
  image.append_attribute("height") = kTilesetPixels;
  // Every tile gets an element, so all the attributes can be seen and edited in Tiled even where
  // the record is zero.
  for (int t = 0; t < kTilesetTiles; ++t) {
    std::array<uint8_t, 4> record{};
    for (int b = 0; b < 4; ++b) record[b] = room.mapDir.ReadByte(MapDirRecordOffset(static_cast<uint32_t>(t)) + b);
    pugi::xml_node tile = ts.append_child("tile");
    tile.append_attribute("id") = t;
    XmlProperties(tile, TileAttributeProperties(record));
  }
  return SaveXml(doc);
}

// What both map forms hold.
struct MapContent {
  uint32_t room = 0;
  std::string tileset, background, priority;  // names relative to the map
  std::vector<uint32_t> gids;                 // 128 x 128
  std::vector<ObjectLayer> objects;
  int nextObjectId = 1;
};

std::string TmxText(const MapContent& m) {
  pugi::xml_document doc;
  // Must be appended before the map element, since an XML declaration is valid only at the start.
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node map = doc.append_child("map");
  map.append_attribute("version") = "1.8";
  map.append_attribute("orientation") = "orthogonal";
  map.append_attribute("renderorder") = "right-down";
  map.append_attribute("width") = kMapTiles;
  map.append_attribute("height") = kMapTiles;
  map.append_attribute("tilewidth") = 16;
  map.append_attribute("tileheight") = 16;
  map.append_attribute("infinite") = 0;
  map.append_attribute("backgroundcolor") = "#000000";
  // Written before the layers are counted, so the number is fixed: three layers plus four object
  // layers use ids 1 to 7. If m.objects ever holds another count, this has to follow.
  map.append_attribute("nextlayerid") = 8;
  map.append_attribute("nextobjectid") = m.nextObjectId;
  XmlProperties(map, {{"room", "int", std::to_string(m.room)}});
  pugi::xml_node ts = map.append_child("tileset");
  // Tiled keeps gid 0 for an empty cell, so tile numbers are shifted by one. ExportTiledMap adds
  // the same 1 to each cell.
  ts.append_attribute("firstgid") = 1;
  ts.append_attribute("source") = m.tileset.c_str();

  int id = 1;
  // Takes its id from the shared counter and appends at once, so the order of the calls sets both
  // the ids and the drawing order, bottom layer first.
  auto imageLayer = [&](const char* name, const std::string& source, int size, bool repeat) {
    pugi::xml_node l = map.append_child("imagelayer");
    l.append_attribute("id") = id++;
    l.append_attribute("name") = name;
    // The 256-pixel picture has to repeat to cover the 2048-pixel room; the priority picture is
    // already room-sized.
    if (repeat) {
      l.append_attribute("repeatx") = 1;
      l.append_attribute("repeaty") = 1;
    }
    pugi::xml_node image = l.append_child("image");
    image.append_attribute("source") = source.c_str();
    image.append_attribute("width") = size;
    image.append_attribute("height") = size;
  };
  imageLayer(kBackgroundLayer, m.background, kBackgroundPixels, true);
  pugi::xml_node layer = map.append_child("layer");
  layer.append_attribute("id") = id++;
  layer.append_attribute("name") = kMapLayer;
  layer.append_attribute("width") = kMapTiles;
  layer.append_attribute("height") = kMapTiles;
  std::string csv = "\n";
  for (int y = 0; y < kMapTiles; ++y) {
    for (int x = 0; x < kMapTiles; ++x) {
      csv += std::to_string(m.gids[static_cast<size_t>(y) * kMapTiles + x]);
      // A comma follows every cell but the very last, also at the end of a row, as Tiled's CSV
      // form has it.
      if (x + 1 < kMapTiles || y + 1 < kMapTiles) csv += ',';
    }
    csv += '\n';
  }
  pugi::xml_node data = layer.append_child("data");
  data.append_attribute("encoding") = "csv";
  data.append_child(pugi::node_pcdata).set_value(csv.c_str());
  // Comes after the tile layer so that it is drawn over it.
  imageLayer(kPriorityLayer, m.priority, kRoomPixels, false);

  for (const ObjectLayer& ol : m.objects) {
    pugi::xml_node g = map.append_child("objectgroup");
    g.append_attribute("id") = id++;
    g.append_attribute("name") = ol.name.c_str();
    for (const MapObject& o : ol.objects) {
      pugi::xml_node n = g.append_child("object");
      n.append_attribute("id") = o.id;
      n.append_attribute("name") = o.name.c_str();
      n.append_attribute("x") = o.x;
      n.append_attribute("y") = o.y;
      n.append_attribute("width") = o.width;
      n.append_attribute("height") = o.height;
      XmlProperties(n, o.properties);
    }
  }
  return SaveXml(doc);
}

Json JsonProperties(const Properties& props) {
  // An explicit array, so that an owner without properties gives [] and not null.
  Json list = Json::array();
  for (const Property& p : props) {
    Json v;
    // TMJ holds typed values where TMX holds text. std::stoll throws on text that is not a number,
    // so an "int" property must carry one. Types other than int and bool go out as text.
    if (p.type == "int") v = std::stoll(p.value);
    else if (p.type == "bool") v = p.value == "true";
    else v = p.value;
    list.push_back({{"name", p.name}, {"type", p.type}, {"value", v}});
  }
  return list;
}

std::string TmjText(const MapContent& m) {
  Json layers = Json::array();
  int id = 1;
  auto imageLayer = [&](const char* name, const std::string& source, bool repeat) {
    Json l = {{"id", id++}, {"name", name}, {"type", "imagelayer"}, {"image", source}, {"x", 0}, {"y", 0},
              {"opacity", 1}, {"visible", true}};
    if (repeat) {
      // Booleans here, while the TMX form writes 1 for the same setting.
      l["repeatx"] = true;
      l["repeaty"] = true;
    }
    layers.push_back(l);
  };
  imageLayer(kBackgroundLayer, m.background, true);
  // The gids go out as a plain number array, so no encoding is named.
  layers.push_back({{"id", id++}, {"name", kMapLayer}, {"type", "tilelayer"}, {"x", 0}, {"y", 0}, {"width", kMapTiles},
                    {"height", kMapTiles}, {"opacity", 1}, {"visible", true}, {"data", m.gids}});
  imageLayer(kPriorityLayer, m.priority, false);
  for (const ObjectLayer& ol : m.objects) {
    Json objects = Json::array();
    for (const MapObject& o : ol.objects)
      objects.push_back({{"id", o.id}, {"name", o.name}, {"type", ""}, {"x", o.x}, {"y", o.y}, {"width", o.width},
                         {"height", o.height}, {"rotation", 0}, {"visible", true},
                         {"properties", JsonProperties(o.properties)}});
    layers.push_back({{"id", id++}, {"name", ol.name}, {"type", "objectgroup"}, {"draworder", "index"}, {"x", 0},
                      {"y", 0}, {"opacity", 1}, {"visible", true}, {"objects", objects}});
  }
  // Built last because `id` now holds the next free layer id: with four object layers that is 8,
  // the number the TMX form has fixed.
  Json map = {{"type", "map"},
              {"version", "1.8"},
              {"orientation", "orthogonal"},
              {"renderorder", "right-down"},
              {"width", kMapTiles},
              {"height", kMapTiles},
              {"tilewidth", 16},
              {"tileheight", 16},
              {"infinite", false},
              {"backgroundcolor", "#000000"},
              {"nextlayerid", id},
              {"nextobjectid", m.nextObjectId},
              {"properties", JsonProperties({{"room", "int", std::to_string(m.room)}})},
              {"tilesets", Json::array({{{"firstgid", 1}, {"source", m.tileset}}})},
              {"layers", layers}};
  return map.dump(1) + "\n";
}

}  // namespace

TiledFiles TiledFilesFor(const RoomData& room, const std::string& mapPath) {
  const std::filesystem::path map(mapPath);
  const std::filesystem::path folder = map.parent_path();
  const std::string stem = map.stem().string();
  // The tileset's name depends only on these three numbers, so rooms in one folder that share them
  // share the file. The other two pictures take the map's own stem: "a.tmx" gives
  // "a-background.png".
  const std::string tiles = "tiles-M16-" + Hex2(room.source.map16Number) + "-GFX-" + Hex2(room.source.gfxNumber) +
                            "-PAL-" + Hex2(room.source.paletteNumber);
  return {(folder / (tiles + ".tsx")).string(), (folder / (tiles + ".png")).string(),
          (folder / (stem + "-background.png")).string(), (folder / (stem + "-priority.png")).string()};
}

std::string ExportTiledMap(const RoomData& room, const std::string& mapPath, MapFormat format, TilesetRegistry* shared) {
  if (!room.RoomLoaded) return "no room is loaded";
  const TiledFiles files = TiledFilesFor(room, mapPath);
  std::string error;
  // Without a registry the tileset is written on every export. With one, it is written only if
  // Claim grants it; otherwise the map just names the file.
  if (!shared || shared->Claim(files.tileset)) {
    if (!(error = WritePicture(TilesetPicture(room), files.tilesetImage)).empty()) return error;
    if (!(error = WriteText(TilesetXml(room, BaseName(files.tilesetImage)), files.tileset)).empty()) return error;
  }
  // The map itself is written last, after the pictures it names. A failure returns at once and
  // leaves the files already written in place.
  if (!(error = WritePicture(BackgroundPicture(room), files.background)).empty()) return error;
  if (!(error = WritePicture(PriorityPicture(room), files.priority)).empty()) return error;

  MapContent m;
  m.room = room.source.roomNumber;
  m.tileset = BaseName(files.tileset);
  m.background = BaseName(files.background);
  m.priority = BaseName(files.priority);
  m.gids.resize(static_cast<size_t>(kMapTiles) * kMapTiles);
  for (int y = 0; y < kMapTiles; ++y)
    for (int x = 0; x < kMapTiles; ++x)
      m.gids[static_cast<size_t>(y) * kMapTiles + x] = 1u + (MapTile(room, x, y) & (kTilesetTiles - 1));
  m.objects = ObjectLayersOf(ReadRoomObjects(room), m.nextObjectId);
  return WriteText(format == MapFormat::Tmx ? TmxText(m) : TmjText(m), mapPath);
}

}  // namespace varnel::tiled
