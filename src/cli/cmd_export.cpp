// varnel export: the room picture of the editor's bitmap export, as BMP or PNG.

#include <cctype>
#include <cstdio>
#include <memory>
#include <vector>
#include <string>

#include "cli/cmd_tiled.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "cli/room_batch.h"
#include "png/png_export.h"
#include "render/export_bitmap.h"
#include "room/error_codes.h"

namespace varnel::cli {

namespace {

// Exports rooms as pictures or Tiled maps. RunExport settles the room list and the format first,
// then takes one of three routes: Tiled formats go to ExportTiledRooms, several rooms go through
// RunRoomsOf with a path for each, and a single room is opened here and written to a file or
// standard output. The picture routes share one ViewSettings made from the flags, and their
// encoders return 1 for success. AddExportCommand binds the options to this struct, which the
// callback keeps alive.
struct ExportOptions {
  std::string rom;
  std::string room;
  std::string out;
  bool noForeground = false;
  bool noBackground = false;
  bool priority = false;
  bool directionTiles = false;
  bool exitTiles = false;
  bool eventTiles = false;
  std::string format;  // png, bmp, or empty: from the output name
  int pngLevel = kPngLevelDefault;
  int jobs = 0;
};

// "png" or "bmp": --format, else the output name's extension. Anything else is a usage error:
// a name like x.jpg is not silently written as a BMP.
std::string ExportFormat(const ExportOptions& opt) {
  // An explicit format wins over the name: -o a.bmp --format png writes PNG data into a.bmp.
  if (!opt.format.empty()) return opt.format;
  if (IsStdout(opt.out)) return "png";  // a picture on a pipe: the small form
  // Names under four characters give an empty extension, since size() - 4 would wrap around.
  // "Room.PNG" gives ".PNG", then ".png", and returns "png".
  std::string ext = opt.out.size() >= 4 ? opt.out.substr(opt.out.size() - 4) : "";
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 0x7F can be in a plain char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png" || ext == ".bmp" || ext == ".tmx" || ext == ".tmj") return ext.substr(1);
  throw CLI::ValidationError("--output", "cannot tell the format of '" + OneLine(opt.out) +
                                             "': name it *.png, *.bmp, *.tmx or *.tmj, or give --format png|bmp|tmx|tmj");
}

// The export on standard output: the same bytes as the file would hold.
int ExportToStdout(const RoomData& room, const ViewSettings& settings, bool png, int level, Reporter& reporter,
                   StatusSink& status) {
  // A short write returns false, which tells the encoder that the output failed.
  auto write = [](const uint8_t* bytes, size_t n) { return std::fwrite(bytes, 1, n, stdout) == n; };
  int r;
  if (png) {
    std::vector<uint32_t> picture;
    r = RenderExportPicture(room, settings, status, picture) ? EncodePng(picture, write, level) : OutOfMemory;
  } else {
    r = EncodeBitmap(room, settings, status, write);
    // EncodeBitmap's 0 is turned into an error code here, so that ReportError below has a code to
    // report.
    if (r == 0) r = OutOfMemory;
  }
  // Small writes may sit in the stdio buffer and fail only when flushed, so success counts only
  // after the flush. The flush is skipped after an earlier error, which keeps that error's code.
  if (r == 1 && std::fflush(stdout) != 0) r = DiskFull;
  if (r == DiskFull) ReportStdoutFailed(reporter);
  else if (r != 1) ReportError(reporter, r, "");
  return r;
}

void RunExport(const ExportOptions& opt) {
  const std::vector<uint32_t> rooms = ParseRoomListOrThrow(opt.room, "export");
  const std::string format = ExportFormat(opt);
  // Past the Tiled branch, false means BMP.
  const bool png = format == "png";
  CheckPattern(opt.out, rooms.size(), false, "export");
  if (IsTiledFormat(format)) {  // a Tiled map with its tilesets and images beside it
    // Reached with "-" when --format names a Tiled format, because ExportFormat returns an
    // explicit format before it looks at the output name.
    if (IsStdout(opt.out))
      throw CLI::ValidationError("--output", "a Tiled map is several files: give a file name");
    if (opt.noForeground || opt.noBackground || opt.priority || opt.directionTiles || opt.exitTiles || opt.eventTiles)
      throw CLI::ValidationError("--format", "the view flags are for pictures; a Tiled map has every layer");
    ExitCode() = ExportTiledRooms(opt.rom, rooms, opt.out, format, opt.jobs) ? kExitOk : kExitFailure;
    return;
  }
  ViewSettings settings;  // the editor's start-up settings, changed by the flags
  settings.ShowForeground = !opt.noForeground;
  settings.ShowBackground = !opt.noBackground;
  settings.PriorityView = opt.priority;
  settings.ShowDirectionTiles = opt.directionTiles;
  settings.ShowExitTiles = opt.exitTiles;
  settings.ShowEventTiles = opt.eventTiles;

  if (rooms.size() > 1) {
    // Rooms may be worked on at the same time, so the callback changes only its own document,
    // reporter, output and status; settings and opt are shared and must stay read-only here.
    bool ok = RunRoomsOf(opt.rom, rooms, opt.jobs, [&](uint32_t number, RoomDocument& document,
                                                     BufferReporter& reporter, RoomOutput& output) {
      NullStatus status;
      const std::string path = RoomPath(opt.out, number);
      if (!CheckOutputFolder(path, reporter)) {
        // Marks just this room as failed; the return leaves the callback, not RunExport.
        output.ok = false;
        return;
      }
      int result = png ? ExportPng(document.room(), settings, path, reporter, status, opt.pngLevel)
                       : ExportBitmap(document.room(), settings, path, reporter, status);
      output.ok = result == 1;
    });
    ExitCode() = ok ? kExitOk : kExitFailure;
    return;
  }

  RoomDocument document;
  // Taken before the room is opened, so it relies on room() referring to the document's own data,
  // which OpenFromRom fills in.
  const RoomData& room = document.room();
  ViewState view;
  StderrReporter reporter;
  TerminalStatus status;
  // The order matters: a bad output folder stops the command before the ROM is read.
  if (!CheckOutputFolder(opt.out, reporter) || !document.OpenFromRom(view, opt.rom, rooms[0], reporter, status)) {
    ExitCode() = kExitFailure;
    return;
  }
  // Standard output is tested first, since "-" must not reach the exporters that take a path.
  int result = IsStdout(opt.out) ? ExportToStdout(room, settings, png, opt.pngLevel, reporter, status)
               : png            ? ExportPng(room, settings, opt.out, reporter, status, opt.pngLevel)
                                : ExportBitmap(room, settings, opt.out, reporter, status);
  ExitCode() = result == 1 ? kExitOk : kExitFailure;
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  auto opt = std::make_shared<ExportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "export", "Write the room's 2048 x 2048 picture as the editor's bitmap export does, as PNG or BMP");
  AddRomArgument(cmd, opt->rom);
  AddRoomOption(cmd, opt->room, true)->required();
  cmd->add_option("-j,--jobs", opt->jobs, "rooms worked on at once (default: one per core)");
  cmd->add_option("-o,--output", opt->out,
                  "output file (*.png, *.bmp, or a Tiled map *.tmx, *.tmj with its tilesets beside it), - for "
                  "standard output (PNG unless --format bmp); with several rooms a pattern where {room} becomes "
                  "the room number, e.g. out/room-{room}.png")
      ->required();
  // IsMember compares exactly, so --format PNG is refused, although a file name ending in .PNG is
  // accepted.
  cmd->add_option("--format", opt->format,
                  "png (indexed when it can be), bmp (32-bit), or a Tiled map: tmx (XML) or tmj (JSON), whatever "
                  "the name")
      ->check(CLI::IsMember({"png", "bmp", "tmx", "tmj"}));
  // Used only for PNG; BMP and Tiled exports ignore the level without an error.
  cmd->add_option("--png-level", opt->pngLevel, "PNG compression level, 1 (fastest, the default) to 12 (smallest)")
      ->check(CLI::Range(kPngLevelMin, kPngLevelMax));
  // The two --no flags are stored as given and inverted in RunExport, so both layers show by
  // default.
  cmd->add_flag("--no-foreground", opt->noForeground, "hide the foreground layer (key 1)");
  cmd->add_flag("--no-background", opt->noBackground, "hide the background layer (key 2)");
  cmd->add_flag("--priority", opt->priority, "priority view (key 3)");
  cmd->add_flag("--direction-tiles", opt->directionTiles, "green walk-direction arrows (F6)");
  cmd->add_flag("--exit-tiles", opt->exitTiles, "red exit arrows (F8)");
  cmd->add_flag("--event-tiles", opt->eventTiles, "blue event dots (F4)");
  cmd->callback([opt] { RunExport(*opt); });
}

}  // namespace varnel::cli
