// Damaged map definitions and structure files: each fails (or loads) with the report it must
// show, nothing is read from outside the definition's folder and nothing in it is written.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "damaged_fixture.h"
#include "room/map_definition.h"
#include "room/reporter.h"
#include "room/text_format.h"

namespace varnel::damaged {
namespace {

// The cases below quote these values, as file names (ROOMx0012.bin, GRAPHx0A.bin) and as the
// starts of number lines, so a change here must be made there too.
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

// Indexed like the names from StructureFileNames. The header and Map_32 files get sizes of their
// own, 0x40 being above the 23 bytes a header needs.
constexpr int32_t kSizes[kMapFileCount] = {0x40, kBackgroundCapacity, kMap16Capacity, kMapDirCapacity,
                                           kGfxCapacity, kPaletteCapacity, 0x100, kMapCapacity};

// A definition and its eight files in dir/defs/, and a valid copy of every file in dir/ one
// level up, where a name that leaves the folder would find it.
struct DefinitionFiles {
  // The members are initialized in this order and build on one another: folder needs dir, and text
  // needs names.
  TempDir dir;
  std::string folder = dir / "defs";
  std::array<std::string, kMapFileCount> names = StructureFileNames(Source());
  std::string text = MapDefinitionText(Source(), names);

  // Writes the structure files but not the definition: its text stays in memory so that a test can
  // damage it before saving it to Path().
  DefinitionFiles() {
    fs::create_directories(folder);
    fs::create_directories(dir / "sub");
    for (int i = 0; i < kMapFileCount; ++i) {
      Bytes data = Pattern(static_cast<size_t>(kSizes[i]), static_cast<uint8_t>(i));
      WriteFile(folder + "/" + names[i], data);
      WriteFile(dir / names[i], data);
      // Target of the ../sub/ name: with valid data there, a refusal cannot come from a missing
      // file.
      WriteFile(dir / ("sub/" + names[i]), data);
    }
  }
  std::string Path() const { return folder + "/room.vnm"; }
  // Changes the first match only. The text must contain from: otherwise find gives npos and
  // replace throws std::out_of_range, so a case cannot quietly run undamaged.
  void Replace(const std::string& from, const std::string& to) { text.replace(text.find(from), from.size(), to); }
};

struct DefinitionCase {
  const char* name;
  // Runs before the definition is written, so it can change the text, the structure files or both.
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
      {"Intact", [](DefinitionFiles&) {}, 1, "", ""},
      {"EmptyDefinition", [](DefinitionFiles& d) { d.text.clear(); }, 0, "Couldn't open file: ",
       "$PATH, line 1: no Room/Background Number"},
      // A number that does not parse is refused, never read as 0 or kept from before.
      {"UnparsableNumber", [](DefinitionFiles& d) { d.Replace("0012 ", "ZZZZ "); }, 0, "Couldn't open file: ",
       "$PATH, line 1: Room/Background Number \"ZZZZ\" is not a hexadecimal number"},
      // The name is cut at 255 characters, the line's rest read as the next line.
      {"NameTooLong", [](DefinitionFiles& d) { d.Replace(StructureFileNames(Source())[kFileGfx], std::string(300, 'G')); },
       0, "Couldn't open file: ", "$PATH, line 15: Palette Number \"GGGGGGGGGGGGGGGGGGGGGGGG...\" is not a hexadecimal number"},
      {"ShortHeaderFile", [](DefinitionFiles& d) { WriteFile(d.folder + "/ROOMx0012.bin", Bytes(22, 1)); }, 0,
       "Couldn't open file: ", "ROOMx0012.bin (22 bytes: a room header has at least 23)"},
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
         // The regular file has to go first, since a folder cannot be created under a name that is
         // taken.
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
  // The lone \x01 is a marker set by DefinitionMissing: no definition is saved, and the path names
  // a file that does not exist.
  if (d.text == "\x01") path = d.folder + "/missing.vnm";
  else WriteText(path, d.text);
  // Taken after the damage and the definition are in place, so only changes made by
  // OpenMapDefinition can show.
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
    // The temporary folder's name differs from run to run, so the placeholders are filled in here.
    // They count only at the start of the text; a text such as "x021A00.bin" is compared as it
    // stands.
    if (text.rfind("$PATH", 0) == 0) text.replace(0, 5, path);
    if (text.rfind("$DIR", 0) == 0) text.replace(0, 4, d.dir.path().string());
    EXPECT_EQ(reporter.boxes[0].text, text);
  }
  // RoomLoaded must agree with the return value both ways: set on 1, clear on a refusal.
  EXPECT_EQ(room.RoomLoaded, result == 1);
  if (result == 1) {
    EXPECT_EQ(room.source.roomNumber, 0x12u);
    EXPECT_EQ(room.source.gfxAddress, 0x33000u);
    EXPECT_EQ(room.source.map16Number, 5u);
    EXPECT_EQ(room.gfx.length, kGfxCapacity);
  }
  // Covers the whole temporary folder, including the copies outside defs/, and compares names,
  // bytes and modification times.
  EXPECT_TRUE(Snapshot::Take(d.dir.path()) == before);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Classes, DamagedDefinition, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DefinitionCase>& info) { return std::string(info.param.name); });

// Every number line with values past its table, not numbers at all, or only partly numbers: one
// report naming the line and the value as written, and nothing opened or written.
TEST(DamagedDefinitionFile, EveryNumberLineRefusesWhatItsTableCannotHold) {
  struct Line {
    int line;
    std::string value;  // as the intact definition writes it
    std::string label;
    // Must end in the highest accepted value and a closing bracket, as the loop below takes the
    // limit from there.
    std::string range;  // what the line holds, with its values
  };
  const Line lines[] = {
      {1, "0012", "Room/Background Number", "a room number (0 to 1BF)"},
      {2, "021900", "Room Address", "a ROM address (0 to 4001FF)"},
      {4, "1", "Background Selector", "a byte (0 to FF)"},
      {5, "030200", "Background Address", "a ROM address (0 to 4001FF)"},
      {7, "05", "Map_16/Map_Dir Number", "an entry of the Map_16 and Map_Dir tables (0 to 1A)"},
      {8, "031000", "Map_16 Address", "a ROM address (0 to 4001FF)"},
      {10, "032000", "Map_Dir Address", "a ROM address (0 to 4001FF)"},
      {12, "0A", "GFX Number", "an entry of the GFX table (0 to 17)"},
      {13, "033000", "GFX Address", "a ROM address (0 to 4001FF)"},
      {15, "20", "Palette Number", "an entry of the palette table (0 to 62)"},
      {16, "034000", "Palette Address", "a ROM address (0 to 4001FF)"},
      {18, "021A00", "Map_32 Address", "a ROM address (0 to 4001FF)"},
      {20, "021F00", "Map Address", "a ROM address (0 to 4001FF)"},
  };
  for (const Line& l : lines) {
    // Takes the last word without its bracket: "a room number (0 to 1BF)" gives "1BF", from which
    // the next line makes the first refused value, "1C0".
    const std::string last = l.range.substr(l.range.rfind(' ') + 1, l.range.size() - l.range.rfind(' ') - 2);
    const std::string pastLast = Format("%X", static_cast<unsigned>(std::stoul(last, nullptr, 16) + 1));
    // The first three are plain hexadecimal digits but too large, 100000000 even for 32 bits; the
    // other four contain characters that are not such digits.
    for (const std::string& bad : {pastLast, std::string("FFFFFFFF"), std::string("100000000"), std::string("-1"),
                                   std::string("ZZZZ"), std::string("12ZZ"), std::string("0x")}) {
      SCOPED_TRACE("line " + std::to_string(l.line) + ": " + bad);
      // A new set of files for each value, so that exactly one line is wrong at a time.
      DefinitionFiles d;
      std::vector<std::string> text;
      // Splits the text into lines that keep their newline, so joining them restores it. The last
      // line must end in one too: without it find gives npos, and end becomes 0.
      for (size_t at = 0; at < d.text.size();) {
        size_t end = d.text.find('\n', at) + 1;
        text.push_back(d.text.substr(at, end - at));
        at = end;
      }
      std::string& line = text[static_cast<size_t>(l.line - 1)];
      // Checks that the row still matches what MapDefinitionText writes; the replacement below
      // would otherwise cut into the wrong characters.
      ASSERT_EQ(line.rfind(l.value + " ", 0), 0u);
      line.replace(0, l.value.size(), bad);
      d.text.clear();
      for (const std::string& t : text) d.text += t;
      WriteText(d.Path(), d.text);
      Snapshot before = Snapshot::Take(d.dir.path());

      RoomData room;
      MapDefinition def;
      RecordingReporter reporter;
      RecordingStatus status;
      EXPECT_EQ(OpenMapDefinition(room, def, d.Path(), reporter, status), 0);
      const bool digits = bad.find_first_not_of("0123456789ABCDEF") == std::string::npos;
      const std::string why = digits ? bad + " is not " + l.range : "\"" + bad + "\" is not a hexadecimal number";
      ASSERT_EQ(reporter.boxes.size(), 1u);
      EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
      EXPECT_EQ(reporter.boxes[0].text, d.Path() + ", line " + std::to_string(l.line) + ": " + l.label + " " + why);
      EXPECT_FALSE(room.RoomLoaded);
      EXPECT_TRUE(Snapshot::Take(d.dir.path()) == before);
    }
  }
}

TEST(DamagedDefinitionFile, AFolderForTheDefinitionIsReportedWithItsPath) {
  DefinitionFiles d;
  // A folder takes the definition's own name, while the structure files beside it stay valid.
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
