#include "world/thumbnail.h"

#include <array>
#include <memory>

#include "render/render_threads.h"
#include "room/load_room.h"
#include "room/reporter.h"

namespace varnel {

namespace {

constexpr int kMap16Tiles = kMap16Capacity / 8;

// Colour sums of a set of pixels: the opaque ones' channels, and how many were transparent.
struct ColourSum {
  uint32_t r = 0, g = 0, b = 0;
  uint32_t transparent = 0;
  void Add(const ColourSum& o) {
    r += o.r;
    g += o.g;
    b += o.b;
    transparent += o.transparent;
  }
};

// The 64 pixels of the 8 x 8 tile a tilemap word names, in the word's palette row (flips do not
// change a sum).
ColourSum TileSum(const RoomData& room, const std::array<std::array<uint16_t, 16>, kTileCount>& histogram,
                  uint16_t word) {
  const auto& counts = histogram[word & kTileNumberMask];
  const int row = TilePaletteRow(word) * 16;
  ColourSum s;
  s.transparent = counts[0];
  for (int i = 1; i < 16; ++i) {
    const uint32_t c = room.RenderColours[static_cast<size_t>(row + i)], n = counts[static_cast<size_t>(i)];
    s.r += n * ((c >> 16) & 0xFF);
    s.g += n * ((c >> 8) & 0xFF);
    s.b += n * (c & 0xFF);
  }
  return s;
}

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

}  // namespace

std::vector<uint32_t> RenderThumbnail(const RoomData& room) {
  std::vector<uint32_t> out(static_cast<size_t>(kThumbnailSide * kThumbnailSide), 0);
  if (room.TilePixels.size() < static_cast<size_t>(kTileCount) * 64) return out;
  // How often each colour index occurs in each 8 x 8 tile.
  auto histogram = std::make_unique<std::array<std::array<uint16_t, 16>, kTileCount>>();
  for (int t = 0; t < kTileCount; ++t) {
    auto& counts = (*histogram)[static_cast<size_t>(t)];
    counts.fill(0);
    const uint8_t* p = room.TilePixels.data() + t * 64;
    for (int i = 0; i < 64; ++i) ++counts[p[i] & 15];
  }
  // Each Map_16 tile's sum over its four quarters.
  std::vector<ColourSum> tiles(kMap16Tiles);
  for (int t = 0; t < kMap16Tiles; ++t)
    for (int q = 0; q < 4; ++q)
      tiles[static_cast<size_t>(t)].Add(TileSum(room, *histogram, room.map16.ReadWord(Map16EntryOffset(t, q))));
  // The background's mean colour per 16 x 16 cell of its first page, which repeats every 256
  // pixels; black where the background is transparent too.
  std::array<uint32_t, 16 * 16> back{};
  for (int cy = 0; cy < 16; ++cy)
    for (int cx = 0; cx < 16; ++cx) {
      ColourSum s;
      for (int q = 0; q < 4; ++q)
        s.Add(TileSum(room, *histogram,
                      room.background.ReadWord(BackgroundEntryOffset(0, cx * 2 + q % 2, cy * 2 + q / 2))));
      back[static_cast<size_t>(cy * 16 + cx)] = Pack(s.r / 256, s.g / 256, s.b / 256);
    }
  for (int ty = 0; ty < kThumbnailSide; ++ty)
    for (int tx = 0; tx < kThumbnailSide; ++tx) {
      const uint16_t block = room.map.ReadWord(MapEntryOffset(tx / 2, ty / 2));
      const uint16_t tile = room.map32.ReadWord(Map32EntryOffset(block, (ty % 2) * 2 + tx % 2)) & (kMap16Tiles - 1);
      const ColourSum& s = tiles[tile];
      const uint32_t b = back[static_cast<size_t>((ty % 16) * 16 + tx % 16)];
      const uint32_t n = s.transparent;  // of the cell's 256 pixels
      out[static_cast<size_t>(ty * kThumbnailSide + tx)] =
          Pack((s.r + n * ((b >> 16) & 0xFF)) / 256, (s.g + n * ((b >> 8) & 0xFF)) / 256, (s.b + n * (b & 0xFF)) / 256);
    }
  return out;
}

void RenderThumbnails(const RomImage& rom, StructureCache& cache, const std::vector<uint32_t>& rooms,
                      const std::function<void(uint32_t, std::vector<uint32_t>)>& done, const std::atomic<bool>* stop) {
  (void)rom.bytes();  // the whole image in memory first: the threads below only read it
  ForEachRow(static_cast<int>(rooms.size()), [&](int i) {
    if (stop && stop->load(std::memory_order_relaxed)) return;
    RoomData room;
    RecordingReporter reporter;
    NullStatus status;
    room.source.roomNumber = rooms[static_cast<size_t>(i)];
    if (LoadRoomFromImage(room, rom, reporter, status, &cache) != 1) return;
    done(room.source.roomNumber, RenderThumbnail(room));
  });
}

}  // namespace varnel
