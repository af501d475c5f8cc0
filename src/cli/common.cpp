#include "cli/common.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/commands.h"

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

std::optional<uint32_t> ParseHex(const std::string& text) {
  std::string s = text;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = s.substr(2);
  if (s.empty() || s.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

uint32_t ParseHexOrThrow(const std::string& text, const char* what) {
  auto v = ParseHex(text);
  if (!v) throw CLI::ValidationError(what, "'" + text + "' is not a hexadecimal number");
  return *v;
}

uint32_t ParseRoomNumberOrThrow(const std::string& text, const char* command) {
  auto v = ParseHex(text);
  if (!v || *v > static_cast<uint32_t>(kMaxRoomNumber))
    throw CLI::ValidationError("--room", std::string("varnel ") + command + ": room number '" + text +
                                             "' is not valid: it must be hexadecimal, between 0 and 1BF");
  return *v;
}

}  // namespace varnel::cli
