/*
 * Answers questions about a whole ROM image: which byte ranges are in use and whether its checksum
 * is right. RunImageInfo opens the image, gathers the facts asked for into one JSON object and
 * prints from it as text or as JSON documents, so both forms show the same values. The outcome
 * goes into ExitCode(), not a return value.
 */
#include "cli/image_info.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "room/checksum.h"
#include "room/rom_image.h"
#include "room/used_map.h"

namespace varnel::cli {

namespace {

// The text output of RunImageInfo reads these keys back, so a renamed key has to change there too.
Json UsedJson(const UsedMap& used) {
  Json ranges = Json::array();
  for (const UsedRange& r : used.ranges())
    ranges.push_back({{"begin", r.begin},
                      {"end", r.end},
                      {"kind", UsedKindName(r.kind)},
                      {"number", r.number},
                      {"room", r.room},
                      {"what", DescribeUsed(r)}});
  return {{"usedBytes", used.UsedBytes()}, {"ranges", ranges}};
}

// Here "complement" is the value stored in the image, not one computed from its bytes.
Json ChecksumJson(const RomChecksum& c) {
  return {{"stored", c.stored}, {"complement", c.storedComplement}, {"computed", c.computed}, {"right", c.right()}};
}

}  // namespace

void RunImageInfo(const std::string& romPath, bool used, bool checksum, bool json) {
  StderrReporter reporter;
  RomImage rom;
  ImageCheck check = rom.OpenImage(romPath);
  if (check != ImageCheck::Ok) {
    ReportImageProblem(reporter, check, rom);
    ExitCode() = kExitFailure;
    return;
  }
  Json j;
  j["image"] = romPath;
  j["headerless"] = rom.headerless();
  // Each fact is worked out only when asked for, and the printing below may read a key only under
  // the same condition.
  if (used) j["used"] = UsedJson(BuildUsedMap(rom));
  if (checksum) j["checksum"] = ChecksumJson(ReadChecksum(rom));

  if (json) {
    // One document for each question asked, each in its own format: --used, then --checksum.
    for (const char* key : {"used", "checksum"}) {
      // With neither question asked, no document is printed.
      if (!j.contains(key)) continue;
      Json doc = JsonDocument(std::string(key) == "used" ? "varnel-used" : "varnel-checksum");
      doc["image"] = romPath;
      doc["headerless"] = rom.headerless();
      doc[key] = j[key];
      PrintJson(doc);
    }
  } else {
    std::printf("%s: %s\n", romPath.c_str(), rom.headerless() ? "no copier header" : "with copier header");
    if (used) {
      const Json& u = j["used"];
      std::printf("Used: 0x%llX bytes in %zu ranges (file offsets with the copier header, [begin, end))\n",
                  u["usedBytes"].get<unsigned long long>(), u["ranges"].size());
      // The end is exclusive, so the size column is end minus begin: 000200-000210 shows 10.
      for (const Json& r : u["ranges"])
        std::printf("  %06X-%06X  %6X  %s\n", r["begin"].get<uint32_t>(), r["end"].get<uint32_t>(),
                    r["end"].get<uint32_t>() - r["begin"].get<uint32_t>(), r["what"].get<std::string>().c_str());
    }
    if (checksum) {
      const Json& c = j["checksum"];
      std::printf("Checksum %04X, complement %04X: ", c["stored"].get<unsigned>(), c["complement"].get<unsigned>());
      if (c["right"].get<bool>())
        std::printf("right\n");
      else
        std::printf("wrong (the image's bytes sum to %04X)\n", c["computed"].get<unsigned>());
    }
  }
  // A wrong checksum still ends here with success; failure means that the image could not be
  // opened.
  ExitCode() = kExitOk;
}

}  // namespace varnel::cli
