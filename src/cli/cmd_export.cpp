// varnel export: the room picture of the editor's bitmap export, as BMP or PNG.

#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "render/export_bitmap.h"
#include "render/room_picture.h"
#include "room/error_codes.h"
#include "room/file_io.h"
#include "room/text_format.h"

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

bool EndsWithPng(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

// Writes 2048 x 2048 pixels 0x00RRGGBB as an 8-bit RGB PNG. Returns 1, or the ErrorCode shown.
int WritePng(const std::vector<uint32_t>& picture, const std::string& fileName, Reporter& reporter) {
  FileReplacer replacer;
  FileStatus begun = replacer.Begin(fileName);
  std::FILE* file = begun == FileStatus::Ok ? replacer.stream() : nullptr;
  if (!file) {
    ReportError(reporter, OpenFailed, FileReportText(fileName, begun));
    return OpenFailed;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool created = png && info;  // destroying clears both pointers
  std::vector<png_byte> row(static_cast<size_t>(kRoomPixels) * 3);
  volatile bool ok = false;  // set between setjmp and longjmp
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kRoomPixels, kRoomPixels, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kRoomPixels; ++y) {
      const uint32_t* src = picture.data() + static_cast<size_t>(y) * kRoomPixels;
      for (int x = 0; x < kRoomPixels; ++x) {
        row[x * 3] = static_cast<png_byte>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  bool closed = ok && replacer.Commit() == FileStatus::Ok;
  if (!created) {
    ReportError(reporter, OutOfMemory, "");
    return OutOfMemory;
  }
  if (!ok || !closed) {
    ReportError(reporter, DiskFull, fileName);
    return DiskFull;
  }
  ReportSuccess(reporter, BitmapSavedToFile, fileName);
  return 1;
}

// The export's picture in memory, strip by strip with the export's progress texts.
int ExportPng(const RoomData& room, const ViewSettings& settings, const std::string& fileName, Reporter& reporter,
              StatusSink& status) {
  std::vector<uint32_t> picture;
  try {
    picture.resize(static_cast<size_t>(kRoomPixels) * kRoomPixels);
  } catch (const std::bad_alloc&) {
    ReportError(reporter, OutOfMemory, "");
    return OutOfMemory;
  }
  for (int k = 3; k >= 0; --k) {
    status.SetStatus(0, Format("Bitmap at %i percent...", (3 - k) * 25));
    RenderTarget strip{picture.data() + static_cast<size_t>(k) * kExportStripRows * kRoomPixels, kRoomPixels,
                       kExportStripRows};
    RenderRoomRows(room, settings, strip, k * kExportStripRows / 32);
  }
  int result = WritePng(picture, fileName, reporter);
  status.SetStatus(0, "");
  return result;
}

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
  int result = EndsWithPng(opt.out) ? ExportPng(room, settings, opt.out, reporter, status)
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
