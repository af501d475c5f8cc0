// Maps read back into the room: unchanged round trips, the edits Tiled users make, Tiled's own
// reader and writer in between, every layer data form, and the inputs that are refused.

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <pugixml.hpp>

#include "editing/map_paint.h"
#include "editing/room_objects.h"
#include "tiled/layer_data.h"
#include "tiled/tiled_room.h"
#include "tiled_fixture.h"
#include "unit/editing/document_fixture.h"

namespace varnel::testing {
namespace {

using tiled::MapFormat;

// Every structure the document saves, bytes and used lengths.
using documenttest::Snapshot;
using Structures = documenttest::DocumentState;

uint16_t TileAt(const RoomData& room, int tx, int ty) {
  const uint16_t block = room.map.ReadWord(MapEntryOffset(tx / 2, ty / 2));
  return room.map32.ReadWord(Map32EntryOffset(block, (ty % 2) * 2 + tx % 2)) & 0x3FF;
}

std::array<uint8_t, 4> MapDirOf(const RoomData& room, int tile) {
  std::array<uint8_t, 4> r{};
  for (int b = 0; b < 4; ++b) r[b] = room.mapDir.ReadByte(MapDirRecordOffset(static_cast<uint32_t>(tile)) + b);
  return r;
}

// An exported map opened for editing as XML.
struct Tmx {
  pugi::xml_document doc;
  explicit Tmx(const std::string& path) { EXPECT_TRUE(doc.load_file(path.c_str())); }
  pugi::xml_node Map() { return doc.child("map"); }
  pugi::xml_node Layer(const char* name) {
    return Map().find_child([&](pugi::xml_node n) { return std::string(n.attribute("name").value()) == name; });
  }
  std::vector<uint32_t> Cells() {
    std::vector<uint32_t> gids;
    EXPECT_TRUE(tiled::ParseCsv(Layer("Map").child("data").text().get(), gids));
    return gids;
  }
  void SetCells(const std::vector<uint32_t>& gids) {
    std::string csv;
    for (size_t i = 0; i < gids.size(); ++i) csv += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "");
    Layer("Map").child("data").text().set(csv.c_str());
  }
  pugi::xml_node Object(const char* layer, int index) {
    auto objects = Layer(layer).children("object");
    auto it = objects.begin();
    std::advance(it, index);
    return *it;
  }
  static void SetProperty(pugi::xml_node owner, const char* name, const std::string& value) {
    for (pugi::xml_node p : owner.child("properties").children("property"))
      if (std::string(p.attribute("name").value()) == name) p.attribute("value").set_value(value.c_str());
  }
  void Save(const std::string& path) { EXPECT_TRUE(doc.save_file(path.c_str(), " ")); }
};

tiled::TiledImportResult Import(RoomDocument& doc, const std::string& path) {
  tiled::TiledImportResult r = tiled::ImportTiledMap(doc, path);
  EXPECT_TRUE(doc.MatchesHistory());
  return r;
}

TEST(TiledImport, UnchangedRoundTripLeavesEveryStructureByteForByte) {
  ScratchFolder dir;
  for (uint32_t r = 0; r < 6; ++r)
    for (MapFormat format : {MapFormat::Tmx, MapFormat::Tmj}) {
      auto doc = OpenSampleRoom(r);
      const Structures before = Snapshot(doc->room());
      const std::string path = dir / (format == MapFormat::Tmx ? "r.tmx" : "r.tmj");
      ASSERT_EQ(tiled::ExportTiledMap(doc->room(), path, format), "");
      tiled::TiledImportResult result = Import(*doc, path);
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_TRUE(result.notes.empty());
      EXPECT_FALSE(result.mapChanged());
      EXPECT_EQ(result.tilesChanged, 0);
      EXPECT_TRUE(Snapshot(doc->room()) == before) << "room " << r;
      EXPECT_FALSE(doc->CanUndo());
    }
}

// The edits of a Tiled user, each seen in the room afterwards, and nothing else.
struct EditedMap {
  ScratchFolder dir;
  std::unique_ptr<RoomDocument> doc = OpenSampleRoom(0);
  std::string path = dir / "edited.tmx";
  std::vector<uint32_t> cells;
  RoomObjects wanted;

  EditedMap() {
    EXPECT_EQ(tiled::ExportTiledMap(doc->room(), dir / "room.tmx", MapFormat::Tmx), "");
    Tmx tmx(dir / "room.tmx");
    cells = tmx.Cells();
    for (int x = 10; x < 20; ++x) cells[40 * 128 + x] = 1 + 7;  // a row of tile 7
    cells[0] = 1 + 0x3FF;                                      // the last tile, top-left corner
    tmx.SetCells(cells);
    wanted = ReadRoomObjects(doc->room());
    pugi::xml_node exit = tmx.Object("Exits", 0);  // moved by two tiles
    exit.attribute("x").set_value(exit.attribute("x").as_int() + 32);
    wanted.exits[0].x = static_cast<uint16_t>(wanted.exits[0].x + 32);
    pugi::xml_node events = tmx.Layer("Events");   // the first event removed
    events.remove_child(events.child("object"));
    wanted.events.erase(wanted.events.begin());
    pugi::xml_node chest = tmx.Layer("Chests").append_copy(tmx.Object("Chests", 0));  // a chest added (Ctrl+D)
    chest.attribute("id").set_value(900);
    chest.attribute("x").set_value(320);
    chest.attribute("y").set_value(48);
    Tmx::SetProperty(chest, "uniqueId", "77");
    ChestRecord added = wanted.chests[0];
    added.x = 320;
    added.y = 48;
    added.uniqueId = 77;
    wanted.chests.push_back(added);
    tmx.Save(path);
    // A tile attribute: tile 7 made an event tile, blocked from above, a warp.
    const std::string tsxPath = dir / tiled::TiledFilesFor(doc->room(), "x").tileset;
    std::string tsx = ReadText(tsxPath);
    const size_t begin = tsx.find("<tile id=\"7\">"), end = tsx.find("</tile>", begin);
    EXPECT_NE(end, std::string::npos);
    std::string edited = tsx.substr(begin, end - begin);
    auto set = [&](const std::string& name, const std::string& value) {
      const size_t at = edited.find("name=\"" + name + "\"");
      EXPECT_NE(at, std::string::npos) << name;
      const size_t v = edited.find("value=\"", at) + 7;
      edited.replace(v, edited.find('"', v) - v, value);
    };
    set("Event", "true");
    set("Can't walk through tile from Above", "true");
    set("Can walk into exit from", "Warp");
    tsx.replace(begin, end - begin, edited);
    WriteText(tsxPath, tsx);
  }

  void ExpectImported(const RoomData& room, const Structures& before) const {
    for (int ty = 0; ty < 128; ++ty)
      for (int tx = 0; tx < 128; ++tx)
        ASSERT_EQ(TileAt(room, tx, ty) + 1u, cells[static_cast<size_t>(ty) * 128 + tx]) << tx << ", " << ty;
    EXPECT_EQ(ReadRoomObjects(room), wanted);
    const std::vector<uint8_t>& oldDir = before.bytes[5];
    for (int t = 0; t < 1024; ++t) {
      std::array<uint8_t, 4> want{oldDir[t * 4], oldDir[t * 4 + 1], oldDir[t * 4 + 2], oldDir[t * 4 + 3]};
      if (t == 7) {
        want[0] = static_cast<uint8_t>(want[0] | 0x18);                 // "Event", from above
        want[1] = static_cast<uint8_t>((want[1] & 0x0F) | 6 << 4);      // "Warp"
      }
      ASSERT_EQ(MapDirOf(room, t), want) << "tile " << t;
    }
    const Structures after = Snapshot(room);
    for (size_t i : {0u, 1u, 4u, 6u}) EXPECT_EQ(after.bytes[i], before.bytes[i]) << "structure " << i;
  }
};

TEST(TiledImport, TiledStyleEditsImportToExactlyThoseChangesAsOneUndoStep) {
  EditedMap e;
  const Structures before = Snapshot(e.doc->room());
  tiled::TiledImportResult result = Import(*e.doc, e.path);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.tilesChanged, 1);
  EXPECT_TRUE(result.objectsChanged);
  EXPECT_GT(result.cellsChanged, 0);
  e.ExpectImported(e.doc->room(), before);
  EXPECT_EQ(e.doc->UndoName(), "Import from Tiled");
  ASSERT_TRUE(e.doc->Undo());
  EXPECT_TRUE(Snapshot(e.doc->room()) == before);
  EXPECT_FALSE(e.doc->CanUndo());
}

// A full table: a cell that needs a new block comes before one whose unique block a repaint
// frees. Painted in map order the first would not fit; the import still takes the map, since
// the blocks it needs in the end fit the table.
TEST(TiledImport, AFullTableTakesAMapWhoseBlocksFitInTheEnd) {
  ScratchFolder dir;
  auto doc = OpenSampleRoom(0);
  ASSERT_EQ(tiled::ExportTiledMap(doc->room(), dir / "room.tmx", MapFormat::Tmx), "");
  Tmx tmx(dir / "room.tmx");
  std::vector<uint32_t> cells(128 * 128, 1);
  // 2047 different blocks besides the empty one: cell n (in map order) gets tiles n % 1000 + 1
  // and n / 1000 + 1 on top; the cells after them repeat the last.
  int n = 0;
  for (int by = 0; by < 64; ++by)
    for (int bx = 0; bx < 64; ++bx, ++n) {
      const int k = std::min(n, 2046);
      cells[static_cast<size_t>(by * 2) * 128 + bx * 2] = 1 + 1 + k % 1000;
      cells[static_cast<size_t>(by * 2) * 128 + bx * 2 + 1] = 1 + 1 + k / 1000;
    }
  tmx.SetCells(cells);
  tmx.Save(dir / "full.tmx");
  ASSERT_TRUE(Import(*doc, dir / "full.tmx").ok);
  ASSERT_EQ(BlockCount(doc->room()), 2048);
  // Cell (0, 0) a combination found nowhere; cell (1, 0), whose block no other cell names, the
  // combination of cell (2, 0).
  cells[0] = 1 + 999;
  cells[1] = 1 + 999;
  cells[2] = cells[4];
  cells[3] = cells[5];
  tmx.SetCells(cells);
  tmx.Save(dir / "swap.tmx");
  tiled::TiledImportResult result = Import(*doc, dir / "swap.tmx");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.cellsChanged, 2);
  EXPECT_EQ(BlockCount(doc->room()), 2047);  // the two freed, one new
  for (int tx = 0; tx < 6; ++tx) EXPECT_EQ(TileAt(doc->room(), tx, 0) + 1u, cells[static_cast<size_t>(tx)]) << tx;
}

// Tiled's reader and writer in between: its TMX and its JSON of the edited map import to the
// same image bytes as the edited map itself.
TEST(TiledImport, TiledsOwnExportsOfAnEditedMapImportTheSame) {
  EditedMap e;
  ASSERT_TRUE(Import(*e.doc, e.path).ok);
  const Structures direct = Snapshot(e.doc->room());
  for (const char* form : {"tmx", "json"}) {
    const std::string out = e.dir / (std::string("by-tiled.") + (form[0] == 't' ? "tmx" : "tmj"));
    ASSERT_EQ(RunTiled(std::string("tiled --export-map ") + form + " '" + e.path + "' '" + out + "'"), 0) << form;
    auto doc = OpenSampleRoom(0);
    tiled::TiledImportResult result = Import(*doc, out);
    ASSERT_TRUE(result.ok) << form << ": " << result.error;
    EXPECT_TRUE(Snapshot(doc->room()) == direct) << form;
  }
}

}  // namespace
}  // namespace varnel::testing
