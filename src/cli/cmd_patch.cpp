// patch create/apply/info: a hack published as a BPS or IPS patch of the ROM without its
// copier header, and such a patch applied to an image of either form.

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "patch/crc32.h"
#include "patch/patch_files.h"
#include "patch/patch_formats.h"
#include "patch/patch_image.h"
#include "fs/file_io.h"
#include "room/text_format.h"
#include "version.h"

namespace varnel::cli {

namespace {

// A patch file past this is no patch of an image.
constexpr size_t kMaxImageFile = kMaxPatchImageFile;
// Twice the largest target, because a patch can be larger than the image it makes: a BPS patch
// that carries the whole target as literal data adds its commands and checksums on top.
constexpr size_t kMaxPatchFile = 2 * kMaxPatchTarget;

// The format stays empty unless --format is given, and FormatOf then goes by the output's name.
struct CreateArgs {
  std::string original, modified, output, format;
};
// The output is empty when -o is not given, which RunApply allows only together with --in-place or
// --dry-run.
struct ApplyArgs {
  std::string original, patch, output;
  bool dryRun = false, inPlace = false;
};
struct InfoArgs {
  std::string patch;
  bool json = false;
};

// The metadata of the patches we make: a small JSON naming the tool.
std::string Metadata() { return PatchMetadata("varnel " VARNEL_VERSION_TEXT); }

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char can hold for bytes above 0x7F.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An explicit --format wins over the output's name, so a patch can be written under any name or to
// standard output. It is lowered first because the option accepts either case.
PatchFormat FormatOf(const CreateArgs& args) {
  const std::string f = Lower(args.format);
  if (f == "bps") return PatchFormat::Bps;
  if (f == "ips") return PatchFormat::Ips;
  // PatchFormatForName returns some format for any name, so its result counts only when this flag
  // comes back true.
  bool known = false;
  const PatchFormat byName = PatchFormatForName(args.output, &known);
  if (known) return byName;
  throw CLI::ValidationError("--output", "cannot tell the format of '" + OneLine(args.output) +
                                             "': name it *.bps or *.ips, or give --format bps|ips");
}

// The whole file, at most `limit` bytes; false after printing why.
bool ReadWhole(const char* command, const std::string& path, size_t limit, const char* what, PatchBytes& bytes) {
  // Asking for one byte past the limit separates a file of exactly the limit, which passes, from a
  // larger one, which is refused below.
  const FileStatus st = ReadRegularFile(path, limit + 1, bytes);
  if (st != FileStatus::Ok) {
    PrintError(command, "Couldn't open file: " + OneLine(FileReportText(path, st)));
    return false;
  }
  if (bytes.size() > limit) {
    PrintError(command, Format("%s: larger than %zu bytes, not %s", OneLine(path).c_str(), limit, what));
    return false;
  }
  return true;
}

// True when both name one existing file.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // Compares the files themselves and not the spelling, so a relative path or a hard link to the
  // same file is recognised. An output that does not exist yet yields false, and the error code
  // overload keeps that from throwing.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Pads to eight digits, the usual form of a CRC32: 0x1A2B gives 00001A2B.
std::string Hex32(uint32_t v) { return Format("%08X", v); }

void RunCreate(const CreateArgs& args) {
  const char* command = "patch create";
  // Settled before anything is read, since a name of unknown format throws a usage error.
  const PatchFormat format = FormatOf(args);
  ExitCode() = kExitFailure;
  // Writing the patch over one of its own images would destroy that image. Standard output is no
  // file, so it skips the comparison.
  if (!IsStdout(args.output) && (SameFile(args.output, args.original) || SameFile(args.output, args.modified))) {
    PrintError(command, OneLine(args.output) + ": is one of the images; the patch goes to a file of its own");
    return;
  }
  StderrReporter reporter;
  if (!CheckOutputFolder(args.output, reporter)) return;
  PatchImage source, target;
  std::string error;
  PatchBytes patch;
  // The second image is read only if the first succeeded, so the error text belongs to the image
  // that failed.
  bool made = ReadPatchImage(args.original, source, error) && ReadPatchImage(args.modified, target, error);
  // Only the IPS branch can fail, and it replaces the flag with its own result. Only the BPS patch
  // is given metadata.
  if (made && format == PatchFormat::Bps) patch = CreateBps(source.rom, target.rom, Metadata());
  else if (made) made = CreateIps(source.rom, target.rom, patch, error);
  if (!made) {
    PrintError(command, OneLine(error));
    return;
  }
  if (!WriteOutput(args.output, patch.data(), patch.size(), reporter)) return;
  // Sizes and checksums are those of the ROM without its copier header: an image file of 4194816
  // bytes with a 512-byte header counts as 4194304 bytes.
  PrintSuccess(IsStdout(args.output), "%s patch of %zu bytes written: %s (original %zu bytes, CRC32 %s; modified %zu bytes, CRC32 %s)\n",
               format == PatchFormat::Bps ? "BPS" : "IPS", patch.size(), OneLine(args.output).c_str(),
               source.rom.size(), Hex32(Crc32(source.rom.data(), source.rom.size())).c_str(), target.rom.size(),
               Hex32(Crc32(target.rom.data(), target.rom.size())).c_str());
  ExitCode() = kExitOk;
}

void RunApply(const ApplyArgs& args) {
  const char* command = "patch apply";
  ExitCode() = kExitFailure;
  // The two sides are equal when both -o and --in-place are given or when neither is, and both
  // cases are refused. With -o alone it is false against true and the command goes on. A dry run
  // writes nothing, so it needs neither.
  if (args.inPlace == !args.output.empty() && !args.dryRun)
    throw CLI::ValidationError("--output", "give -o OUTPUT, or --in-place to change ORIGINAL itself");
  const std::string output = args.inPlace ? args.original : args.output;
  // An output that is one of the inputs is refused, since it would replace the original or the
  // patch. Only --in-place may overwrite the original.
  if (!args.inPlace && !args.dryRun && !output.empty()) {
    if (SameFile(output, args.original)) {
      PrintError(command, OneLine(output) + ": is the original; give --in-place to change it");
      return;
    }
    if (SameFile(output, args.patch)) {
      PrintError(command, OneLine(output) + ": is the patch; write the result to a file of its own");
      return;
    }
  }
  StderrReporter reporter;
  // A dry run may have no output at all, so there is no folder to check.
  if (!args.dryRun && !CheckOutputFolder(output, reporter)) return;
  PatchBytes file, patch;
  // Both files are read whole before anything is written, which is what lets --in-place write the
  // result to the path it was read from.
  if (!ReadWhole(command, args.original, kMaxImageFile, "an image", file) ||
      !ReadWhole(command, args.patch, kMaxPatchFile, "a patch", patch))
    return;
  // The file's bytes are moved into the split image, so the file variable must not be used after
  // this. The patch is applied to the ROM part alone, as patches are made without the copier
  // header.
  const PatchImage original = SplitCopierHeader(std::move(file));
  PatchBytes rom;
  std::string error;
  if (!ApplyPatch(patch, original.rom, rom, error)) {
    PrintError(command, OneLine(args.patch) + ": " + error);
    return;
  }
  // Brings the patched ROM back to the original's form, with the copier header in front if the
  // original had one.
  const PatchBytes result = InFormOf(original, rom);
  const char* form = original.copierHeader.empty() ? "without" : "with";
  // The patch has really been applied in memory by now, so a dry run meets the same patch errors
  // as a real one. The checksum covers the bare ROM and is therefore the same for an image with or
  // without the header.
  if (args.dryRun) {
    PrintSuccess(false, "the patch applies: %zu bytes (%s the copier header), CRC32 of the ROM %s; dry run: nothing written\n",
                 result.size(), form, Hex32(Crc32(rom.data(), rom.size())).c_str());
    ExitCode() = kExitOk;
    return;
  }
  if (!WriteOutput(output, result.data(), result.size(), reporter)) return;
  PrintSuccess(IsStdout(output), "patched image written: %s, %zu bytes (%s the copier header)\n", OneLine(output).c_str(),
               result.size(), form);
  ExitCode() = kExitOk;
}

void RunInfo(const InfoArgs& args) {
  const char* command = "patch info";
  ExitCode() = kExitFailure;
  PatchBytes patch;
  if (!ReadWhole(command, args.patch, kMaxPatchFile, "a patch", patch)) return;
  PatchFormat format{};
  // The format is told by the first bytes of the file, not by its name.
  if (!DetectPatchFormat(patch, format)) {
    PrintError(command, OneLine(args.patch) + ": not a patch: it starts with neither \"BPS1\" nor \"PATCH\"");
    return;
  }
  Json j = JsonDocument("varnel-patch-info");
  j["patchFormat"] = format == PatchFormat::Bps ? "bps" : "ips";
  j["patchSize"] = patch.size();
  std::string error;
  bool valid;
  std::string text = Format("%s patch, %zu bytes\n", format == PatchFormat::Bps ? "BPS" : "IPS", patch.size());
  if (format == PatchFormat::Bps) {
    BpsInfo info;
    // An invalid patch does not stop the command here. The fields are still printed, and the
    // problem is added below.
    valid = ReadBpsInfo(patch, info, error);
    j["sourceSize"] = info.sourceSize;
    j["targetSize"] = info.targetSize;
    j["sourceCrc32"] = Hex32(info.sourceCrc);
    j["targetCrc32"] = Hex32(info.targetCrc);
    j["patchCrc32"] = Hex32(info.patchCrc);
    j["metadata"] = info.metadata;
    // In the order of the BPS action codes 0 to 3, by which the counts and byte totals are
    // indexed, so the names must not be reordered.
    static const char* const kinds[4] = {"sourceRead", "targetRead", "sourceCopy", "targetCopy"};
    Json actions = Json::object();
    for (int k = 0; k < 4; ++k) actions[kinds[k]] = {{"count", info.actions[k]}, {"bytes", info.bytes[k]}};
    j["actions"] = actions;
    text += Format("original: %llu bytes, CRC32 %s\nmodified: %llu bytes, CRC32 %s\npatch CRC32: %s\nmetadata: %s\n",
                   static_cast<unsigned long long>(info.sourceSize), Hex32(info.sourceCrc).c_str(),
                   static_cast<unsigned long long>(info.targetSize), Hex32(info.targetCrc).c_str(),
                   Hex32(info.patchCrc).c_str(), OneLine(info.metadata).c_str());
    for (int k = 0; k < 4; ++k)
      text += Format("%s: %llu actions, %llu bytes\n", kinds[k], static_cast<unsigned long long>(info.actions[k]),
                     static_cast<unsigned long long>(info.bytes[k]));
  } else {
    IpsInfo info;
    valid = ReadIpsInfo(patch, info, error);
    j["records"] = info.records;
    j["rleRecords"] = info.rleRecords;
    j["end"] = info.end;
    // The key is present only when the patch cuts the result, so its absence means no cut and is
    // not the same as a size of 0.
    if (info.truncates) j["truncateSize"] = info.truncateSize;
    text += Format("%llu records (%llu RLE), writing up to offset 0x%llX\n",
                   static_cast<unsigned long long>(info.records), static_cast<unsigned long long>(info.rleRecords),
                   static_cast<unsigned long long>(info.end));
    if (info.truncates)
      text += Format("the result is cut to 0x%llX bytes\n", static_cast<unsigned long long>(info.truncateSize));
  }
  j["valid"] = valid;
  if (!valid) j["problem"] = error;
  if (args.json) PrintJson(j);
  else std::fputs(text.c_str(), stdout);
  // The description has gone to standard output by now. An invalid patch therefore yields both its
  // details and an error, and the exit code stays at failure.
  if (!valid) {
    PrintError(command, OneLine(args.patch) + ": " + error);
    return;
  }
  ExitCode() = kExitOk;
}

}  // namespace

void AddPatchCommands(CLI::App& app) {
  CLI::App* patch = app.add_subcommand("patch", "Publish a hack as a BPS or IPS patch, and apply one");
  patch->require_subcommand(1);

  // Each callback copies its shared pointer, so the bound fields outlive this function and are
  // there when CLI11 parses the command line.
  auto c = std::make_shared<CreateArgs>();
  CLI::App* create = patch->add_subcommand(
      "create", "Write the patch that turns ORIGINAL into MODIFIED (both without their copier headers)");
  create->add_option("ORIGINAL", c->original, "the image the patch is applied to (with or without the 512-byte header)")
      ->required();
  create->add_option("MODIFIED", c->modified, "the hacked image")->required();
  create->add_option("-o,--output", c->output, "patch to write: *.bps or *.ips, - for standard output")->required();
  create->add_option("--format", c->format, "bps or ips (default: from the output's name)")
      ->check(CLI::IsMember({"bps", "ips"}, CLI::ignore_case));
  create->callback([c] { RunCreate(*c); });

  auto a = std::make_shared<ApplyArgs>();
  CLI::App* apply = patch->add_subcommand(
      "apply", "Apply a BPS or IPS patch to ORIGINAL; OUTPUT keeps ORIGINAL's form (with or without the header)");
  apply->add_option("ORIGINAL", a->original, "the image the patch was made for")->required();
  apply->add_option("PATCH", a->patch, "BPS or IPS patch")->required();
  // Not marked as required, because --in-place and --dry-run work without it. RunApply checks the
  // combination instead.
  apply->add_option("-o,--output", a->output, "image to write (never ORIGINAL itself; see --in-place)");
  apply->add_flag("--in-place", a->inPlace, "replace ORIGINAL with the patched image");
  apply->add_flag("--dry-run", a->dryRun, "check that the patch applies; write nothing");
  apply->callback([a] { RunApply(*a); });

  auto i = std::make_shared<InfoArgs>();
  CLI::App* info = patch->add_subcommand("info", "Print a patch's format, sizes, CRC32s and metadata");
  info->add_option("PATCH", i->patch, "BPS or IPS patch")->required();
  info->add_flag("--json", i->json, "print one varnel-patch-info JSON object");
  info->callback([i] { RunInfo(*i); });
}

}  // namespace varnel::cli
