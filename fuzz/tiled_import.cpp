// Fuzzes reading a Tiled map back into a room: a fuzzed map file (TMX or TMJ, told apart by its
// first character) and a fuzzed external tileset "t.tsx" beside it, imported into room 0 of the
// sample ROM.
//
// Input: a 16-bit length, that many bytes of map file, then the tileset file's bytes.
//
// Checked: a refused import names what it refused and leaves every structure as it was, with no
// step recorded; an accepted one is one step that went through the document, and undoing it
// gives back every structure byte for byte.

#include <zlib.h>

#include <filesystem>
#include <string>

#include "demo/demo_rom.h"
#include "editing/room_document.h"
#include "fuzz_support.h"
#include "room/reporter.h"
#include "room/rom_image.h"
#include "tiled/layer_data.h"
#include "tiled/tiled_room.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

std::vector<DataBlock> Structures(const RoomData& r) {
  return {r.gfx, r.map16, r.map32, r.map, r.background, r.mapDir, r.palette, r.header};
}
FUZZ_CHECKER_CODE bool Same(const std::vector<DataBlock>& a, const std::vector<DataBlock>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].bytes != b[i].bytes || a[i].length != b[i].length) return false;
  return true;
}

struct State {
  RoomDocument document;
  std::vector<DataBlock> original;
  std::string map = (fuzz::ScratchFolder() / "map.tmx").string();
  std::string tileset = (fuzz::ScratchFolder() / "t.tsx").string();
  State() {
    RomImage rom;
    rom.OpenFromBytes(demo::BuildDemoRom());
    ViewState view;
    RecordingReporter reporter;
    NullStatus status;
    FUZZ_CHECK(document.OpenFromImage(view, rom, "sample.smc", 0, reporter, status) == 1);
    original = Structures(document.room());
  }
};

State& TheState() {
  static State s;
  return s;
}

std::string Text(const std::string& path) {
  std::vector<uint8_t> b;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  return std::string(b.begin(), b.end());
}

Bytes Seed(const std::string& map, const std::string& tileset) {
  fuzz::SeedBuilder s;
  s.U16(static_cast<uint32_t>(map.size()));
  s.Append(Bytes(map.begin(), map.end()));
  s.Append(Bytes(tileset.begin(), tileset.end()));
  return s.bytes;
}

// Room 0 as exported, its cells as base64 and zlib (small enough to fuzz), with a tileset of a
// few tiles' attributes.
std::vector<Bytes> MakeSeeds() {
  State& s = TheState();
  const RoomData& room = s.document.room();
  const std::string tmx = (fuzz::ScratchFolder() / "seed.tmx").string(), tmj = (fuzz::ScratchFolder() / "seed.tmj").string();
  FUZZ_CHECK(tiled::ExportTiledMap(room, tmx, tiled::MapFormat::Tmx).empty());
  FUZZ_CHECK(tiled::ExportTiledMap(room, tmj, tiled::MapFormat::Tmj).empty());
  Bytes cells;
  for (int ty = 0; ty < 128; ++ty)
    for (int tx = 0; tx < 128; ++tx) {
      const uint16_t block = room.map.ReadWord(MapEntryOffset(tx / 2, ty / 2));
      const uint32_t gid = 1u + (room.map32.ReadWord(Map32EntryOffset(block, (ty % 2) * 2 + tx % 2)) & 0x3FF);
      for (int k = 0; k < 4; ++k) cells.push_back(static_cast<uint8_t>(gid >> (8 * k)));
    }
  Bytes packed(compressBound(cells.size()));
  uLongf n = packed.size();
  FUZZ_CHECK(compress2(packed.data(), &n, cells.data(), cells.size(), 9) == Z_OK);
  packed.resize(n);
  const std::string data = tiled::EncodeBase64(packed.data(), packed.size());
  const std::string tsxName = tiled::TiledFilesFor(room, tmx).tileset;
  const std::string source = std::filesystem::path(tsxName).filename().string();

  // Plain string surgery: std::regex recurses per character and overflows the stack here.
  auto replace = [](std::string text, const std::string& from, const std::string& until, const std::string& to) {
    const size_t a = text.find(from);
    const size_t b = a == std::string::npos ? a : text.find(until, a + from.size());
    if (b != std::string::npos) text.replace(a, b + until.size() - a, to);
    return text;
  };
  auto rename = [&](std::string text) {
    for (size_t at; (at = text.find(source)) != std::string::npos;) text.replace(at, source.size(), "t.tsx");
    return text;
  };
  const std::string xml = rename(replace(Text(tmx), "<data encoding=\"csv\">", "</data>",
                                         "<data encoding=\"base64\" compression=\"zlib\">" + data + "</data>"));
  const std::string json = rename(replace(Text(tmj), "\"data\":", "]",
                                          "\"data\": \"" + data + "\", \"encoding\": \"base64\", \"compression\": \"zlib\""));
  // The tileset's head and its first three tiles.
  const std::string full = Text(tsxName);
  const size_t cut = full.find("<tile id=\"3\"");
  const std::string tsx = full.substr(0, cut) + "</tileset>\n";
  return {Seed(xml, tsx), Seed(json, tsx)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  TheState();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  State& s = TheState();
  fuzz::FuzzInput in(data, size);
  const Bytes map = in.Take(in.U16());
  const Bytes tileset = in.Rest();
  FUZZ_CHECK(fuzz::WriteWholeFile(s.map, map));
  FUZZ_CHECK(fuzz::WriteWholeFile(s.tileset, tileset));

  RoomDocument& doc = s.document;
  const tiled::TiledImportResult result = tiled::ImportTiledMap(doc, s.map);
  FUZZ_CHECK(doc.MatchesHistory());
  if (!result.ok) {
    FUZZ_CHECK(!result.error.empty());
    FUZZ_CHECK(!doc.CanUndo());
    FUZZ_CHECK(Same(Structures(doc.room()), s.original));
    return 0;
  }
  if (doc.CanUndo()) {
    FUZZ_CHECK(doc.UndoName() == "Import from Tiled");
    FUZZ_CHECK(doc.Undo());
    FUZZ_CHECK(!doc.CanUndo());
  }
  FUZZ_CHECK(Same(Structures(doc.room()), s.original));
  doc.ResetHistory();
  return 0;
}
