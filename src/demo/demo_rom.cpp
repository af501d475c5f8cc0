#include "demo/demo_rom.h"

#include <cstring>

#include "codec/compress.h"
#include "demo/demo_palette.h"
#include "demo/demo_rooms.h"
#include "demo/demo_tiles.h"
#include "demo/room_block.h"
#include "demo/tile_sheet.h"
#include "room/rom_image.h"
#include "room/room_data.h"

namespace varnel::demo {
namespace {

constexpr int kMap16Sets = 2;  // 0 overworld, 1 underground and indoor; numbers share them by parity
constexpr uint32_t kInternalHeader = 0x101C0;  // SNES 0xC0FFC0: the cartridge's own header

// Lays data out from kDemoDataBegin on, never letting one piece cross a bank boundary.
class Placer {
 public:
  explicit Placer(std::vector<uint8_t>& image) : image_(image) {}
  // File offset at which `size` bytes fit in one bank.
  uint32_t Reserve(size_t size) {
    if (BankOffset(next_) + size > kBankSize) next_ = NextBankStart(next_);
    uint32_t at = next_;
    next_ += static_cast<uint32_t>(size);
    return at;
  }
  uint32_t Put(const std::vector<uint8_t>& bytes) {
    uint32_t at = Reserve(bytes.size());
    std::memcpy(&image_[at], bytes.data(), bytes.size());
    return at;
  }
  void NextBank() { next_ = NextBankStart(next_ - 1); }
  uint32_t end() const { return next_; }

 private:
  std::vector<uint8_t>& image_;
  uint32_t next_ = kDemoDataBegin;
};

bool Compress(EncoderState& encoder, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
  out.assign(0x10000, 0);
  int n = CompressStructure(encoder, in.data(), static_cast<int>(in.size()), out.data(), 0xFFFF);
  if (n <= 0 || n > 0xFFFF) return false;
  out.resize(static_cast<size_t>(n));
  return true;
}

void PutPointer(std::vector<uint8_t>& image, uint32_t entry, uint32_t offset) {
  uint32_t snes = FileOffsetToSnes(offset);
  image[entry] = static_cast<uint8_t>(snes & 0xFF);
  image[entry + 1] = static_cast<uint8_t>((snes >> 8) & 0xFF);
  image[entry + 2] = static_cast<uint8_t>((snes >> 16) & 0xFF);
}

// Title, HiROM map mode, 4 MiB, and the checksum over the whole image after the copier header.
void WriteInternalHeader(std::vector<uint8_t>& image) {
  uint8_t* h = &image[kInternalHeader];
  const char title[] = "VARNEL TALES SAMPLE  ";  // 21 characters
  std::memcpy(h, title, 21);
  h[0x15] = 0x31;  // HiROM, fast
  h[0x16] = 0x02;  // ROM and save RAM
  h[0x17] = 0x0C;  // 4 MiB
  h[0x18] = 0x03;  // 8 KiB save RAM
  h[0x19] = 0x01;
  h[0x1A] = 0x33;
  h[0x1B] = 0x00;
  h[0x1C] = 0xFF;  // complement and checksum as placeholders that add up to 0x1FE
  h[0x1D] = 0xFF;
  h[0x1E] = 0x00;
  h[0x1F] = 0x00;
  uint32_t sum = 0;
  for (size_t i = kCopierHeaderSize; i < image.size(); ++i) sum += image[i];
  uint16_t checksum = static_cast<uint16_t>(sum), complement = static_cast<uint16_t>(~checksum);
  h[0x1C] = static_cast<uint8_t>(complement & 0xFF);
  h[0x1D] = static_cast<uint8_t>(complement >> 8);
  h[0x1E] = static_cast<uint8_t>(checksum & 0xFF);
  h[0x1F] = static_cast<uint8_t>(checksum >> 8);
}

}  // namespace

std::vector<uint8_t> BuildDemoRom() {
  TileSheet sheet;
  Map16Set sets[kMap16Sets];
  OverworldTiles outdoor = BuildOverworldTiles(sheet, sets[0]);
  CaveTiles caves = BuildCaveTiles(sheet, sets[1]);
  std::vector<DemoRoom> rooms = BuildDemoRooms(outdoor, caves, sheet, sets[1]);
  std::vector<uint8_t> backdrops[kBackdropCount];
  for (int b = 0; b < kBackdropCount; ++b) backdrops[b] = BuildBackdrop(static_cast<Backdrop>(b), sheet);
  if (sheet.overflowed() || sets[0].overflowed() || sets[1].overflowed()) return {};

  auto encoder = MakeEncoderState();
  if (!encoder) return {};
  std::vector<uint8_t> image(kDemoRomSize, 0);
  Placer place(image);
  std::vector<uint8_t> stream;

  // Shared structures first: GFX, palettes, Map_16 and Map_Dir sets, backgrounds.
  if (!Compress(*encoder, sheet.Gfx(), stream)) return {};
  uint32_t gfx = place.Put(stream);
  uint32_t palettes[kLightingCount];
  for (int p = 0; p < kLightingCount; ++p) palettes[p] = place.Put(BuildPalette(static_cast<Lighting>(p)));
  uint32_t map16[kMap16Sets], mapDir[kMap16Sets];
  for (int s = 0; s < kMap16Sets; ++s) {
    if (!Compress(*encoder, sets[s].Map16Bytes(), stream)) return {};
    map16[s] = place.Put(stream);
    if (!Compress(*encoder, sets[s].MapDirBytes(), stream)) return {};
    mapDir[s] = place.Put(stream);
  }
  uint32_t background[kBackdropCount];
  for (int b = 0; b < kBackdropCount; ++b) {
    if (!Compress(*encoder, backdrops[b], stream)) return {};
    background[b] = place.Put(stream);
  }

  // Each room header with its Map and Map_32 right behind it, all in one bank: the header's
  // offsets and sub-list addresses must stay inside the header's bank.
  place.NextBank();
  std::vector<uint32_t> headers;
  for (const DemoRoom& room : rooms) {
    RoomStructures s = BuildRoomStructures(room.tiles);
    if (s.map32.empty()) return {};
    std::vector<uint8_t> map, map32;
    if (!Compress(*encoder, s.map, map) || !Compress(*encoder, s.map32, map32)) return {};
    auto header = [&](uint32_t at) {
      return BuildRoomHeader(room.objects, at, room.map16Number, room.gfxNumber, room.paletteNumber, map.size());
    };
    size_t headerSize = header(kDemoDataBegin).size();
    uint32_t at = place.Reserve(headerSize + map.size() + map32.size());
    std::vector<uint8_t> bytes = header(at);
    bytes.insert(bytes.end(), map.begin(), map.end());
    bytes.insert(bytes.end(), map32.begin(), map32.end());
    std::memcpy(&image[at], bytes.data(), bytes.size());
    headers.push_back(at);
  }
  if (place.end() > kDemoDataEnd) return {};

  for (uint32_t r = 0; r < kRoomCount; ++r) {
    const DemoRoom& room = rooms[r % rooms.size()];
    PutPointer(image, RoomTableEntry(r), headers[r % rooms.size()]);
    image[BackgroundSelectorEntry(r)] = room.backgroundSelector;
    PutPointer(image, BackgroundPointerEntry(r), background[static_cast<int>(room.backdrop)]);
  }
  for (uint32_t m = 0; m < kMap16Count; ++m) {
    PutPointer(image, Map16TableEntry(m), map16[m % kMap16Sets]);
    PutPointer(image, MapDirTableEntry(m), mapDir[m % kMap16Sets]);
  }
  for (uint32_t g = 0; g < kGfxCount; ++g) PutPointer(image, GfxTableEntry(g), gfx);
  for (uint32_t p = 0; p < kPaletteCount; ++p) PutPointer(image, PaletteTableEntry(p), palettes[p % kLightingCount]);
  WriteInternalHeader(image);
  return image;
}

}  // namespace varnel::demo
