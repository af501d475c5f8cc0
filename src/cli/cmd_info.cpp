#include "cli/commands.h"
namespace varnel::cli {
void AddInfoCommand(CLI::App&) {}
}  // namespace varnel::cli
