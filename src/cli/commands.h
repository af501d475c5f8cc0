#pragma once
// The varnel tool's commands; each file adds one or two to the app.

#include <CLI/CLI.hpp>

namespace varnel::cli {

void AddInfoCommand(CLI::App& app);
void AddCodecCommands(CLI::App& app);    // decompress, compress
void AddDemoRomCommand(CLI::App& app);
void AddExportCommand(CLI::App& app);
void AddSaveCommands(CLI::App& app);     // save-map, insert
void AddObjectsCommands(CLI::App& app);  // objects export, objects import
void AddImportCommand(CLI::App& app);    // import of a Tiled map
void AddGraphicsCommands(CLI::App& app); // graphics export/import, palette export/import
void AddPatchCommands(CLI::App& app);    // patch create, apply, info
void AddWorldCommand(CLI::App& app);
// --man-page, --bash-completion, --zsh-completion and --fish-completion (hidden), from the
// commands added before: call it last.
void AddSelfDocFlags(CLI::App& app);
// -q, -v and --pretty, taken anywhere on the line.
void AddOutputFlags(CLI::App& app);
// Prints a usage error as one "varnel: " line (an unknown command or option with the closest
// one) and returns kExitUsage.
int ReportUsageError(CLI::App& app, const CLI::ParseError& error);

// VARNEL_TEST_KILL_AT_STEP (the tool's tests only): see test_hooks.cpp.
void InstallTestHooks();

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace varnel::cli

namespace varnel::cli {
// The exit code the selected command set (commands run as CLI11 callbacks).
int& ExitCode();
// -q: success lines and success boxes are not printed; warnings and errors always are.
bool& Quiet();
// A success line on stdout (or stderr when stdout carries the data), unless -q.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void PrintSuccess(bool toStderr, const char* format, ...);
}  // namespace varnel::cli
