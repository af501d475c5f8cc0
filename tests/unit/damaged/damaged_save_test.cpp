// Saves that cannot be completed: a ROM or a folder that cannot be written, writes that fail,
// a disk that fills up. Every failure is reported, and what is on disk afterwards is either
// untouched or complete: in the ROM, a table pointer that moved leads to a whole structure; of
// the structure files, each holds its old bytes or all of its new ones.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "damaged_fixture.h"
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
    ViewState view;
    RecordingReporter reporter;
    NullStatus status;
    EXPECT_EQ(LoadRoomFromRom(room, view, dir / "small.smc", reporter, status), 1);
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
    EXPECT_EQ(SaveRoomToRom(loaded.room, options, path, reporter, status), 0);
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
    EXPECT_EQ(reporter.boxes[0].text, path == dir / "folder.smc" ? path + " (not a regular file)" : path);
    EXPECT_EQ(options.insertAddress, SaveOptions().insertAddress);
    EXPECT_TRUE(Snapshot::Take(dir.path()) == before);
  }
}

// A file that opens for writing but takes no bytes.
TEST(DamagedSaveRom, WritesThatFailHaltTheSave) {
  const char* path = "/proc/version";
  if (std::FILE* f = std::fopen(path, "r+b")) {
    std::fclose(f);
  } else {
    GTEST_SKIP() << path << " cannot be opened for writing here";
  }
  LoadedRoom loaded;
  SaveOptions options;
  RecordingReporter reporter;
  NullStatus status;
  EXPECT_EQ(SaveRoomToRom(loaded.room, options, path, reporter, status), -1);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Error saving to ROM:");
  EXPECT_EQ(reporter.boxes[0].text.rfind("Couldn't ", 0), 0u) << reporter.boxes[0].text;
}

// Where the room's structures are found, read from an image's tables.
struct Pointers {
  uint32_t entries[6];
  explicit Pointers(const Bytes& image) {
    RomImage rom;
    rom.OpenFromBytes(image);
    const uint32_t tables[6] = {PaletteTableEntry(0), MapDirTableEntry(0),  BackgroundPointerEntry(0),
                                Map16TableEntry(0),   RoomTableEntry(0), GfxTableEntry(0)};
    for (int i = 0; i < 6; ++i) entries[i] = ReadRomPointer(rom, tables[i]);
  }
};

// The disk fills up while the structures are written behind the end of the image: the save
// halts, and loading the room again finds each structure whole, the new one where its pointer
// moved and the old one where it did not.
TEST(DamagedSaveRom, DiskFullLeavesOnlyWholeStructuresBehindMovedPointers) {
  LoadedRoom loaded;
  TinyDisk disk(SmallRomLayout::kSize + 4096);
  if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
  std::string path = disk / "room.smc";
  WriteFile(path, loaded.rom.bytes);
  ASSERT_EQ(ReadFile(path), loaded.rom.bytes);

  // Every structure the save writes differs from the one in the image.
  RoomData changed = loaded.room;
  for (DataBlock* b : {&changed.palette, &changed.mapDir, &changed.background, &changed.map16, &changed.map,
                       &changed.gfx})
    b->bytes[0] ^= 0x5A;
  SaveOptions options;
  RecordingReporter reporter;
  NullStatus status;
  std::vector<SavedStructure> placed;
  EXPECT_EQ(SaveRoomToRom(changed, options, path, reporter, status, &placed), -1);
  ASSERT_FALSE(reporter.boxes.empty());
  EXPECT_EQ(reporter.boxes.back().caption, "Error saving to ROM:");
  EXPECT_EQ(reporter.boxes.back().text.rfind("Couldn't ", 0), 0u) << reporter.boxes.back().text;
  ASSERT_LT(placed.size(), 6u) << "the disk did not fill up";

  Bytes after = ReadFile(path);
  Pointers was(loaded.rom.bytes), now(after);
  TempDir dir;
  WriteFile(dir / "after.smc", after);
  RoomData back;
  back.source.roomNumber = 0;
  ViewState view;
  RecordingReporter loadReport;
  ASSERT_EQ(LoadRoomFromRom(back, view, dir / "after.smc", loadReport, status), 1);
  EXPECT_TRUE(loadReport.boxes.empty());
  struct Check {
    int pointer;
    DataBlock RoomData::*block;
    size_t bytes;
  };
  const Check checks[] = {{0, &RoomData::palette, kPaletteCapacity}, {1, &RoomData::mapDir, kMapDirCapacity},
                          {2, &RoomData::background, kBackgroundCapacity}, {3, &RoomData::map16, kMap16Capacity},
                          {4, &RoomData::map, kMapCapacity}, {5, &RoomData::gfx, 0x6000}};
  for (const Check& c : checks) {
    SCOPED_TRACE(c.pointer);
    bool moved = was.entries[c.pointer] != now.entries[c.pointer];
    EXPECT_EQ(moved, static_cast<size_t>(c.pointer) < placed.size());
    const DataBlock& expected = moved ? changed.*c.block : loaded.room.*c.block;
    const DataBlock& got = back.*c.block;
    EXPECT_TRUE(std::equal(got.bytes.begin(), got.bytes.begin() + static_cast<std::ptrdiff_t>(c.bytes),
                           expected.bytes.begin()));
  }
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
  EXPECT_EQ(reporter.boxes[0].text, path);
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
  EXPECT_NE(std::find(m.names.begin(), m.names.end(), reporter.boxes[0].text), m.names.end());
  EXPECT_TRUE(Snapshot::Take(disk.path()) == before);
  EXPECT_EQ(ReadFile(disk / m.names[kFileGfx]), older.gfx.bytes);
}

}  // namespace
}  // namespace varnel::damaged
