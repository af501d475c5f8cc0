#pragma once
// Map definition files (*.vnm): 21 text lines naming the room's numbers, addresses and its eight
// structure files (.bin), which lie in the same folder.

#include <array>
#include <string>

#include "room/reporter.h"
#include "room/room_data.h"
#include "room/view_state.h"

namespace varnel {

// Order of the structure files in a definition.
enum MapFile : int { kFileRoom, kFileBackground, kFileMap16, kFileMapDir, kFileGfx, kFilePalette, kFileMap32, kFileMap,
                     kMapFileCount };

struct MapDefinition {
  std::string path;    // the definition file
  std::string folder;  // the path cut just before its file name
  std::array<std::string, kMapFileCount> names;  // plain file names inside folder
};

// Records the path, generates the eight names from room.source and writes the text.
// Returns 1, or 0 after reporting.
int SaveMapDefinition(const RoomData& room, MapDefinition& def, const std::string& path, Reporter& reporter);
// Writes the eight structure files; clears MapFileNameNeeded and reports success. 1 or 0.
int WriteStructureFiles(RoomData& room, const MapDefinition& def, Reporter& reporter);
// Reads a definition and its eight files into the workspace. 1, or 0 after reporting.
int OpenMapDefinition(RoomData& room, ViewState& view, MapDefinition& def, const std::string& path,
                      Reporter& reporter, StatusSink& status);

}  // namespace varnel
