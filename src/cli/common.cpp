#include "cli/common.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "editing/compact_map32.h"
#include "editing/field_text.h"
#include "room/load_room.h"

namespace varnel::cli {

int& ExitCode() {
  static int code = kExitOk;
  return code;
}

void StderrReporter::ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  RecordingReporter::ShowBox(caption, text, icon);
  bool spaced = !caption.empty() && caption.back() == ' ';
  std::fprintf(stderr, "%s%s%s\n", caption.c_str(), spaced ? "" : " ", text.c_str());
}

void TerminalStatus::SetStatus(int, const std::string& text) {
  static const bool tty = isatty(fileno(stderr));
  if (!tty) return;
  std::fprintf(stderr, "\r%-60s\r", text.c_str());
  std::fflush(stderr);
}

uint32_t ParseHexOrThrow(const std::string& text, const char* what) {
  auto v = ReadHexStrict(text);
  if (!v) throw CLI::ValidationError(what, "'" + text + "' is not a hexadecimal number");
  return *v;
}

uint32_t ParseRoomNumberOrThrow(const std::string& text, const char* command) {
  auto v = ReadHexStrict(text);
  if (!v || *v > static_cast<uint32_t>(kMaxRoomNumber))
    throw CLI::ValidationError("--room", std::string("varnel ") + command + ": room number '" + text +
                                             "' is not valid: it must be hexadecimal, between 0 and 1BF");
  return *v;
}

int LoadRoomLikeEditor(RoomData& room, ViewState& view, const std::string& romPath, uint32_t roomNumber,
                       Reporter& reporter, StatusSink& status, std::array<int32_t, 7>* loadedLengths) {
  UnloadRoom(room);
  room.source.roomNumber = roomNumber;
  if (!LoadRoomFromRom(room, view, romPath, reporter, status)) {
    UnloadRoom(room);
    return 0;
  }
  if (loadedLengths)
    *loadedLengths = {room.gfx.length,        room.map16.length,  room.map32.length, room.map.length,
                      room.background.length, room.mapDir.length, room.palette.length};
  CompactMap32(room);
  return 1;
}

}  // namespace varnel::cli
