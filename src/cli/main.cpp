// varnel: inspect, export and insert rooms of a Varnel Tales ROM without a window.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>

#include "cli/commands.h"
#include "version.h"

int main(int argc, char** argv) {
  CLI::App app{"varnel: inspect, export and insert rooms of a Varnel Tales ROM image"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "varnel " VARNEL_VERSION_TEXT, "Show the version and stop");
  // -q anywhere on the line: the commands hand options they do not know to the app.
  app.add_flag("-q,--quiet", varnel::cli::Quiet(), "print no success lines (warnings and errors still show)");
  app.fallthrough();
  varnel::cli::AddInfoCommand(app);
  varnel::cli::AddCodecCommands(app);
  varnel::cli::AddDemoRomCommand(app);
  varnel::cli::AddExportCommand(app);
  varnel::cli::AddSaveCommands(app);
  varnel::cli::AddObjectsCommands(app);
  varnel::cli::AddSelfDocFlags(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version and the other flags that answer and stop
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return varnel::cli::kExitUsage;
  } catch (const std::bad_alloc&) {
    // A command that ran out of memory stops with one report; its outputs are written whole or
    // not at all (temporary files renamed only once complete).
    std::fflush(stdout);
    std::fputs("Out of Memory!!! the command stopped\n", stderr);
    return varnel::cli::kExitFailure;
  }
  return varnel::cli::ExitCode();
}
