#pragma once
// Loading a room from the ROM into the workspace.

#include <string>

#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/room_data.h"
#include "room/structure_cache.h"

namespace varnel {

class RomImage;

// Names of the structures in messages, in loading order.
inline constexpr const char* kGfxName = "Pixel Data";
inline constexpr const char* kMap16Name = "Map_16 Data";
inline constexpr const char* kMap32Name = "Map_32 Data";
inline constexpr const char* kMapName = "Map Data";
inline constexpr const char* kBackgroundName = "Background Data";
inline constexpr const char* kMapDirName = "Map_Dir Data";
inline constexpr const char* kPaletteName = "Palette Data";

// Loads room room.source.roomNumber from the image at romPath. Returns 1, or 0 after reporting.
// Each structure's `length` is the loader's result for it (before truncation). Status: part 1
// "Decompressing <path>..." at the start, part 0 "Converting..." before the conversion. A header
// or TilePixels buffer that cannot be created fails the load with "Out of Memory!!!" (subject
// the header's file name, or "Pixel Data"), so nothing later draws from an absent buffer.
// An image of the wrong size (or one that cannot be read) is refused with one report before
// any of its bytes is used; a headerless image loads as if it had its copier header.
int LoadRoomFromRom(RoomData& room, const std::string& romPath, Reporter& reporter,
                    StatusSink& status);
// The first step of LoadRoomFromRom, for a caller that must know whether the image was refused
// before anything of it was read (missing, not a regular file, the wrong size): opens it for the
// load and returns ImageCheck::Ok, or reports the problem once and returns it. Status part 1
// "Decompressing <path>..." once the image is accepted.
ImageCheck OpenImageForLoad(RomImage& rom, const std::string& romPath, Reporter& reporter, StatusSink& status);
// The same from an image already in memory (no size check, no status texts of the file). With a
// cache, a compressed stream decoded by an earlier load through the same cache is copied, not
// decoded again (the results are the same either way).
int LoadRoomFromImage(RoomData& room, const RomImage& rom, Reporter& reporter,
                      StatusSink& status, StructureCache* cache = nullptr);

// The loads do not place the view: where a room opens is the first entrance's scroll limit
// minimum (objects/object_lists.h FirstEntranceOrigin), which the document's open puts the view on.

}  // namespace varnel
