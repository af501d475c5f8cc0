// varnel world: every room's exits as one document, JSON for scripts or DOT for Graphviz, with
// the exits that lead nowhere marked and explained.

#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "room/rom_image.h"
#include "room/text_format.h"
#include "world/world.h"

namespace varnel::cli {

namespace {

struct WorldOptions {
  std::string rom;
  std::string out;
  std::string format;  // json, dot, or empty: from the output name
};

// "json" or "dot": --format, else the output name's extension; standard output without
// --format is JSON. Any other name is a usage error.
std::string WorldFormat(const WorldOptions& opt) {
  if (!opt.format.empty()) return opt.format;
  if (IsStdout(opt.out)) return "json";
  const size_t dot = opt.out.rfind('.');
  std::string ext = dot == std::string::npos ? "" : opt.out.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "json" || ext == "dot" || ext == "gv") return ext == "json" ? "json" : "dot";
  throw CLI::ValidationError("--output", "cannot tell the format of '" + OneLine(opt.out) +
                                             "': name it *.json or *.dot, or give --format json|dot");
}

Json WorldJson(const World& world) {
  Json rooms = Json::array();
  for (const WorldRoom& r : world.rooms) {
    Json exits = Json::array();
    for (const WorldExit& e : r.exits) {
      Json x = {{"room", e.room}, {"entrance", e.entrance}, {"broken", e.broken()}};
      if (e.broken()) x["why"] = ExitWhy(world, e);
      exits.push_back(std::move(x));
    }
    rooms.push_back({{"room", r.number}, {"loads", r.loads}, {"entrances", r.entrances}, {"exits", std::move(exits)}});
  }
  Json document = JsonDocument("varnel-world");
  document["rooms"] = std::move(rooms);
  return document;
}

// A DOT string literal's contents: quotes and backslashes escaped.
std::string DotText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string NodeId(uint32_t room) { return Format("r%X", room); }

// One node per room that loads or that an exit of a room that loads leads to; one edge per exit
// of a room that loads, labelled with its entrance. Broken exits red and dashed with their why as
// the tooltip; rooms that do not load (and numbers past the last room) grey.
std::string WorldDot(const World& world) {
  std::vector<bool> shown(0x10000, false);
  for (const WorldRoom& r : world.rooms) {
    if (!r.loads) continue;
    shown[r.number] = true;
    for (const WorldExit& e : r.exits) shown[e.room] = true;
  }
  std::string out = "digraph world {\n  node [shape=box, fontname=\"Helvetica\"];\n  edge [fontname=\"Helvetica\"];\n";
  for (uint32_t n = 0; n < shown.size(); ++n) {
    if (!shown[n]) continue;
    const WorldRoom* r = world.room(n);
    std::string attributes = Format("label=\"0x%X\"", n);
    if (!r || !r->loads) {
      const std::string why =
          r ? Format("room 0x%X does not load", n) : Format("room 0x%X is past 0x%X", n, kMaxRoomNumber);
      attributes += ", style=filled, fillcolor=\"grey80\", color=\"grey50\", fontcolor=\"grey30\", tooltip=\"" +
                    DotText(why) + "\"";
    } else {
      attributes += Format(", tooltip=\"room 0x%X: %i entrance%s, %zu exit%s\"", n, r->entrances,
                           r->entrances == 1 ? "" : "s", r->exits.size(), r->exits.size() == 1 ? "" : "s");
    }
    out += "  " + NodeId(n) + " [" + attributes + "];\n";
  }
  for (const WorldRoom& r : world.rooms) {
    if (!r.loads) continue;
    for (const WorldExit& e : r.exits) {
      out += "  " + NodeId(r.number) + " -> " + NodeId(e.room) + Format(" [label=\"%u\"", e.entrance);
      if (e.broken())
        out += ", color=\"red\", fontcolor=\"red\", style=dashed, tooltip=\"" + DotText(ExitWhy(world, e)) + "\"";
      out += "];\n";
    }
  }
  out += "}\n";
  return out;
}

void RunWorld(const WorldOptions& opt) {
  const bool json = WorldFormat(opt) == "json";
  StderrReporter reporter;
  if (!CheckOutputFolder(opt.out, reporter)) {
    ExitCode() = kExitFailure;
    return;
  }
  RomImage rom;
  const ImageCheck check = rom.OpenImage(opt.rom);
  if (check != ImageCheck::Ok) {
    ReportImageProblem(reporter, check, rom);
    ExitCode() = kExitFailure;
    return;
  }
  const World world = ScanWorld(rom);
  const std::string text = json ? JsonText(WorldJson(world)) : WorldDot(world);
  if (!WriteOutput(opt.out, reinterpret_cast<const uint8_t*>(text.data()), text.size(), reporter)) {
    ExitCode() = kExitFailure;
    return;
  }
  int loading = 0, exits = 0;
  for (const WorldRoom& r : world.rooms) {
    loading += r.loads;
    exits += static_cast<int>(r.exits.size());
  }
  PrintSuccess(IsStdout(opt.out), "%s: %i rooms load, %i exits, %i broken\n", IsStdout(opt.out) ? "-" : opt.out.c_str(),
               loading, exits, world.brokenExits());
  ExitCode() = kExitOk;
}

}  // namespace

void AddWorldCommand(CLI::App& app) {
  auto opt = std::make_shared<WorldOptions>();
  CLI::App* cmd = app.add_subcommand(
      "world", "Every room's entrances and exits as one document (JSON or Graphviz DOT), broken exits marked");
  cmd->add_option("rom", opt->rom, "ROM image (*.smc, with its 512-byte copier header, or *.sfc)")->required();
  cmd->add_option("-o,--output", opt->out,
                  "output file (*.json or *.dot), - for standard output (JSON unless --format)")
      ->required();
  cmd->add_option("--format", opt->format, "json or dot, whatever the name")->check(CLI::IsMember({"json", "dot"}));
  cmd->callback([opt] { RunWorld(*opt); });
}

}  // namespace varnel::cli
