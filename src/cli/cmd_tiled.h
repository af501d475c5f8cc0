#pragma once
// The Tiled map forms of `varnel export`, for cmd_export.cpp.

#include <cstdint>
#include <string>
#include <vector>

namespace varnel::cli {

// "tmx" or "tmj".
bool IsTiledFormat(const std::string& format);
// Writes each room as a Tiled map at `out` (a {room} pattern for several), with its tilesets and
// images beside it; tilesets shared by rooms are written once. True when every room was written.
bool ExportTiledRooms(const std::string& rom, const std::vector<uint32_t>& rooms, const std::string& out,
                      const std::string& format, int jobs);

}  // namespace varnel::cli
