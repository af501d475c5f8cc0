#include "cli/commands.h"
namespace varnel::cli {
void AddDemoRomCommand(CLI::App&) {}
}  // namespace varnel::cli
