#pragma once
// varnel info ROM --used / --checksum: facts about the whole image rather than one room.

#include <string>

namespace varnel::cli {

// Prints what the image uses (--used) and whether its internal checksum is right (--checksum),
// as text or one JSON object; sets the exit code.
void RunImageInfo(const std::string& romPath, bool used, bool checksum, bool json);

}  // namespace varnel::cli
