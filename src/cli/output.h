#pragma once
// How every varnel command prints: JSON documents (one per line, or indented with --pretty),
// error lines ("varnel: ..."), and the flags that choose how much is said.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/json_input.h"
#include "room/reporter.h"

namespace varnel::cli {

using Json = nlohmann::ordered_json;

// Every document a command prints starts with its format name and version; a schema for each
// is in docs/<format>.schema.json. A version changes only when a reader would misread the new
// form (a key renamed, removed or given another meaning); new keys keep it.
inline constexpr int kJsonVersion = 1;
Json JsonDocument(const char* format, int version = kJsonVersion);

// The document as printed: one line, or indented under --pretty; with the newline.
std::string JsonText(const Json& document);
// JsonText on standard output.
void PrintJson(const Json& document);

// A room that failed in a run of several: its number, "ok": false and the boxes it showed, in
// the command's own format, so that every room still has its line.
Json FailedRoomJson(const char* format, uint32_t room, const std::vector<ShownBox>& boxes);

// {"caption", "text"} for each box shown.
Json BoxesJson(const std::vector<ShownBox>& boxes);

// Before a file is written: its folder must be there. False after reporting "Couldn't open
// file: PATH (the folder DIR does not exist)" (or "(DIR is not a folder)"); true for "-".
bool CheckOutputFolder(const std::string& path, Reporter& reporter);

// JsonParseErrorText: cli/json_input.h.

// --pretty: JSON indented by two spaces instead of one object per line.
bool& Pretty();
// -v: also the success lines of every room of a batch ("Bitmap saved to file ..."), which a run
// of several rooms leaves out.
bool& Verbose();

// An error or warning as the tool prints it: "varnel: " and the text made one line.
std::string ErrorLine(const std::string& text);

// A box as the tool prints it on stderr, with its newline: errors and warnings as "varnel: "
// [tag ": "] caption text; success lines without the prefix, "" under -q (and in a batch
// without -v).
std::string ReportLine(const std::string& caption, const std::string& text, const std::string& tag, bool batch);

// "room 0x05": how a message of a batch names its room.
std::string RoomTag(uint32_t room);

}  // namespace varnel::cli
