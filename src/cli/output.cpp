/*
 * Builds the text of JSON documents and message lines, and checks an output folder before a file
 * is written. Most functions return their text and leave the choice of stream to the caller;
 * PrintJson is the one that writes. Pretty and Verbose hold settings for the whole process and are
 * read at each call, so the flags must be set before anything is formatted.
 */
#include "cli/output.h"

#include <cstdio>
#include <filesystem>

#include "cli/commands.h"
#include "cli/common.h"
#include "room/error_codes.h"
#include "room/text_format.h"

namespace varnel::cli {

Json JsonDocument(const char* format, int version) {
  Json j;
  j["format"] = format;
  j["version"] = version;
  return j;
}

std::string JsonText(const Json& document) {
  // Bytes that are not UTF-8 (a path) are replaced rather than made an exception.
  return document.dump(Pretty() ? 2 : -1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void PrintJson(const Json& document) {
  const std::string text = JsonText(document);
  std::fwrite(text.data(), 1, text.size(), stdout);
}

Json BoxesJson(const std::vector<ShownBox>& boxes) {
  Json reports = Json::array();
  for (const ShownBox& b : boxes) reports.push_back({{"caption", b.caption}, {"text", b.text}});
  return reports;
}

Json FailedRoomJson(const char* format, uint32_t room, const std::vector<ShownBox>& boxes) {
  Json j = JsonDocument(format);
  j["roomNumber"] = room;
  j["ok"] = false;
  j["reports"] = BoxesJson(boxes);
  return j;
}

bool CheckOutputFolder(const std::string& path, Reporter& reporter) {
  if (path == "-") return true;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent path and means the current folder.
  if (folder.empty()) return true;
  std::error_code ec;
  // With an error_code, status reports a missing folder through its result where the plain form
  // would throw.
  const std::filesystem::file_status st = std::filesystem::status(folder, ec);
  if (std::filesystem::is_directory(st)) return true;
  const std::string shown = folder.string();
  ReportError(reporter, OpenFailed,
              path + (std::filesystem::exists(st) ? " (" + shown + " is not a folder)"
                                                  : " (the folder " + shown + " does not exist)"));
  return false;
}

// Returns a reference, so the same function sets the flag and reads it.
bool& Pretty() {
  static bool pretty = false;
  return pretty;
}

bool& Verbose() {
  static bool verbose = false;
  return verbose;
}

std::string ErrorLine(const std::string& text) { return "varnel: " + OneLine(text) + "\n"; }

std::string ReportLine(const std::string& caption, const std::string& text, const std::string& tag, bool batch) {
  const std::string line = (tag.empty() ? "" : tag + ": ") + BoxLine(caption, text);
  // Errors and warnings leave here, before the quiet test, so -q does not hide them.
  if (!IsSuccessBox(caption)) return ErrorLine(line);
  // Success lines: -q silences them; in a batch they are said only with -v.
  if (Quiet() || (batch && !Verbose())) return "";
  return line + "\n";
}

// Two digits at least: 5 gives "room 0x05", 0x1BF gives "room 0x1BF".
std::string RoomTag(uint32_t room) { return Format("room 0x%02X", room); }

}  // namespace varnel::cli
