// Fuzzes the tile sheet reader (libpng with its limits) on arbitrary bytes, in memory.
//
// Input: the first byte picks the palette row's colours (bit 0: two equal colours in the row),
// the rest is the file. A sheet that is read gives 1024 tiles of indices 0 to 15; anything else
// is refused with a reason.

#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "editing/room_document.h"
#include "fuzz_support.h"
#include "room/rom_image.h"
#include "sheets/tile_sheet.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

RowPalette Row(uint8_t flags) {
  RowPalette row{};
  for (size_t i = 0; i < 16; ++i) row[i] = static_cast<uint32_t>(0x100800 * i + 0x18);
  if (flags & 1) row[7] = row[2];
  return row;
}

std::vector<Bytes> MakeSeeds() {
  // The sample ROM's room 3 exported in two rows, behind the flags byte.
  RoomDocument doc;
  RomImage rom;
  rom.OpenFromBytes(demo::BuildDemoRom());
  ViewState view;
  RecordingReporter reporter;
  NullStatus status;
  std::vector<Bytes> seeds;
  if (doc.OpenFromImage(view, rom, "sample.smc", 3, reporter, status) != 1) return seeds;
  for (int row : {1, 2}) {
    Bytes png;
    if (!EncodeTileSheet(doc.room(), PaletteRow(doc.room(), row), png)) continue;
    png.insert(png.begin(), 0);
    seeds.push_back(png);
  }
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> pixels;
  std::string error;
  const bool read = DecodeTileSheet(data + 1, size - 1, Row(data[0]), 1, pixels, error);
  FUZZ_CHECK(read == error.empty());
  if (read) {
    FUZZ_CHECK(pixels.size() == static_cast<size_t>(kTileCount) * 64);
    for (uint8_t v : pixels) FUZZ_CHECK(v <= 15);
  }
  return 0;
}
