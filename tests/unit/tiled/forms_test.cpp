// Every form Tiled writes a map in imports to the same room, and every refused input leaves the
// room as it was with one line that names the place.

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "tiled/layer_data.h"
#include "tiled/tiled_room.h"
#include "tiled_fixture.h"
#include "unit/editing/document_fixture.h"

namespace varnel::testing {
namespace {

using Json = nlohmann::json;
using Bytes = std::vector<uint8_t>;

using documenttest::Snapshot;
using Structures = documenttest::DocumentState;

Bytes Packed(const std::vector<uint32_t>& gids) {
  Bytes b;
  for (uint32_t g : gids)
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(g >> (8 * k)));
  return b;
}

Bytes Deflated(const Bytes& in, int windowBits) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, in.size()) + 32);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Bytes Zstd(const Bytes& in) {
  Bytes out(ZSTD_compressBound(in.size()));
  out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
  return out;
}

std::string Base64(const Bytes& b) { return tiled::EncodeBase64(b.data(), b.size()); }

// Room 0 exported, with a few cells of the map repainted: each form must bring exactly these in.
struct Fixture {
  ScratchFolder dir;
  std::unique_ptr<RoomDocument> doc = OpenSampleRoom(0);
  std::vector<uint32_t> cells;

  Fixture() {
    EXPECT_EQ(tiled::ExportTiledMap(doc->room(), dir / "room.tmx", tiled::MapFormat::Tmx), "");
    EXPECT_EQ(tiled::ExportTiledMap(doc->room(), dir / "room.tmj", tiled::MapFormat::Tmj), "");
    pugi::xml_document d = Load();
    EXPECT_TRUE(tiled::ParseCsv(MapData(d).text().get(), cells));
    for (int i = 0; i < 300; ++i) cells[static_cast<size_t>(i) * 37 % cells.size()] = 1 + static_cast<uint32_t>(i % 50);
  }
  pugi::xml_document Load() const {
    pugi::xml_document d;
    EXPECT_TRUE(d.load_file((dir / "room.tmx").c_str()));
    return d;
  }
  static pugi::xml_node Named(pugi::xml_node parent, const char* name) {
    return parent.find_child([&](pugi::xml_node n) { return std::string(n.attribute("name").value()) == name; });
  }
  static pugi::xml_node MapData(pugi::xml_document& d) { return Named(d.child("map"), "Map").child("data"); }
  std::string Csv() const {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) s += std::to_string(cells[i]) + (i + 1 < cells.size() ? "," : "");
    return s;
  }
  // The map with its "Map" data rewritten by `edit`, saved as `name`.
  std::string Tmx(const std::string& name, const std::function<void(pugi::xml_document&)>& edit) const {
    pugi::xml_document d = Load();
    MapData(d).text().set(Csv().c_str());
    edit(d);
    EXPECT_TRUE(d.save_file((dir / name).c_str()));
    return dir / name;
  }
  std::string Tmj(const std::string& name, const std::function<void(Json&)>& edit) const {
    Json j = Json::parse(ReadText(dir / "room.tmj"));
    for (Json& l : j["layers"])
      if (l["name"] == "Map") l["data"] = cells;
    edit(j);
    WriteText(dir / name, j.dump());
    return dir / name;
  }
  static Json& JsonLayer(Json& j, const char* name) {
    for (Json& l : j["layers"])
      if (l["name"] == name) return l;
    return j;
  }
};

void Base64Data(pugi::xml_node data, const char* compression, const Bytes& payload) {
  data.remove_attribute("encoding");
  data.append_attribute("encoding") = "base64";
  if (*compression) data.append_attribute("compression") = compression;
  data.text().set(("\n   " + Base64(payload) + "\n  ").c_str());
}

TEST(TiledForms, EveryLayerDataFormTilesetFormAndLayerOrderImportsTheSame) {
  Fixture f;
  const std::string csv = f.Tmx("csv.tmx", [](pugi::xml_document&) {});
  auto reference = OpenSampleRoom(0);
  tiled::TiledImportResult r = tiled::ImportTiledMap(*reference, csv);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_GT(r.cellsChanged, 0);
  const Structures want = Snapshot(reference->room());
  const Bytes raw = Packed(f.cells);

  std::vector<std::pair<std::string, std::string>> forms = {
      {"base64", f.Tmx("b64.tmx", [&](pugi::xml_document& d) { Base64Data(Fixture::MapData(d), "", raw); })},
      {"zlib", f.Tmx("zlib.tmx", [&](pugi::xml_document& d) { Base64Data(Fixture::MapData(d), "zlib", Deflated(raw, 15)); })},
      {"gzip", f.Tmx("gzip.tmx", [&](pugi::xml_document& d) { Base64Data(Fixture::MapData(d), "gzip", Deflated(raw, 31)); })},
      {"zstd", f.Tmx("zstd.tmx", [&](pugi::xml_document& d) { Base64Data(Fixture::MapData(d), "zstd", Zstd(raw)); })},
      {"xml tiles", f.Tmx("xml.tmx", [&](pugi::xml_document& d) {
         pugi::xml_node data = Fixture::MapData(d);
         data.remove_attribute("encoding");
         data.text().set("");
         for (uint32_t g : f.cells) data.append_child("tile").append_attribute("gid") = g;
       })},
      {"reordered, in a group", f.Tmx("order.tmx", [&](pugi::xml_document& d) {
         pugi::xml_node map = d.child("map");
         map.prepend_move(Fixture::Named(map, "Chests"));
         pugi::xml_node group = map.append_child("group");
         group.append_attribute("name") = "Mine";
         group.append_move(Fixture::Named(map, "Map"));
       })},
      {"json array", f.Tmj("array.tmj", [](Json&) {})},
      {"json base64", f.Tmj("b64.tmj", [&](Json& j) {
         Json& l = Fixture::JsonLayer(j, "Map");
         l["encoding"] = "base64";
         l["data"] = Base64(raw);
       })},
      {"json zlib", f.Tmj("zlib.tmj", [&](Json& j) {
         Json& l = Fixture::JsonLayer(j, "Map");
         l["encoding"] = "base64";
         l["compression"] = "zlib";
         l["data"] = Base64(Deflated(raw, 15));
       })},
      {"json zstd", f.Tmj("zstd.tmj", [&](Json& j) {
         Json& l = Fixture::JsonLayer(j, "Map");
         l["encoding"] = "base64";
         l["compression"] = "zstd";
         l["data"] = Base64(Zstd(raw));
       })},
  };
  // Tiled's own embedded tilesets, in both forms.
  for (const char* form : {"tmx", "json"}) {
    const std::string out = f.dir / (std::string("embedded.") + (form[0] == 't' ? "tmx" : "tmj"));
    ASSERT_EQ(RunTiled(std::string("tiled --embed-tilesets --export-map ") + form + " '" + csv + "' '" + out + "'"), 0);
    ASSERT_EQ(ReadText(out).find(".tsx"), std::string::npos) << form << ": the tileset is still external";
    forms.push_back({std::string("embedded ") + form, out});
  }
  for (const auto& [name, path] : forms) {
    auto doc = OpenSampleRoom(0);
    tiled::TiledImportResult result = tiled::ImportTiledMap(*doc, path);
    ASSERT_TRUE(result.ok) << name << ": " << result.error;
    EXPECT_TRUE(result.notes.empty()) << name << ": " << result.notes[0];
    EXPECT_TRUE(Snapshot(doc->room()) == want) << name;
  }
}

TEST(TiledForms, ExtraLayersAreIgnoredWithANote) {
  Fixture f;
  const std::string path = f.Tmx("extra.tmx", [](pugi::xml_document& d) {
    pugi::xml_node map = d.child("map");
    pugi::xml_node notes = map.append_copy(Fixture::Named(map, "Map"));
    notes.attribute("name").set_value("Sketch");
    map.append_child("objectgroup").append_attribute("name") = "Spawns";
  });
  auto doc = OpenSampleRoom(0);
  tiled::TiledImportResult result = tiled::ImportTiledMap(*doc, path);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.notes.size(), 2u);
  EXPECT_NE(result.notes[0].find("\"Sketch\" ignored"), std::string::npos) << result.notes[0];
  EXPECT_NE(result.notes[1].find("\"Spawns\" ignored"), std::string::npos) << result.notes[1];
}

struct Refused {
  const char* what;
  std::function<std::string(Fixture&)> make;  // writes the input, returns its path
  const char* message;                        // a part of the one line
};

std::string EditTsx(Fixture& f, const std::string& from, const std::string& to) {
  const std::string tsx = f.dir / tiled::TiledFilesFor(f.doc->room(), "x").tileset;
  std::string text = ReadText(tsx);
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  WriteText(tsx, text);
  return f.Tmx("t.tmx", [](pugi::xml_document&) {});
}

pugi::xml_node FirstObject(pugi::xml_document& d, const char* layer) {
  return Fixture::Named(d.child("map"), layer).child("object");
}
void SetProperty(pugi::xml_node o, const char* name, const char* value) {
  for (pugi::xml_node p : o.child("properties").children("property"))
    if (std::string(p.attribute("name").value()) == name) p.attribute("value").set_value(value);
}

TEST(TiledForms, RefusedInputsNameThePlaceAndChangeNothing) {
  const Refused cases[] = {
      {"gid outside the tileset", [](Fixture& f) { f.cells[130] = 1025; return f.Tmx("t.tmx", [](auto&) {}); },
       "layer \"Map\" cell (2, 1): gid 1025 is outside the Map_16 tileset"},
      {"flipped tile", [](Fixture& f) { f.cells[5] = 0x80000000u | 3; return f.Tmx("t.tmx", [](auto&) {}); },
       "cell (5, 0): the tile is flipped or rotated"},
      {"empty cell", [](Fixture& f) { f.cells[128 * 3] = 0; return f.Tmx("t.tmx", [](auto&) {}); }, "cell (0, 3): is empty"},
      {"layer not 128 x 128",
       [](Fixture& f) {
         return f.Tmx("t.tmx", [](pugi::xml_document& d) { Fixture::Named(d.child("map"), "Map").attribute("width").set_value(64); });
       },
       "layer \"Map\" is 64 x 128, not 128 x 128"},
      {"short data", [](Fixture& f) { f.cells.pop_back(); return f.Tmx("t.tmx", [](auto&) {}); },
       "its data holds 16383 cells"},
      {"missing layer",
       [](Fixture& f) {
         return f.Tmx("t.tmx", [](pugi::xml_document& d) { Fixture::Named(d.child("map"), "Map").attribute("name").set_value("Ground"); });
       },
       "missing layer \"Map\""},
      {"missing object layer",
       [](Fixture& f) {
         return f.Tmx("t.tmx", [](pugi::xml_document& d) { d.child("map").remove_child(Fixture::Named(d.child("map"), "Exits")); });
       },
       "missing object layer \"Exits\""},
      {"missing tileset file",
       [](Fixture& f) {
         return f.Tmx("t.tmx", [](pugi::xml_document& d) { d.child("map").child("tileset").attribute("source").set_value("gone.tsx"); });
       },
       "tileset \"gone.tsx\": Couldn't open file (no such file)"},
      {"malformed XML",
       [](Fixture& f) {
         WriteText(f.dir / "t.tmx", ReadText(f.dir / "room.tmx").substr(0, 5000));
         return f.dir / "t.tmx";
       },
       "malformed XML at byte"},
      {"malformed JSON",
       [](Fixture& f) {
         WriteText(f.dir / "t.tmj", ReadText(f.dir / "room.tmj").substr(0, 5000));
         return f.dir / "t.tmj";
       },
       "malformed JSON at byte"},
      {"broken zlib data",
       [](Fixture& f) {
         return f.Tmx("t.tmx", [](pugi::xml_document& d) { Base64Data(Fixture::MapData(d), "zlib", Bytes(100, 7)); });
       },
       "its zlib data is broken"},
      {"exit property out of range",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { SetProperty(FirstObject(d, "Exits"), "entrance", "256"); }); },
       "property \"entrance\" 256 is out of range (0 to 255)"},
      {"chest visibility FFFF",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { SetProperty(FirstObject(d, "Chests"), "visibility", "65535"); }); },
       "property \"visibility\" 65535 is out of range (0 to 65534)"},
      {"not a number",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { SetProperty(FirstObject(d, "Events"), "id", "ten"); }); },
       "property \"id\" \"ten\" is not a whole number"},
      {"exit width off the grid",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { FirstObject(d, "Exits").attribute("width").set_value(40); }); },
       "layer \"Exits\" object 7 (\"Exit 0\"): width 40 is not a multiple of 16"},
      {"exit off the room's pixels",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { FirstObject(d, "Exits").attribute("x").set_value(-16); }); },
       "x -16 is out of range (0 to 65534)"},
      {"exit off the whole pixel",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { FirstObject(d, "Exits").attribute("y").set_value(100.5); }); },
       "y 100.5 is not a whole pixel (turn on Snap to Grid)"},
      {"a tileset that is a device",
       [](Fixture& f) {
         return f.Tmx("t.tmx", [](pugi::xml_document& d) { d.child("map").child("tileset").attribute("source").set_value("/dev/zero"); });
       },
       "tileset \"/dev/zero\": Couldn't open file (not a regular file)"},
      {"rotated chest",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { FirstObject(d, "Chests").append_attribute("rotation") = 90; }); },
       "is rotated"},
      {"event as an ellipse",
       [](Fixture& f) { return f.Tmx("t.tmx", [](pugi::xml_document& d) { FirstObject(d, "Events").append_child("ellipse"); }); },
       "is an ellipse, not a rectangle"},
      {"tile attribute out of range", [](Fixture& f) { return EditTsx(f, "name=\"Byte 3\" type=\"int\" value=\"0\"", "name=\"Byte 3\" type=\"int\" value=\"256\""); },
       "tile 0: property \"Byte 3\" \"256\" is out of range (0 to 255)"},
      {"exit kind unknown", [](Fixture& f) { return EditTsx(f, "value=\"No Exit\"", "value=\"Somewhere\""); },
       "property \"Can walk into exit from\" \"Somewhere\" is not an exit kind"},
      {"another room's map",
       [](Fixture& f) {
         return f.Tmx("t.tmx", [](pugi::xml_document& d) { d.child("map").child("properties").child("property").attribute("value").set_value(3); });
       },
       "the map holds room 3, not room 0x0"},
      {"more blocks than the table holds",
       [](Fixture& f) {
         for (int by = 0; by < 64; ++by)
           for (int bx = 0; bx < 64; ++bx) {  // every block its own pair of tiles
             f.cells[static_cast<size_t>(by * 2) * 128 + bx * 2] = 1 + static_cast<uint32_t>(bx);
             f.cells[static_cast<size_t>(by * 2) * 128 + bx * 2 + 1] = 1 + static_cast<uint32_t>(by);
           }
         return f.Tmx("t.tmx", [](auto&) {});
       },
       "Error: Map_32 space exhausted! The map needs "},
  };
  for (const Refused& c : cases) {
    Fixture f;
    const std::string path = c.make(f);
    const Structures before = Snapshot(f.doc->room());
    tiled::TiledImportResult result = tiled::ImportTiledMap(*f.doc, path);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.what << ": " << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.what;
    EXPECT_TRUE(Snapshot(f.doc->room()) == before) << c.what;
    EXPECT_FALSE(f.doc->CanUndo()) << c.what;
    EXPECT_TRUE(f.doc->MatchesHistory()) << c.what;
  }
}

}  // namespace
}  // namespace varnel::testing
