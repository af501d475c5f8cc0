// The Tiled forms of `export` (room.tmx, room.tmj) and `import`: a Tiled map read back into the
// room and saved as "Save to ROM" saves the structures it changed.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/cmd_tiled.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "cli/results_json.h"
#include "cli/room_batch.h"
#include "tiled/tiled_room.h"

namespace varnel::cli {

namespace {

// Moves rooms between the ROM and Tiled map files. On import, RunImport opens the room from the
// ROM, lets ImportTiledMap apply the file to that document, switches on only the structures the
// result reports as changed, and passes the document to SaveRoomInto. On export, ExportTiledRooms
// calls ExportTiledMap for each room RunRoomsOf opens, with one tileset registry for the whole
// run. Import progress and notes go to the terminal as they arise, while the JSON form is built
// from the save's result plus the import's counts.
struct ImportArgs {
  std::string rom;
  std::string file;
  std::string room;
  std::string output;
  std::string at = "0x88000";
  std::string cont = "0x90200";
  bool dryRun = false;
  bool json = false;
};

constexpr const char* kImportFormat = "varnel-import";

// The save's result with what the map changed.
void PrintImportJson(SaveResult result, bool dryRun, const std::vector<SavedStructure>& placed, const SaveOptions& options,
                     const std::vector<ShownBox>& boxes, const tiled::TiledImportResult& import) {
  Json j = SaveResultJson(kImportFormat, result, dryRun, placed, options, boxes);
  // These keys are present even when the ROM could not be opened; the caller then passes a
  // value-initialized import, so they hold its defaults.
  j["cellsChanged"] = import.cellsChanged;
  j["tileAttributesChanged"] = import.tilesChanged;
  j["objectsChanged"] = import.objectsChanged;
  j["notes"] = import.notes;
  PrintJson(j);
}

void RunImport(const ImportArgs& args) {
  const char* command = "import";
  const uint32_t number = ParseRoomNumberOrThrow(args.room, command);
  SaveOptions options;
  options.insertAddress = ParseRomOffset(args.at, "--at");
  options.continueAddress = ParseRomOffset(args.cont, "--continue");
  options.keepBackup = false;  // the tool keeps backups only when asked (insert --backup)
  // Failure is set in advance so the early returns below need not set it. Only two paths replace
  // it: a map without changes, and a save that returns Saved.
  ExitCode() = kExitFailure;

  StderrReporter reporter;
  TerminalStatus status;
  auto document = std::make_unique<RoomDocument>();
  ViewState view;
  if (!document->OpenFromRom(view, args.rom, number, reporter, status)) {
    if (args.json) PrintImportJson(SaveResult::NotOpened, args.dryRun, {}, options, reporter.boxes, {});
    return;
  }
  tiled::TiledImportResult result = tiled::ImportTiledMap(*document, args.file);
  // Notes are printed before the result is tested, so they appear for a refused map too. They go
  // to stderr and stay out of the JSON on standard output.
  for (const std::string& note : result.notes) std::fputs(ErrorLine("import: note: " + note).c_str(), stderr);
  if (!result.ok) {
    PrintError(command, result.error);
    return;
  }
  // Only the structures the map changed: the room block (header, Map_32, Map) and Map_16/Map_Dir.
  options.insertRoom = result.mapChanged();
  // Attribute changes alone are enough to save this structure: with tilesChanged 3 and
  // mapChanged() false, Map_16 is inserted and the room block is left out.
  options.insertMap16 = result.tilesChanged > 0;
  options.insertPalette = options.insertBackground = options.insertGfx = false;
  // Returns before SaveRoomInto, so neither the ROM nor an --output image is written. The JSON
  // form still reports Saved, with an empty list of placed structures.
  if (!options.insertRoom && !options.insertMap16) {
    if (args.json) PrintImportJson(SaveResult::Saved, args.dryRun, {}, options, {}, result);
    else PrintSuccess(false, "the map holds no change to room 0x%X: nothing written\n", number);
    ExitCode() = kExitOk;
    return;
  }
  if (!args.json)
    PrintSuccess(false, "%d cells, %d tile attribute records%s changed\n", result.cellsChanged, result.tilesChanged,
                 result.objectsChanged ? " and the objects" : "");
  std::vector<SavedStructure> placed;
  const SaveResult r = SaveRoomInto(*document, options, args.rom, args.output, args.dryRun, reporter, status, &placed);
  if (args.json) PrintImportJson(r, args.dryRun, placed, options, reporter.boxes, result);
  else PrintSaveResult(kImportFormat, r, args.dryRun, false, NamesStdout(args.output), placed, options, reporter.boxes);
  if (r == SaveResult::Saved) ExitCode() = kExitOk;
}

}  // namespace

// The comparison is exact, so "TMX" in capitals does not match.
bool IsTiledFormat(const std::string& format) { return format == "tmx" || format == "tmj"; }

bool ExportTiledRooms(const std::string& rom, const std::vector<uint32_t>& rooms, const std::string& out,
                      const std::string& format, int jobs) {
  // Anything other than "tmj" becomes Tmx here, so callers should have checked the name with
  // IsTiledFormat.
  const tiled::MapFormat form = format == "tmj" ? tiled::MapFormat::Tmj : tiled::MapFormat::Tmx;
  // Each room's export gets a pointer to this one registry, possibly while other rooms are being
  // worked on, so it has to live until RunRoomsOf returns.
  tiled::TilesetRegistry shared;
  return RunRoomsOf(rom, rooms, rooms.size() > 1 ? jobs : 1,
                    [&](uint32_t number, RoomDocument& document, BufferReporter& reporter, RoomOutput& output) {
    // With a single room the path is used as given; RoomPath fills in the pattern only when there
    // are several, which gives each room its own file.
    const std::string path = rooms.size() > 1 ? RoomPath(out, number) : out;
    if (!CheckOutputFolder(path, reporter)) {
      output.ok = false;
      return;
    }
    // ExportTiledMap returns its error as text, and an empty string means success.
    const std::string error = tiled::ExportTiledMap(document.room(), path, form, &shared);
    if (!error.empty()) {
      output.Error(error);
      output.ok = false;
    } else if (!output.batch || Verbose()) {  // a batch names its files only with -v
      output.Success("Tiled map saved to file " + path + "\n");
    }
  });
}

void AddImportCommand(CLI::App& app) {
  // The callback holds a copy of this pointer, which keeps the fields that the options are bound
  // to alive after this function returns.
  auto im = std::make_shared<ImportArgs>();
  CLI::App* i = app.add_subcommand(
      "import", "Read a Tiled map (.tmx or .tmj, as `export -o room.tmx` writes it) back into the room and save it");
  i->add_option("ROM", im->rom, "ROM image (.smc), written in place unless --output is given")->required();
  i->add_option("FILE", im->file, "Tiled map: .tmx (XML) or .tmj (JSON), with its tilesets beside it")->required();
  i->add_option("--room", im->room, "room number in hex, 0 to 1BF")->required();
  i->add_option("--output", im->output, "write the result to this new image instead of changing ROM");
  i->add_option("--at", im->at, "ROM file offset to insert at, hex (default 88000), or an SNES address (C8:7E00, $C87E00)");
  i->add_option("--continue", im->cont, "ROM file offset to continue at when a bank is full (default 90200), or an SNES address");
  i->add_flag("--dry-run", im->dryRun, "say where the changed structures would go, with every warning; write nothing");
  i->add_flag("--json", im->json, "print the result as one JSON object");
  i->callback([im] { RunImport(*im); });
}

}  // namespace varnel::cli
