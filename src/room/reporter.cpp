/*
 * Turns result codes into boxes shown through the Reporter the caller passes in. ErrorCaption does
 * the lookup and ReportError shows what it finds, while success kinds go to ShowSuccess, which a
 * reporter may override. Header problems also depend on a flag kept in the Reporter itself, so
 * silence after the first one lasts across calls.
 */
#include "room/reporter.h"

#include "room/error_codes.h"
#include "room/text_format.h"

namespace varnel {

const char* ErrorCaption(int code) {
  switch (code) {
    case OpenFailed: return "Couldn't open file: ";
    case FileEmpty: return "File is empty: ";
    case OutOfMemory: return "Out of Memory!!!";
    case DiskFull: return "Out of Hard Drive Space!";
    case InternalSaveError: return "Internal Error saving File: ";
    case FileTooLarge: return "File is larger than expected...!?";
    case DecompressionFailed: return "Decompression of structure failed: ";
    case StructureTooLarge: return "Structure too large, will be truncated";
    case RomSaveError: return "Error saving to ROM:";
    case Warning: return "Warning....!";
    default: return nullptr;
  }
}

void ReportError(Reporter& reporter, int code, const std::string& subject) {
  // The nullptr of an unknown code is the filter here: such a code passes without a box.
  if (const char* caption = ErrorCaption(code)) reporter.ShowBox(caption, subject);
}

void ReportSuccess(Reporter& reporter, int kind, const std::string& path) {
  switch (kind) {
    case MapSavedToFile: reporter.ShowSuccess("Map saved to file", path); break;
    case MapSavedToRom: reporter.ShowSuccess("Map saved to ROM", path); break;
    case BitmapSavedToFile: reporter.ShowSuccess("Bitmap saved to file", path); break;
    default: break;
  }
}

void ReportHeaderProblem(Reporter& reporter, const std::string& problem) {
  // The subject of a later problem is dropped, not queued, until the flag is cleared.
  if (reporter.headerProblemReported) return;
  reporter.ShowBox("Room Header Corrupt!",
                   Format("%s  Note that all other room header errors will not be reported.", problem.c_str()));
  reporter.headerProblemReported = true;
}

}  // namespace varnel
