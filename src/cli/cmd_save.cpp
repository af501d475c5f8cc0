// save-map: a room of the ROM as a map definition and its eight structure files.
// insert: a map definition saved into the ROM, as "Save to ROM..." does.

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/completion.h"
#include "cli/output.h"
#include "cli/results_json.h"
#include "cli/room_batch.h"
#include "room/map_definition.h"
#include "room/rom_image.h"
#include "room/save_rom.h"

namespace varnel::cli {

namespace {

// Runs two subcommands around a RoomDocument: one opens a room from a ROM image and writes it out
// as a map definition, the other opens a map definition and saves its room into an image.
// AddSaveCommands binds each option to a field of an argument struct, and CLI11 runs the Run
// function after parsing, so it sees filled fields. Text such as addresses and room lists is
// parsed first and throws on bad input; after that, each way out of a Run function sets
// ExitCode().
constexpr const char* kSaveMapFormat = "varnel-save-map";

struct SaveMapArgs {
  std::string rom;
  std::string room;
  std::string output;
  bool json = false;
  // Stays 0 when -j is not given, which the option's help describes as one job per core. Only a
  // list of more than one room uses it.
  int jobs = 0;
};

struct InsertArgs {
  std::string rom;
  std::string map;
  // Kept as text, default included, because ParseRomOffset accepts a hex file offset or an SNES
  // address; the default passes through the same range check as a typed value.
  std::string at = "0x88000";
  std::string cont = "0x90200";
  std::string without;
  bool scratchpad = false;
  bool optimal = false;
  std::string output;
  bool backup = false;
  int keepBackups = kDefaultKeepBackups;
  bool fixChecksum = false;
  bool dryRun = false;
  bool json = false;
};

// --without: a comma list of palette, map16, background, room, gfx.
void ApplyWithout(const std::string& list, SaveOptions& options) {
  // Flags are only ever cleared here, so a structure not named keeps its SaveOptions default and a
  // repeated name changes nothing. "palette,,gfx" has an empty middle item, which is skipped;
  // "palette, gfx" throws, since the space stays part of the second name.
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (item == "palette") options.insertPalette = false;
    else if (item == "map16") options.insertMap16 = false;
    else if (item == "background") options.insertBackground = false;
    else if (item == "room") options.insertRoom = false;
    else if (item == "gfx") options.insertGfx = false;
    else if (!item.empty())
      throw CLI::ValidationError("--without", "'" + item + "' is not one of palette, map16, background, room, gfx");
  }
}

// One room saved as a map definition; what it prints goes to `output`.
void SaveOneMap(RoomDocument& document, const std::string& path, bool json, Reporter& reporter, RoomOutput& output) {
  MapDefinition def;
  // A folder that fails the check gives result 0 without calling SaveToMap. Only 1 counts as
  // success below; any other value is passed on unchanged in the JSON.
  const int r = CheckOutputFolder(path, reporter) ? document.SaveToMap(def, path, reporter) : 0;
  output.ok = r == 1;
  if (json) {
    Json j = JsonDocument(kSaveMapFormat);
    j["roomNumber"] = document.room().source.roomNumber;
    j["ok"] = r == 1;
    j["result"] = r;
    j["definition"] = path;
    // On failure the array stays empty but the key is still written, so a script can read "files"
    // without testing for it.
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    if (r == 1)
      for (const std::string& name : def.names) files.push_back(def.folder + name);
    j["files"] = files;
    // The downcast is unchecked: with json set, the caller must pass a reporter that derives from
    // RecordingReporter.
    j["reports"] = BoxesJson(static_cast<RecordingReporter&>(reporter).boxes);
    output.out += JsonText(j);
  } else if (r == 1) {
    for (const std::string& name : def.names) output.Success(def.folder + name + "\n");
  }
}

void RunSaveMap(const SaveMapArgs& args) {
  const std::vector<uint32_t> rooms = ParseRoomListOrThrow(args.room, "save-map");
  CheckPattern(args.output, rooms.size(), false, "save-map");
  if (rooms.size() > 1) {
    // The callbacks may serve several rooms at once, so they only read the captured args and write
    // to the reporter and output they are handed. The captures are references, which holds because
    // RunRoomsOf returns its result before args goes away.
    bool ok = RunRoomsOf(
        args.rom, rooms, args.jobs,
        [&](uint32_t number, RoomDocument& document, BufferReporter& reporter, RoomOutput& output) {
          SaveOneMap(document, RoomPath(args.output, number), args.json, reporter, output);
        },
        [&](uint32_t number, BufferReporter& reporter, RoomOutput& output) {
          if (args.json) output.out += JsonText(FailedRoomJson(kSaveMapFormat, number, reporter.boxes));
        });
    ExitCode() = ok ? kExitOk : kExitFailure;
    return;
  }
  StderrReporter reporter;
  TerminalStatus status;
  auto document = std::make_unique<RoomDocument>();
  ViewState view;
  // StderrReporter prints each box as it is raised and also records it, so on failure only the
  // JSON form has anything left to print.
  if (!document->OpenFromRom(view, args.rom, rooms[0], reporter, status)) {
    if (args.json) PrintJson(FailedRoomJson(kSaveMapFormat, rooms[0], reporter.boxes));
    ExitCode() = kExitFailure;
    return;
  }
  RoomOutput output;
  SaveOneMap(*document, args.output, args.json, reporter, output);
  std::fputs(output.out.c_str(), stdout);
  ExitCode() = output.ok ? kExitOk : kExitFailure;
}

void RunInsert(const InsertArgs& args) {
  SaveOptions options;
  // Both addresses and the --without list are parsed before the map is opened, so a usage error
  // leaves all files untouched.
  options.insertAddress = ParseRomOffset(args.at, "--at");
  options.continueAddress = ParseRomOffset(args.cont, "--continue");
  ApplyWithout(args.without, options);
  options.insertScratchpad = args.scratchpad;
  options.optimalCompression = args.optimal;
  options.keepBackup = args.backup;
  options.keepBackups = args.keepBackups;
  options.fixChecksum = args.fixChecksum;

  StderrReporter reporter;
  TerminalStatus status;
  auto document = std::make_unique<RoomDocument>();
  ViewState view;
  MapDefinition def;
  if (!document->OpenFromMap(view, def, args.map, reporter, status)) {
    if (args.json) PrintSaveResult("varnel-insert", SaveResult::NotOpened, args.dryRun, true, false, {}, options, reporter.boxes);
    ExitCode() = kExitFailure;
    return;
  }
  std::vector<SavedStructure> placed;
  // SaveRoomInto takes options by non-const reference, so the report below shows them as they
  // stand after the save.
  const SaveResult r = SaveRoomInto(*document, options, args.rom, args.output, args.dryRun, reporter, status, &placed);
  // NamesStdout tells the report when --output sends the image itself to standard output, for
  // example /dev/stdout.
  PrintSaveResult("varnel-insert", r, args.dryRun, args.json, NamesStdout(args.output), placed, options, reporter.boxes);
  ExitCode() = r == SaveResult::Saved ? kExitOk : kExitFailure;
}

}  // namespace

void AddSaveCommands(CLI::App& app) {
  // Shared ownership matters: the options write into this struct during parsing, after this
  // function has returned, and the callback's copy of the pointer keeps it alive until then.
  auto saveMap = std::make_shared<SaveMapArgs>();
  CLI::App* sm = app.add_subcommand(
      "save-map", "Save a room as a map definition (.vnm) and its eight structure files in the same folder");
  AddRomArgument(sm, saveMap->rom);
  AddRoomOption(sm, saveMap->room, true)->required();
  sm->add_option("-o,--output", saveMap->output,
                 "map definition to write, e.g. DIR/NAME.vnm; with several rooms a pattern with {room}")
      ->required();
  sm->add_option("-j,--jobs", saveMap->jobs, "rooms worked on at once (default: one per core)");
  sm->add_flag("--json", saveMap->json, "print the result as a varnel-save-map JSON document, one per room and line");
  sm->callback([saveMap] { RunSaveMap(*saveMap); });

  auto insert = std::make_shared<InsertArgs>();
  CLI::App* in = app.add_subcommand("insert", "Insert a map definition's room into the ROM image");
  AddRomArgument(in, insert->rom, ", replaced whole and at once");
  in->add_option("--map", insert->map, "map definition (.vnm)")->required();
  in->add_option("--at", insert->at, "ROM file offset to insert at, hex (default 88000), or an SNES address (C8:7E00, $C87E00)");
  in->add_option("--continue", insert->cont, "ROM file offset to continue at when a bank is full (default 90200), or an SNES address");
  // The completion list, the help text and ApplyWithout each spell out the same five names; a
  // change to one needs the other two.
  CompleteAsCommaList(
      in->add_option("--without", insert->without, "comma list of structures to leave out: palette,map16,background,room,gfx"),
      {"palette", "map16", "background", "room", "gfx"});
  in->add_flag("--scratchpad", insert->scratchpad, "include the scratchpad 8x8 tiles 0x300 to 0x3FF");
  in->add_flag("--optimal", insert->optimal, "smallest streams (slower)");
  in->add_option("-o,--output", insert->output, "write the result to this new image; ROM stays untouched");
  in->add_flag("--backup", insert->backup,
               "keep the image as it was beside it before writing: NAME.bak the first time (never replaced), then "
               "NAME.2.bak, NAME.3.bak, ...");
  // Out-of-range counts are refused during parsing, so RunInsert copies the number without
  // checking it again.
  in->add_option("--keep-backups", insert->keepBackups, "numbered backups kept with --backup, the newest (default 9)")
      ->check(CLI::Range(0, kMaxKeepBackups));
  in->add_flag("--fix-checksum", insert->fixChecksum, "bring the internal checksum and its complement up to date");
  in->add_flag("--dry-run", insert->dryRun, "say where each structure would go, with every warning; write nothing");
  in->add_flag("--json", insert->json, "print the result as a varnel-insert JSON document");
  in->callback([insert] { RunInsert(*insert); });
}

}  // namespace varnel::cli
