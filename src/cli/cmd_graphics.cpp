// graphics export/import: the room's 1024 8x8 tiles as one indexed PNG tile sheet, and back,
// saved as "Save to ROM" saves GFX alone.
// palette export/import: the room's 128 colours as a GIMP or JASC-PAL palette, and back, saved
// as "Save to ROM" saves the palette alone.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "cli/results_json.h"
#include "sheets/sheet_edits.h"
#include "room/text_format.h"

namespace varnel::cli {

namespace {

// Both export commands fill one of these. The palette export registers no --palette-row and never
// reads paletteRow, because it writes the whole colour set.
struct ExportArgs {
  std::string rom;
  std::string room;
  std::string output;
  int paletteRow = 1;
};

// Shared by both import commands. Only the graphics import registers --palette-row and
// --scratchpad, so those two fields keep their defaults when a palette is imported.
struct ImportArgs {
  std::string rom;
  std::string file;
  std::string room;
  int paletteRow = 1;
  bool scratchpad = false;
  std::string output;
  // The two offsets stay text until OnlyOne hands them to ParseRomOffset, since the options take
  // either a file offset or an SNES address.
  std::string at = "0x88000";
  std::string cont = "0x90200";
  bool dryRun = false;
  bool json = false;
};

// The room opened as the editor opens it; null after the load's report.
std::unique_ptr<RoomDocument> OpenRoom(const std::string& rom, uint32_t number, Reporter& reporter) {
  auto document = std::make_unique<RoomDocument>();
  ViewState view;
  TerminalStatus status;
  // The view and the status serve this one call and are dropped. What the caller keeps is the
  // document, and the boxes its reporter gathered during the load.
  if (!document->OpenFromRom(view, rom, number, reporter, status)) return nullptr;
  return document;
}

// Saves with only what the import changed chosen, then prints what went where; `shared` is the
// sentence about the structure's number shared with other rooms.
void SaveImport(const char* format, RoomDocument& document, SaveOptions& options, const ImportArgs& args,
                const std::string& shared, StderrReporter& reporter) {
  TerminalStatus status;
  std::vector<SavedStructure> placed;
  // The options arrive with the choice of structures already made by OnlyOne. The list of placed
  // structures is filled here because PrintSaveResult needs it to say where each went.
  const SaveResult r = SaveRoomInto(document, options, args.rom, args.output, args.dryRun, reporter, status, &placed);
  PrintSaveResult(format, r, args.dryRun, args.json, NamesStdout(args.output), placed, options, reporter.boxes);
  // The callers set the exit code to failure before they start, so returning here leaves that
  // standing for every result but Saved.
  if (r != SaveResult::Saved) return;
  // With --json the result is promised as one JSON object, so this plain sentence would spoil the
  // output and is left out.
  if (!args.json) PrintSuccess(false, "%s\n", shared.c_str());
  ExitCode() = kExitOk;
}

// Standard input for "-", read whole (one byte past the limit tells a larger input).
bool ReadStdin(size_t limit, const char* what, std::vector<uint8_t>& bytes, std::string& error) {
  StderrReporter reporter;
  if (!ReadInput("-", limit + 1, bytes, reporter)) return false;
  if (bytes.size() <= limit) return true;
  error = Format("standard input: larger than %zu bytes, not %s", limit, what);
  return false;
}

// Fills the pixels from a named file or from standard input. The latter has no path to open, so it
// is read whole and decoded from memory, and a decoding error gets "standard input: " in front to
// show its source.
bool ReadSheet(const std::string& file, const RowPalette& palette, int row, std::vector<uint8_t>& pixels,
               std::string& error) {
  if (file != "-") return ReadTileSheetFile(file, palette, row, pixels, error);
  std::vector<uint8_t> bytes;
  if (!ReadStdin(kMaxSheetFileSize, "a tile sheet", bytes, error)) return false;
  if (DecodeTileSheet(bytes.data(), bytes.size(), palette, row, pixels, error)) return true;
  error = "standard input: " + error;
  return false;
}

// Splits file and standard input as ReadSheet does. Standard input has no name ending to show the
// format, so the reader gets nothing but the text to go by.
bool ReadPalette(const std::string& file, PaletteColourSet& colours, std::string& error) {
  if (file != "-") return ReadPaletteFileAt(file, colours, error);
  std::vector<uint8_t> bytes;
  if (!ReadStdin(kMaxPaletteFileSize, "a palette file", bytes, error)) return false;
  if (ReadPaletteFile(std::string(bytes.begin(), bytes.end()), colours, error)) return true;
  error = "standard input: " + error;
  return false;
}

// GFX alone or the palette alone, from --at and --continue.
SaveOptions OnlyOne(bool gfx, const ImportArgs& args) {
  SaveOptions options;
  // The other three structures are switched off by hand instead of relying on the defaults of
  // SaveOptions. Exactly one of insertGfx and insertPalette is then true, which keeps the save to
  // what was imported.
  options.insertRoom = options.insertBackground = options.insertMap16 = false;
  options.insertGfx = gfx;
  options.insertPalette = !gfx;
  // The scratchpad is part of GFX, so the flag counts only for a GFX save and stays false for a
  // palette.
  options.insertScratchpad = gfx && args.scratchpad;
  // Both importers build their options before they touch a file, so the offsets are parsed before
  // the ROM or the input is read.
  options.insertAddress = ParseRomOffset(args.at, "--at");
  options.continueAddress = ParseRomOffset(args.cont, "--continue");
  options.keepBackup = false;  // the tool keeps backups only when asked (insert --backup)
  return options;
}

// A refusal before the save: with --json still the command's document, with the boxes shown.
void PrintRefused(const char* format, const ImportArgs& args, const SaveOptions& options, const StderrReporter& reporter) {
  // Prints nothing without --json, as the reason has been reported by then. NotOpened stands for
  // an unreadable sheet or palette as well as for a room that did not load, and the list of placed
  // structures is empty because no save was tried.
  if (args.json) PrintSaveResult(format, SaveResult::NotOpened, args.dryRun, true, false, {}, options, reporter.boxes);
}

void RunGraphicsExport(const ExportArgs& args) {
  const char* command = "graphics export";
  const uint32_t number = ParseRoomNumberOrThrow(args.room, command);
  // Failure is set first and replaced by kExitOk only after the write, so every early return below
  // ends the command as failed without setting the code itself.
  ExitCode() = kExitFailure;
  StderrReporter reporter;
  // Checked before the room is loaded, so a bad output folder stops the command before any loading
  // and encoding is done.
  if (!CheckOutputFolder(args.output, reporter)) return;
  std::unique_ptr<RoomDocument> document = OpenRoom(args.rom, number, reporter);
  if (!document) return;
  std::vector<uint8_t> png;
  // The sheet has a fixed shape: 128 pixels hold 16 tiles across, and 1024 tiles then make 64 rows
  // of 8 pixels, which is 512 high. The chosen row gives the PNG its 16 palette colours.
  if (!EncodeTileSheet(document->room(), PaletteRow(document->room(), args.paletteRow), png)) {
    PrintError(command, "libpng could not write the sheet");
    return;
  }
  if (!WriteOutput(args.output, png.data(), png.size(), reporter)) return;
  // When the PNG itself goes to standard output, the first argument says so, so that the message
  // can be kept apart from the image bytes.
  PrintSuccess(IsStdout(args.output), "GFX 0x%X of room 0x%X written as a 128 x 512 tile sheet with palette row %i: %s\n",
               document->room().source.gfxNumber, number, args.paletteRow, OneLine(args.output).c_str());
  ExitCode() = kExitOk;
}

// The room is opened before the sheet is read, because the sheet's colours are looked up in a
// palette row of that room. The palette import needs nothing from the room to read its file and
// works in the other order.
void RunGraphicsImport(const ImportArgs& args) {
  const char* command = "graphics import";
  const char* format = "varnel-graphics-import";
  const uint32_t number = ParseRoomNumberOrThrow(args.room, command);
  SaveOptions options = OnlyOne(true, args);
  ExitCode() = kExitFailure;
  StderrReporter reporter;
  std::unique_ptr<RoomDocument> document = OpenRoom(args.rom, number, reporter);
  if (!document) return PrintRefused(format, args, options, reporter);
  std::vector<uint8_t> pixels;
  std::string error;
  // The row goes in twice: PaletteRow turns it into colours to match against, and the reader also
  // gets the plain number.
  if (!ReadSheet(args.file, PaletteRow(document->room(), args.paletteRow), args.paletteRow, pixels, error)) {
    PrintError(command, OneLine(error));
    return PrintRefused(format, args, options, reporter);
  }
  // This has to come before SaveImport, which saves the document as it stands at that moment.
  ImportTileSheet(*document, pixels);
  const uint32_t gfx = document->room().source.gfxNumber;
  SaveImport(format, *document, options, args,
             Format("GFX 0x%X is shared by number: every room with GFX 0x%X shows these tiles", gfx, gfx), reporter);
}

void RunPaletteExport(const ExportArgs& args) {
  const char* command = "palette export";
  const uint32_t number = ParseRoomNumberOrThrow(args.room, command);
  const std::optional<PaletteFileKind> kind = PaletteKindForName(args.output);
  // The output's name alone decides the format, as there is no option for it. A name that fits
  // neither kind is a usage error, thrown before the ROM is opened or anything is written.
  if (!kind)
    throw CLI::ValidationError("--output", "cannot tell the format of '" + OneLine(args.output) +
                                               "': name it *.gpl (GIMP) or *.pal (JASC-PAL)");
  ExitCode() = kExitFailure;
  StderrReporter reporter;
  if (!CheckOutputFolder(args.output, reporter)) return;
  std::unique_ptr<RoomDocument> document = OpenRoom(args.rom, number, reporter);
  if (!document) return;
  // This refers into the document, so the document must stay alive until the last use of the room
  // in the messages below.
  const RoomData& room = document->room();
  // The last argument goes into the file as a description: room 0x10 with palette 0x2 gives
  // "Varnel room 0x10, palette 0x2".
  const std::string text = WritePaletteFile(
      *kind, room.PaletteColours, Format("Varnel room 0x%X, palette 0x%X", number, room.source.paletteNumber));
  if (!WriteOutput(args.output, reinterpret_cast<const uint8_t*>(text.data()), text.size(), reporter)) return;
  PrintSuccess(false, "palette 0x%X of room 0x%X written: %s\n", room.source.paletteNumber, number,
               OneLine(args.output).c_str());
  ExitCode() = kExitOk;
}

void RunPaletteImport(const ImportArgs& args) {
  const char* command = "palette import";
  const char* format = "varnel-palette-import";
  const uint32_t number = ParseRoomNumberOrThrow(args.room, command);
  SaveOptions options = OnlyOne(false, args);
  ExitCode() = kExitFailure;
  StderrReporter reporter;
  PaletteColourSet colours{};
  std::string error;
  // Reading the file first means that a bad palette is refused without loading the room at all.
  if (!ReadPalette(args.file, colours, error)) {
    PrintError(command, OneLine(error));
    return PrintRefused(format, args, options, reporter);
  }
  std::unique_ptr<RoomDocument> document = OpenRoom(args.rom, number, reporter);
  if (!document) return PrintRefused(format, args, options, reporter);
  // The set holds all 128 colours of the file, but the command offers to take rows 1 to 7 only,
  // which is 7 x 16 = 112 colours.
  ImportPaletteFile(*document, colours);
  const uint32_t palette = document->room().source.paletteNumber;
  SaveImport(format, *document, options, args,
             Format("palette 0x%X is shared by number: every room with palette 0x%X shows these colours", palette,
                    palette),
             reporter);
}

// Binds the options to the fields of the given arguments by reference, so that object must outlive
// the parsing. The last parameter is used only in the help text: "GFX" gives "say where GFX would
// go".
void AddSaveOptions(CLI::App* c, ImportArgs& a, const char* what) {
  c->add_option("--output", a.output, "write the result to this new image instead of changing ROM");
  c->add_option("--at", a.at, "ROM file offset to insert at, hex (default 88000), or an SNES address (C8:7E00, $C87E00)");
  c->add_option("--continue", a.cont,
                "ROM file offset to continue at when a bank is full (default 90200), or an SNES address");
  c->add_flag("--dry-run", a.dryRun, std::string("say where ") + what + " would go, with every warning; write nothing");
  c->add_flag("--json", a.json, "print the result as one JSON object");
}

}  // namespace

// Only registers the commands. CLI11 fills the argument structures while it parses, then runs the
// callback of the chosen subcommand, which does the work.
void AddGraphicsCommands(CLI::App& app) {
  CLI::App* graphics = app.add_subcommand("graphics", "A room's 8x8 tiles as a PNG tile sheet, both ways");
  // Exactly one subcommand has to follow, so "graphics" alone is a usage error.
  graphics->require_subcommand(1);

  // The callback holds a copy of this shared pointer. That keeps the fields bound below alive
  // after this function returns, which a local structure would not be when parsing starts.
  auto ge = std::make_shared<ExportArgs>();
  CLI::App* e = graphics->add_subcommand(
      "export", "Write the room's 1024 8x8 tiles as an indexed 128 x 512 PNG, each pixel its colour index");
  e->add_option("ROM", ge->rom, "ROM image (.smc)")->required();
  e->add_option("--room", ge->room, "room number in hex, 0 to 1BF")->required();
  // The range is inclusive and gives 8 rows of 16, the room's 128 colours. CLI11 refuses other
  // values before the callback, so the run functions use the row without checking it again.
  e->add_option("--palette-row", ge->paletteRow, "palette row whose 16 colours the PNG's palette holds (default 1)")
      ->check(CLI::Range(0, 7));
  e->add_option("-o,--output", ge->output, "PNG file to write, - for standard output")->required();
  e->callback([ge] { RunGraphicsExport(*ge); });

  auto gi = std::make_shared<ImportArgs>();
  CLI::App* i = graphics->add_subcommand(
      "import", "Store a 128 x 512 PNG tile sheet as the room's GFX and save GFX into the ROM");
  i->add_option("ROM", gi->rom, "ROM image (.smc), written in place unless --output is given")->required();
  i->add_option("FILE", gi->file, "PNG tile sheet, 128 x 512 pixels; - for standard input")->required();
  i->add_option("--room", gi->room, "room number in hex, 0 to 1BF")->required();
  i->add_option("--palette-row", gi->paletteRow,
                "palette row the sheet's colours are looked up in (default 1); an indexed sheet in this row's "
                "colours keeps its indices")
      ->check(CLI::Range(0, 7));
  // Tiles 0x300 to 0x3FF are the last 256 of the 1024.
  i->add_flag("--scratchpad", gi->scratchpad, "save all 1024 tiles, the scratchpad 0x300 to 0x3FF included");
  AddSaveOptions(i, *gi, "GFX");
  i->callback([gi] { RunGraphicsImport(*gi); });

  CLI::App* palette = app.add_subcommand("palette", "A room's 128 colours as a GIMP or JASC-PAL palette, both ways");
  palette->require_subcommand(1);

  auto pe = std::make_shared<ExportArgs>();
  CLI::App* pex = palette->add_subcommand("export", "Write the room's 128 colours (8 rows of 16) as a palette file");
  pex->add_option("ROM", pe->rom, "ROM image (.smc)")->required();
  pex->add_option("--room", pe->room, "room number in hex, 0 to 1BF")->required();
  pex->add_option("-o,--output", pe->output, "file to write: *.gpl for GIMP, *.pal for JASC-PAL")->required();
  pex->callback([pe] { RunPaletteExport(*pe); });

  auto pi = std::make_shared<ImportArgs>();
  CLI::App* pim = palette->add_subcommand(
      "import", "Take rows 1 to 7 of a 128-colour palette file as the room's palette and save it into the ROM");
  pim->add_option("ROM", pi->rom, "ROM image (.smc), written in place unless --output is given")->required();
  pim->add_option("FILE", pi->file, "GIMP (.gpl) or JASC-PAL (.pal) palette of 128 colours; - for standard input")
      ->required();
  pim->add_option("--room", pi->room, "room number in hex, 0 to 1BF")->required();
  AddSaveOptions(pim, *pi, "the palette");
  pim->callback([pi] { RunPaletteImport(*pi); });
}

}  // namespace varnel::cli
