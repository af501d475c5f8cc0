// objects export: a room's object lists as one JSON document.
// objects import: a document's lists put into the room, saved as "Save to ROM" does with only
// the room block chosen.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/json_input.h"
#include "cli/objects_json.h"
#include "cli/output.h"
#include "cli/results_json.h"
#include "cli/room_batch.h"
#include "editing/room_objects.h"
#include "room/save_rom.h"
#include "room/text_format.h"

namespace varnel::cli {

namespace {

// A document holds at most a header's worth of records; anything far larger is not one.
constexpr size_t kMaxDocument = 64u << 20;

// The output defaults to standard output here, so a plain export can be piped straight into
// another command.
struct ExportArgs {
  std::string rom;
  std::string room;
  std::string output = "-";
  int jobs = 0;
};

// The offsets are kept as text, since either a file offset or an SNES address may be given, and
// are parsed in RunObjectsImport.
struct ImportArgs {
  std::string rom;
  std::string room;
  std::string file;
  std::string output;
  std::string at = "0x88000";
  std::string cont = "0x90200";
  bool dryRun = false;
  bool json = false;
};

void RunObjectsExport(const ExportArgs& args) {
  const std::vector<uint32_t> rooms = ParseRoomListOrThrow(args.room, "objects export");
  // Checked before any room is loaded: with several rooms the output name needs {room}, or each
  // room would be written over the one before.
  CheckPattern(args.output, rooms.size(), true, "objects export");
  // Several rooms on standard output: one document per line (JSON Lines).
  const bool lines = rooms.size() > 1 && IsStdout(args.output);
  // Only the JSON Lines form has a place for a failed room, a line that ReadDocument recognises
  // and refuses. In the other forms the failed room gets no document.
  auto failed = [&](uint32_t number, BufferReporter& reporter, RoomOutput& output) {
    if (lines) output.out += JsonText(FailedRoomJson(kObjectsFormat, number, reporter.boxes));
  };
  // A single room is always run as one job, whatever --jobs says, as there is nothing to share
  // out.
  bool ok = RunRoomsOf(args.rom, rooms, rooms.size() > 1 ? args.jobs : 1,
                       [&](uint32_t number, RoomDocument& document, BufferReporter& reporter, RoomOutput& output) {
    Json doc = ObjectsDocument(number, ReadRoomObjects(document.room()));
    if (lines) {
      output.out += JsonText(doc);
    } else if (IsStdout(args.output)) {
      output.out += DumpObjectsDocument(doc);
    } else {
      // The text needs a name of its own, because WriteOutput gets a pointer into it.
      std::string text = DumpObjectsDocument(doc);
      // The room number takes the place of the pattern in the path. A failed write is recorded in
      // the room's own result, and the other rooms can still be exported.
      output.ok = WriteOutput(RoomPath(args.output, number), reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                              reporter);
    }
  }, failed);
  ExitCode() = ok ? kExitOk : kExitFailure;
}

// The document's lists, every value checked; nullopt after printing what is wrong.
std::optional<RoomObjects> ReadDocument(const std::string& file, uint32_t room, Reporter& reporter) {
  const char* command = "objects import";
  std::vector<uint8_t> bytes;
  // The limit is 64 x 1048576 = 67108864 bytes. One byte more is asked for, so that a file of
  // exactly that size passes and a larger one is noticed.
  if (!ReadInput(file, kMaxDocument + 1, bytes, reporter)) return std::nullopt;
  const std::string shown = file == "-" ? "standard input" : file;
  if (bytes.size() > kMaxDocument) {
    PrintError(command, Format("%s: larger than %zu bytes, not an objects document", shown.c_str(), kMaxDocument));
    return std::nullopt;
  }
  std::string error;
  std::optional<Json> document = ParseJsonInput(bytes, error);
  if (!document) {
    PrintError(command, shown + ": " + error);
    return std::nullopt;
  }
  // An export of several rooms writes such a line for a room that failed to load. Catching it here
  // gives a clear message instead of a complaint about missing lists. The order of the tests
  // matters: a lookup by key is valid only on an object, and on a missing key it would insert one.
  if (document->is_object() && document->contains("ok") && (*document)["ok"] == false) {
    PrintError(command, shown + ": the line of a room that could not be loaded: it holds no object lists");
    return std::nullopt;
  }
  uint32_t fileRoom = 0;
  std::optional<RoomObjects> objects = ParseObjectsDocument(*document, fileRoom, error);
  if (!objects) {
    PrintError(command, shown + ": " + error);
    return std::nullopt;
  }
  // The room number in the file guards against importing into the wrong room: a document of room
  // 0x10 with --room 11 is refused.
  if (fileRoom != room) {
    PrintError(command, Format("%s: roomNumber: the file holds room 0x%X, not room 0x%X", shown.c_str(), fileRoom, room));
    return std::nullopt;
  }
  return objects;
}

// Checks the document first, then loads the room, replaces its lists and saves. Every step before
// the save can end the command with the ROM untouched and the exit code at failure.
void RunObjectsImport(const ImportArgs& args) {
  const char* command = "objects import";
  const uint32_t number = ParseRoomNumberOrThrow(args.room, command);
  SaveOptions options;
  options.insertAddress = ParseRomOffset(args.at, "--at");
  options.continueAddress = ParseRomOffset(args.cont, "--continue");
  // Only the room block: header, Map_32 and Map.
  options.insertPalette = options.insertMap16 = options.insertBackground = options.insertGfx = false;
  // Set explicitly together with the line above, so that the choice of structures does not depend
  // on the defaults of SaveOptions.
  options.insertRoom = true;
  options.keepBackup = false;  // the tool keeps backups only when asked (insert --backup)
  ExitCode() = kExitFailure;

  StderrReporter reporter;
  TerminalStatus status;
  // The document is checked against the room number alone, so a bad file is reported without
  // opening the ROM.
  std::optional<RoomObjects> objects = ReadDocument(args.file, number, reporter);
  if (!objects) return;

  auto document = std::make_unique<RoomDocument>();
  ViewState view;
  if (!document->OpenFromRom(view, args.rom, number, reporter, status)) {
    // No save was tried, so the list of placed structures is empty, and the boxes of the failed
    // load tell the reason.
    if (args.json) PrintSaveResult("varnel-objects-import", SaveResult::NotOpened, args.dryRun, true, false, {}, options, reporter.boxes);
    return;
  }
  ObjectsProblem problem;
  const bool replaced = ImportRoomObjects(*document, *objects, &problem);
  if (!replaced) {
    // A record number below zero means the problem concerns the list as a whole. Record 3 of the
    // exits reads "exits[3]", and -1 reads just "exits".
    std::string where = problem.list + (problem.record >= 0 ? "[" + std::to_string(problem.record) + "]" : "");
    PrintError(command, (args.file == "-" ? std::string("standard input") : args.file) + ": " + where + ": " + problem.what);
    return;
  }
  std::vector<SavedStructure> placed;
  const SaveResult r = SaveRoomInto(*document, options, args.rom, args.output, args.dryRun, reporter, status, &placed);
  // Printed for every outcome, so a refused save also gets its result, as JSON if asked. Only
  // Saved goes on to set the exit code to success.
  PrintSaveResult("varnel-objects-import", r, args.dryRun, args.json, NamesStdout(args.output), placed, options, reporter.boxes);
  if (r != SaveResult::Saved) return;
  ExitCode() = kExitOk;
}

}  // namespace

// Registers the two subcommands. The argument structures are held by shared pointers that the
// callbacks copy, so they are still alive when CLI11 parses into them and runs the command.
void AddObjectsCommands(CLI::App& app) {
  CLI::App* objects = app.add_subcommand("objects", "A room's object lists as JSON, both ways");
  objects->require_subcommand(1);

  auto ex = std::make_shared<ExportArgs>();
  CLI::App* e = objects->add_subcommand("export", "Write the room's object lists as one varnel-objects JSON document");
  AddRomArgument(e, ex->rom);
  AddRoomOption(e, ex->room, true)->required();
  e->add_option("-o,--output", ex->output,
                "file to write, - for standard output (the default; one document per line for several rooms); "
                "with several rooms a pattern with {room}");
  e->add_option("-j,--jobs", ex->jobs, "rooms worked on at once (default: one per core)");
  e->callback([ex] { RunObjectsExport(*ex); });

  auto im = std::make_shared<ImportArgs>();
  CLI::App* i = objects->add_subcommand(
      "import", "Replace the room's object lists with a document's and save the room block into the ROM");
  AddRomArgument(i, im->rom, ", written in place unless --output is given");
  i->add_option("FILE", im->file, "varnel-objects document, - for standard input")->required();
  // The description set here replaces the one from AddRoomOption, to add that the number must be
  // the document's, a rule that ReadDocument enforces. The false goes with a single room, where
  // the export takes a list.
  AddRoomOption(i, im->room, false)->required()->description("room number in hexadecimal, 0 to 1BF (must be the document's)");
  i->add_option("--output", im->output, "write the result to this new image instead of changing ROM");
  i->add_option("--at", im->at, "ROM file offset to insert at, hex (default 88000), or an SNES address (C8:7E00, $C87E00)");
  i->add_option("--continue", im->cont, "ROM file offset to continue at when a bank is full (default 90200), or an SNES address");
  i->add_flag("--dry-run", im->dryRun, "say where the room block would go, with every warning; write nothing");
  i->add_flag("--json", im->json, "print the result as a varnel-objects-import JSON document");
  i->callback([im] { RunObjectsImport(*im); });
}

}  // namespace varnel::cli
