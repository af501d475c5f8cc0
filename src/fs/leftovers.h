#pragma once
// What a killed run leaves beside the files it was replacing: its temporary files and the second
// names of old files, all named ".NAME.PID-N.tmp" or ".NAME.PID-N.old" (fs_detail::HiddenName).

#include <string>

namespace varnel {

// Files of that pattern older than this are removed once the process that made them is gone.
inline constexpr int kLeftoverAgeSeconds = 60;

// Removes, once per folder and process, every file of that pattern in `folder` whose process no
// longer runs and that is older than kLeftoverAgeSeconds. Nothing is removed while a set's
// journal is in the folder: the files it names are its way back.
void RemoveLeftovers(const std::string& folder);

// The process id in a name of that pattern, or 0 when the name is not one.
long LeftoverProcess(const std::string& name);

}  // namespace varnel
