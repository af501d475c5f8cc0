// Saves that cannot be completed: a ROM or a folder that cannot be written, writes that fail,
// a disk that fills up. Every failure is reported, and what is on disk afterwards is either
// untouched or complete: the ROM image holds its old bytes or all of its new ones, and so does
// each structure file.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "damaged_fixture.h"
#include "fs/file_io.h"
#include "room/load_room.h"
#include "room/map_definition.h"
#include "room/reporter.h"
#include "room/save_rom.h"

namespace varnel::damaged {
namespace {

// Room 0 of the small image, loaded.
struct LoadedRoom {
  SmallRom rom;
  RoomData room;
  LoadedRoom() {
    TempDir dir;
    WriteFile(dir / "small.smc", rom.bytes);
    RecordingReporter reporter;
    NullStatus status;
    EXPECT_EQ(LoadRoomFromRom(room, dir / "small.smc", reporter, status), 1);
    EXPECT_TRUE(reporter.boxes.empty());
  }
};

TEST(DamagedSaveRom, UnopenableImagesAreReportedAndNothingIsWritten) {
  LoadedRoom loaded;
  TempDir dir;
  WriteFile(dir / "file.smc", Bytes(16, 0));
  fs::create_directory(dir / "folder.smc");
  for (const std::string& path : {dir / "folder.smc", dir / "file.smc/under-a-file.smc", dir / "missing.smc"}) {
    SCOPED_TRACE(path);
    Snapshot before = Snapshot::Take(dir.path());
    SaveOptions options;
    RecordingReporter reporter;
    NullStatus status;
    EXPECT_EQ(SaveRoomToRom(loaded.room, options, path, reporter, status), SaveResult::NotOpened);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
    const char* reason = path == dir / "folder.smc"    ? " (not a regular file)"
                         : path == dir / "missing.smc" ? " (No such file or directory)"
                                                       : " (Not a directory)";
    EXPECT_EQ(reporter.boxes[0].text, path + reason);
    EXPECT_EQ(options.insertAddress, SaveOptions().insertAddress);
    EXPECT_TRUE(Snapshot::Take(dir.path()) == before);
  }
}

// A save of every structure of the small image's room, each one changed.
struct ChangedRoom {
  LoadedRoom loaded;
  RoomData changed = loaded.room;
  ChangedRoom() {
    for (DataBlock* b : {&changed.palette, &changed.mapDir, &changed.background, &changed.map16, &changed.map,
                         &changed.gfx})
      b->bytes[0] ^= 0x5A;
  }
  // The image as a save without faults leaves it.
  Bytes Saved() {
    TempDir dir;
    WriteFile(dir / "clean.smc", loaded.rom.bytes);
    SaveOptions options;
    RecordingReporter reporter;
    NullStatus status;
    EXPECT_EQ(SaveRoomToRom(changed, options, dir / "clean.smc", reporter, status), SaveResult::Saved);
    return ReadFile(dir / "clean.smc");
  }
};

// Names in a folder other than the image and its backup: temporary files left behind.
std::vector<std::string> Leftovers(const TempDir& dir, const std::string& image) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().string() != image && e.path().string() != BackupPath(image))
      names.push_back(e.path().filename().string());
  return names;
}

// Each step that writes to disk fails in turn (the temporary file, every write, the flush, the
// rename): every failure is reported, the image keeps its old bytes and no temporary file is
// left; once no step fails the image holds the complete new one.
TEST(DamagedSaveRom, AFailureAtAnyStepLeavesTheOldImage) {
  ChangedRoom c;
  const Bytes saved = c.Saved();
  ASSERT_NE(saved, c.loaded.rom.bytes);
  TempDir dir;
  const std::string path = dir / "room.smc";
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE(failAt);
    ASSERT_LT(failAt, 100);
    WriteFile(path, c.loaded.rom.bytes);
    fs::remove(BackupPath(path));
    int steps = 0;
    SetFileFaultHook([&](FileStep, const std::string&) { return ++steps == failAt; });
    SaveOptions options;
    RecordingReporter reporter;
    NullStatus status;
    SaveResult r = SaveRoomToRom(c.changed, options, path, reporter, status);
    SetFileFaultHook(nullptr);
    EXPECT_TRUE(Leftovers(dir, path).empty());
    // The backup, written first, is whole when it is there at all.
    if (fs::exists(BackupPath(path))) {
      EXPECT_EQ(ReadFile(BackupPath(path)), c.loaded.rom.bytes);
    }
    if (steps < failAt) {  // no step failed: the save is complete
      EXPECT_EQ(r, SaveResult::Saved);
      EXPECT_EQ(ReadFile(path), saved);
      EXPECT_GT(failAt, 10) << "the backup and the image: the temporary file, the write, the flush, the rename and "
                               "the folder of each are separate steps";
      break;
    }
    ASSERT_EQ(reporter.boxes.size(), 1u);
    if (failAt == 1) {  // the new file cannot be made beside the image: as if it could not be opened
      EXPECT_EQ(r, SaveResult::NotOpened);
      EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
    } else {
      EXPECT_EQ(r, SaveResult::Halted);
      EXPECT_EQ(reporter.boxes[0].caption, "Error saving to ROM:");
      EXPECT_EQ(reporter.boxes[0].text.rfind("Couldn't write ", 0), 0u) << reporter.boxes[0].text;
    }
    EXPECT_EQ(options.insertAddress, SaveOptions().insertAddress);
    EXPECT_EQ(ReadFile(path), c.loaded.rom.bytes);
  }
}

// The process dies at each step in turn (as by a power cut or a kill): what it leaves is the
// old image or the complete new one, byte for byte, and the image opens again.
TEST(DamagedSaveRom, AKillAtAnyStepLeavesTheOldImageOrTheNewOne) {
  ChangedRoom c;
  const Bytes saved = c.Saved();
  TempDir dir;
  const std::string path = dir / "room.smc";
  bool sawOld = false, sawNew = false;
  for (int killAt = 1; killAt < 100; ++killAt) {
    SCOPED_TRACE(killAt);
    WriteFile(path, c.loaded.rom.bytes);
    std::fflush(nullptr);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int steps = 0;
      SetFileFaultHook([&](FileStep, const std::string&) {
        if (++steps == killAt) ::_exit(9);  // no clean-up of any kind
        return false;
      });
      SaveOptions options;
      RecordingReporter reporter;
      NullStatus status;
      ::_exit(SaveRoomToRom(c.changed, options, path, reporter, status) == SaveResult::Saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    Bytes now = ReadFile(path);
    bool old = now == c.loaded.rom.bytes, complete = now == saved;
    EXPECT_TRUE(old || complete);
    sawOld = sawOld || old;
    sawNew = sawNew || complete;
    if (WEXITSTATUS(status) == 0) {  // the save ran through without reaching step killAt
      EXPECT_TRUE(complete);
      break;
    }
    EXPECT_EQ(WEXITSTATUS(status), 9);
    for (const std::string& name : Leftovers(dir, path)) fs::remove(dir / name);  // a dead save cannot tidy up
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

// The disk has no room for the new image beside the old one: the save halts with the reason
// and the image is whole and unchanged.
TEST(DamagedSaveRom, DiskFullLeavesTheOldImageWhole) {
  ChangedRoom c;
  TinyDisk disk(SmallRomLayout::kSize + 0x100000);
  if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
  std::string path = disk / "room.smc";
  WriteFile(path, c.loaded.rom.bytes);
  ASSERT_EQ(ReadFile(path), c.loaded.rom.bytes);
  SaveOptions options;
  options.keepBackup = false;  // the new image itself finds no room
  RecordingReporter reporter;
  NullStatus status;
  EXPECT_EQ(SaveRoomToRom(c.changed, options, path, reporter, status), SaveResult::Halted);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Error saving to ROM:");
  EXPECT_NE(reporter.boxes[0].text.find("No space left on device"), std::string::npos) << reporter.boxes[0].text;
  EXPECT_EQ(ReadFile(path), c.loaded.rom.bytes);
  for (const auto& e : fs::directory_iterator(disk.path())) EXPECT_EQ(e.path().string(), path);
}

// A second save of an image while one runs is refused; the image is not touched by it.
TEST(DamagedSaveRom, ASecondSaveWhileOneRunsIsRefused) {
  ChangedRoom c;
  TempDir dir;
  std::string path = dir / "room.smc";
  WriteFile(path, c.loaded.rom.bytes);
  int first = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(first, 0);
  ASSERT_EQ(::flock(first, LOCK_EX), 0);
  SaveOptions options;
  RecordingReporter reporter;
  NullStatus status;
  EXPECT_EQ(SaveRoomToRom(c.changed, options, path, reporter, status), SaveResult::Halted);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Error saving to ROM:");
  EXPECT_EQ(reporter.boxes[0].text, path + " is being saved by another run.  Saving to ROM halted.");
  EXPECT_EQ(ReadFile(path), c.loaded.rom.bytes);
  ::close(first);
  reporter.boxes.clear();
  EXPECT_EQ(SaveRoomToRom(c.changed, options, path, reporter, status), SaveResult::Saved);
}

// A symbolic link to the image: the file it names is replaced, the link stays a link, and the
// image keeps its mode.
TEST(DamagedSaveRom, ALinkedImageIsReplacedBehindTheLink) {
  ChangedRoom c;
  const Bytes saved = c.Saved();
  TempDir dir;
  fs::create_directory(dir / "real");
  std::string target = dir / "real/room.smc", link = dir / "room.smc";
  WriteFile(target, c.loaded.rom.bytes);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  fs::create_symlink("real/room.smc", link);
  SaveOptions options;
  RecordingReporter reporter;
  NullStatus status;
  ASSERT_EQ(SaveRoomToRom(c.changed, options, link, reporter, status), SaveResult::Saved);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(target), saved);
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Saving a map definition where files cannot be made, or where the disk runs full.
struct MapFolder {
  LoadedRoom loaded;
  std::array<std::string, kMapFileCount> names = StructureFileNames(loaded.room.source);
};

TEST(DamagedSaveMap, DefinitionUnderAFileIsReported) {
  MapFolder m;
  TempDir dir;
  WriteFile(dir / "file", Bytes(4, 0));
  Snapshot before = Snapshot::Take(dir.path());
  MapDefinition def;
  RecordingReporter reporter;
  std::string path = dir / "file/room.vnm";
  EXPECT_EQ(SaveMapDefinition(m.loaded.room, def, path, reporter), 0);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
  EXPECT_EQ(reporter.boxes[0].text, path + " (Not a directory)");
  EXPECT_TRUE(Snapshot::Take(dir.path()) == before);
}

// A folder in place of one structure file: that one is reported and nothing is written (the
// save is one unit). A link to a device is replaced by the new file; the device is not written.
TEST(DamagedSaveMap, AFileThatCannotBeReplacedIsReportedByName) {
  for (bool device : {false, true}) {
    SCOPED_TRACE(device ? "link to /dev/full" : "folder");
    MapFolder m;
    TempDir dir;
    MapDefinition def;
    RecordingReporter reporter;
    ASSERT_EQ(SaveMapDefinition(m.loaded.room, def, dir / "room.vnm", reporter), 1);
    const std::string& gfx = m.names[kFileGfx];
    if (device) {
      fs::create_symlink("/dev/full", dir / gfx);
      EXPECT_EQ(WriteStructureFiles(m.loaded.room, def, reporter), 1);
      EXPECT_FALSE(fs::is_symlink(dir / gfx));
      EXPECT_EQ(ReadFile(dir / gfx), m.loaded.room.gfx.bytes);
    } else {
      fs::create_directory(dir / gfx);
      EXPECT_EQ(WriteStructureFiles(m.loaded.room, def, reporter), 0);
      ASSERT_EQ(reporter.boxes.size(), 1u);
      EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
      EXPECT_EQ(reporter.boxes[0].text, gfx + " (not a regular file)");
      EXPECT_TRUE(fs::is_directory(dir / gfx));
      EXPECT_FALSE(fs::exists(dir / m.names[kFileMap]));
      EXPECT_FALSE(fs::exists(dir / "room.vnm"));
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// The disk fills up while the new set is written beside its older copy: the box names the file
// that did not fit, every older file is still whole (the set is replaced as a unit), and no
// half-written file is left behind.
TEST(DamagedSaveMap, DiskFullKeepsTheOlderFilesWhole) {
  MapFolder m;
  TinyDisk disk(96 * 1024);
  if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
  MapDefinition def;
  RecordingReporter reporter;
  ASSERT_EQ(SaveMapDefinition(m.loaded.room, def, disk / "room.vnm", reporter), 1);
  // An older set of the same files, then a ballast file that leaves too little room for a
  // second copy of the set beside the first.
  RoomData older = m.loaded.room;
  DataBlock* blocks[] = {&older.header, &older.background, &older.map16, &older.mapDir,
                         &older.gfx,    &older.palette,    &older.map32, &older.map};
  for (DataBlock* b : blocks) b->bytes[0] ^= 0x33;
  ASSERT_EQ(WriteStructureFiles(older, def, reporter), 1);
  size_t used = 0;
  for (const auto& e : fs::directory_iterator(disk.path())) used += (fs::file_size(e.path()) + 4095) / 4096 * 4096;
  ASSERT_LT(used + 12288, 96u * 1024);
  WriteFile(disk / "ballast", Bytes(96 * 1024 - used - 12288, 0));
  Snapshot before = Snapshot::Take(disk.path());
  reporter.boxes.clear();

  EXPECT_EQ(WriteStructureFiles(m.loaded.room, def, reporter), 0);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Out of Hard Drive Space!");
  const std::string& text = reporter.boxes[0].text;
  const std::string name = text.substr(0, text.find(' '));
  EXPECT_NE(std::find(m.names.begin(), m.names.end(), name), m.names.end()) << text;
  EXPECT_EQ(text, name + " (No space left on device)");
  EXPECT_TRUE(Snapshot::Take(disk.path()) == before);
  EXPECT_EQ(ReadFile(disk / m.names[kFileGfx]), older.gfx.bytes);
}

}  // namespace
}  // namespace varnel::damaged
