// varnel info: what the editor sees when it opens a room: where its structures live, what the
// loader made of them, the object records of the header and the boxes the user would get.

#include <array>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/image_info.h"
#include "cli/objects_json.h"
#include "cli/output.h"
#include "cli/room_batch.h"
#include "editing/room_objects.h"
#include "objects/object_records.h"
#include "room/room_header.h"
#include "room/text_format.h"

namespace varnel::cli {

namespace {

// Used both for rooms that loaded and for rooms that failed, so a reader of the JSON finds the
// same format name on every line.
constexpr const char* kInfoFormat = "varnel-info";

// Holds two kinds of request: a room or list of rooms, or facts about the whole image through
// --used and --checksum. RunInfo refuses a mix of the two.
struct InfoOptions {
  std::string rom;
  std::string room;
  bool json = false;
  bool used = false;
  bool checksum = false;
  int jobs = 0;
};

// Builds the one document behind both outputs: --json prints it, and TextOf reads its keys back to
// make the text. A key renamed here must be renamed there too, since looking up a missing key in a
// const Json is undefined.
Json Describe(const RoomData& room, const std::array<int32_t, 7>& lengths, const std::vector<ShownBox>& boxes) {
  const RoomSource& s = room.source;
  Json j = JsonDocument(kInfoFormat);
  j["roomNumber"] = s.roomNumber;
  j["ok"] = true;
  j["headerAddress"] = s.headerAddress;
  j["mapAddress"] = s.mapAddress;
  j["map32Address"] = s.map32Address;
  j["map16Number"] = s.map16Number;
  j["map16Address"] = s.map16Address;
  j["mapDirAddress"] = s.mapDirAddress;
  j["gfxNumber"] = s.gfxNumber;
  j["gfxAddress"] = s.gfxAddress;
  j["paletteNumber"] = s.paletteNumber;
  j["paletteAddress"] = s.paletteAddress;
  j["backgroundAddress"] = s.backgroundAddress;
  j["backgroundSelector"] = s.backgroundSelector;
  j["headerLength"] = room.header.length;
  // The array has bare positions without names, and this list is what pairs them with structures.
  // If the loader's order changed, the lengths would be mislabelled without any error.
  j["lengths"] = {{"gfx", lengths[0]},        {"map16", lengths[1]},  {"map32", lengths[2]},
                  {"map", lengths[3]},        {"background", lengths[4]}, {"mapDir", lengths[5]},
                  {"palette", lengths[6]}};
  // Differs from the map32 entry in the lengths above: that one is the length as loaded, this one
  // the length after compaction, and TextOf labels them so.
  j["map32Length"] = room.map32.length;

  // Adds the object lists. The entrances, exits, events and chests that TextOf walks through come
  // from here.
  PutEditedLists(j, ReadRoomObjects(room));

  j["reports"] = BoxesJson(boxes);
  return j;
}

// The cast makes the argument match %llX on platforms where uint64_t is another type. The value
// 447 gives 0x1BF.
std::string Hex(uint64_t v) { return Format("0x%llX", static_cast<unsigned long long>(v)); }

std::string TextOf(const Json& j) {
  std::string out;
  out += Format("Room %s\n", Hex(j["roomNumber"].get<uint32_t>()).c_str());
  const char* addresses[] = {"headerAddress", "mapAddress",     "map32Address",     "map16Number",
                             "map16Address",  "mapDirAddress",  "gfxNumber",        "gfxAddress",
                             "paletteNumber", "paletteAddress", "backgroundAddress", "backgroundSelector",
                             "headerLength"};
  for (const char* key : addresses) {
    const uint32_t v = j[key].get<uint32_t>();
    // Addresses also in the form ROM hackers use: the SNES address beside the file offset.
    const bool address = std::string(key).find("Address") != std::string::npos;
    // Only keys that contain "Address" get the SNES form, so mapAddress has it while map16Number
    // and headerLength do not. The temporary string lives until the end of the statement, which
    // keeps its c_str() valid during Format.
    out += Format("  %-19s %s%s\n", key, Hex(v).c_str(), address ? (" (" + SnesForm(v) + ")").c_str() : "");
  }
  out += Format("Loaded lengths (before truncation):\n");
  for (const auto& [name, value] : j["lengths"].items()) {
    int v = value.get<int>();
    // A negative length is printed in decimal, so -1 reads as -1 and not as 0xFFFFFFFF, while 512
    // reads as 0x200.
    out += Format("  %-19s %s\n", name.c_str(), v < 0 ? std::to_string(v).c_str() : Hex(static_cast<uint32_t>(v)).c_str());
  }
  out += Format("Map_32 length after compaction: %s\n", Hex(j["map32Length"].get<uint32_t>()).c_str());

  out += Format("Entrances: %zu\n", j["entrances"].size());
  // The counter starts again at 0 for each list, so the printed number is the record's position in
  // its own list.
  int i = 0;
  for (const Json& e : j["entrances"]) {
    // Each of these keys holds a pair, an array of x and y, which is printed as "(x, y)".
    auto p = [&](const char* k) { return Format("(%d, %d)", e[k][0].get<int>(), e[k][1].get<int>()); };
    out += Format("  %d: screen start %s, character start %s, scroll min %s, scroll max %s\n", i++,
                p("screenStart").c_str(), p("characterStart").c_str(), p("scrollMin").c_str(), p("scrollMax").c_str());
  }
  out += Format("Exits: %zu\n", j["exits"].size());
  i = 0;
  for (const Json& e : j["exits"])
    out += Format("  %d: at (%d, %d), %d x %d, to room 0x%X entrance %d, direction %d\n", i++, e["x"].get<int>(),
                e["y"].get<int>(), e["width"].get<int>(), e["height"].get<int>(), e["room"].get<int>(),
                e["entrance"].get<int>(), e["direction"].get<int>());
  out += Format("Events: %zu\n", j["events"].size());
  i = 0;
  for (const Json& e : j["events"])
    out += Format("  %d: at (%d, %d), %d x %d, ok to run 0x%X, id 0x%X\n", i++, e["x"].get<int>(), e["y"].get<int>(),
                e["width"].get<int>(), e["height"].get<int>(), e["okToRun"].get<int>(), e["id"].get<int>());
  out += Format("Chests: %zu\n", j["chests"].size());
  i = 0;
  for (const Json& c : j["chests"])
    out += Format("  %d: at (%d, %d), visibility %d, unique id 0x%X, text index 0x%X, text index 2 0x%X\n", i++,
                c["x"].get<int>(), c["y"].get<int>(), c["visibility"].get<int>(), c["uniqueId"].get<int>(),
                c["textIndex"].get<int>(), c["textIndex2"].get<int>());
  out += Format("Reports: %zu\n", j["reports"].size());
  for (const Json& r : j["reports"])
    out += Format("  %s | %s\n", r["caption"].get<std::string>().c_str(), r["text"].get<std::string>().c_str());
  return out;
}

void RunInfo(const InfoOptions& opt) {
  // These two flags describe the image, so no room is opened for them. A room given as well is
  // refused instead of being silently ignored.
  if (opt.used || opt.checksum) {
    if (!opt.room.empty())
      throw CLI::ValidationError("--room", "--used and --checksum describe the whole image, not a room");
    RunImageInfo(opt.rom, opt.used, opt.checksum, opt.json);
    return;
  }
  if (opt.room.empty()) throw CLI::ValidationError("--room", "give --room, --used or --checksum");
  const std::vector<uint32_t> rooms = ParseRoomListOrThrow(opt.room, "info");
  // Several rooms may be worked on at once. Each callback therefore adds to the output of its own
  // room and prints nothing itself, which keeps the text of different rooms from mixing.
  if (rooms.size() > 1) {
    // JSON Lines: one object per room, each as for that room alone.
    bool ok = RunRoomsOf(
        opt.rom, rooms, opt.jobs,
        [&](uint32_t, RoomDocument& document, BufferReporter& reporter, RoomOutput& output) {
          Json j = Describe(document.room(), document.loadedLengths(), reporter.boxes);
          output.out += opt.json ? JsonText(j) : TextOf(j);
        },
        [&](uint32_t number, BufferReporter& reporter, RoomOutput& output) {
          // Without --json a failed room adds nothing to the output. With it the room still gets
          // its line, so the lines match the rooms asked for.
          if (opt.json) output.out += JsonText(FailedRoomJson(kInfoFormat, number, reporter.boxes));
        });
    ExitCode() = ok ? kExitOk : kExitFailure;
    return;
  }
  const uint32_t number = rooms[0];
  RoomDocument document;
  ViewState view;
  StderrReporter reporter;
  TerminalStatus status;
  if (!document.OpenFromRom(view, opt.rom, number, reporter, status)) {
    // A failed load still prints a document with --json, holding the boxes that explain the
    // failure.
    if (opt.json) PrintJson(FailedRoomJson(kInfoFormat, number, reporter.boxes));
    ExitCode() = kExitFailure;
    return;
  }

  // Called after the load, so the reporter already holds every box that opening the room produced.
  Json j = Describe(document.room(), document.loadedLengths(), reporter.boxes);
  if (opt.json)
    PrintJson(j);
  else
    std::fputs(TextOf(j).c_str(), stdout);
  ExitCode() = kExitOk;
}

}  // namespace

void AddInfoCommand(CLI::App& app) {
  auto opt = std::make_shared<InfoOptions>();
  CLI::App* cmd = app.add_subcommand("info", "Load a room as the editor does and describe it");
  AddRomArgument(cmd, opt->rom);
  // Not marked as required, because --used and --checksum work without a room; RunInfo checks the
  // combination. The last argument is true here and for the objects export, the two commands that
  // parse a list of rooms.
  AddRoomOption(cmd, opt->room, true);
  cmd->add_flag("--used", opt->used, "list the byte ranges the image uses, and which room and structure use each");
  cmd->add_flag("--checksum", opt->checksum, "say whether the internal checksum and its complement are right");
  cmd->add_flag("--json", opt->json, "print a varnel-info JSON document (varnel-used, varnel-checksum) per line instead of text");
  cmd->add_option("-j,--jobs", opt->jobs, "rooms worked on at once (default: one per core)");
  cmd->callback([opt] { RunInfo(*opt); });
}

}  // namespace varnel::cli
