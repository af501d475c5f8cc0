#include "cli/commands.h"
namespace varnel::cli {
void AddExportCommand(CLI::App&) {}
}  // namespace varnel::cli
