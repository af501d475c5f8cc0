/*
 * Saves a filled room as a map definition, a text of 21 lines beside eight structure files, opens
 * it again and checks files, room and reported boxes. A save takes two calls in order:
 * SaveMapDefinition fills the MapDefinition with path, folder and names, then WriteStructureFiles
 * puts the text and the eight files on disk. OpenMapDefinition goes the other way, and the fixture
 * keeps its last result for saving again. The StructureFile tests call the single-file reader and
 * writer directly, whose result is a byte count or an error code.
 */
#include "room/map_definition.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <set>

#include "room/error_codes.h"
#include "objects/object_lists.h"
#include "save_fixture.h"

#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace varnel {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using test::WriteText;
namespace fs = std::filesystem;

// Pads a value to column 20, where the label starts: 4 digits take Sp(16), 6 digits Sp(14), a
// 13-character name Sp(7).
std::string Sp(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The definition of the room test::FillRoom builds, written out by hand.
std::string ExpectedText() {
  // Written as literals instead of being built from the room, so a change in the writer's order,
  // digit count or padding shows up as a difference. Map_32 and Map have no number line, just an
  // address and a file.
  return "0012" + Sp(16) + "Room/Background Number\n" +   //
         "021A00" + Sp(14) + "Room Address\n" +           //
         "ROOMx0012.bin" + Sp(7) + "Room File\n" +        //
         "3" + Sp(19) + "Background Selector\n" +         //
         "034000" + Sp(14) + "Background Address\n" +     //
         "BACKx0012.bin" + Sp(7) + "Background File\n" +  //
         "05" + Sp(18) + "Map_16/Map_Dir Number\n" +      //
         "030000" + Sp(14) + "Map_16 Address\n" +         //
         "MAP16x05.bin" + Sp(8) + "Map_16 File\n" +       //
         "031000" + Sp(14) + "Map_Dir Address\n" +        //
         "MAPDRx05.bin" + Sp(8) + "Map_Dir File\n" +      //
         "0A" + Sp(18) + "GFX Number\n" +                 //
         "032000" + Sp(14) + "GFX Address\n" +            //
         "GRAPHx0A.bin" + Sp(8) + "GFX File\n" +          //
         "20" + Sp(18) + "Palette Number\n" +             //
         "033000" + Sp(14) + "Palette Address\n" +        //
         "PALETx20.bin" + Sp(8) + "Palette File\n" +      //
         "021A00" + Sp(14) + "Map_32 Address\n" +         //
         "x021A00.bin" + Sp(9) + "Map_32 File\n" +        //
         "021F00" + Sp(14) + "Map Address\n" +            //
         "x021F00.bin" + Sp(9) + "Map File\n";
}

// In the order of the definition's file lines, which is also the index into MapDefinition::names:
// 4 is the GFX file. The last two names carry the address, since those structures have no number.
const std::array<std::string, kMapFileCount> kNames = {"ROOMx0012.bin", "BACKx0012.bin", "MAP16x05.bin",
                                                        "MAPDRx05.bin",  "GRAPHx0A.bin",  "PALETx20.bin",
                                                        "x021A00.bin",   "x021F00.bin"};

class MapDefinitionTest : public testing::Test {
 protected:
  void SetUp() override {
    test::FillRoom(room);
    room.MapFileNameNeeded = true;
    defPath = dir / "room.vnm";
  }
  // Saves the definition and its files as "Save to Map as..." does.
  void SaveAll() {
    ASSERT_EQ(SaveMapDefinition(room, def, defPath, reporter), 1);
    ASSERT_EQ(WriteStructureFiles(room, def, reporter), 1);
    // A successful save reports a box of its own, so it is dropped here and later box counts start
    // from zero.
    reporter.boxes.clear();
  }
  int Open(RoomData& into) {
    // A fresh definition for each call: the names in lastOpened then come from this open alone. It
    // is copied out on failure too.
    MapDefinition opened;
    int r = OpenMapDefinition(into, opened, defPath, reporter, status);
    lastOpened = opened;
    return r;
  }
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
    return names;
  }
  void ExpectOneBox(const std::string& caption, const std::string& text) {
    ASSERT_EQ(reporter.boxes.size(), 1u);
    EXPECT_EQ(reporter.boxes[0].caption, caption);
    EXPECT_EQ(reporter.boxes[0].text, text);
  }

  TempDir dir;
  std::string defPath;
  RoomData room;
  MapDefinition def, lastOpened;
  RecordingReporter reporter;
  RecordingStatus status;
};

TEST_F(MapDefinitionTest, WritesTheTwentyOneLinesAndTheEightFiles) {
  ASSERT_EQ(SaveMapDefinition(room, def, defPath, reporter), 1);
  EXPECT_EQ(def.path, defPath);
  EXPECT_EQ(def.folder, dir.folder());
  EXPECT_EQ(def.names, kNames);
  EXPECT_TRUE(Listing().empty());  // the text is written after the structure files
  EXPECT_TRUE(room.MapFileNameNeeded);  // only writing the structure files clears it

  ASSERT_EQ(WriteStructureFiles(room, def, reporter), 1);
  EXPECT_FALSE(room.MapFileNameNeeded);
  std::vector<uint8_t> text = ReadFile(defPath);
  EXPECT_EQ(std::string(text.begin(), text.end()), ExpectedText());
  ExpectOneBox("Map saved to file", defPath);
  // In the order of kNames. The header and Map_32 are written only as far as they are used, 0x40
  // bytes for Map_32; the other files have the size of their structure.
  const std::pair<const DataBlock*, size_t> written[kMapFileCount] = {
      {&room.header, test::kHeaderUsed}, {&room.background, 0x1000}, {&room.map16, 0x2000}, {&room.mapDir, 0x1000},
      {&room.gfx, 0x8000},               {&room.palette, 0xE0},      {&room.map32, 0x40},   {&room.map, 0x2000}};
  for (int i = 0; i < kMapFileCount; ++i) {
    SCOPED_TRACE(kNames[i]);
    std::vector<uint8_t> bytes = ReadFile(dir / kNames[i]);
    ASSERT_EQ(bytes.size(), written[i].second);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), written[i].first->bytes.begin()));
  }
  // Nothing but the definition and its eight files (no temporary files left behind).
  std::set<std::string> want(kNames.begin(), kNames.end());
  want.insert("room.vnm");
  EXPECT_EQ(Listing(), want);
}

TEST_F(MapDefinitionTest, OpensWhatWasSaved) {
  SaveAll();
  for (bool needed : {false, true}) {
    SCOPED_TRACE(needed);
    RoomData loaded;
    loaded.MapFileNameNeeded = needed;
    status.entries.clear();
    ASSERT_EQ(Open(loaded), 1);
    EXPECT_TRUE(reporter.boxes.empty());
    EXPECT_TRUE(loaded.RoomLoaded);
    EXPECT_EQ(loaded.MapFileNameNeeded, needed);
    EXPECT_EQ(lastOpened.names, kNames);
    EXPECT_EQ(lastOpened.folder, dir.folder());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&loaded.source), sizeof(RoomSource)),
              std::string(reinterpret_cast<const char*>(&room.source), sizeof(RoomSource)));
    for (auto member : {&RoomData::gfx, &RoomData::map16, &RoomData::map, &RoomData::background, &RoomData::mapDir,
                        &RoomData::palette}) {
      EXPECT_EQ((loaded.*member).bytes, (room.*member).bytes);
      // The length after a load is the file's byte count, and these six files were written at full
      // capacity.
      EXPECT_EQ((loaded.*member).length, (room.*member).capacity);
    }
    EXPECT_EQ(loaded.header.length, static_cast<int32_t>(test::kHeaderUsed));
    EXPECT_EQ(loaded.header.bytes, room.header.bytes);
    EXPECT_EQ(loaded.map32.length, 0x40);
    EXPECT_EQ(loaded.map32.bytes, room.map32.bytes);
    // Converted for display, and opening on the first entrance (scroll limits at 64, 96).
    EXPECT_EQ(loaded.TilePixels.size(), 0x10000u);
    EXPECT_EQ(FirstEntranceOrigin(loaded), (RoomPoint{64, 96}));
    ASSERT_EQ(status.entries.size(), 2u);
    EXPECT_EQ(status.entries[0].part, 0);
    EXPECT_EQ(status.entries[0].text, "Loading " + defPath + "...");
    EXPECT_EQ(status.entries[1].text, "Converting...");
  }
}

TEST_F(MapDefinitionTest, PathsLongerThan260Characters) {
  fs::path deep = dir.path();
  // Four folder names of 80 characters, each within the usual 255-byte limit of one name, make 4 *
  // 81 + 9 = 333 characters with the separators and "/room.vnm", before the temporary folder's own
  // path is counted.
  for (int i = 0; i < 4; ++i) deep /= std::string(80, static_cast<char>('a' + i));
  fs::create_directories(deep);
  defPath = (deep / "room.vnm").string();
  ASSERT_GT(defPath.size(), 330u);
  SaveAll();
  RoomData loaded;
  ASSERT_EQ(Open(loaded), 1);
  EXPECT_EQ(lastOpened.folder, deep.string() + "/");
  EXPECT_EQ(loaded.gfx.bytes, room.gfx.bytes);
}

TEST_F(MapDefinitionTest, SaveToMapAfterOpenRewritesOnlyTheNamedFiles) {
  // A definition whose files carry names of the user's choosing.
  std::string text = ExpectedText();
  // A shorter name leaves the line's blanks as they were ("f0" and 7 blanks), so the label moves
  // left; reading goes by the first token, not by column.
  for (int i = 0; i < kMapFileCount; ++i) text.replace(text.find(kNames[i]), kNames[i].size(), "f" + std::to_string(i));
  SaveAll();
  for (int i = 0; i < kMapFileCount; ++i) fs::rename(dir / kNames[i], dir / ("f" + std::to_string(i)));
  WriteText(defPath, text);
  RoomData loaded;
  ASSERT_EQ(Open(loaded), 1);
  loaded.gfx.bytes[0] ^= 0xFF;
  ASSERT_EQ(WriteStructureFiles(loaded, lastOpened, reporter), 1);
  EXPECT_EQ(ReadFile(dir / "f4"), loaded.gfx.bytes);
  std::set<std::string> want = {"room.vnm"};
  for (int i = 0; i < kMapFileCount; ++i) want.insert("f" + std::to_string(i));
  EXPECT_EQ(Listing(), want);
  EXPECT_EQ(ReadFile(defPath), std::vector<uint8_t>(text.begin(), text.end()));
}

struct ReadCase {
  const char* what;
  std::string text;
  std::string report;  // the text of the one box after the definition's path; empty: the text reads
  // Runs on what was stored even when the text is refused, so a case can check the lines before
  // the bad one.
  std::function<void(const RoomSource&, const std::array<std::string, kMapFileCount>&)> check;
};

TEST_F(MapDefinitionTest, ReadingRules) {
  std::string good = ExpectedText();
  auto from = [&](int line) {  // the good text from this line (1-based) on
    size_t at = 0;
    // Steps past one newline for each skipped line: from(4) finds three and starts at "3", the
    // background selector.
    for (int i = 1; i < line; ++i) at = good.find('\n', at) + 1;
    return good.substr(at);
  };
  auto none = [](const RoomSource&, const auto&) {};
  const ReadCase cases[] = {
      {"blanks, 0x prefix, lower case, CRLF", "  \t0x1a Room/Background Number\r\n  21a00 Room Address\r\n \tr.bin\r\n" + from(4),
       "", [](const RoomSource& s, const auto& n) {
         EXPECT_EQ(s.roomNumber, 0x1Au);
         EXPECT_EQ(s.headerAddress, 0x21A00u);
         EXPECT_EQ(n[kFileRoom], "r.bin");
       }},
      // A number is the whole token, or the line is refused: nothing is read as 0 or kept.
      {"a token that is not all digits", "0012 Room\nROOM Room Address\n", ", line 2: Room Address \"ROOM\" is not a hexadecimal number", none},
      {"more than 32 bits", "12345678901 Room\n", ", line 1: Room/Background Number 12345678901 is not a room number (0 to 1BF)", none},
      {"a sign", "-1 Room\n", ", line 1: Room/Background Number \"-1\" is not a hexadecimal number", none},
      {"a line longer than 256 bytes runs into the next one", "0012" + Sp(300) + "X\n" + from(2),
       ", line 2: Room Address \"X\" is not a hexadecimal number", none},
      {"names are cut at 255 characters", "1\n2\n" + std::string(300, 'a') + " Room File\n" + from(4),
       ", line 4: Background Selector aaaaaaaaaaaaaaaaaaaaaaaa... is not a byte (0 to FF)",  // 44 a's left over after 256 bytes
       [](const RoomSource&, const auto& n) { EXPECT_EQ(n[kFileRoom], std::string(255, 'a')); }},
      {"a byte 0xFF stops every later line", "0012 Room\xFFName\n021A00 Room Address\nr.bin\n",
       ", line 2: Room Address \"\\xFFName\" is not a hexadecimal number", none},
      {"a short file", "0012 Room\n021A00 Room Address\n", ": no room header file named",
       [](const RoomSource& s, const auto& n) {
         EXPECT_EQ(s.headerAddress, 0x21A00u);
         EXPECT_EQ(n[kFileRoom], "");  // never a name of the definition opened before
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteText(defPath, c.text);
    RoomData into;
    MapDefinition opened;
    // A recognizable name in every slot: a reader that leaves a slot untouched would show "old"
    // where the short file must give an empty name.
    opened.names.fill("old");
    reporter.boxes.clear();
    OpenMapDefinition(into, opened, defPath, reporter, status);
    c.check(into.source, opened.names);
    ASSERT_EQ(reporter.boxes.size(), 1u);  // no structure file lies beside the text
    if (!c.report.empty()) {
      EXPECT_EQ(reporter.boxes[0].caption, "Couldn't open file: ");
      EXPECT_EQ(reporter.boxes[0].text, defPath + c.report);
    } else {
      // rfind with position 0 gives 0 only when the box text begins with the definition's path.
      // Text that reads well must get past the definition and fail on a structure file instead.
      EXPECT_NE(reporter.boxes[0].text.rfind(defPath, 0), 0u) << reporter.boxes[0].text;  // a file's name
    }
  }
}

TEST_F(MapDefinitionTest, NamesThatLeaveTheFolderAreRefused) {
  SaveAll();
  // Real files stand where some of the bad names lead, so those refusals cannot come from a
  // missing file, and a write there would change the 0x55 bytes.
  WriteFile(dir / "outside.bin", std::vector<uint8_t>(16, 0x55));
  fs::create_directories(dir.path() / "defs" / "sub");
  for (const std::string& n : kNames) fs::copy_file(dir / n, dir / ("defs/" + n));
  WriteFile(dir / "defs/sub/x.bin", std::vector<uint8_t>(16, 0x55));
  std::string inner = dir / "defs/room.vnm";
  // Upward, downward and absolute paths, then the Windows forms with a backslash or a drive, which
  // Unix itself would accept as ordinary characters of a file name.
  const std::string bads[] = {"../outside.bin", "sub/x.bin", dir / "outside.bin", "..\\outside.bin", "C:outside.bin", ".."};
  for (const std::string& bad : bads) {
    SCOPED_TRACE(bad);
    std::string text = ExpectedText();
    text.replace(text.find("GRAPHx0A.bin"), 12, bad);
    WriteText(inner, text);
    reporter.boxes.clear();
    RoomData loaded;
    MapDefinition opened;
    EXPECT_EQ(OpenMapDefinition(loaded, opened, inner, reporter, status), 0);
    ExpectOneBox("Couldn't open file: ", bad);
    // The header file is named before the GFX file and is good, yet it is not loaded: names are
    // checked before structures are read.
    for (const DataBlock* b : {&loaded.header, &loaded.gfx, &loaded.map}) EXPECT_FALSE(b->present());

    // Saving under such a name writes nothing, and nothing outside the folder.
    reporter.boxes.clear();
    opened.names[kFileGfx] = bad;
    EXPECT_EQ(WriteStructureFiles(room, opened, reporter), 0);
    ExpectOneBox("Couldn't open file: ", bad);
    EXPECT_EQ(ReadFile(dir / "outside.bin"), std::vector<uint8_t>(16, 0x55));
    EXPECT_EQ(ReadFile(dir / "defs/sub/x.bin"), std::vector<uint8_t>(16, 0x55));
  }
  EXPECT_FALSE(IsPlainFileName(""));
  EXPECT_FALSE(IsPlainFileName("."));
  EXPECT_TRUE(IsPlainFileName("..x.bin"));
}

TEST_F(MapDefinitionTest, StructureFileProblemsOnOpen) {
  SaveAll();
  struct Case {
    const char* file;
    std::vector<uint8_t> content;  // empty vector: remove nothing, write an empty file
    bool remove;
    const char* caption;
    std::string reason;
  };
  // 0x8001 is one byte more than GFX holds. In these cases the system's reason is added only where
  // opening itself fails.
  const Case cases[] = {
      {"x021A00.bin", {}, false, "File is empty: ", ""},
      {"GRAPHx0A.bin", std::vector<uint8_t>(0x8001, 1), false, "File is larger than expected...!?", ""},
      {"PALETx20.bin", {}, true, "Couldn't open file: ", " (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SaveAll();
    if (c.remove) fs::remove(dir / c.file);
    else WriteFile(dir / c.file, c.content);
    RoomData loaded;
    EXPECT_EQ(Open(loaded), 0);
    ExpectOneBox(c.caption, c.file + c.reason);
    EXPECT_FALSE(loaded.RoomLoaded);
    EXPECT_TRUE(loaded.header.present());  // what was read stays until the command unloads it
    reporter.boxes.clear();
  }
  // A short GFX file loads, the rest of GFX zero.
  SaveAll();
  WriteFile(dir / "GRAPHx0A.bin", std::vector<uint8_t>(16, 7));
  RoomData loaded;
  ASSERT_EQ(Open(loaded), 1);
  // The length tells how much the file held, while the buffer keeps its full 0x8000 bytes.
  EXPECT_EQ(loaded.gfx.length, 16);
  std::vector<uint8_t> gfx(0x8000, 0);
  std::fill(gfx.begin(), gfx.begin() + 16, 7);
  EXPECT_EQ(loaded.gfx.bytes, gfx);
  // A definition that is not there, or not a file.
  reporter.boxes.clear();
  defPath = dir / "none.vnm";
  EXPECT_EQ(Open(loaded), 0);
  ExpectOneBox("Couldn't open file: ", defPath + " (No such file or directory)");
  reporter.boxes.clear();
  defPath = dir.path().string();
  EXPECT_EQ(Open(loaded), 0);
  ExpectOneBox("Couldn't open file: ", defPath + " (not a regular file)");
}

TEST_F(MapDefinitionTest, WriteFailures) {
  // The definition itself cannot be created.
  std::string nowhere = dir / "missing/room.vnm";
  // The path is tried here already, before any structure file is written, so a bad folder is
  // reported in the first of the two calls.
  EXPECT_EQ(SaveMapDefinition(room, def, nowhere, reporter), 0);
  ExpectOneBox("Couldn't open file: ", nowhere + " (No such file or directory)");

  // The room header file cannot be created: the other seven are still written.
  reporter.boxes.clear();
  ASSERT_EQ(SaveMapDefinition(room, def, defPath, reporter), 1);
  // Placed after SaveMapDefinition has succeeded, so the failure falls into the second call. A
  // folder with the header file's name cannot be replaced by a file.
  fs::create_directories(dir.path() / "ROOMx0012.bin");
  EXPECT_EQ(WriteStructureFiles(room, def, reporter), 0);
  ExpectOneBox("Couldn't open file: ", "ROOMx0012.bin (not a regular file)");
  // Still set, because the room has no complete set of files under a name yet; the listing shows
  // that not even the definition's text was written.
  EXPECT_TRUE(room.MapFileNameNeeded);
  // The save is one unit: nothing else was written.
  EXPECT_EQ(Listing(), std::set<std::string>{"ROOMx0012.bin"});
}

TEST(StructureFile, WriteResults) {
  TempDir dir;
  DataBlock block(0x1000, 0);
  block.Create();
  block.bytes = test::Pattern(0x1000, 3);
  DataBlock absent(0x1000, 0);
  // Length 0, one byte over the capacity and a block without data are refused before a file is
  // created, as the exists check after them shows.
  EXPECT_EQ(WriteStructureFile(dir / "a.bin", block, 0), InternalSaveError);
  EXPECT_EQ(WriteStructureFile(dir / "a.bin", block, 0x1001), InternalSaveError);
  EXPECT_EQ(WriteStructureFile(dir / "a.bin", absent, 1), InternalSaveError);
  EXPECT_FALSE(fs::exists(dir / "a.bin"));
  EXPECT_EQ(WriteStructureFile(dir / "missing/a.bin", block, 16), DiskFull);
  EXPECT_EQ(WriteStructureFile(dir / "a.bin", block, 0x123), 0x123);
  EXPECT_EQ(ReadFile(dir / "a.bin"), std::vector<uint8_t>(block.bytes.begin(), block.bytes.begin() + 0x123));

  // A link is replaced by the new file; the file it named is not written.
  fs::create_symlink(dir / "a.bin", dir / "link.bin");
  EXPECT_EQ(WriteStructureFile(dir / "link.bin", block, 8), 8);
  EXPECT_FALSE(fs::is_symlink(dir / "link.bin"));
  EXPECT_EQ(ReadFile(dir / "link.bin").size(), 8u);
  EXPECT_EQ(ReadFile(dir / "a.bin").size(), 0x123u);
  ASSERT_EQ(WriteStructureFile(dir / "a.bin", block, 8), 8);

  // A read-only file is not replaced.
  fs::permissions(dir / "a.bin", fs::perms::owner_read, fs::perm_options::replace);
  if (std::FILE* f = std::fopen((dir / "a.bin").c_str(), "r+b")) {
    std::fclose(f);  // running as root: permissions do not hold
  } else {
    // On Unix, renaming a new file over this one needs write permission for the folder only, so
    // the file's own mode has to be checked for this to fail.
    EXPECT_EQ(WriteStructureFile(dir / "a.bin", block, 0x100), DiskFull);
    EXPECT_EQ(ReadFile(dir / "a.bin").size(), 8u);
  }
}

#if defined(__unix__)
TEST(StructureFile, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  DataBlock block(0x8000, 0);
  block.Create();
  std::string path = dir / "GRAPHx0A.bin";
  WriteFile(path, std::vector<uint8_t>(0x8000, 0x11));
  // Files may grow to 0x4000 bytes only: the write fails halfway.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, the write
  // call fails with an error the writer can return.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so an ordinary user can raise it back
  // below.
  small.rlim_cur = 0x4000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int r = WriteStructureFile(path, block, 0x8000);
  // 0x100 bytes fit under the limit, which shows that the size made the first write fail and not
  // the setup.
  int smallOk = WriteStructureFile(dir / "small.bin", block, 0x100);
  // Limit and handler belong to the whole process and are put back before the checks, so that they
  // cannot disturb what gtest or later tests write.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(r, DiskFull);
  EXPECT_EQ(smallOk, 0x100);
  EXPECT_EQ(ReadFile(path), std::vector<uint8_t>(0x8000, 0x11));
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"GRAPHx0A.bin", "small.bin"}));
}
#endif

TEST(StructureFile, ReadResults) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string path;
    int result;
  };
  WriteFile(dir / "empty.bin", {});
  WriteFile(dir / "long.bin", std::vector<uint8_t>(0x8001, 1));
  WriteFile(dir / "full.bin", std::vector<uint8_t>(0x8000, 2));
  WriteFile(dir / "short.bin", std::vector<uint8_t>(16, 3));
  const Case cases[] = {
      {"missing", dir / "missing.bin", OpenFailed}, {"a folder", dir.path().string(), OpenFailed},
      {"empty", dir / "empty.bin", FileEmpty},      {"one byte too long", dir / "long.bin", FileTooLarge},
      {"exactly full", dir / "full.bin", 0x8000},   {"short", dir / "short.bin", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataBlock gfx(kGfxCapacity, 0);
    gfx.bytes.assign(kGfxCapacity, 0xEE);  // an earlier room's bytes
    EXPECT_EQ(ReadStructureFile(c.path, gfx), c.result);
    if (c.result > 0) {
      std::vector<uint8_t> want = ReadFile(c.path);
      // The rest must be zero: for the 16-byte file, 16 bytes of 3 and then 0x7FF0 zeros, with no
      // 0xEE left.
      want.resize(kGfxCapacity, 0);
      EXPECT_EQ(gfx.bytes, want);
    }
  }
}

}  // namespace
}  // namespace varnel
