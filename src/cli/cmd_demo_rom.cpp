// demo-rom: writes the sample ROM image.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "demo/demo_rom.h"
#include "fs/file_io.h"
#include "fs/output_file.h"

namespace varnel::cli {

namespace {

// Builds the sample ROM in memory and hands it to WriteOutputFile, turning each outcome into a
// message and an exit code. The output folder is checked first, so a bad path is refused before
// the image is built. AddDemoRomCommand registers the command, whose callback shares ownership of
// the output name.
void RunDemoRom(const std::string& output) {
  StderrReporter reporter;
  if (!CheckOutputFolder(output, reporter)) {
    ExitCode() = kExitFailure;
    return;
  }
  std::vector<uint8_t> image = demo::BuildDemoRom();
  // An empty image is the builder's sign of failure.
  if (image.empty()) {
    reporter.ShowBox("Couldn't build the sample ROM: ", "out of memory");
    ExitCode() = kExitFailure;
    return;
  }
  // Written beside the target and renamed over it once complete, so a failed write never
  // leaves half an image behind.
  switch (FileStatus s = WriteOutputFile(output, image.data(), image.size())) {
    // Only this case returns; the others show their message and break to the shared failure code
    // below the switch.
    case FileStatus::Ok:
      PrintSuccess(NamesStdout(output), "%s: sample ROM, 0x%zX bytes\n", output.c_str(), image.size());
      ExitCode() = kExitOk;
      return;
    case FileStatus::WriteFailed:
      reporter.ShowBox("Couldn't write file: ", FileReportText(output, s));
      break;
    case FileStatus::NotRegular:
      reporter.ShowBox("Couldn't create file: ", output + " (" + FileStatusText(s) + ")");
      break;
    default:
      reporter.ShowBox("Couldn't create file: ", output);
      break;
  }
  ExitCode() = kExitFailure;
}

}  // namespace

void AddDemoRomCommand(CLI::App& app) {
  auto output = std::make_shared<std::string>();
  CLI::App* c = app.add_subcommand(
      "demo-rom", "Write a sample ROM image (4 MiB + 512-byte copier header) with six hand-laid rooms");
  c->add_option("OUT", *output, "file to write (.smc); an existing file is replaced")->required();
  // Capturing the pointer by value keeps the string alive until parsing has filled it and the
  // callback runs.
  c->callback([output] { RunDemoRom(*output); });
}

}  // namespace varnel::cli
