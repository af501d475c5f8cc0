/*
 * Carries one room save from opening the image to the final report. The image is opened first,
 * either for update in place or read whole with a separate output begun, and the room is then
 * planned into that in-memory image. A dry run ends there; otherwise any backup due is written
 * before the image is committed. Options and the list of placed structures change during planning,
 * so a failure after it puts both back.
 */
#include "room/save_rom.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fs/file_io.h"
#include "fs/output_file.h"
#include "room/error_codes.h"
#include "room/rom_image.h"
#include "room/text_format.h"

namespace varnel {

namespace fs = std::filesystem;

namespace {

const char* Halted() { return "  Saving to ROM halted."; }

// The saved error number explains a failure only when the status came from a system call; for
// NotRegular, Locked or a zero number the status text is used instead.
std::string Reason(FileStatus s) {
  const int err = LastFileError();
  if (s == FileStatus::NotRegular || s == FileStatus::Locked || err == 0) return FileStatusText(s);
  return std::strerror(err);
}

// Opens what the save reads, and where it writes: the image under its lock (in place), or the
// image read whole and the output begun. Reports and returns false when either cannot be had.
bool OpenImages(RomImage& image, const std::string& romPath, const SaveTarget& target, bool& inPlace,
                std::string& written, Reporter& reporter, SaveResult& failure) {
  // An output that names the source image counts as in place, so it takes the update path and can
  // get a backup.
  inPlace = target.kind == SaveTarget::Kind::InPlace ||
            (target.kind == SaveTarget::Kind::Output && SameFile(romPath, target.output));
  written = target.kind == SaveTarget::Kind::Output ? target.output : romPath;
  ImageCheck check = inPlace ? image.OpenForUpdate(written) : image.OpenWhole(romPath);
  if (check != ImageCheck::Ok) {
    ReportImageProblem(reporter, check, image);
    // Busy gives Halted (-1 as a number), while every other failed check gives NotOpened (0).
    failure = check == ImageCheck::Busy ? SaveResult::Halted : SaveResult::NotOpened;
    return false;
  }
  if (inPlace || target.kind == SaveTarget::Kind::DryRun) return true;
  const FileStatus s = image.BeginOutput(target.output);
  if (s == FileStatus::Ok) return true;
  if (s == FileStatus::Locked) {
    ReportError(reporter, RomSaveError,
                Format("%s is being saved by another run.%s", target.output.c_str(), Halted()));
    failure = SaveResult::Halted;
  } else {
    ReportError(reporter, OpenFailed, FileReportText(target.output, s));
    failure = SaveResult::NotOpened;
  }
  return false;
}

// Keeps the image as it was (its file bytes) as the next backup, then drops the oldest numbered
// ones past options.keepBackups. Empty `path`: none wanted. False after reporting.
bool WriteBackup(const std::string& romPath, const std::vector<uint8_t>& old, SaveOptions& options,
                 Reporter& reporter) {
  const std::string path = NextBackupPath(romPath, options.keepBackups);
  if (path.empty()) return true;
  const FileStatus s = ReplaceFile(path, old.data(), old.size());
  if (s != FileStatus::Ok) {
    ReportError(reporter, RomSaveError,
                Format("Couldn't write the backup %s (%s).%s", path.c_str(), Reason(s).c_str(), Halted()));
    return false;
  }
  // Old backups go only after the new one is written, so a failed write costs none of them.
  DropOldBackups(romPath, options.keepBackups);
  options.backupWritten = path;
  return true;
}

}  // namespace

SaveResult SaveRoomToRom(const RoomData& room, SaveOptions& options, const std::string& romPath, Reporter& reporter,
                         StatusSink& status, std::vector<SavedStructure>* placed, const SaveTarget& target) {
  const std::string shown = target.kind == SaveTarget::Kind::Output ? target.output : romPath;
  status.SetStatus(1, Format("Compressing to ROM: %s...", shown.c_str()));
  RomImage image;
  bool inPlace = false;
  std::string written;
  SaveResult failure = SaveResult::NotOpened;
  if (!OpenImages(image, romPath, target, inPlace, written, reporter, failure)) return failure;

  // The backup holds the image as it was before this run's first save into it.
  std::error_code ec;
  // The resolved path is the key in backedUpImages, so two spellings of one image share a single
  // entry.
  const std::string real = fs::weakly_canonical(written, ec).string();
  const bool backup = inPlace && options.keepBackup && !options.backedUpImages.count(real);
  std::vector<uint8_t> old;
  // Copied before planning, which changes the image in memory.
  if (backup) old = image.FileBytes();

  // PlanRoomSave restores its own failures; this copy serves those that come after a successful
  // plan.
  const SaveOptions before = options;
  const size_t placedBefore = placed ? placed->size() : 0;
  auto undo = [&] {
    options = before;
    if (placed) placed->resize(placedBefore);
  };
  const SaveResult planned = PlanRoomSave(room, options, image, reporter, placed);
  // A successful dry run leaves the advanced addresses and the placed entries with the caller.
  if (planned != SaveResult::Saved || target.kind == SaveTarget::Kind::DryRun) return planned;

  options.backupWritten.clear();
  if (backup) {
    if (!WriteBackup(written, old, options, reporter)) {
      undo();
      return SaveResult::Halted;
    }
    options.backedUpImages.insert(real);
  }
  if (!image.Commit()) {
    // This also takes the image out of backedUpImages again, so a retry makes another backup; the
    // one just written stays on disk.
    undo();
    ReportError(reporter, RomSaveError,
                Format("Couldn't write %s (%s).%s", written.c_str(), image.lastError().c_str(), Halted()));
    return SaveResult::Halted;
  }
  status.SetStatus(1, Format("Map saved to ROM: %s", written.c_str()));
  ReportSuccess(reporter, MapSavedToRom, written);
  return SaveResult::Saved;
}

}  // namespace varnel
