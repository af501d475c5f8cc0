/*
 * Gathers up to three file names (the image, its original and the output), builds the patch in
 * memory and only then writes it out. The chooser is asked just for what is not known yet: the
 * image may come from the caller and the original from the settings. Cancelling any choice ends
 * the command silently, while a failure is shown through the reporter.
 */
#include "ui/patch_command.h"

#include <QFile>
#include <QFileInfo>

#include "patch/patch_files.h"
#include "room/error_codes.h"
#include "fs/file_io.h"
#include "room/text_format.h"
#include "ui/editor_settings.h"
#include "version.h"

namespace varnel::ui {

namespace {

QString Absolute(const std::string& path) { return QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath(); }

// True when both name one existing file (through links too).
bool SameFile(const std::string& a, const std::string& b) {
  const QString ca = QFileInfo(QFile::decodeName(a.c_str())).canonicalFilePath();
  // canonicalFilePath is empty for a file that does not exist, so without the first test two
  // missing files would count as the same one.
  return !ca.isEmpty() && ca == QFileInfo(QFile::decodeName(b.c_str())).canonicalFilePath();
}

}  // namespace

bool CreatePatchCommand(QWidget* owner, const std::string& image, bool unsaved, EditorChooser& chooser,
                        Reporter& reporter, StatusSink& status) {
  std::string modified = image;
  if (modified.empty()) {
    std::optional<std::string> chosen = chooser.OpenFile(owner, FileKind::Rom);
    if (!chosen) return false;
    modified = *chosen;
  }
  // The absolute path is the settings key, so one image finds its original again whatever the
  // working directory is.
  const QString key = Absolute(modified);
  std::string original = QFile::encodeName(PatchOriginal(key)).toStdString();
  if (original.empty()) {
    std::optional<std::string> chosen = chooser.OpenFile(owner, FileKind::Rom);  // the unmodified original
    if (!chosen) return false;
    original = *chosen;
  }
  if (SameFile(original, modified)) {
    reporter.ShowBox(kPatchErrorCaption, original + ": is the image itself; choose the unmodified original");
    return false;
  }
  std::optional<std::string> out = chooser.SaveFile(owner, FileKind::Patch);
  if (!out) return false;
  // Keeps the write below from replacing an input. A new output file has no canonical path yet and
  // passes.
  if (SameFile(*out, modified) || SameFile(*out, original)) {
    reporter.ShowBox(kPatchErrorCaption, *out + ": is one of the images; the patch goes to a file of its own");
    return false;
  }
  PatchBytes patch;
  std::string error;
  const PatchFormat format = PatchFormatForName(*out);
  if (!MakePatch(original, modified, format, PatchMetadata("varnel-editor " VARNEL_VERSION_TEXT), patch, error)) {
    reporter.ShowBox(kPatchErrorCaption, error);
    return false;
  }
  // Remembered only once it served: a wrong first choice is asked for again.
  SetPatchOriginal(key, Absolute(original));
  // The original has been remembered by now, so a failed write does not make the next attempt ask
  // for it again.
  const FileStatus st = ReplaceFile(*out, patch.data(), patch.size());
  if (st != FileStatus::Ok) {
    ReportError(reporter, st == FileStatus::WriteFailed ? DiskFull : OpenFailed, FileReportText(*out, st));
    return false;
  }
  status.SetStatus(1, Format("%s patch of %zu bytes written: %s%s", format == PatchFormat::Bps ? "BPS" : "IPS",
                             patch.size(), out->c_str(),
                             unsaved ? " (of the image as saved: the room's unsaved changes are not in it)" : ""));
  return true;
}

}  // namespace varnel::ui
