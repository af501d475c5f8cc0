#include "cli/results_json.h"

#include <cstdio>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"

namespace varnel::cli {

nlohmann::ordered_json ReportsJson(const std::vector<ShownBox>& boxes) { return BoxesJson(boxes); }

nlohmann::ordered_json SaveResultJson(const char* format, int result, bool dryRun,
                                      const std::vector<SavedStructure>& placed, const SaveOptions& options,
                                      const std::vector<ShownBox>& boxes) {
  nlohmann::ordered_json j = JsonDocument(format);
  j["ok"] = result == 1;
  j["result"] = result;
  j["dryRun"] = dryRun;
  nlohmann::ordered_json structures = nlohmann::ordered_json::array();
  for (const SavedStructure& s : placed)
    structures.push_back({{"name", s.name},
                          {"address", s.address},
                          {"snesAddress", SnesForm(s.address)},
                          {"size", s.size},
                          {"pointerEntry", s.pointerEntry}});
  j["structures"] = structures;
  j["nextInsertAddress"] = options.insertAddress;
  j["continueAddress"] = options.continueAddress;
  j["reports"] = ReportsJson(boxes);
  return j;
}

void PrintSaveResult(const char* format, int result, bool dryRun, bool json, const std::vector<SavedStructure>& placed,
                     const SaveOptions& options, const std::vector<ShownBox>& boxes) {
  if (json) {
    PrintJson(SaveResultJson(format, result, dryRun, placed, options, boxes));
    return;
  }
  PrintPlaced(placed);
  if (result != 1) return;
  if (!options.backupWritten.empty()) PrintSuccess(false, "backup %s\n", options.backupWritten.c_str());
  PrintSuccess(false, "next insert address 0x%X, continue address 0x%X\n", options.insertAddress, options.continueAddress);
  if (dryRun) PrintSuccess(false, "dry run: nothing written\n");
}

}  // namespace varnel::cli
