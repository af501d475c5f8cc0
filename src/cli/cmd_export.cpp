// varnel export: the room picture of the editor's bitmap export, as BMP or PNG.

#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "png/png_export.h"
#include "render/export_bitmap.h"

namespace varnel::cli {

namespace {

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
};

void RunExport(const ExportOptions& opt) {
  const uint32_t number = ParseRoomNumberOrThrow(opt.room, "export");
  RoomDocument document;
  const RoomData& room = document.room();
  ViewState view;
  StderrReporter reporter;
  TerminalStatus status;
  if (!document.OpenFromRom(view, opt.rom, number, reporter, status)) {
    ExitCode() = kExitFailure;
    return;
  }
  ViewSettings settings;  // the editor's start-up settings, changed by the flags
  settings.ShowForeground = !opt.noForeground;
  settings.ShowBackground = !opt.noBackground;
  settings.PriorityView = opt.priority;
  settings.ShowDirectionTiles = opt.directionTiles;
  settings.ShowExitTiles = opt.exitTiles;
  settings.ShowEventTiles = opt.eventTiles;
  int result = IsPngName(opt.out) ? ExportPng(room, settings, opt.out, reporter, status)
                                    : ExportBitmap(room, settings, opt.out, reporter, status);
  ExitCode() = result == 1 ? kExitOk : kExitFailure;
}

}  // namespace

void AddExportCommand(CLI::App& app) {
  auto opt = std::make_shared<ExportOptions>();
  CLI::App* cmd = app.add_subcommand(
      "export", "Write the room's 2048 x 2048 picture as the editor's bitmap export does (PNG when OUT ends in .png)");
  cmd->add_option("rom", opt->rom, "ROM image (*.smc, with its 512-byte copier header)")->required();
  cmd->add_option("--room", opt->room, "room number in hexadecimal, 0 to 1BF")->required();
  cmd->add_option("-o,--output", opt->out, "output file: *.png for PNG, anything else a 32-bit BMP")->required();
  cmd->add_flag("--no-foreground", opt->noForeground, "hide the foreground layer (key 1)");
  cmd->add_flag("--no-background", opt->noBackground, "hide the background layer (key 2)");
  cmd->add_flag("--priority", opt->priority, "priority view (key 3)");
  cmd->add_flag("--direction-tiles", opt->directionTiles, "green walk-direction arrows (F6)");
  cmd->add_flag("--exit-tiles", opt->exitTiles, "red exit arrows (F8)");
  cmd->add_flag("--event-tiles", opt->eventTiles, "blue event dots (F4)");
  cmd->callback([opt] { RunExport(*opt); });
}

}  // namespace varnel::cli
