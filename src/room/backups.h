#pragma once
// Backups of an image, beside it. The first backup is NAME.bak (the image's extension replaced:
// game.smc -> game.bak) and is never replaced or removed: it keeps the image as it was before the
// first backed-up save. Later backups take the next number, NAME.2.bak, NAME.3.bak, ...; of
// those numbered ones the newest `keep` stay and the oldest go.

#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

// NAME.bak beside the image (the extension replaced; an image that is itself a .bak gets .bak.bak).
std::string BackupPath(const std::string& imagePath);
// The numbered backups there are, oldest first: their numbers (2, 3, ...).
std::vector<uint64_t> NumberedBackups(const std::string& imagePath);
// NAME.N.bak.
std::string NumberedBackupPath(const std::string& imagePath, uint64_t number);
// Where the next backup goes: NAME.bak while there is none, else the number after the largest
// there. Empty when `keep` is 0 and NAME.bak exists (no numbered backup is wanted).
std::string NextBackupPath(const std::string& imagePath, int keep);
// Removes the oldest numbered backups until at most `keep` are left; NAME.bak always stays.
void DropOldBackups(const std::string& imagePath, int keep);

}  // namespace varnel
