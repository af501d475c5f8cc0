#pragma once
// --json results of the commands that write: what was placed where, the next addresses, and the
// boxes the user would have seen, as one JSON document on stdout.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "room/reporter.h"
#include "room/save_rom.h"

namespace varnel::cli {

// {"format", "version", "ok", "result", "dryRun",
//  "structures": [{"name", "address", "snesAddress", "size", "pointerEntry"}],
//  "nextInsertAddress", "continueAddress", "reports": [{"caption", "text"}]}
// (docs/varnel-insert.schema.json; `format` names the command: "varnel-insert", ...)
nlohmann::ordered_json SaveResultJson(const char* format, SaveResult result, bool dryRun,
                                      const std::vector<SavedStructure>& placed, const SaveOptions& options,
                                      const std::vector<ShownBox>& boxes);

// What insert and objects import print after a save: the JSON object, or one line per structure
// placed, the next addresses and (dry run) "dry run: nothing written"; nothing of a save that
// failed but its JSON object. `toStderr`: all of it goes to stderr (the image went to stdout).
void PrintSaveResult(const char* format, SaveResult result, bool dryRun, bool json, bool toStderr,
                     const std::vector<SavedStructure>& placed,
                     const SaveOptions& options, const std::vector<ShownBox>& boxes);

nlohmann::ordered_json ReportsJson(const std::vector<ShownBox>& boxes);

}  // namespace varnel::cli
