#include "cli/common.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"
#include "editing/field_text.h"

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

}  // namespace varnel::cli
