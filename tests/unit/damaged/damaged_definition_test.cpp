// Damaged map definitions and structure files: each fails (or loads) with the report it must
// show, nothing is read from outside the definition's folder and nothing in it is written.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "damaged_fixture.h"
#include "room/map_definition.h"
#include "room/reporter.h"

namespace varnel::damaged {
namespace {

RoomSource Source() {
  RoomSource s;
  s.roomNumber = 0x12;
  s.headerAddress = 0x21900;
  s.backgroundSelector = 1;
  s.backgroundAddress = 0x30200;
  s.map16Number = 5;
  s.map16Address = 0x31000;
  s.mapDirAddress = 0x32000;
  s.gfxNumber = 0x0A;
  s.gfxAddress = 0x33000;
  s.paletteNumber = 0x20;
  s.paletteAddress = 0x34000;
  s.map32Address = 0x21A00;
  s.mapAddress = 0x21F00;
  return s;
}

constexpr int32_t kSizes[kMapFileCount] = {0x40, kBackgroundCapacity, kMap16Capacity, kMapDirCapacity,
                                           kGfxCapacity, kPaletteCapacity, 0x100, kMapCapacity};

// A definition and its eight files in dir/defs/, and a valid copy of every file in dir/ one
// level up, where a name that leaves the folder would find it.
struct DefinitionFiles {
  TempDir dir;
  std::string folder = dir / "defs";
  std::array<std::string, kMapFileCount> names = StructureFileNames(Source());
  std::string text = MapDefinitionText(Source(), names);

  DefinitionFiles() {
    fs::create_directories(folder);
    fs::create_directories(dir / "sub");
    for (int i = 0; i < kMapFileCount; ++i) {
      Bytes data = Pattern(static_cast<size_t>(kSizes[i]), static_cast<uint8_t>(i));
      WriteFile(folder + "/" + names[i], data);
      WriteFile(dir / names[i], data);
      WriteFile(dir / ("sub/" + names[i]), data);
    }
  }
  std::string Path() const { return folder + "/room.vnm"; }
  void Replace(const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); }
};

struct DefinitionCase {
  const char* name;
  std::function<void(DefinitionFiles&)> damage;
  int result;
  std::string caption;  // of the one box; empty: no box
  std::string text;     // $PATH stands for the definition's path
};

std::vector<DefinitionCase> Cases() {
  const auto names = StructureFileNames(Source());
  return {
      // Only the first ten lines: from the Map_Dir file name on nothing is named.
      {"MissingLines",
       [](DefinitionFiles& d) {
         size_t cut = 0;
         for (int i = 0; i < 10; ++i) cut = d.text.find('\n', cut) + 1;
         d.text.resize(cut);
       },
       0, "Couldn't open file: ", "$PATH: no Map_Dir file named"},
      {"EmptyDefinition", [](DefinitionFiles& d) { d.text.clear(); }, 0, "Couldn't open file: ",
       "$PATH: no room header file named"},
      // A number that does not parse leaves its field as it was: the room still opens.
      {"UnparsableNumbers",
       [](DefinitionFiles& d) {
         d.Replace("0012 ", "ZZZZ ");
         d.Replace("033000", "-x----");
       },
       1, "", ""},
      {"NameTooLong", [](DefinitionFiles& d) { d.Replace(StructureFileNames(Source())[kFileGfx], std::string(300, 'G')); },
       0, "Couldn't open file: ", std::string(255, 'G') + " (No such file or directory)"},
      {"NameUpOneFolder", [](DefinitionFiles& d) { d.Replace("GRAPHx0A.bin", "../GRAPHx0A.bin"); }, 0,
       "Couldn't open file: ", "../GRAPHx0A.bin"},
      {"NameInSubfolder", [](DefinitionFiles& d) { d.Replace("PALETx20.bin", "../sub/PALETx20.bin"); }, 0,
       "Couldn't open file: ", "../sub/PALETx20.bin"},
      {"AbsoluteName", [](DefinitionFiles& d) { d.Replace("MAP16x05.bin", d.dir / "MAP16x05.bin"); }, 0,
       "Couldn't open file: ", "$DIR/MAP16x05.bin"},
      {"DotDotName", [](DefinitionFiles& d) { d.Replace("x021F00.bin", ".."); }, 0, "Couldn't open file: ", ".."},
      {"EmptyStructureFile", [](DefinitionFiles& d) { WriteFile(d.folder + "/x021A00.bin", {}); }, 0, "File is empty: ",
       "x021A00.bin"},
      {"StructureFileTooLarge", [](DefinitionFiles& d) { WriteFile(d.folder + "/GRAPHx0A.bin", Bytes(0x8001, 1)); }, 0,
       "File is larger than expected...!?", "GRAPHx0A.bin"},
      {"HeaderFileTooLarge", [](DefinitionFiles& d) { WriteFile(d.folder + "/ROOMx0012.bin", Bytes(0x10000, 1)); }, 0,
       "File is larger than expected...!?", "ROOMx0012.bin"},
      {"MissingStructureFile", [](DefinitionFiles& d) { fs::remove(d.folder + "/PALETx20.bin"); }, 0,
       "Couldn't open file: ", "PALETx20.bin (No such file or directory)"},
      {"FolderAsStructureFile",
       [](DefinitionFiles& d) {
         fs::remove(d.folder + "/BACKx0012.bin");
         fs::create_directory(d.folder + "/BACKx0012.bin");
       },
       0, "Couldn't open file: ", "BACKx0012.bin (not a regular file)"},
      {"DefinitionMissing", [](DefinitionFiles& d) { d.text = "\x01"; }, 0, "Couldn't open file: ",
       "$PATH (No such file or directory)"},
  };
}

class DamagedDefinition : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(DamagedDefinition, ReportsOnceAndWritesNothing) {
  const DefinitionCase& c = GetParam();
  DefinitionFiles d;
  c.damage(d);
  std::string path = d.Path();
  if (d.text == "\x01") path = d.folder + "/missing.vnm";
  else WriteText(path, d.text);
  Snapshot before = Snapshot::Take(d.dir.path());

  RoomData room;
  MapDefinition def;
  RecordingReporter reporter;
  RecordingStatus status;
  int result = OpenMapDefinition(room, def, path, reporter, status);

  EXPECT_EQ(result, c.result);
  if (c.caption.empty()) {
    EXPECT_TRUE(reporter.boxes.empty());
  } else {
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, c.caption);
    std::string text = c.text;
    if (text.rfind("$PATH", 0) == 0) text.replace(0, 5, path);
    if (text.rfind("$DIR", 0) == 0) text.replace(0, 4, d.dir.path().string());
    EXPECT_EQ(reporter.boxes[0].text, text);
  }
  EXPECT_EQ(room.RoomLoaded, result == 1);
  if (result == 1) {
    EXPECT_EQ(room.source.roomNumber, 0u);  // "ZZZZ": as it was
    EXPECT_EQ(room.source.gfxAddress, 0u);  // "-x----": as it was
    EXPECT_EQ(room.source.map16Number, 5u);
    EXPECT_EQ(room.gfx.length, kGfxCapacity);
  }
  EXPECT_TRUE(Snapshot::Take(d.dir.path()) == before);
}

INSTANTIATE_TEST_SUITE_P(Classes, DamagedDefinition, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DefinitionCase>& info) { return std::string(info.param.name); });

TEST(DamagedDefinitionFile, AFolderForTheDefinitionIsReportedWithItsPath) {
  DefinitionFiles d;
  fs::create_directory(d.Path());
  Snapshot before = Snapshot::Take(d.dir.path());
  RoomData room;
  MapDefinition def;
  RecordingReporter reporter;
  RecordingStatus status;
  EXPECT_EQ(OpenMapDefinition(room, def, d.Path(), reporter, status), 0);
  ASSERT_EQ(reporter.boxes.size(), 1u);
  EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
  EXPECT_EQ(reporter.boxes[0].text, d.Path() + " (not a regular file)");
  EXPECT_TRUE(Snapshot::Take(d.dir.path()) == before);
}

}  // namespace
}  // namespace varnel::damaged
