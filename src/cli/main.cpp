// varnel: inspect, export and insert rooms of a Varnel Tales ROM without a window.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <new>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "room/error_codes.h"
#include "room/reporter.h"
#include "version.h"

int main(int argc, char** argv) {
  varnel::cli::InstallTestHooks();
  CLI::App app{"varnel: inspect, export and insert rooms of a Varnel Tales ROM image"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "varnel " VARNEL_VERSION_TEXT, "Show the version and stop");
  varnel::cli::AddOutputFlags(app);  // -q, -v, --pretty
  varnel::cli::AddInfoCommand(app);
  varnel::cli::AddCodecCommands(app);
  varnel::cli::AddDemoRomCommand(app);
  varnel::cli::AddExportCommand(app);
  varnel::cli::AddSaveCommands(app);
  varnel::cli::AddObjectsCommands(app);
  varnel::cli::AddImportCommand(app);
  varnel::cli::AddGraphicsCommands(app);
  varnel::cli::AddPatchCommands(app);
  varnel::cli::AddWorldCommand(app);
  varnel::cli::AddSelfDocFlags(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version and the other flags that answer and stop
    const int code = app.exit(e);
    return varnel::cli::FinishStdout() ? code : varnel::cli::kExitFailure;
  } catch (const CLI::ParseError& e) {
    return varnel::cli::ReportUsageError(app, e);
  } catch (const std::bad_alloc&) {
    // A command that ran out of memory stops with one report; its files are written whole or
    // not at all (renamed into place only once complete).
    std::fputs(varnel::cli::ErrorLine(std::string(varnel::ErrorCaption(varnel::OutOfMemory)) + " the command stopped").c_str(),
               stderr);
    varnel::cli::FinishStdout();
    return varnel::cli::kExitFailure;
  }
  // Everything written to standard output must have arrived: a lost byte fails the run.
  if (!varnel::cli::FinishStdout()) return varnel::cli::kExitFailure;
  return varnel::cli::ExitCode();
}
