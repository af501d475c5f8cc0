#pragma once
// Saving the room into the ROM: the save planned in memory (save_plan.h), then committed: the
// backup first, then the image written whole and at once.

#include <string>
#include <vector>

#include "room/backups.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "room/save_plan.h"

namespace varnel {

// Where a save's image goes.
struct SaveTarget {
  enum class Kind {
    InPlace,  // the image itself, under its lock
    Output,   // a new image at `output`; the image is only read (the same file: in place)
    DryRun,   // nowhere: the plan is made and reported, nothing is written
  };
  Kind kind = Kind::InPlace;
  std::string output;

  static SaveTarget InPlace() { return {}; }
  static SaveTarget To(std::string path) { return {Kind::Output, std::move(path)}; }
  static SaveTarget DryRun() { return {Kind::DryRun, {}}; }
};

// Plans the save on the image at romPath (PlanRoomSave) and commits it to `target`. In place, the
// image is locked against a second save from before it is read until it is replaced, and before
// the run's first save into it (options.keepBackup) its old bytes are kept as the next backup
// (backups.h; at most options.keepBackups numbered ones). An output that is the image under
// another name (the same device and inode) is saved in place. Every failure is reported here,
// and then the file and the options are as they were; success is reported with "Map saved to
// ROM" (not for a dry run). Structures placed are appended to `placed` when given.
SaveResult SaveRoomToRom(const RoomData& room, SaveOptions& options, const std::string& romPath, Reporter& reporter,
                         StatusSink& status, std::vector<SavedStructure>* placed = nullptr,
                         const SaveTarget& target = SaveTarget::InPlace());

}  // namespace varnel
