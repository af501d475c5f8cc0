/*
 * Reports the outcome of a save, either as one JSON document or as lines of text. PrintSaveResult
 * picks the form and the stream, and SaveResultJson gathers the fields. Both take the next
 * addresses from `options`, so it must be passed as the save left it.
 */
#include "cli/results_json.h"

#include <cstdio>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"

namespace varnel::cli {

nlohmann::ordered_json ReportsJson(const std::vector<ShownBox>& boxes) { return BoxesJson(boxes); }

nlohmann::ordered_json SaveResultJson(const char* format, SaveResult result, bool dryRun,
                                      const std::vector<SavedStructure>& placed, const SaveOptions& options,
                                      const std::vector<ShownBox>& boxes) {
  nlohmann::ordered_json j = JsonDocument(format);
  // Follows the result alone: a dry run that ends in Saved is also "ok", and "dryRun" tells the
  // two apart.
  j["ok"] = result == SaveResult::Saved;
  j["result"] = SaveResultNumber(result);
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

void PrintSaveResult(const char* format, SaveResult result, bool dryRun, bool json, bool toStderr,
                     const std::vector<SavedStructure>& placed, const SaveOptions& options,
                     const std::vector<ShownBox>& boxes) {
  // Handled before the result is looked at, so that a failed save still yields its document with
  // the reports.
  if (json) {
    const Json document = SaveResultJson(format, result, dryRun, placed, options, boxes);
    if (toStderr) std::fputs(JsonText(document).c_str(), stderr);
    else PrintJson(document);
    return;
  }
  // In text form a failed save prints nothing here, as no placement or next address would hold.
  if (result != SaveResult::Saved) return;
  PrintPlaced(placed, toStderr);
  if (!options.backupWritten.empty()) PrintSuccess(toStderr, "backup %s\n", options.backupWritten.c_str());
  PrintSuccess(toStderr, "next insert address 0x%X, continue address 0x%X\n", options.insertAddress,
               options.continueAddress);
  if (dryRun) PrintSuccess(toStderr, "dry run: nothing written\n");
}

}  // namespace varnel::cli
