// A hook for the tool's own tests: VARNEL_TEST_KILL_AT_STEP=N ends the process (SIGKILL, nothing
// cleaned up) at the N-th step of its file writes (creating, writing, flushing, renaming, ...;
// each step of each file counted once, however many pieces a file is written in), as a power cut
// or a kill there would. Unset, nothing changes.

#include <csignal>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "cli/commands.h"
#include "fs/file_io.h"

namespace varnel::cli {

void InstallTestHooks() {
  const char* at = std::getenv("VARNEL_TEST_KILL_AT_STEP");
  if (!at || !*at) return;
  char* end = nullptr;
  const long step = std::strtol(at, &end, 10);
  if (*end != '\0' || step < 1) return;
  SetFileFaultHook([step](FileStep kind, const std::string& target) {
    static std::mutex mutex;  // batches write on several threads
    static std::set<std::pair<int, std::string>> seen;
    std::lock_guard<std::mutex> lock(mutex);
    if (seen.insert({static_cast<int>(kind), target}).second && static_cast<long>(seen.size()) == step)
      std::raise(SIGKILL);
    return false;
  });
}

}  // namespace varnel::cli
