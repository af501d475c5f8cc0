// decompress: one compressed stream of a ROM image into a file.
// compress: a file into the game's compressed stream format.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "codec/compress.h"
#include "room/read_structure.h"
#include "room/error_codes.h"
#include "fs/file_io.h"
#include "room/rom_image.h"
#include "room/text_format.h"

namespace varnel::cli {

namespace {

// Two subcommands with the same course: their options are parsed, the codec works from memory to
// memory, WriteOutput stores the result and PrintSuccess gives its size in hex. A bad capacity is
// thrown as a CLI::ValidationError, while failures met during the work go to a StderrReporter and
// set ExitCode() before an early return. AddCodecCommands only registers the commands; the work
// runs later from the callbacks, on argument structs that those callbacks keep alive.
constexpr uint32_t kMaxCapacity = 0x1000000;  // a decode buffer far beyond any structure
constexpr size_t kMaxInput = 0x10000;         // a bank: no stream of more can be inserted

struct DecompressArgs {
  std::string rom;
  std::string offset;
  std::string capacity = "0x10000";
  std::string output;
};

struct CompressArgs {
  std::string input;
  std::string output;
  bool optimal = false;
};

// The numbers are parsed before the ROM is opened, so a usage error shows up without touching the
// file.
void RunDecompress(const DecompressArgs& args) {
  uint32_t offset = ParseAddressOrThrow(args.offset, "--offset");
  uint32_t capacity = ParseHexOrThrow(args.capacity, "--capacity");
  // The upper limit also keeps the cast to int32_t for the block's size from overflowing.
  if (capacity == 0 || capacity > kMaxCapacity)
    throw CLI::ValidationError("--capacity", "'" + args.capacity + "' is not a capacity from 1 to 1000000 (hex)");

  StderrReporter reporter;
  RomImage rom;
  if (!rom.OpenForRead(args.rom)) {
    ReportError(reporter, OpenFailed, FileReportText(args.rom, rom.openStatus()));
    ExitCode() = kExitFailure;
    return;
  }
  auto state = std::make_unique<DecoderState>();
  DataBlock block(static_cast<int32_t>(capacity), 0);
  // A negative count is an error code, handed on to ReportError. Otherwise it is the full number
  // of bytes produced, which may be more than the block holds.
  int count = DecompressStructure(*state, rom, block, offset);
  if (count < 0) {
    ReportError(reporter, count, Format("stream at 0x%X", offset));
    ExitCode() = kExitFailure;
    return;
  }
  // Overflow is reported but is not a failure. With capacity 0x100 and a count of 0x180, the first
  // 0x100 bytes are written, 0x180 is printed and the exit code is still kExitOk.
  if (static_cast<uint32_t>(count) > capacity)
    ReportError(reporter, StructureTooLarge, Format("0x%X bytes kept of 0x%X", capacity, count));
  size_t kept = static_cast<uint32_t>(count) < capacity ? static_cast<size_t>(count) : capacity;
  if (!WriteOutput(args.output, block.bytes.data(), kept, reporter)) {
    ExitCode() = kExitFailure;
    return;
  }
  PrintSuccess(IsStdout(args.output), "0x%X\n", count);
  ExitCode() = kExitOk;
}

void RunCompress(const CompressArgs& args) {
  StderrReporter reporter;
  std::vector<uint8_t> input;
  // The limit is one byte above kMaxInput, so that an input that is too long can give n = 0x10001
  // and be told from one of exactly 0x10000 bytes.
  if (!ReadInput(args.input, kMaxInput + 1, input, reporter)) {
    ExitCode() = kExitFailure;
    return;
  }
  size_t n = input.size();
  if (n < 2 || n > kMaxInput) {
    reporter.ShowBox(n < 2 ? "Input must hold at least 2 bytes:" : "Input is larger than 0x10000 bytes:", args.input);
    ExitCode() = kExitFailure;
    return;
  }
  // Room for the worst case: every byte a literal, 9 bits each, plus the end.
  std::vector<uint8_t> stream(n * 9 / 8 + 16);
  auto state = MakeEncoderState();
  int size = args.optimal ? CompressStructureOptimal(*state, input.data(), static_cast<int>(n), stream.data(),
                                                     static_cast<int>(stream.size()))
                          : CompressStructure(*state, input.data(), static_cast<int>(n), stream.data(),
                                              static_cast<int>(stream.size()));
  // The buffer holds 73744 bytes for the largest input (65536 * 9 / 8 + 16). The size must be
  // checked against it before WriteOutput, which would otherwise read past the end of the stream.
  if (size <= 0 || static_cast<size_t>(size) > stream.size()) {
    ReportError(reporter, OutOfMemory, args.input);
    ExitCode() = kExitFailure;
    return;
  }
  if (!WriteOutput(args.output, stream.data(), static_cast<size_t>(size), reporter)) {
    ExitCode() = kExitFailure;
    return;
  }
  PrintSuccess(IsStdout(args.output), "0x%X\n", size);
  ExitCode() = kExitOk;
}

}  // namespace

void AddCodecCommands(CLI::App& app) {
  auto dec = std::make_shared<DecompressArgs>();
  CLI::App* d = app.add_subcommand(
      "decompress", "Decode the compressed stream at a ROM file offset; prints the number of bytes it produced (hex)");
  AddRomArgument(d, dec->rom);
  d->add_option("--offset", dec->offset, "file offset of the stream in hex (copier header included), or its SNES address (C2:0000, $C20000)")->required();
  // The default shown in the help is the initial value of the capacity member, so changing it
  // there changes both.
  d->add_option("--capacity", dec->capacity, "size of the output buffer in hex; more output is counted, not kept")
      ->capture_default_str();
  d->add_option("-o,--output", dec->output, "file for the decoded bytes (at most the capacity), - for standard output")->required();
  // The lambda's copy of the shared pointer keeps the struct alive after this function returns;
  // the options above write into its fields during parsing.
  d->callback([dec] { RunDecompress(*dec); });

  auto enc = std::make_shared<CompressArgs>();
  CLI::App* c = app.add_subcommand(
      "compress", "Compress a file (2 to 0x10000 bytes) into the game's stream format; prints the stream size (hex)");
  c->add_option("INPUT", enc->input, "file to compress, - for standard input")->required();
  c->add_option("-o,--output", enc->output, "file for the stream, - for standard output")->required();
  c->add_flag("--optimal", enc->optimal, "smallest stream (slower) instead of the game-style greedy one");
  c->callback([enc] { RunCompress(*enc); });
}

}  // namespace varnel::cli
