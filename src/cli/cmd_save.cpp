#include "cli/commands.h"
namespace varnel::cli {
void AddSaveCommands(CLI::App&) {}
}  // namespace varnel::cli
