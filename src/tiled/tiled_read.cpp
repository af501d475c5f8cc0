// TMX, TMJ, TSX and TSJ files read into a TiledMap: pugixml for the XML forms, nlohmann-json for
// the JSON forms. Neither resolves anything outside the document (pugixml knows no external
// entities), and the only other files read are the tilesets a map names.

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <string_view>

#include "fs/file_io.h"
#include "tiled/layer_data.h"
#include "tiled/tiled_map.h"

namespace varnel::tiled {

// Properties are a list, not a map, so a name may occur twice; the first one in file order wins.
// The result points into `properties` and lasts only as long as that vector is left unchanged; a
// missing name gives nullptr.
const Property* FindProperty(const Properties& properties, const std::string& name) {
  for (const Property& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

namespace {

using Json = nlohmann::json;

// A map or tileset is text of a few megabytes at most; anything larger is not one.
constexpr size_t kMaxFile = 64u << 20;

// Not derived from std::exception, so a Fail() inside a try block passes the std::logic_error and
// Json::exception handlers here with its text unchanged, up to ReadTiledMap.
struct Failure {
  std::string text;
};
[[noreturn]] void Fail(std::string text) { throw Failure{std::move(text)}; }

// Layers of more cells are not decoded (the import wants 128 x 128 and says so).
constexpr size_t kMaxCells = 1u << 22;
// Negative sizes count as zero, and both factors are widened before the product, so it isn't
// computed in int. A 128 x 128 layer gives 16384, well below kMaxCells (4194304, or 2048 x 2048).
size_t Cells(const TileLayer& l) {
  return static_cast<size_t>(std::max(l.width, 0)) * static_cast<size_t>(std::max(l.height, 0));
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::vector<uint8_t> ReadFileOrFail(const std::string& path, const std::string& shown) {
  std::vector<uint8_t> bytes;
  // The limit is one byte above kMaxFile: with kMaxFile itself, a result cut at the limit would
  // look the same as a file of exactly 64 MiB.
  FileStatus st = ReadRegularFile(path, kMaxFile + 1, bytes);
  if (st != FileStatus::Ok) Fail(shown + ": Couldn't open file (" + FileStatusText(st) + ")");
  if (bytes.size() > kMaxFile) Fail(shown + ": larger than 64 MiB, not a Tiled file");
  return bytes;
}

// Decides by the first significant byte and not by the file extension. Empty or all-blank input
// counts as not JSON and goes to the XML parser, which then reports it.
bool LooksJson(const std::vector<uint8_t>& bytes) {
  for (uint8_t c : bytes) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == 0xEF) continue;  // a UTF-8 byte order mark
    return c == '{';
  }
  return false;
}

// Strict: the whole text must be one integer in the 32-bit range. "12" gives 12; "12px" fails
// because stoll stops after 2 of 4 characters; empty text makes stoll throw. `what` opens the
// message, so it should name the place in the file.
int ParseInt(const std::string& text, const std::string& what) {
  try {
    size_t used = 0;
    // stoll reports no digits as std::invalid_argument and overflow as std::out_of_range; both are
    // std::logic_error, so the one handler below covers them.
    long long v = std::stoll(text, &used);
    if (used != text.size() || v < INT32_MIN || v > INT32_MAX) Fail(what + ": " + Quoted(text) + " is not a whole number");
    return static_cast<int>(v);
  } catch (const std::logic_error&) {
    Fail(what + ": " + Quoted(text) + " is not a whole number");
  }
}

double ParseReal(const std::string& text, const std::string& what) {
  // Empty text is zero here, while ParseInt refuses it.
  if (text.empty()) return 0;
  try {
    size_t used = 0;
    double v = std::stod(text, &used);
    // stod also accepts "inf" and "nan", hence the isfinite test. A value too large for a double,
    // such as "1e999", throws std::out_of_range and ends in the handler below.
    if (used != text.size() || !std::isfinite(v)) Fail(what + ": " + Quoted(text) + " is not a number");
    return v;
  } catch (const std::logic_error&) {
    Fail(what + ": " + Quoted(text) + " is not a number");
  }
}

// ---- XML ----

pugi::xml_document ParseXml(const std::vector<uint8_t>& bytes, const std::string& shown) {
  // load_buffer parses a private copy, so the document doesn't depend on `bytes` afterwards. Nodes
  // are only handles into the document, so a caller must keep it alive while it uses them.
  pugi::xml_document doc;
  pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
  if (!r) Fail(shown + ": malformed XML at byte " + std::to_string(r.offset) + ": " + r.description());
  return doc;
}

// The fallback stands in for an absent attribute only; one that is present but malformed or empty
// fails in ParseInt.
int IntAttr(const pugi::xml_node& n, const char* name, int fallback, const std::string& where) {
  pugi::xml_attribute a = n.attribute(name);
  return a ? ParseInt(a.value(), where + " " + name) : fallback;
}
double RealAttr(const pugi::xml_node& n, const char* name, const std::string& where) {
  pugi::xml_attribute a = n.attribute(name);
  return a ? ParseReal(a.value(), where + " " + name) : 0.0;
}

// A null node is harmless in pugixml, so an owner without a <properties> child simply gives an
// empty list. File order and duplicate names are kept, which FindProperty relies on for its first
// match.
Properties XmlProperties(const pugi::xml_node& owner) {
  Properties out;
  for (pugi::xml_node p : owner.child("properties").children("property")) {
    Property prop;
    prop.name = p.attribute("name").value();
    if (pugi::xml_attribute t = p.attribute("type")) prop.type = t.value();
    // Multi-line strings are the element's text.
    prop.value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
    out.push_back(std::move(prop));
  }
  return out;
}

// Fills only what a tileset itself states. firstGid and source belong to the map's reference to
// it, and the callers set them beforehand.
void XmlTilesetBody(const pugi::xml_node& ts, Tileset& t, const std::string& where) {
  t.name = ts.attribute("name").value();
  t.tileCount = IntAttr(ts, "tilecount", 0, where);
  t.tileWidth = IntAttr(ts, "tilewidth", 0, where);
  t.tileHeight = IntAttr(ts, "tileheight", 0, where);
  for (pugi::xml_node tile : ts.children("tile")) {
    // The fallback of -1 makes a missing id fail the same test as a negative one. Ids count from
    // the tileset's own start; firstGid isn't added here.
    int id = IntAttr(tile, "id", -1, where + " tile");
    if (id < 0) Fail(where + ": a tile without an id");
    Properties props = XmlProperties(tile);
    // Tiles without properties get no entry, so a lookup in tileProperties must expect to find
    // nothing.
    if (!props.empty()) t.tileProperties[id] = std::move(props);
  }
}

// ---- JSON ----

Json ParseJson(const std::vector<uint8_t>& bytes, const std::string& shown) {
  // Only syntax errors are turned into a Failure here, with the byte position. Other nlohmann
  // exceptions, such as a wrong value type, are left for the handler in ReadTiledMap.
  try {
    return Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::parse_error& e) {
    Fail(shown + ": malformed JSON at byte " + std::to_string(e.byte));
  }
}

// Brings a typed JSON value to the plain text that Property holds, as an XML attribute would give
// it. Arrays, objects and null have no such form and are stored as their JSON text.
std::string JsonText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_integer()) return v.dump();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // A whole float loses its fraction, so 3.0 becomes "3" where dump() would write "3.0". Below
    // 1e15 a double holds whole numbers exactly and the cast to long long can't overflow.
    if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return v.dump();
  }
  return v.dump();
}

// A value that isn't an object is treated like an object without the key, so callers can pass any
// JSON value. The pointer leads into `j` and is valid only while `j` is.
const Json* Member(const Json& j, const char* key) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// Takes a whole number however it is written: 16 and 16.0 both give 16, while 16.5 and the string
// "16" fail. Only an absent key yields the fallback.
int JsonInt(const Json& j, const char* key, int fallback, const std::string& where) {
  const Json* v = Member(j, key);
  if (!v) return fallback;
  if (!v->is_number()) Fail(where + " " + key + ": " + v->dump() + " is not a number");
  double d = v->get<double>();
  // The range test must come before the cast, since converting a double outside the range of int
  // is undefined.
  if (std::floor(d) != d || std::fabs(d) > INT32_MAX) Fail(where + " " + key + ": " + v->dump() + " is not a whole number");
  return static_cast<int>(d);
}
double JsonReal(const Json& j, const char* key, const std::string& where) {
  const Json* v = Member(j, key);
  if (!v) return 0;
  if (!v->is_number()) Fail(where + " " + key + ": " + v->dump() + " is not a number");
  return v->get<double>();
}
// Lenient, unlike JsonInt: an absent key and a value of another kind both give an empty string, so
// a caller that needs the text must test for that.
std::string JsonString(const Json& j, const char* key) {
  const Json* v = Member(j, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// The counterpart of XmlProperties. A missing list is normal and gives no properties, but a
// "properties" value of another kind fails.
Properties JsonProperties(const Json& owner, const std::string& where) {
  Properties out;
  const Json* list = Member(owner, "properties");
  if (!list) return out;
  if (!list->is_array()) Fail(where + ": properties is not an array");
  for (const Json& p : *list) {
    Property prop;
    prop.name = JsonString(p, "name");
    if (const Json* t = Member(p, "type"); t && t->is_string()) prop.type = t->get<std::string>();
    if (const Json* v = Member(p, "value")) prop.value = JsonText(*v);
    out.push_back(std::move(prop));
  }
  return out;
}

// Same contract as XmlTilesetBody: firstGid and source stay as the caller set them, and only tiles
// with properties get an entry.
void JsonTilesetBody(const Json& ts, Tileset& t, const std::string& where) {
  t.name = JsonString(ts, "name");
  t.tileCount = JsonInt(ts, "tilecount", 0, where);
  t.tileWidth = JsonInt(ts, "tilewidth", 0, where);
  t.tileHeight = JsonInt(ts, "tileheight", 0, where);
  if (const Json* tiles = Member(ts, "tiles")) {
    if (!tiles->is_array()) Fail(where + ": tiles is not an array");
    for (const Json& tile : *tiles) {
      int id = JsonInt(tile, "id", -1, where + " tile");
      if (id < 0) Fail(where + ": a tile without an id");
      Properties props = JsonProperties(tile, where + " tile " + std::to_string(id));
      if (!props.empty()) t.tileProperties[id] = std::move(props);
    }
  }
}

// ---- both ----

class Reader {
 public:
  // Keeps a reference to `map` and fills it in place, so the map must outlive the Reader. The
  // layer name and the path are copied.
  Reader(const std::string& path, const std::string& decodeLayer, TiledMap& map)
      : folder_(std::filesystem::path(path).parent_path()), shown_(path), decode_(decodeLayer), map_(map) {}

  // The parsed document is a temporary that lives until the Read...Map call returns; nothing kept
  // in map_ may point into it, which is why the text is copied into strings.
  void Read(const std::vector<uint8_t>& bytes) {
    if (LooksJson(bytes)) ReadJsonMap(ParseJson(bytes, shown_));
    else ReadXmlMap(ParseXml(bytes, shown_));
  }

 private:
  // An external tileset's file, relative to the map's folder (as Tiled resolves it).
  void ExternalTileset(Tileset& t) {
    // An absolute source is used as it stands. Otherwise "sets/a.tsx" named by "rooms/m.tmx" is
    // opened as "rooms/sets/a.tsx".
    const std::filesystem::path rel(t.source);
    const std::string path = (rel.is_absolute() ? rel : folder_ / rel).string();
    const std::string where = shown_ + ": tileset " + Quoted(t.source);
    std::vector<uint8_t> bytes = ReadFileOrFail(path, where);
    // The form is found anew for each tileset, so an XML map may name a JSON tileset and the other
    // way round.
    if (LooksJson(bytes)) {
      JsonTilesetBody(ParseJson(bytes, where), t, where);
    } else {
      // `doc` has to be a named local: `ts` is a handle into it and would dangle if the document
      // were a temporary.
      pugi::xml_document doc = ParseXml(bytes, where);
      pugi::xml_node ts = doc.child("tileset");
      if (!ts) Fail(where + ": not a tileset (no <tileset> element)");
      XmlTilesetBody(ts, t, where);
    }
  }

  std::string LayerWhere(const std::string& name) const { return shown_ + ": layer " + Quoted(name); }

  void ReadXmlMap(const pugi::xml_document& doc) {
    pugi::xml_node m = doc.child("map");
    if (!m) Fail(shown_ + ": not a Tiled map (no <map> element)");
    const std::string where = shown_ + ": map";
    map_.width = IntAttr(m, "width", 0, where);
    map_.height = IntAttr(m, "height", 0, where);
    map_.tileWidth = IntAttr(m, "tilewidth", 0, where);
    map_.tileHeight = IntAttr(m, "tileheight", 0, where);
    map_.infinite = IntAttr(m, "infinite", 0, where) != 0;
    map_.properties = XmlProperties(m);
    for (pugi::xml_node ts : m.children("tileset")) {
      Tileset t;
      // The map's own number for the first tile of this set. It is read here for embedded and
      // external sets alike, because the tileset body readers don't look at it.
      t.firstGid = static_cast<uint32_t>(IntAttr(ts, "firstgid", 1, shown_ + ": tileset"));
      if (pugi::xml_attribute src = ts.attribute("source")) {
        t.source = src.value();
        ExternalTileset(t);
      } else {
        XmlTilesetBody(ts, t, shown_ + ": tileset " + Quoted(ts.attribute("name").value()));
      }
      map_.tilesets.push_back(std::move(t));
    }
    XmlLayers(m);
  }

  // Walks the children in document order and descends into groups at the point where they occur.
  // Nested layers therefore land in the same flat lists, and nothing of the group itself is kept.
  // Other elements, such as <properties> and <tileset>, are passed over.
  void XmlLayers(const pugi::xml_node& parent) {
    for (pugi::xml_node n : parent.children()) {
      const std::string kind = n.name();
      if (kind == "layer") XmlTileLayer(n);
      else if (kind == "objectgroup") XmlObjectLayer(n);
      else if (kind == "group") XmlLayers(n);
      else if (kind == "imagelayer") map_.otherLayers.push_back(n.attribute("name").value());
    }
  }

  // Records each tile layer with name and size, but decodes cells only for the layer called
  // decode_. An empty `gids` can thus mean another layer, a chunked one, missing data or too many
  // cells; callers tell these apart by the other fields.
  void XmlTileLayer(const pugi::xml_node& n) {
    TileLayer layer;
    layer.name = n.attribute("name").value();
    const std::string where = LayerWhere(layer.name);
    layer.width = IntAttr(n, "width", 0, where);
    layer.height = IntAttr(n, "height", 0, where);
    pugi::xml_node data = n.child("data");
    layer.chunks = static_cast<bool>(data.child("chunk"));
    const size_t cells = Cells(layer);
    if (layer.name == decode_ && !layer.chunks && data && cells <= kMaxCells) {
      const std::string encoding = data.attribute("encoding").value();
      if (encoding == "csv") {
        if (!ParseCsv(data.text().get(), layer.gids)) Fail(where + ": its CSV data is not a list of tile ids");
      } else if (encoding == "base64") {
        std::string error;
        // `cells` tells the decoder how many tile ids the layer's size calls for. An absent
        // compression attribute arrives as an empty string.
        if (!DecodeLayerData(data.text().get(), data.attribute("compression").value(), cells, layer.gids, error))
          Fail(where + ": " + error);
      } else if (encoding.empty()) {  // <tile gid=""/> elements
        // Read as unsigned, not through IntAttr: Tiled keeps flip flags in the top bits of a gid,
        // so a flipped tile exceeds INT32_MAX. An element without gid counts as 0, an empty cell.
        for (pugi::xml_node tile : data.children("tile"))
          layer.gids.push_back(static_cast<uint32_t>(tile.attribute("gid").as_ullong(0)));
      } else {
        Fail(where + ": encoding " + Quoted(encoding) + " is not one Tiled writes (csv, base64)");
      }
    }
    map_.tileLayers.push_back(std::move(layer));
  }

  void XmlObjectLayer(const pugi::xml_node& n) {
    ObjectLayer layer;
    layer.name = n.attribute("name").value();
    const std::string where = LayerWhere(layer.name);
    for (pugi::xml_node o : n.children("object")) {
      MapObject obj;
      obj.id = IntAttr(o, "id", 0, where + " object");
      const std::string at = where + " object " + std::to_string(obj.id);
      obj.name = o.attribute("name").value();
      obj.x = RealAttr(o, "x", at);
      obj.y = RealAttr(o, "y", at);
      obj.width = RealAttr(o, "width", at);
      obj.height = RealAttr(o, "height", at);
      obj.rotation = RealAttr(o, "rotation", at);
      obj.gid = static_cast<uint32_t>(o.attribute("gid").as_ullong(0));
      // Tiled marks a shape by a child element. An object with none of these keeps the default of
      // MapObject::shape, and if several were present the last in this list would win.
      for (const char* shape : {"point", "ellipse", "polygon", "polyline", "text"})
        if (o.child(shape)) obj.shape = shape;
      // A template instance stores only what differs from its template, so the fields read above
      // could be zeros and empty names that aren't the object's real values.
      if (o.attribute("template")) Fail(at + ": made from a template; detach it (or export with --detach-templates)");
      obj.properties = XmlProperties(o);
      layer.objects.push_back(std::move(obj));
    }
    map_.objectLayers.push_back(std::move(layer));
  }

  void ReadJsonMap(const Json& m) {
    // Tilesets are JSON objects too; the "type" member is what tells a map from them.
    if (!m.is_object() || JsonString(m, "type") != "map") Fail(shown_ + ": not a Tiled map (no \"type\": \"map\")");
    const std::string where = shown_ + ": map";
    map_.width = JsonInt(m, "width", 0, where);
    map_.height = JsonInt(m, "height", 0, where);
    map_.tileWidth = JsonInt(m, "tilewidth", 0, where);
    map_.tileHeight = JsonInt(m, "tileheight", 0, where);
    // Accepts true and false as well as a number, where any value but 0 means infinite. Without
    // the key the map keeps its default.
    if (const Json* inf = Member(m, "infinite")) map_.infinite = inf->is_boolean() ? inf->get<bool>() : JsonInt(m, "infinite", 0, where) != 0;
    map_.properties = JsonProperties(m, where);
    if (const Json* sets = Member(m, "tilesets")) {
      if (!sets->is_array()) Fail(where + ": tilesets is not an array");
      for (const Json& ts : *sets) {
        Tileset t;
        t.firstGid = static_cast<uint32_t>(JsonInt(ts, "firstgid", 1, shown_ + ": tileset"));
        if (const Json* src = Member(ts, "source"); src && src->is_string()) {
          t.source = src->get<std::string>();
          ExternalTileset(t);
        } else {
          JsonTilesetBody(ts, t, shown_ + ": tileset " + Quoted(JsonString(ts, "name")));
        }
        map_.tilesets.push_back(std::move(t));
      }
    }
    JsonLayers(m);
  }

  // Same flattening walk as XmlLayers. Here any layer type not listed, not just image layers, has
  // its name put into otherLayers.
  void JsonLayers(const Json& parent) {
    const Json* layers = Member(parent, "layers");
    if (!layers) return;
    if (!layers->is_array()) Fail(shown_ + ": layers is not an array");
    for (const Json& l : *layers) {
      const std::string type = JsonString(l, "type");
      if (type == "tilelayer") JsonTileLayer(l);
      else if (type == "objectgroup") JsonObjectLayer(l);
      else if (type == "group") JsonLayers(l);
      else map_.otherLayers.push_back(JsonString(l, "name"));
    }
  }

  // Follows XmlTileLayer in what it records and what it decodes; the form of "data" decides the
  // decoding.
  void JsonTileLayer(const Json& l) {
    TileLayer layer;
    layer.name = JsonString(l, "name");
    const std::string where = LayerWhere(layer.name);
    layer.width = JsonInt(l, "width", 0, where);
    layer.height = JsonInt(l, "height", 0, where);
    layer.chunks = Member(l, "chunks") != nullptr;
    const Json* data = Member(l, "data");
    const size_t cells = Cells(layer);
    if (layer.name == decode_ && !layer.chunks && data && cells <= kMaxCells) {
      if (data->is_array()) {
        layer.gids.reserve(data->size());
        for (const Json& g : *data) {
          // The parser stores literals without a sign or fraction as unsigned, so -1 and 1.0 are
          // refused. The upper bound must be tested on 64 bits, before the value is narrowed.
          if (!g.is_number_unsigned() || g.get<uint64_t>() > 0xFFFFFFFFu) Fail(where + ": " + g.dump() + " is not a tile id");
          layer.gids.push_back(g.get<uint32_t>());
        }
      } else if (data->is_string()) {
        // In the JSON form, CSV data is a plain array, which leaves base64 as the only encoding
        // for a string.
        if (JsonString(l, "encoding") != "base64") Fail(where + ": string data without \"encoding\": \"base64\"");
        std::string error;
        if (!DecodeLayerData(data->get<std::string>(), JsonString(l, "compression"), cells, layer.gids, error))
          Fail(where + ": " + error);
      } else {
        Fail(where + ": data is neither an array nor a base64 string");
      }
    }
    map_.tileLayers.push_back(std::move(layer));
  }

  void JsonObjectLayer(const Json& l) {
    ObjectLayer layer;
    layer.name = JsonString(l, "name");
    const std::string where = LayerWhere(layer.name);
    // A layer without "objects" is still recorded, with an empty list.
    if (const Json* objects = Member(l, "objects")) {
      if (!objects->is_array()) Fail(where + ": objects is not an array");
      for (const Json& o : *objects) {
        MapObject obj;
        obj.id = JsonInt(o, "id", 0, where + " object");
        const std::string at = where + " object " + std::to_string(obj.id);
        obj.name = JsonString(o, "name");
        obj.x = JsonReal(o, "x", at);
        obj.y = JsonReal(o, "y", at);
        obj.width = JsonReal(o, "width", at);
        obj.height = JsonReal(o, "height", at);
        obj.rotation = JsonReal(o, "rotation", at);
        if (const Json* g = Member(o, "gid"); g && g->is_number_unsigned()) obj.gid = static_cast<uint32_t>(g->get<uint64_t>());
        // In JSON, point and ellipse are flags that must be true, while the other three carry
        // their data and count by being present. As in the XML reader, a later match replaces an
        // earlier one.
        for (const char* shape : {"point", "ellipse"})
          if (const Json* s = Member(o, shape); s && s->is_boolean() && s->get<bool>()) obj.shape = shape;
        for (const char* shape : {"polygon", "polyline", "text"})
          if (Member(o, shape)) obj.shape = shape;
        if (Member(o, "template")) Fail(at + ": made from a template; detach it (or export with --detach-templates)");
        obj.properties = JsonProperties(o, at);
        layer.objects.push_back(std::move(obj));
      }
    }
    map_.objectLayers.push_back(std::move(layer));
  }

  // Base for relative tileset paths. It is empty when the map's path has no folder part, and such
  // paths then resolve against the working directory.
  std::filesystem::path folder_;
  // The map's path as it was given, used to open each error message.
  std::string shown_;
  // Name of the one layer to decode, compared exactly and with case.
  std::string decode_;
  TiledMap& map_;
};

}  // namespace

// Clears `map` first, so nothing from an earlier read survives. After a failure `map` may be
// partly filled and should not be used; `error` is written only then.
bool ReadTiledMap(const std::string& path, const std::string& decodeLayer, TiledMap& map, std::string& error) {
  map = TiledMap{};
  try {
    std::vector<uint8_t> bytes = ReadFileOrFail(path, path);
    Reader(path, decodeLayer, map).Read(bytes);
    return true;
  } catch (const Failure& f) {
    error = f.text;
  } catch (const Json::exception& e) {  // a value of an unexpected kind deep inside
    error = path + ": malformed Tiled JSON (" + e.what() + ")";
  }
  return false;
}

}  // namespace varnel::tiled
