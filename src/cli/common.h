#pragma once
// Helpers shared by the varnel commands.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "editing/room_document.h"  // rooms open and save as the editor opens and saves them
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

}  // namespace varnel::cli
