#pragma once
// Helpers shared by the varnel commands.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editing/room_document.h"  // rooms open and save as the editor opens and saves them
#include "room/reporter.h"
#include "room/room_data.h"
#include "room/save_rom.h"
#include "render/view_state.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace varnel::cli {

// The ROM image argument of a command, said the same way everywhere; `use` is what the command
// does with it ("", or ", written in place unless --output is given").
CLI::Option* AddRomArgument(CLI::App* command, std::string& rom, const char* use = "");
// The --room option: one room, or with `many` a list of rooms too.
CLI::Option* AddRoomOption(CLI::App* command, std::string& room, bool many);

// Prints every box as one line on stderr: the caption, a space unless the caption already ends
// with one, then the text. Keeps what it printed for --json output.
class StderrReporter : public RecordingReporter {
 public:
  using Reporter::ShowBox;
  void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) override;
};

// A message made one line: control characters (a newline in a path) shown as \n, \t or \xNN.
std::string OneLine(const std::string& text);
// A box as one line: the caption, a space unless it ends with one, the text.
std::string BoxLine(const std::string& caption, const std::string& text);
// One of the three success boxes ("Map saved to file", ...), which -q silences.
bool IsSuccessBox(const std::string& caption);
// Prints "varnel: <command>: <text>" as one line on stderr.
void PrintError(const char* command, const std::string& text);

// Status texts go to stderr only when stderr is a terminal (progress while it runs).
class TerminalStatus : public StatusSink {
 public:
  void SetStatus(int part, const std::string& text) override;
};

// A hexadecimal option (ReadHexStrict: the whole text, 0x optional, at most 32 bits); anything
// else throws CLI::ValidationError with a clear message.
uint32_t ParseHexOrThrow(const std::string& text, const char* what);

// A ROM address as a file offset: a hexadecimal file offset (with or without 0x) or an SNES
// HiROM address written C2:0000, $C20000 or $C2:0000 (banks C0 to FF; file offset = SNES address
// - C00000 + 200). nullopt for anything else.
std::optional<uint32_t> ParseAddress(const std::string& text);
uint32_t ParseAddressOrThrow(const std::string& text, const char* what);
// "C2:0000" for a file offset.
std::string SnesForm(uint32_t fileOffset);

// An address to insert or continue at: a file offset past the copier header, inside the image.
uint32_t ParseRomOffset(const std::string& text, const char* what);

// A --room value: hexadecimal, 0 to 1BF. Anything else throws CLI::ValidationError (a usage
// error, exit 2) that names the command.
uint32_t ParseRoomNumberOrThrow(const std::string& text, const char* command);

// A file's first `limit` bytes at most, or standard input's for "-" (ask for one byte more than
// you take to tell a longer input). False after reporting "Couldn't open file: ".
bool ReadInput(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, Reporter& reporter);
// Writes bytes to standard output for "-", else replaces the file whole (never half written).
// False after reporting.
bool WriteOutput(const std::string& path, const uint8_t* data, size_t n, Reporter& reporter);
// The one report of a failed write to standard output ("Out of Hard Drive Space!" over
// "standard output (REASON)"); later calls report nothing.
void ReportStdoutFailed(Reporter& reporter);
// Flushes and closes standard output at the end of the run: false after ReportStdoutFailed when
// anything written there was lost (a full disk, /dev/full, a closed pipe).
bool FinishStdout();
// True for "-": the data goes to standard output, so the result lines go to stderr.
inline bool IsStdout(const std::string& path) { return path == "-"; }

// Saves as "Save to ROM" does: into romPath in place; into `output` when given (the image is only
// read then; the output's folder must be there); or, for a dry run, nowhere: the same plan as the
// real save, nothing written. Every outcome has been reported.
SaveResult SaveRoomInto(RoomDocument& document, SaveOptions& options, const std::string& romPath,
                        const std::string& output, bool dryRun, Reporter& reporter, StatusSink& status,
                        std::vector<SavedStructure>* placed);
// The path is one of the names of standard output (/dev/stdout, /dev/fd/1, /proc/self/fd/1).
bool NamesStdout(const std::string& path);

// One line per structure placed, as `insert` prints them.
void PrintPlaced(const std::vector<SavedStructure>& placed, bool toStderr = false);

}  // namespace varnel::cli
