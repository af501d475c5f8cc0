#include "cli/common.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>

#include "cli/commands.h"
#include "editing/field_text.h"
#include "editing/rom_address.h"
#include "room/error_codes.h"
#include "room/rom_image.h"
#include "room/file_io.h"
#include "room/text_format.h"

namespace varnel::cli {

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
  for (int kind : {MapSavedToFile, MapSavedToRom, BitmapSavedToFile}) {
    RecordingReporter r;
    ReportSuccess(r, kind, "");
    if (!r.boxes.empty() && r.boxes[0].caption == caption) return true;
  }
  return false;
}

std::string BoxLine(const std::string& caption, const std::string& text) {
  bool spaced = !caption.empty() && caption.back() == ' ';
  return OneLine(caption) + (spaced ? "" : " ") + OneLine(text);
}

std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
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
  std::fprintf(stderr, "varnel %s: %s\n", command, OneLine(text).c_str());
}

void StderrReporter::ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  RecordingReporter::ShowBox(caption, text, icon);
  if (Quiet() && IsSuccessBox(caption)) return;
  std::fprintf(stderr, "%s\n", BoxLine(caption, text).c_str());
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

std::optional<uint32_t> ParseAddress(const std::string& text) { return ReadRomAddress(text); }

std::string SnesForm(uint32_t fileOffset) {
  const uint32_t snes = FileOffsetToSnes(fileOffset);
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
  if (v < kCopierHeaderSize || v >= kRomEnd)
    throw CLI::ValidationError(what, "'" + OneLine(text) +
                                         "' is not inside the image: file offsets 200 to 4001FF, SNES C0:0000 to FF:FFFF");
  return v;
}

uint32_t ParseRoomNumberOrThrow(const std::string& text, const char* command) {
  auto v = ReadHexStrict(text);
  if (!v || *v > static_cast<uint32_t>(kMaxRoomNumber))
    throw CLI::ValidationError("--room", std::string("varnel ") + command + ": room number '" + text +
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
  for (size_t n; bytes.size() < limit && (n = std::fread(chunk, 1, std::min(sizeof chunk, limit - bytes.size()), stdin)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + n);
  if (std::ferror(stdin)) {
    ReportError(reporter, OpenFailed, "standard input");
    return false;
  }
  return true;
}

bool WriteOutput(const std::string& path, const uint8_t* data, size_t n, Reporter& reporter) {
  if (path == "-") {
    bool ok = (n == 0 || std::fwrite(data, 1, n, stdout) == n) && std::fflush(stdout) == 0;
    if (!ok) ReportError(reporter, DiskFull, "standard output");
    return ok;
  }
  FileStatus st = ReplaceFile(path, data, n);
  if (st != FileStatus::Ok) ReportError(reporter, st == FileStatus::WriteFailed ? DiskFull : OpenFailed, FileReportText(path, st));
  return st == FileStatus::Ok;
}

namespace {

namespace fs = std::filesystem;

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Shows the save's boxes and status texts with the copy's path replaced by the one the user
// named. The success box is held back: the save into the copy is not yet the user's file.
class CopyReporter : public Reporter, public StatusSink {
 public:
  CopyReporter(Reporter& reporter, StatusSink& status, std::string copy, std::string shown)
      : reporter_(reporter), status_(status), copy_(std::move(copy)), shown_(std::move(shown)) {}
  using Reporter::ShowBox;
  void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) override {
    if (caption == SavedCaption()) return;
    reporter_.ShowBox(caption, Replaced(text, copy_, shown_), icon);
  }
  static std::string SavedCaption() {
    RecordingReporter r;
    ReportSuccess(r, MapSavedToRom, "");
    return r.boxes.empty() ? "" : r.boxes[0].caption;
  }
  void SetStatus(int part, const std::string& text) override { status_.SetStatus(part, Replaced(text, copy_, shown_)); }

 private:
  Reporter& reporter_;
  StatusSink& status_;
  std::string copy_, shown_;
};

// A private copy of the image in the temporary folder, to save into. "" on failure.
std::string CopyImage(std::span<const uint8_t> image) {
  std::error_code ec;
  fs::path dir = fs::temp_directory_path(ec);
  std::string path = ((ec ? fs::path("/tmp") : dir) / "varnel-save-XXXXXX").string();
  int fd = mkstemp(path.data());
  if (fd < 0) return "";
  bool ok = true;
  for (size_t done = 0; ok && done < image.size();) {
    ssize_t n = write(fd, image.data() + done, image.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

}  // namespace

int SaveRoomInto(RoomDocument& document, SaveOptions& options, const std::string& romPath, const std::string& output,
                 bool dryRun, Reporter& reporter, StatusSink& status, std::vector<SavedStructure>* placed) {
  if (!dryRun && output.empty()) return document.SaveToRom(options, romPath, reporter, status, placed);

  // The save runs on a copy; a new image takes the output's place whole, once it is complete.
  RomImage source;
  if (!source.OpenForRead(romPath)) {
    ReportError(reporter, OpenFailed, romPath);
    return 0;
  }
  const std::string copy = CopyImage(source.bytes());
  if (copy.empty()) {
    ReportError(reporter, OpenFailed, "a temporary copy of " + romPath);
    return 0;
  }
  CopyReporter shown(reporter, status, copy, dryRun ? romPath : output);
  const bool keepBackup = options.keepBackup;
  options.keepBackup = false;  // the image itself is not written: nothing to back up
  int r = document.SaveToRom(options, copy, shown, shown, placed);
  options.keepBackup = keepBackup;
  if (r == 1 && !dryRun) {
    std::vector<uint8_t> saved;
    FileStatus st = ReadRegularFile(copy, SIZE_MAX - 1, saved);
    if (st == FileStatus::Ok) st = ReplaceFile(output, saved.data(), saved.size());
    if (st != FileStatus::Ok) {
      ReportError(reporter, DiskFull, FileReportText(output, st));
      r = 0;
    } else {
      ReportSuccess(reporter, MapSavedToRom, output);
    }
  }
  unlink(copy.c_str());
  return r;
}

void PrintPlaced(const std::vector<SavedStructure>& placed) {
  for (const SavedStructure& s : placed)
    PrintSuccess(false, "%-52s at 0x%06X, 0x%X bytes (pointer at 0x%X)\n", s.name.c_str(), s.address, s.size,
                s.pointerEntry);
}

}  // namespace varnel::cli
