#pragma once
// --json results of the commands that write: what was placed where, the next addresses, and the
// boxes the user would have seen, as one JSON object on stdout.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "room/reporter.h"
#include "room/save_rom.h"

namespace varnel::cli {

// {"result", "dryRun", "structures": [{"name", "address", "snesAddress", "size", "pointerEntry"}],
//  "nextInsertAddress", "continueAddress", "reports": [{"caption", "text"}]}
nlohmann::ordered_json SaveResultJson(SaveResult result, bool dryRun, const std::vector<SavedStructure>& placed,
                                      const SaveOptions& options, const std::vector<ShownBox>& boxes);

// What insert and objects import print after a save: the JSON object, or one line per structure
// placed, the next addresses and (dry run) "dry run: nothing written"; nothing of a save that
// failed but its JSON object. `toStderr`: the lines go to stderr (the image went to stdout).
void PrintSaveResult(SaveResult result, bool dryRun, bool json, bool toStderr, const std::vector<SavedStructure>& placed,
                     const SaveOptions& options, const std::vector<ShownBox>& boxes);

nlohmann::ordered_json ReportsJson(const std::vector<ShownBox>& boxes);

}  // namespace varnel::cli
