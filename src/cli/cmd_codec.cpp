#include "cli/commands.h"
namespace varnel::cli {
void AddCodecCommands(CLI::App&) {}
}  // namespace varnel::cli
