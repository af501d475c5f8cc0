// Map definitions and the files around them as users and other programs leave them: links in
// and out of the folder, FIFOs and devices in place of files, saves that fail or are killed at
// any step, the longest names.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "render/export_bitmap.h"
#include "room/error_codes.h"
#include "fs/file_io.h"
#include "room/load_room.h"
#include "room/map_definition.h"
#include "room/save_rom.h"
#include "save_fixture.h"

namespace varnel {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// Every entry of a folder: its bytes, or where a link leads.
using Listing = std::map<std::string, std::string>;
Listing List(const fs::path& folder) {
  Listing l;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    if (fs::is_symlink(e.symlink_status())) l[name] = "-> " + fs::read_symlink(e.path()).string();
    else if (fs::is_regular_file(e.symlink_status())) {
      std::vector<uint8_t> b = ReadFile(e.path().string());
      l[name] = std::string(b.begin(), b.end());
    } else l[name] = "(other)";
  }
  return l;
}

// Hangs would otherwise stop the whole suite: a test that blocks is killed by the alarm.
struct NoHang {
  NoHang() { ::alarm(60); }
  ~NoHang() { ::alarm(0); }
};

class SafeMapFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    test::FillRoom(older);
    older.MapFileNameNeeded = true;
    newer = older;
    for (DataBlock* b : Blocks(newer)) b->bytes[1] ^= 0x5A;
    defPath = dir / "room.vnm";
  }
  void TearDown() override { SetFileFaultHook(nullptr); }
  static std::vector<DataBlock*> Blocks(RoomData& r) {
    return {&r.header, &r.background, &r.map16, &r.mapDir, &r.gfx, &r.palette, &r.map32, &r.map};
  }
  // "Save to Map as...": the definition, then its files.
  int SaveAs(RoomData& room, const std::string& path) {
    MapDefinition def;
    if (!SaveMapDefinition(room, def, path, reporter)) return 0;
    return WriteStructureFiles(room, def, reporter);
  }
  // Opens the definition and tells whether it holds exactly `want`'s structures.
  bool OpensAs(RoomData& want, const std::string& path) {
    RoomData loaded;
    MapDefinition def;
    RecordingReporter quiet;
    RecordingStatus status;
    if (OpenMapDefinition(loaded, def, path, quiet, status) != 1) return false;
    std::vector<DataBlock*> a = Blocks(loaded), b = Blocks(want);
    for (size_t i = 0; i < a.size(); ++i) {
      size_t n = static_cast<size_t>(a[i]->length);
      if (!std::equal(a[i]->bytes.begin(), a[i]->bytes.begin() + static_cast<std::ptrdiff_t>(n), b[i]->bytes.begin()))
        return false;
    }
    return true;
  }
  void ExpectOneBox(const std::string& caption, const std::string& text) {
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, caption);
    EXPECT_EQ(reporter.boxes[0].text, text);
  }

  TempDir dir, outside;
  std::string defPath;
  RoomData older, newer;
  RecordingReporter reporter;
};

// A failure at each step of the save in turn (creating, writing, flushing any of the nine files,
// keeping the old ones, renaming, flushing the folder): one exact box naming the file, and the
// previous definition opens exactly as before, with nothing else left in the folder.
TEST_F(SafeMapFilesTest, FailureAtEveryStepKeepsThePreviousDefinition) {
  ASSERT_EQ(SaveAs(older, defPath), 1);
  const Listing before = List(dir.path());
  int steps = 0;
  for (int failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    int calls = 0;
    std::string failedFile;
    FileStep failedStep = FileStep::Create;
    SetFileFaultHook([&](FileStep step, const std::string& target) {
      if (calls++ != failAt) return false;
      failedFile = target;
      failedStep = step;
      return true;
    });
    reporter.boxes.clear();
    int r = SaveAs(newer, defPath);
    SetFileFaultHook(nullptr);
    if (calls <= failAt) {  // the save ran without a failure
      ASSERT_EQ(r, 1);
      EXPECT_TRUE(OpensAs(newer, defPath));
      break;
    }
    ++steps;
    EXPECT_EQ(r, 0);
    const std::string name = fs::path(failedFile).filename().string();
    if (failAt == 0) {  // SaveMapDefinition sees that the definition can be created
      ExpectOneBox("Couldn't open file: ", defPath + " (Input/output error)");
    } else if (failedStep == FileStep::Journal) {  // the journal is named, with the reason
      ExpectOneBox("Out of Hard Drive Space!", (dir.path() / ".varnel-set.journal").string() + " (Input/output error)");
    } else {
      ExpectOneBox("Out of Hard Drive Space!", (name == "room.vnm" ? defPath : name) + " (Input/output error)");
    }
    EXPECT_EQ(List(dir.path()), before);
    EXPECT_TRUE(OpensAs(older, defPath));
  }
  EXPECT_GT(steps, 9 * 3);  // every file was failed at several steps
}

// The save killed at each step in turn (the process ends there, nothing is cleaned up). The next
// open finishes what the killed run left: before the step that makes the set new, the folder is
// exactly as before and the older definition opens; after it, the new one opens and nothing but
// the new files is left.
TEST_F(SafeMapFilesTest, KillAtEveryStepLeavesTheOldOrTheNewSet) {
  ASSERT_EQ(SaveAs(older, defPath), 1);
  const Listing before = List(dir.path());
  ASSERT_EQ(SaveAs(newer, outside / "room.vnm"), 1);
  const Listing fresh = List(outside.path());  // the same names with the new bytes
  int killedWhileInstalling = 0;
  for (int killAt = 0;; ++killAt) {
    SCOPED_TRACE(killAt);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int calls = 0;
      bool installing = false;
      SetFileFaultHook([&](FileStep step, const std::string&) {
        if (step == FileStep::Install) installing = true;
        if (calls++ == killAt) ::_exit(installing ? 3 : 2);
        return false;
      });
      RecordingReporter quiet;
      MapDefinition def;
      int r = SaveMapDefinition(newer, def, defPath, quiet) ? WriteStructureFiles(newer, def, quiet) : 0;
      ::_exit(r == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    int how = WEXITSTATUS(status);
    ASSERT_NE(how, 1);
    if (how == 0) {  // not killed: the save ran to its end
      EXPECT_TRUE(OpensAs(newer, defPath));
      EXPECT_EQ(List(dir.path()), fresh);
      break;
    }
    if (how == 3) ++killedWhileInstalling;
    // Killed before the set became new (the last hook is the step that makes it so).
    EXPECT_TRUE(OpensAs(older, defPath));
    EXPECT_EQ(List(dir.path()), before);
    // Back to the older definition, leftovers removed, for the next step.
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    ASSERT_EQ(SaveAs(older, defPath), 1);
    reporter.boxes.clear();
  }
  EXPECT_GE(killedWhileInstalling, 9) << "killed between the renames of every file";
}

// A structure file that is a link to a file outside the folder: the save replaces the link by
// the new file and never writes the file it named; an open refuses to read through it.
TEST_F(SafeMapFilesTest, LinksOutOfTheFolderAreNeverWrittenOrRead) {
  ASSERT_EQ(SaveAs(older, defPath), 1);
  const std::string gfx = "GRAPHx0A.bin", victim = outside / "passwd";
  WriteFile(victim, std::vector<uint8_t>(64, 'p'));
  fs::remove(dir / gfx);
  fs::create_symlink(victim, dir / gfx);

  reporter.boxes.clear();
  RoomData loaded;
  MapDefinition def;
  RecordingStatus status;
  EXPECT_EQ(OpenMapDefinition(loaded, def, defPath, reporter, status), 0);
  ExpectOneBox("Couldn't open file: ", gfx);
  EXPECT_FALSE(loaded.gfx.present());

  reporter.boxes.clear();
  ASSERT_EQ(SaveAs(newer, defPath), 1);
  EXPECT_EQ(ReadFile(victim), std::vector<uint8_t>(64, 'p'));
  EXPECT_FALSE(fs::is_symlink(dir / gfx));
  EXPECT_TRUE(OpensAs(newer, defPath));

  // The definition itself as a link: replaced too, its target untouched.
  const std::string elsewhere = outside / "other.vnm";
  WriteFile(elsewhere, std::vector<uint8_t>(8, 'v'));
  fs::remove(defPath);
  fs::create_symlink(elsewhere, defPath);
  ASSERT_EQ(SaveAs(newer, defPath), 1);
  EXPECT_EQ(ReadFile(elsewhere), std::vector<uint8_t>(8, 'v'));
  EXPECT_FALSE(fs::is_symlink(defPath));
}

// A link to another file inside the folder (a shared GFX file, say) is read through.
TEST_F(SafeMapFilesTest, LinkInsideTheFolderIsRead) {
  ASSERT_EQ(SaveAs(older, defPath), 1);
  fs::create_directories(dir.path() / "shared");
  fs::rename(dir / "GRAPHx0A.bin", dir / "shared/gfx.bin");
  fs::create_symlink("shared/gfx.bin", dir / "GRAPHx0A.bin");
  EXPECT_TRUE(OpensAs(older, defPath));
}

// A FIFO (no writer: opening it to read would wait forever) or a device in place of each kind of
// file: one clear report at once, nothing blocks, nothing is written.
TEST_F(SafeMapFilesTest, FifosAndDevicesAreRefusedAtOnce) {
  NoHang guard;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  RecordingStatus status;
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    const std::string text = path + " (not a regular file)";
    // The ROM, to load from and to save into.
    RoomData room;
    reporter.boxes.clear();
    EXPECT_EQ(LoadRoomFromRom(room, path, reporter, status), 0);
    ExpectOneBox("Couldn't open file: ", text);
    reporter.boxes.clear();
    SaveOptions options;
    EXPECT_EQ(SaveRoomToRom(older, options, path, reporter, status), SaveResult::NotOpened);
    ExpectOneBox("Couldn't open file: ", text);
    // The definition, to open and to save as.
    reporter.boxes.clear();
    MapDefinition def;
    EXPECT_EQ(OpenMapDefinition(room, def, path, reporter, status), 0);
    ExpectOneBox("Couldn't open file: ", text);
    if (path == fifo) {
      reporter.boxes.clear();
      EXPECT_EQ(SaveMapDefinition(older, def, path, reporter), 0);
      ExpectOneBox("Couldn't open file: ", text);
    }
    // The bitmap export can stream: a device is written, a FIFO nobody reads is refused at once.
    reporter.boxes.clear();
    if (path == fifo) {
      EXPECT_EQ(ExportBitmap(older, ViewSettings{}, path, reporter, status), OpenFailed);
      ExpectOneBox("Couldn't open file: ", path + " (no program reads from it)");
    } else {
      EXPECT_EQ(ExportBitmap(older, ViewSettings{}, path, reporter, status), 1);
      ExpectOneBox("Bitmap saved to file", path);
    }
  }
  // A structure file, to read and to write.
  ASSERT_EQ(SaveAs(older, defPath), 1);
  const Listing before = List(dir.path());
  fs::remove(dir / "PALETx20.bin");
  ASSERT_EQ(::mkfifo((dir / "PALETx20.bin").c_str(), 0600), 0);
  reporter.boxes.clear();
  RoomData room;
  MapDefinition def;
  EXPECT_EQ(OpenMapDefinition(room, def, defPath, reporter, status), 0);
  ExpectOneBox("Couldn't open file: ", "PALETx20.bin (not a regular file)");
  reporter.boxes.clear();
  EXPECT_EQ(SaveAs(newer, defPath), 0);
  ExpectOneBox("Couldn't open file: ", "PALETx20.bin (not a regular file)");
  Listing now = List(dir.path());
  EXPECT_EQ(now["room.vnm"], before.at("room.vnm"));
  EXPECT_EQ(now["GRAPHx0A.bin"], before.at("GRAPHx0A.bin"));
}

// Definition names up to the 255-byte limit: saved (their temporary names fit too) and opened.
TEST_F(SafeMapFilesTest, LongestDefinitionNames) {
  for (size_t length : {251u, 254u, 255u}) {
    SCOPED_TRACE(length);
    std::string name = std::string(length - 4, 'd') + ".vnm";
    reporter.boxes.clear();
    ASSERT_EQ(SaveAs(older, dir / name), 1);
    ExpectOneBox("Map saved to file", dir / name);
    EXPECT_TRUE(OpensAs(older, dir / name));
    ASSERT_EQ(SaveAs(newer, dir / name), 1);
    EXPECT_TRUE(OpensAs(newer, dir / name));
    for (const auto& [entry, content] : List(dir.path())) EXPECT_NE(entry[0], '.') << entry;
    fs::remove(dir / name);
  }
}

}  // namespace
}  // namespace varnel
