#pragma once
// Helpers shared by the varnel commands.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "room/reporter.h"
#include "room/room_data.h"
#include "room/view_state.h"

namespace varnel::cli {

// Prints every box as one line on stderr: the caption, a space unless the caption already ends
// with one, then the text. Keeps what it printed for --json output.
class StderrReporter : public RecordingReporter {
 public:
  using Reporter::ShowBox;
  void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) override;
};

// Status texts go to stderr only when stderr is a terminal (progress while it runs).
class TerminalStatus : public StatusSink {
 public:
  void SetStatus(int part, const std::string& text) override;
};

// A hexadecimal option (ReadHexStrict: the whole text, 0x optional, at most 32 bits); anything
// else throws CLI::ValidationError with a clear message.
uint32_t ParseHexOrThrow(const std::string& text, const char* what);

// A --room value: hexadecimal, 0 to 1BF. Anything else throws CLI::ValidationError (a usage
// error, exit 2) that names the command.
uint32_t ParseRoomNumberOrThrow(const std::string& text, const char* command);

// Loads a room as the editor's open command does: LoadRoomFromRom, then CompactMap32.
// Returns 1 or 0 (reported). loadedLengths, when given, receives each structure's loader result
// (GFX, Map_16, Map_32, Map, Background, Map_Dir, Palette) from before the compaction.
int LoadRoomLikeEditor(RoomData& room, ViewState& view, const std::string& romPath, uint32_t roomNumber,
                       Reporter& reporter, StatusSink& status, std::array<int32_t, 7>* loadedLengths = nullptr);

}  // namespace varnel::cli
