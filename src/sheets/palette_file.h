#pragma once
// The room's 128 colours as a palette file, both ways: a GIMP palette (.gpl) or a JASC-PAL
// palette (.pal), 128 entries in row order (entry row x 16 + colour).
//
// Reading knows the kind by its first line, whatever the file is called. Only rows 1 to 7 reach
// the room, at SNES precision; row 0 is the fixed default row and is never taken from a file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace varnel {

using PaletteColourSet = std::array<uint32_t, 128>;  // 0x00RRGGBB

enum class PaletteFileKind { Gimp, Jasc };

// A palette file is never near this; anything larger is refused unread.
inline constexpr size_t kMaxPaletteFileSize = 1u << 20;

// The kind a name asks for: ".gpl" GIMP, ".pal" JASC-PAL (any case); nullopt for others.
std::optional<PaletteFileKind> PaletteKindForName(const std::string& fileName);

// The file's text. `name` is the GIMP palette's Name (JASC-PAL has none).
std::string WritePaletteFile(PaletteFileKind kind, const PaletteColourSet& colours, const std::string& name);

// Reads a GIMP or JASC-PAL palette of exactly 128 colours. False with `error` set to one
// sentence (with the line number where one is at fault) for anything else.
bool ReadPaletteFile(const std::string& text, PaletteColourSet& colours, std::string& error);

// `target` with rows 1 to 7 taken from `file`, each colour at SNES precision; row 0 unchanged.
PaletteColourSet WithFileRows(const PaletteColourSet& target, const PaletteColourSet& file);

}  // namespace varnel
