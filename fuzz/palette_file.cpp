// Fuzzes the palette file reader (GIMP and JASC-PAL) on arbitrary text. A file that is read
// gives 128 colours of 24 bits, and writing them back in either kind reads back the same.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "sheets/palette_file.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

std::vector<Bytes> MakeSeeds() {
  PaletteColourSet colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint32_t>(i * 0x020305);
  std::vector<Bytes> seeds;
  for (PaletteFileKind kind : {PaletteFileKind::Gimp, PaletteFileKind::Jasc}) {
    const std::string text = WritePaletteFile(kind, colours, "seed");
    seeds.emplace_back(text.begin(), text.end());
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxPaletteFileSize) return 0;
  PaletteColourSet colours{};
  std::string error;
  const bool read = ReadPaletteFile(std::string(reinterpret_cast<const char*>(data), size), colours, error);
  FUZZ_CHECK(read == error.empty());
  if (!read) return 0;
  for (uint32_t c : colours) FUZZ_CHECK(c <= 0xFFFFFF);
  for (PaletteFileKind kind : {PaletteFileKind::Gimp, PaletteFileKind::Jasc}) {
    PaletteColourSet back{};
    FUZZ_CHECK(ReadPaletteFile(WritePaletteFile(kind, colours, "x"), back, error));
    FUZZ_CHECK(back == colours);
  }
  return 0;
}
