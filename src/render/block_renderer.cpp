#include "render/block_renderer.h"

#include <bit>
#include <cstring>

#include "render/tile_markers.h"

namespace varnel {

namespace {

// Big enough to stand in for any structure (TilePixels is the largest).
alignas(64) const uint8_t kZeros[kTileCount * 64] = {};

const uint8_t* Checked(const std::vector<uint8_t>& bytes, size_t needed) {
  return bytes.size() >= needed ? bytes.data() : kZeros;
}

inline uint16_t Word(const uint8_t* p, uint32_t offset) {
  return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
}

// How one 8 x 8 cell is composed from its two layers.
enum class Compose { Black, FgOnly, BgOnly, FgOverBg, BgOverFg };

Compose ChooseComposition(const ViewSettings& s, uint16_t fg, uint16_t bg) {
  bool fgPriority = fg & kTilePriority, bgPriority = bg & kTilePriority;
  if (s.PriorityView) return fgPriority ? Compose::FgOverBg : Compose::BgOnly;
  if (!s.ShowForeground && !s.ShowBackground) return Compose::Black;
  if (!s.ShowBackground) return Compose::FgOnly;
  if (!s.ShowForeground) return Compose::BgOnly;
  if (!fgPriority && bgPriority) return Compose::BgOverFg;
  return Compose::FgOverBg;
}

// The eight rows of colour indices of a tile word as drawn, flips applied: byte c of row r is the
// index of cell pixel (c, r).
struct CellRows {
  uint64_t row[8];
  const uint32_t* colours;  // the 16 colours of the word's palette row
};

inline void LoadCell(const BlockSources& src, uint16_t word, CellRows& out) {
  const uint8_t* tile = src.tilePixels + static_cast<size_t>(word & kTileNumberMask) * 64;
  out.colours = src.colours + TilePaletteRow(word) * 16;
  const bool flipY = word & kTileFlipY;
  for (int r = 0; r < 8; ++r) {
    uint64_t v;
    std::memcpy(&v, tile + (flipY ? 7 - r : r) * 8, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    out.row[r] = v;
  }
  if (word & kTileFlipX)
    for (uint64_t& v : out.row) v = __builtin_bswap64(v);  // reverses the eight pixels of the row
}

inline uint32_t Index(uint64_t row, int c) { return static_cast<uint32_t>(row >> (8 * c)) & 0xFF; }

// One loop per composition case.
void CellBlack(uint32_t* out, int stride) {
  for (int r = 0; r < 8; ++r, out += stride)
    for (int c = 0; c < 8; ++c) out[c] = 0;
}

// Colour 0 of every row of RenderColours is black, so a transparent pixel shows black.
void CellSingle(uint32_t* out, int stride, const CellRows& a) {
  for (int r = 0; r < 8; ++r, out += stride) {
    uint64_t row = a.row[r];
    for (int c = 0; c < 8; ++c) out[c] = a.colours[Index(row, c)];
  }
}

void CellOver(uint32_t* out, int stride, const CellRows& top, const CellRows& under) {
  for (int r = 0; r < 8; ++r, out += stride) {
    uint64_t t = top.row[r], u = under.row[r];
    for (int c = 0; c < 8; ++c) {
      uint32_t i = Index(t, c);
      out[c] = i ? top.colours[i] : under.colours[Index(u, c)];
    }
  }
}

}  // namespace

BlockSources GetBlockSources(const RoomData& room) {
  BlockSources s;
  s.map = Checked(room.map.bytes, kMapCapacity);
  s.map32 = Checked(room.map32.bytes, kMap32Capacity);
  s.map16 = Checked(room.map16.bytes, kMap16Capacity);
  s.background = Checked(room.background.bytes, kBackgroundCapacity);
  s.mapDir = Checked(room.mapDir.bytes, kMapDirCapacity);
  s.tilePixels = Checked(room.TilePixels, static_cast<size_t>(kTileCount) * 64);
  s.colours = room.RenderColours.data();
  return s;
}

void DrawBlockFrom(const BlockSources& src, const ViewSettings& settings, RenderTarget& target, int px, int py, int bx,
                   int by) {
  const int stride = target.rowLength;
  const uint16_t m32 = Word(src.map, MapEntryOffset(bx, by));
  const bool markers = AnyMarkersShown(settings);
  CellRows fg, bg;
  for (int q = 0; q < 4; ++q) {
    const int qx = q & 1, qy = q >> 1;
    const uint16_t m16 = Word(src.map32, Map32EntryOffset(m32, q));
    const int tileX = px + qx * 16, tileY = py + qy * 16;
    for (int t = 0; t < 4; ++t) {
      const int tx = t & 1, ty = t >> 1;
      const uint16_t fgWord = Word(src.map16, Map16EntryOffset(m16, t));
      // Page 0 of the background repeats every 32 cells (256 pixels).
      const int cellX = (bx * 4 + qx * 2 + tx) & 31, cellY = (by * 4 + qy * 2 + ty) & 31;
      const uint16_t bgWord = Word(src.background, BackgroundEntryOffset(0, cellX, cellY));
      uint32_t* out = target.pixels + static_cast<ptrdiff_t>(tileY + ty * 8) * stride + tileX + tx * 8;
      switch (ChooseComposition(settings, fgWord, bgWord)) {
        case Compose::Black: CellBlack(out, stride); break;
        case Compose::FgOnly: LoadCell(src, fgWord, fg); CellSingle(out, stride, fg); break;
        case Compose::BgOnly: LoadCell(src, bgWord, bg); CellSingle(out, stride, bg); break;
        case Compose::FgOverBg:
          LoadCell(src, fgWord, fg);
          LoadCell(src, bgWord, bg);
          CellOver(out, stride, fg, bg);
          break;
        case Compose::BgOverFg:
          LoadCell(src, fgWord, fg);
          LoadCell(src, bgWord, bg);
          CellOver(out, stride, bg, fg);
          break;
      }
    }
    if (markers) {
      const uint32_t dir = MapDirRecordOffset(m16);
      DrawTileMarkers(target, tileX, tileY, src.mapDir[dir], src.mapDir[(dir + 1) & kMapDirMask], settings);
    }
  }
}

}  // namespace varnel
