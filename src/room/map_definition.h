#pragma once
// Map definition files (*.vnm): 21 text lines naming the room's numbers, addresses and its eight
// structure files (.bin), which lie in the same folder.

#include <array>
#include <string>

#include "room/data_block.h"
#include "fs/file_io.h"
#include "room/reporter.h"
#include "room/room_data.h"

namespace varnel {

// Order of the structure files in a definition.
enum MapFile : int { kFileRoom, kFileBackground, kFileMap16, kFileMapDir, kFileGfx, kFilePalette, kFileMap32, kFileMap,
                     kMapFileCount };

struct MapDefinition {
  std::string path;    // the definition file
  std::string folder;  // the path cut just before its file name (ends in a separator, or is empty)
  std::array<std::string, kMapFileCount> names;  // plain file names inside folder
  // The definition text SaveMapDefinition made, written by the next WriteStructureFiles after
  // the eight structure files (empty when only the structure files are to be written).
  std::string pendingText;
};

// The folder part of a path: everything up to and including its last separator.
std::string FolderOfPath(const std::string& path);
// True for a name that stays inside the definition's folder: not empty, no path separator,
// no drive or stream colon, and neither "." nor "..".
bool IsPlainFileName(const std::string& name);
// The eight structure file names of a room, in MapFile order ("ROOMx0012.bin", ...).
std::array<std::string, kMapFileCount> StructureFileNames(const RoomSource& source);
// The 21 lines of a definition, exactly as written to the file.
std::string MapDefinitionText(const RoomSource& source, const std::array<std::string, kMapFileCount>& names);

// Writes `count` bytes from the start of block to path (replacing the file only once the new
// one is complete; a symbolic link at path is replaced by the file, never written through).
// Returns count, InternalSaveError when count is below 1 or beyond the buffer, OpenFailed when
// something other than a regular file is at path, DiskFull when it cannot be created or written.
int WriteStructureFile(const std::string& path, const DataBlock& block, int count);
// Reads a whole structure file (a regular file only) into a new buffer of block.capacity bytes,
// zero beyond the file. Returns the file's size, OpenFailed, FileEmpty, FileTooLarge or
// OutOfMemory; *status, when given, tells why a file could not be opened.
int ReadStructureFile(const std::string& path, DataBlock& block, FileStatus* status = nullptr);

// Records the path, generates the eight names from room.source and prepares the text (kept in
// def.pendingText, written last by WriteStructureFiles). Returns 1, or 0 after reporting when
// the definition cannot be created at path.
int SaveMapDefinition(const RoomData& room, MapDefinition& def, const std::string& path, Reporter& reporter);
// Writes the eight structure files and then the pending definition text, as one unit: on any
// failure every file is as it was before and the first failing file is reported. Clears
// MapFileNameNeeded and def.pendingText and reports success. 1 or 0.
int WriteStructureFiles(RoomData& room, MapDefinition& def, Reporter& reporter);
// Reads a definition and its eight files into the workspace. 1, or 0 after reporting.
int OpenMapDefinition(RoomData& room, MapDefinition& def, const std::string& path,
                      Reporter& reporter, StatusSink& status);

}  // namespace varnel
