#include "room/map_definition.h"

#include <cstdio>
#include <cstring>
#include <vector>
#include <new>

#include "room/error_codes.h"
#include "room/load_room.h"
#include "fs/file_io.h"
#include "fs/file_set.h"
#include "room/rom_image.h"
#include "room/room_header.h"
#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

namespace {

// One line of the definition text: a number of RoomSource or a structure file name.
struct DefinitionLine {
  const char* format;            // exact printf format of the line, line feed included
  uint32_t RoomSource::*number;  // the number written/read, or nullptr for a name line
  int file;                      // MapFile of a name line
  uint32_t last;                 // a number line: the highest value it may hold
  const char* range;             // ... and what the values up to `last` are
};

constexpr uint32_t kLastAddress = kRomEnd - 1;
constexpr const char* kRoomRange = "a room number";
constexpr const char* kAddressRange = "a ROM address";
constexpr const char* kSelectorRange = "a byte";
constexpr const char* kMap16Range = "an entry of the Map_16 and Map_Dir tables";
constexpr const char* kGfxRange = "an entry of the GFX table";
constexpr const char* kPaletteRange = "an entry of the palette table";

const DefinitionLine kLines[21] = {
    {"%04X                Room/Background Number\n", &RoomSource::roomNumber, 0, kRoomCount - 1, kRoomRange},
    {"%06X              Room Address\n", &RoomSource::headerAddress, 0, kLastAddress, kAddressRange},
    {"%s       Room File\n", nullptr, kFileRoom, 0, nullptr},
    {"%01X                   Background Selector\n", &RoomSource::backgroundSelector, 0, 0xFF, kSelectorRange},
    {"%06X              Background Address\n", &RoomSource::backgroundAddress, 0, kLastAddress, kAddressRange},
    {"%s       Background File\n", nullptr, kFileBackground, 0, nullptr},
    {"%02X                  Map_16/Map_Dir Number\n", &RoomSource::map16Number, 0, kMap16Count - 1, kMap16Range},
    {"%06X              Map_16 Address\n", &RoomSource::map16Address, 0, kLastAddress, kAddressRange},
    {"%s        Map_16 File\n", nullptr, kFileMap16, 0, nullptr},
    {"%06X              Map_Dir Address\n", &RoomSource::mapDirAddress, 0, kLastAddress, kAddressRange},
    {"%s        Map_Dir File\n", nullptr, kFileMapDir, 0, nullptr},
    {"%02X                  GFX Number\n", &RoomSource::gfxNumber, 0, kGfxCount - 1, kGfxRange},
    {"%06X              GFX Address\n", &RoomSource::gfxAddress, 0, kLastAddress, kAddressRange},
    {"%s        GFX File\n", nullptr, kFileGfx, 0, nullptr},
    {"%02X                  Palette Number\n", &RoomSource::paletteNumber, 0, kPaletteCount - 1, kPaletteRange},
    {"%06X              Palette Address\n", &RoomSource::paletteAddress, 0, kLastAddress, kAddressRange},
    {"%s        Palette File\n", nullptr, kFilePalette, 0, nullptr},
    {"%06X              Map_32 Address\n", &RoomSource::map32Address, 0, kLastAddress, kAddressRange},
    {"%s         Map_32 File\n", nullptr, kFileMap32, 0, nullptr},
    {"%06X              Map Address\n", &RoomSource::mapAddress, 0, kLastAddress, kAddressRange},
    {"%s         Map File\n", nullptr, kFileMap, 0, nullptr},
};

// The label of a line ("Room/Background Number"): its format after the value and the spaces.
std::string LineLabel(const DefinitionLine& line) {
  std::string f = line.format;
  size_t at = f.find_first_not_of(' ', f.find(' '));
  return f.substr(at, f.size() - at - 1);
}

// Reading rules of the definition text.
constexpr int kNameWidth = 255;   // "%255s"
constexpr int kLineSkipLimit = 256;
constexpr size_t kShownToken = 24;  // of a bad value, at most this much is shown

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
int HexDigit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int SkipSpace(std::FILE* f) {
  int c;
  do c = std::fgetc(f);
  while (c != EOF && IsSpace(c));
  return c;
}

// The line's first token: up to 255 characters without white space, after the white space
// before it. False when the line (or the file) has none.
bool ScanToken(std::FILE* f, std::string& token) {
  int c = SkipSpace(f);
  if (c == EOF) return false;
  token.clear();
  for (int n = 0; n < kNameWidth && c != EOF && !IsSpace(c); ++n) {
    token.push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  return true;
}

// A value as the definition holds it: hexadecimal digits (an 0x in front allowed), the whole
// token. Anything else is no number at all, never a part of one; a value of more than 32 bits
// is kept as UINT64_MAX, past every table.
bool ParseValue(const std::string& token, uint64_t& value) {
  size_t at = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') ? 2 : 0;
  uint64_t v = 0;
  for (; at < token.size(); ++at) {
    int d = HexDigit(static_cast<unsigned char>(token[at]));
    if (d < 0) return false;
    v = v > 0xFFFFFFFFu ? v : v * 16 + static_cast<uint64_t>(d);
  }
  value = v > 0xFFFFFFFFu ? UINT64_MAX : v;
  return true;
}

// A token as a message shows it: printable, and not too long.
std::string Shown(const std::string& token) {
  std::string s;
  for (unsigned char c : token.substr(0, kShownToken))
    s += c < 0x20 || c >= 0x7F ? Format("\\x%02X", c) : std::string(1, static_cast<char>(c));
  return token.size() > kShownToken ? s + "..." : s;
}

// From the line's start: up to and including the first line feed, stopping before a byte
// 0xFF, 256 bytes at most. Leaves the file at the next line's start.
void SkipLine(std::FILE* f, long lineStart) {
  std::fseek(f, lineStart, SEEK_SET);
  for (int n = 0; n < kLineSkipLimit; ++n) {
    long at = std::ftell(f);
    int c = std::fgetc(f);
    if (c == EOF) return;
    if (c == 0xFF) {
      std::fseek(f, at, SEEK_SET);
      return;
    }
    if (c == '\n') return;
  }
}

// What each structure file is called in messages, in MapFile order.
constexpr const char* kStructureLabels[kMapFileCount] = {"room header", "Background", "Map_16", "Map_Dir",
                                                         "GFX",         "Palette",    "Map_32", "Map"};

// Reads the 21 lines into source and names; false when the file could not be read. Every number
// must be a whole hexadecimal value inside its table (it redirects the table's entry when the
// room is saved into the ROM) and every name line must name a file: the first line that does
// not stops the reading, `problem` saying why (after the path: ", line 7: ..." or ": no GFX
// file named").
bool ReadDefinitionText(std::FILE* f, RoomSource& source, std::array<std::string, kMapFileCount>& names,
                        std::string& problem) {
  int number = 0;
  for (const DefinitionLine& line : kLines) {
    ++number;
    long lineStart = std::ftell(f);
    if (lineStart < 0) return false;
    std::string token;
    const bool found = ScanToken(f, token);
    if (line.number) {
      uint64_t v = 0;
      if (!found) {
        problem = Format(", line %d: no %s", number, LineLabel(line).c_str());
      } else if (!ParseValue(token, v)) {
        problem = Format(", line %d: %s \"%s\" is not a hexadecimal number", number, LineLabel(line).c_str(),
                         Shown(token).c_str());
      } else if (v > line.last) {
        problem = Format(", line %d: %s %s is not %s (0 to %X)", number, LineLabel(line).c_str(), Shown(token).c_str(),
                         line.range, line.last);
      } else {
        source.*line.number = static_cast<uint32_t>(v);
      }
    } else if (found) {
      names[line.file] = token.substr(0, token.find('\0'));  // a NUL ends the name, as in C
    } else {
      problem = Format(": no %s file named", kStructureLabels[line.file]);
    }
    if (!problem.empty()) return true;
    std::clearerr(f);  // the end of the file is not an error here; reading simply stops
    SkipLine(f, lineStart);
    if (std::ferror(f)) return false;
  }
  return true;
}

// The path of a structure file, or "" when its name would leave the folder.
std::string StructurePath(const MapDefinition& def, int file) {
  return IsPlainFileName(def.names[file]) ? def.folder + def.names[file] : std::string();
}

// Files named by a number that several rooms share (Map_16, Map_Dir, GFX, palette).
bool IsSharedFile(int file) {
  return file == kFileMap16 || file == kFileMapDir || file == kFileGfx || file == kFilePalette;
}

// The subject of a report with the system's reason, where it has one: "PATH (No space left on device)".
std::string WithReason(const std::string& subject) {
  const int err = LastFileError();
  return err == 0 ? subject : subject + " (" + std::strerror(err) + ")";
}

void ReportDamagedJournal(Reporter& reporter, const std::string& movedTo) {
  const std::string journal = movedTo.substr(0, movedTo.size() - std::string(".damaged").size());
  ReportError(reporter, Warning,
              Format("%s could not be read as a journal of saved files: it was moved aside to %s, and the files "
                     "it may name were left as they are.",
                     journal.c_str(), movedTo.c_str()));
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
#ifdef _WIN32
  size_t cut = path.find_last_of("/\\:");
#else
  size_t cut = path.find_last_of('/');
#endif
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos;
}

std::array<std::string, kMapFileCount> StructureFileNames(const RoomSource& s) {
  std::array<std::string, kMapFileCount> names;
  names[kFileRoom] = Format("ROOMx%04X.bin", s.roomNumber);
  names[kFileBackground] = Format("BACKx%04X.bin", s.roomNumber);
  names[kFileMap16] = Format("MAP16x%02X.bin", s.map16Number);
  names[kFileMapDir] = Format("MAPDRx%02X.bin", s.map16Number);
  names[kFileGfx] = Format("GRAPHx%02X.bin", s.gfxNumber);
  names[kFilePalette] = Format("PALETx%02X.bin", s.paletteNumber);
  names[kFileMap32] = Format("x%06X.bin", s.map32Address);
  names[kFileMap] = Format("x%06X.bin", s.mapAddress);
  return names;
}

std::string MapDefinitionText(const RoomSource& source, const std::array<std::string, kMapFileCount>& names) {
  std::string text;
  for (const DefinitionLine& line : kLines)
    text += line.number ? Format(line.format, source.*line.number) : Format(line.format, names[line.file].c_str());
  return text;
}

int WriteStructureFile(const std::string& path, const DataBlock& block, int count) {
  if (count < 1 || static_cast<size_t>(count) > block.bytes.size()) return InternalSaveError;
  switch (ReplaceFile(path, block.bytes.data(), static_cast<size_t>(count))) {
    case FileStatus::Ok: return count;
    case FileStatus::NotRegular: return OpenFailed;
    default: return DiskFull;
  }
}

int ReadStructureFile(const std::string& path, DataBlock& block, FileStatus* status) {
  // One byte more than the capacity tells a file that is too long; nothing beyond is read.
  std::vector<uint8_t> data;
  size_t limit = static_cast<size_t>(block.capacity > 0 ? block.capacity : 0) + 1;
  FileStatus s;
  try {
    s = ReadRegularFile(path, limit, data);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  if (status) *status = s;
  if (s != FileStatus::Ok) return OpenFailed;
  size_t got = data.size();
  if (got == 0) return FileEmpty;
  if (got > static_cast<size_t>(block.capacity)) return FileTooLarge;
  try {
    block.Create();
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  std::copy(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(got), block.bytes.begin());
  return static_cast<int>(got);
}

int SaveMapDefinition(const RoomData& room, MapDefinition& def, const std::string& path, Reporter& reporter) {
  def.path = path;
  def.folder = FolderOfPath(path);
  def.names = StructureFileNames(room.source);
  def.pendingText.clear();
  // The text is written after the structure files; see now that it can be.
  FileReplacer probe;
  FileStatus s = probe.Begin(path);
  if (s != FileStatus::Ok) {
    ReportError(reporter, OpenFailed, FileReportText(path, s));
    return 0;
  }
  def.pendingText = MapDefinitionText(room.source, def.names);
  return 1;
}

int WriteStructureFiles(RoomData& room, MapDefinition& def, Reporter& reporter) {
  auto upTo = [](const DataBlock& b, int32_t n) { return n < b.capacity ? n : b.capacity; };
  struct Item {
    int file;
    const DataBlock& block;
    int count;
  };
  const Item items[kMapFileCount] = {
      {kFileRoom, room.header, upTo(room.header, room.header.length)},
      {kFileBackground, room.background, room.background.capacity},
      {kFileMap16, room.map16, room.map16.capacity},
      {kFileMapDir, room.mapDir, room.mapDir.capacity},
      {kFileGfx, room.gfx, room.gfx.capacity},
      {kFilePalette, room.palette, room.palette.capacity},
      {kFileMap32, room.map32, upTo(room.map32, room.map32.length)},
      {kFileMap, room.map, room.map.capacity},
  };
  // Every new file is written in full before any old one is replaced, the definition text last;
  // a failure anywhere leaves the previous files (and the definition naming them) as they were.
  FileSet set;
  std::vector<std::string> setFiles;  // the name of each file of the set, in order
  // What a killed save left is put back first: the shared files are then judged by what the
  // folder really holds. A journal that was no journal is moved aside, and said once.
  std::string damaged = RecoverFileSets(def.folder);
  bool damagedShown = false;
  auto showDamaged = [&] {
    if (damaged.empty()) damaged = set.damagedJournal();
    if (damagedShown || damaged.empty()) return;
    damagedShown = true;
    ReportDamagedJournal(reporter, damaged);
  };
  showDamaged();
  for (const Item& item : items) {
    std::string path = StructurePath(def, item.file);
    if (path.empty()) {
      ReportError(reporter, OpenFailed, def.names[item.file]);
      return 0;
    }
    if (item.count < 1 || static_cast<size_t>(item.count) > item.block.bytes.size()) {
      ReportError(reporter, InternalSaveError, def.names[item.file]);
      return 0;
    }
    // A file rooms share by number (Map_16, GFX, ...) that already holds these bytes stays: a
    // batch of rooms into one folder writes it once.
    if (IsSharedFile(item.file) && FileHolds(path, item.block.bytes.data(), static_cast<size_t>(item.count))) continue;
    setFiles.push_back(def.names[item.file]);
    FileStatus s = set.Add(path, item.block.bytes.data(), static_cast<size_t>(item.count));
    showDamaged();
    if (s != FileStatus::Ok) {
      ReportError(reporter, s == FileStatus::NotRegular ? OpenFailed : DiskFull,
                  FileReportText(def.names[item.file], s));
      return 0;
    }
  }
  const bool withText = !def.pendingText.empty();
  if (withText) {
    setFiles.push_back(def.path);
    FileStatus s = set.Add(def.path, def.pendingText.data(), def.pendingText.size());
    showDamaged();
    if (s != FileStatus::Ok) {
      ReportError(reporter, s == FileStatus::NotRegular ? OpenFailed : DiskFull, FileReportText(def.path, s));
      return 0;
    }
  }
  const FileStatus committed = set.Commit();
  showDamaged();
  if (committed != FileStatus::Ok) {
    if (set.journalFailed()) {
      ReportError(reporter, DiskFull, WithReason(JournalPath(def.folder)));
      return 0;
    }
    // The files actually in the set, in order: the ones already holding their bytes are not.
    size_t i = set.failedIndex();
    ReportError(reporter, DiskFull, WithReason(i < setFiles.size() ? setFiles[i] : def.path));
    return 0;
  }
  def.pendingText.clear();
  room.MapFileNameNeeded = false;
  ReportSuccess(reporter, MapSavedToFile, def.path);
  return 1;
}

int OpenMapDefinition(RoomData& room, MapDefinition& def, const std::string& path,
                      Reporter& reporter, StatusSink& status) {
  status.SetStatus(0, Format("Loading %s...", path.c_str()));
  def.path = path;
  def.folder = FolderOfPath(path);
  def.names = {};  // a line that names nothing never falls back on another definition's file
  // A save of this folder's files that was killed part-way is put back as it was before.
  const std::string damaged = RecoverFileSets(def.folder);
  if (!damaged.empty()) ReportDamagedJournal(reporter, damaged);

  FileStatus opened;
  std::FILE* f = OpenRegularFileStream(path, &opened);
  if (!f) {
    ReportError(reporter, OpenFailed, FileReportText(path, opened));
    return 0;
  }
  std::string problem;
  bool read = ReadDefinitionText(f, room.source, def.names, problem);
  std::fclose(f);
  if (!read) {
    ReportError(reporter, OpenFailed, path);
    return 0;
  }
  if (!problem.empty()) {
    ReportError(reporter, OpenFailed, path + problem);
    return 0;
  }

  // A definition may only name files beside it: nothing is read through any other name.
  for (int i = 0; i < kMapFileCount; ++i) {
    const std::string& name = def.names[i];
    if (!IsPlainFileName(name)) {
      ReportError(reporter, OpenFailed,
                  name.empty() ? Format("%s: no %s file named", path.c_str(), kStructureLabels[i]) : name);
      return 0;
    }
  }

  DataBlock* blocks[kMapFileCount] = {&room.header, &room.background, &room.map16, &room.mapDir,
                                      &room.gfx,    &room.palette,    &room.map32, &room.map};
  int results[kMapFileCount];
  FileStatus why[kMapFileCount];
  int errs[kMapFileCount] = {};  // the system's reason of each failed open
  for (int i = 0; i < kMapFileCount; ++i) {
    // A link is followed only to a file inside the definition's folder.
    std::string real;
    why[i] = ResolveInFolder(def.folder, def.names[i], real);
    if (why[i] == FileStatus::OutsideFolder) {
      results[i] = OpenFailed;
      continue;
    }
    results[i] = ReadStructureFile(why[i] == FileStatus::Ok ? real : def.folder + def.names[i], *blocks[i], &why[i]);
    errs[i] = LastFileError();
    if (results[i] > 0) blocks[i]->length = results[i];
  }
  for (int i = 0; i < kMapFileCount; ++i) {
    if (results[i] <= 0) {
      ReportError(reporter, results[i],
                  results[i] == OpenFailed ? FileReportText(def.names[i], why[i], errs[i]) : def.names[i]);
      return 0;
    }
    // The fixed part names the room's streams and numbers and the offsets of its lists.
    if (i == kFileRoom && results[i] < kHeaderFixedSize) {
      ReportError(reporter, OpenFailed,
                  Format("%s (%d bytes: a room header has at least %d)", def.names[i].c_str(), results[i],
                         kHeaderFixedSize));
      return 0;
    }
  }

  status.SetStatus(0, "Converting...");
  PaletteToColours(room);
  BuildRenderColours(room);
  LoadRowColours(room);
  TileToPixels(room, kGfxCapacity * 2);
  room.RoomLoaded = true;
  return 1;
}

}  // namespace varnel
