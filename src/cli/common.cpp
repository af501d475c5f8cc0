/*
 * Gives the commands their common ground: the process-wide exit code and quiet flag, parsing of
 * addresses and room numbers, reading and writing of files or standard streams, and the one call
 * that saves a room into an image. Parsers throw CLI::ValidationError on bad text, while the input
 * and output helpers report through a Reporter and return false. FinishStdout closes standard
 * output, so it must come after everything that prints there.
 */
#include "cli/common.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "cli/commands.h"
#include "cli/output.h"
#include "editing/field_text.h"
#include "editing/rom_address.h"
#include "room/error_codes.h"
#include "room/rom_image.h"
#include "fs/file_io.h"
#include "fs/output_file.h"
#include "room/text_format.h"

namespace varnel::cli {

// Starts at kExitOk, so a command that fails has to set its own code.
int& ExitCode() {
  static int code = kExitOk;
  return code;
}

bool& Quiet() {
  static bool quiet = false;
  return quiet;
}

void PrintSuccess(bool toStderr, const char* format, ...) {
  if (Quiet()) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(toStderr ? stderr : stdout, format, args);
  va_end(args);
}

// The captions of the three success boxes, which -q silences.
bool IsSuccessBox(const std::string& caption) {
  // Raises each success box into a fresh recorder and compares its caption, so the captions are
  // not repeated here and follow whatever ReportSuccess uses.
  for (int kind : {MapSavedToFile, MapSavedToRom, BitmapSavedToFile}) {
    RecordingReporter r;
    ReportSuccess(r, kind, "");
    if (!r.boxes.empty() && r.boxes[0].caption == caption) return true;
  }
  return false;
}

// A caption that already ends in a space gets no second one: "Saved " and "Saved" both give "Saved
// x" for the text "x".
std::string BoxLine(const std::string& caption, const std::string& text) {
  bool spaced = !caption.empty() && caption.back() == ' ';
  return OneLine(caption) + (spaced ? "" : " ") + OneLine(text);
}

std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // The unsigned type matters: bytes from 0x80 up compare as large values and pass through, which
  // keeps UTF-8 intact. An escape byte, 0x1B, becomes the four characters \x1B.
  for (unsigned char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\r') out += "\\r";
    else if (c < 0x20 || c == 0x7F) out += Format("\\x%02X", c);
    else out += static_cast<char>(c);
  }
  return out;
}

void PrintError(const char* command, const std::string& text) {
  std::fputs(ErrorLine(std::string(command) + ": " + text).c_str(), stderr);
}

// The base call records the box, so a command can still put it in its JSON after it has been
// printed.
void StderrReporter::ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  RecordingReporter::ShowBox(caption, text, icon);
  std::fputs(ReportLine(caption, text, "", false).c_str(), stderr);
}


void TerminalStatus::SetStatus(int, const std::string& text) {
  static const bool tty = IsTerminal(stderr);
  if (!tty) return;
  // The text is padded to 60 columns to wipe a shorter update's leftovers, and the final \r lets
  // the next output start over it. The width is a minimum, so longer text is not cut.
  std::fprintf(stderr, "\r%-60s\r", text.c_str());
  std::fflush(stderr);
}

CLI::Option* AddRomArgument(CLI::App* command, std::string& rom, const char* use) {
  return command
      ->add_option("ROM", rom, std::string("ROM image (*.smc with its 512-byte copier header, or headerless)") + use)
      ->required();
}

// The many flag changes only the help text; accepting a list is up to the parser the command
// calls.
CLI::Option* AddRoomOption(CLI::App* command, std::string& room, bool many) {
  return command->add_option("--room", room,
                             many ? "room number in hexadecimal, 0 to 1BF; or all, A-B, a,b,c"
                                  : "room number in hexadecimal, 0 to 1BF");
}

uint32_t ParseHexOrThrow(const std::string& text, const char* what) {
  auto v = ReadHexStrict(text);
  if (!v) throw CLI::ValidationError(what, "'" + text + "' is not a hexadecimal number");
  return *v;
}

std::optional<uint32_t> ParseAddress(const std::string& text) { return ReadRomAddress(text); }

std::string SnesForm(uint32_t fileOffset) {
  const uint32_t snes = FileOffsetToSnes(fileOffset);
  // The bank byte comes first, then the low 16 bits: 0xC87E00 is printed as C8:7E00.
  return Format("%02X:%04X", (snes >> 16) & 0xFF, snes & 0xFFFF);
}

uint32_t ParseAddressOrThrow(const std::string& text, const char* what) {
  auto v = ParseAddress(text);
  if (!v)
    throw CLI::ValidationError(what, "'" + OneLine(text) +
                                         "' is not an address: a hexadecimal file offset, or an SNES address as "
                                         "C2:0000 or $C20000");
  return *v;
}

uint32_t ParseRomOffset(const std::string& text, const char* what) {
  uint32_t v = ParseAddressOrThrow(text, what);
  // Offsets count the copier header, so the first valid one is 0x200; kRomEnd itself is already
  // outside.
  if (v < kCopierHeaderSize || v >= kRomEnd)
    throw CLI::ValidationError(what, "'" + OneLine(text) +
                                         "' is not inside the image: file offsets 200 to 4001FF, SNES C0:0000 to FF:FFFF");
  return v;
}

uint32_t ParseRoomNumberOrThrow(const std::string& text, const char* /*command: named by the usage error line*/) {
  auto v = ReadHexStrict(text);
  // The empty case is tested first, so *v is read only when parsing gave a number.
  if (!v || *v > static_cast<uint32_t>(kMaxRoomNumber))
    throw CLI::ValidationError("--room", std::string("room number '") + text +
                                             "' is not valid: it must be hexadecimal, between 0 and 1BF");
  return *v;
}

bool ReadInput(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, Reporter& reporter) {
  bytes.clear();
  if (path != "-") {
    FileStatus st = ReadRegularFile(path, limit, bytes);
    if (st != FileStatus::Ok) ReportError(reporter, OpenFailed, FileReportText(path, st));
    return st == FileStatus::Ok;
  }
  uint8_t chunk[65536];
  // Each read asks for no more than the room left, so bytes never grows past limit: with 100000 it
  // asks for 65536, then 34464, then stops.
  for (size_t n; bytes.size() < limit && (n = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), stdin)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end of input and on an error; ferror tells them apart, and empty
  // input counts as success.
  if (std::ferror(stdin)) {
    ReportError(reporter, OpenFailed, "standard input");
    return false;
  }
  return true;
}

bool WriteOutput(const std::string& path, const uint8_t* data, size_t n, Reporter& reporter) {
  if (!CheckOutputFolder(path, reporter)) return false;
  if (path == "-") {
    // The flush is part of the test because fwrite may only fill the buffer, so a full disk can
    // first show here.
    bool ok = (n == 0 || std::fwrite(data, 1, n, stdout) == n) && std::fflush(stdout) == 0;
    if (!ok) ReportStdoutFailed(reporter);
    return ok;
  }
  // A stream (standard output under another name, a device, a FIFO) is written as one.
  FileStatus st = WriteOutputFile(path, data, n);
  if (st != FileStatus::Ok) ReportError(reporter, st == FileStatus::WriteFailed ? DiskFull : OpenFailed, FileReportText(path, st));
  return st == FileStatus::Ok;
}

namespace {
// WriteOutput and FinishStdout can both meet the same failure; this flag keeps it to one message
// per process.
bool stdoutFailureReported = false;
}  // namespace

void ReportStdoutFailed(Reporter& reporter) {
  if (stdoutFailureReported) return;
  stdoutFailureReported = true;
  // Saved before the calls that build the message, as they may change errno.
  const int err = errno;
  ReportError(reporter, DiskFull, Format("standard output (%s)", err != 0 ? std::strerror(err) : "write failed"));
}

bool FinishStdout() {
  errno = 0;
  bool ok = !std::ferror(stdout);
  // The call stands left of && so that it runs even after an earlier failure; the close below is
  // written the same way.
  ok = std::fflush(stdout) == 0 && ok;
  const int err = errno;
  ok = std::fclose(stdout) == 0 && ok;
  if (ok) return true;
  // The close may fail without setting errno, or succeed after a failed flush; the flush's error
  // is then put back for the message.
  if (errno == 0) errno = err;
  StderrReporter reporter;
  ReportStdoutFailed(reporter);
  return false;
}

SaveResult SaveRoomInto(RoomDocument& document, SaveOptions& options, const std::string& romPath,
                        const std::string& output, bool dryRun, Reporter& reporter, StatusSink& status,
                        std::vector<SavedStructure>* placed) {
  // The dry run is tested first, so it wins over --output and the output folder is not checked.
  if (dryRun) return document.SaveToRom(options, romPath, reporter, status, placed, SaveTarget::DryRun());
  if (output.empty()) return document.SaveToRom(options, romPath, reporter, status, placed);
  if (!CheckOutputFolder(output, reporter)) return SaveResult::NotOpened;
  return document.SaveToRom(options, romPath, reporter, status, placed, SaveTarget::To(output));
}

bool NamesStdout(const std::string& path) {
  return path == "/dev/stdout" || path == "/dev/fd/1" || path == "/proc/self/fd/1";
}

// Goes through PrintSuccess, so -q silences the list; names are padded to 52 columns to line up
// the addresses.
void PrintPlaced(const std::vector<SavedStructure>& placed, bool toStderr) {
  for (const SavedStructure& s : placed)
    PrintSuccess(toStderr, "%-52s at 0x%06X, 0x%X bytes (pointer at 0x%X)\n", s.name.c_str(), s.address, s.size,
                s.pointerEntry);
}

}  // namespace varnel::cli
