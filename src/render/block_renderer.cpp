#include "render/block_renderer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

#include "render/tile_markers.h"

#if defined(__x86_64__) || defined(__i386__)
#define VARNEL_VECTOR_CELLS 1
#include <immintrin.h>
#endif

namespace varnel {

namespace {

// Big enough to stand in for any structure (TilePixels is the largest).
alignas(64) const uint8_t kZeros[kTileCount * 64] = {};

const uint8_t* Checked(const std::vector<uint8_t>& bytes, size_t needed) {
  return bytes.size() >= needed ? bytes.data() : kZeros;
}

// A little-endian entry; offsets are even and masked inside the structure.
inline uint16_t Word(const uint8_t* p, uint32_t offset) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t v;
    std::memcpy(&v, p + offset, 2);
    return v;
  } else {
    return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
  }
}

// A colour index is 4 bits; a larger value in TilePixels (an edited pixel not yet packed) must
// not reach past its palette row.
constexpr uint8_t kIndexMask = 0x0F;

// How one 8 x 8 cell is composed from its two layers.
enum class Compose { Black, FgOnly, BgOnly, FgOverBg, BgOverFg };

inline Compose ChooseComposition(const ViewSettings& s, uint16_t fg, uint16_t bg) {
  bool fgPriority = fg & kTilePriority, bgPriority = bg & kTilePriority;
  if (s.PriorityView) return fgPriority ? Compose::FgOverBg : Compose::BgOnly;
  if (!s.ShowForeground && !s.ShowBackground) return Compose::Black;
  if (!s.ShowBackground) return Compose::FgOnly;
  if (!s.ShowForeground) return Compose::BgOnly;
  if (!fgPriority && bgPriority) return Compose::BgOverFg;
  return Compose::FgOverBg;
}

inline const uint8_t* TileOf(const BlockSources& src, uint16_t word) {
  return src.tilePixels + static_cast<size_t>(word & kTileNumberMask) * 64;
}

void CellBlack(uint32_t* out, int stride) {
  for (int r = 0; r < 8; ++r, out += stride) std::memset(out, 0, 8 * sizeof(uint32_t));
}

// ---- Portable cells: one tile word's rows as 64-bit values, flips applied once per cell. ----

struct CellRows {
  uint64_t row[8];          // byte c of row r: the index of cell pixel (c, r)
  const uint32_t* colours;  // the 16 colours of the word's palette row
};

inline void LoadCell(const BlockSources& src, uint16_t word, CellRows& out) {
  const uint8_t* tile = TileOf(src, word);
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

inline uint32_t Index(uint64_t row, int c) { return static_cast<uint32_t>(row >> (8 * c)) & kIndexMask; }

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
      uint32_t keep = 0u - (i != 0);  // all ones where the top pixel is opaque
      out[c] = (top.colours[i] & keep) | (under.colours[Index(u, c)] & ~keep);
    }
  }
}

void DrawCellPortable(const BlockSources& src, Compose mode, uint16_t fgWord, uint16_t bgWord, uint32_t* out,
                      int stride) {
  CellRows fg, bg;
  switch (mode) {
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

#ifdef VARNEL_VECTOR_CELLS
// ---- Vector cells (AVX2): four rows of indices per register, colours looked up per byte
// plane (blue, green, red) with byte shuffles, 32 pixels at a time. The flips are chosen once
// per cell as an order of row halves and of bytes, so the pixel code never branches. ----

#define VARNEL_VECTOR __attribute__((target("avx2"), always_inline)) inline

struct CellIndices {
  // Rows 0-3 and 4-7 as drawn, 4-bit indices. Lane 0 holds the left halves (pixels 0-3) of
  // the four rows, lane 1 their right halves, so that widening bytes to pixels within each lane
  // gives whole rows without crossing lanes.
  __m256i rows[2];
};

// vpermd orders by ("Flip Y", "Flip X"): output dword d takes row d & 3 (reversed by Flip Y)
// of the four loaded rows, half d >> 2 (swapped by Flip X).
constexpr int32_t HalfOrder(bool flipY, bool flipX, int d) {
  const int row = flipY ? 3 - (d & 3) : (d & 3), half = flipX ? 1 - (d >> 2) : (d >> 2);
  return 2 * row + half;
}
#define VARNEL_ORDER(y, x)                                                                                    \
  {                                                                                                           \
    HalfOrder(y, x, 0), HalfOrder(y, x, 1), HalfOrder(y, x, 2), HalfOrder(y, x, 3), HalfOrder(y, x, 4),       \
        HalfOrder(y, x, 5), HalfOrder(y, x, 6), HalfOrder(y, x, 7)                                            \
  }
alignas(32) constexpr int32_t kHalfOrder[4][8] = {VARNEL_ORDER(false, false), VARNEL_ORDER(false, true),
                                                  VARNEL_ORDER(true, false), VARNEL_ORDER(true, true)};
#undef VARNEL_ORDER
// Byte orders inside each half: as stored, or reversed for "Flip X".
alignas(32) constexpr uint8_t kByteOrder[2][32] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12},
};

VARNEL_VECTOR void LoadIndices(const BlockSources& src, uint16_t word, CellIndices& out) {
  const uint8_t* tile = TileOf(src, word);
  const int flipY = word >> 15, flipX = (word >> 14) & 1;
  const __m256i halves = _mm256_load_si256(reinterpret_cast<const __m256i*>(kHalfOrder[flipY * 2 + flipX]));
  const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(kByteOrder[flipX]));
  const __m256i mask = _mm256_set1_epi8(kIndexMask);
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k) {
    // "Flip Y" shows the other four rows first.
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tile + 32 * (flipY ? 1 - k : k)));
    out.rows[k] = _mm256_and_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(v, halves), bytes), mask);
  }
}

struct Planes {
  __m256i b, g, r;
};

VARNEL_VECTOR Planes LoadPaletteRow(const BlockSources& src, uint16_t word) {
  const int row = TilePaletteRow(word);
  return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(src.blue[row]))),
          _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(src.green[row]))),
          _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(src.red[row])))};
}

VARNEL_VECTOR Planes LookUp(const Planes& palette, __m256i index) {
  return {_mm256_shuffle_epi8(palette.b, index), _mm256_shuffle_epi8(palette.g, index),
          _mm256_shuffle_epi8(palette.r, index)};
}

// Interleaves the planes of four rows (laid out as CellIndices) into pixels 0x00RRGGBB (bytes
// B, G, R, 0) and stores the rows.
VARNEL_VECTOR void StoreRows(uint32_t* out, int stride, const Planes& p) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bg01 = _mm256_unpacklo_epi8(p.b, p.g), bg23 = _mm256_unpackhi_epi8(p.b, p.g);
  const __m256i r01 = _mm256_unpacklo_epi8(p.r, zero), r23 = _mm256_unpackhi_epi8(p.r, zero);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi16(bg01, r01));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + stride), _mm256_unpackhi_epi16(bg01, r01));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * stride), _mm256_unpacklo_epi16(bg23, r23));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * stride), _mm256_unpackhi_epi16(bg23, r23));
}

VARNEL_VECTOR void CellSingleVector(const BlockSources& src, uint16_t word, uint32_t* out, int stride) {
  CellIndices a;
  LoadIndices(src, word, a);
  const Planes palette = LoadPaletteRow(src, word);
  StoreRows(out, stride, LookUp(palette, a.rows[0]));
  StoreRows(out + 4 * stride, stride, LookUp(palette, a.rows[1]));
}

// top over under: the top's colour, the under's where the top's index is 0.
VARNEL_VECTOR void CellOverVector(const BlockSources& src, uint16_t topWord, uint16_t underWord, uint32_t* out,
                                  int stride) {
  CellIndices top;
  LoadIndices(src, topWord, top);
  const Planes pt = LoadPaletteRow(src, topWord);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i transparent[2] = {_mm256_cmpeq_epi8(top.rows[0], zero), _mm256_cmpeq_epi8(top.rows[1], zero)};
  if (_mm256_testz_si256(_mm256_or_si256(transparent[0], transparent[1]), _mm256_set1_epi8(-1))) {
    // No transparent pixel: the layer below does not show.
    StoreRows(out, stride, LookUp(pt, top.rows[0]));
    StoreRows(out + 4 * stride, stride, LookUp(pt, top.rows[1]));
    return;
  }
  CellIndices under;
  LoadIndices(src, underWord, under);
  const Planes pu = LoadPaletteRow(src, underWord);
#pragma GCC unroll 2
  for (int k = 0; k < 2; ++k, out += 4 * stride) {
    const Planes t = LookUp(pt, top.rows[k]), u = LookUp(pu, under.rows[k]);
    StoreRows(out, stride,
              {_mm256_blendv_epi8(t.b, u.b, transparent[k]), _mm256_blendv_epi8(t.g, u.g, transparent[k]),
               _mm256_blendv_epi8(t.r, u.r, transparent[k])});
  }
}

bool Avx2Cells() {
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported;
}

// ---- Wide vector cells (AVX-512 with byte permutes): a whole cell's 64 indices in one
// register, the flips as one byte permute, and colours looked up 16 pixels at a time from the
// palette row's 16 colours (a dword permute reads only the low 4 bits of each index, which is
// the index mask). ----

// GCC 12 takes the undefined source of its own permute intrinsics for an uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define VARNEL_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

// Byte i = 8r + c of a drawn cell comes from tile byte 8r' + c', r' and c' flipped as asked;
// index: flip Y x 2 + flip X (the tile word's top two bits).
struct FlipOrders {
  alignas(64) uint8_t order[4][64];
  constexpr FlipOrders() : order{} {
    for (int f = 0; f < 4; ++f)
      for (int i = 0; i < 64; ++i) {
        const int r = i / 8, c = i % 8;
        order[f][i] = static_cast<uint8_t>(8 * ((f & 2) ? 7 - r : r) + ((f & 1) ? 7 - c : c));
      }
  }
};
constexpr FlipOrders kFlipOrders;

// Pixels 16q .. 16q + 15 of a cell (rows 2q and 2q + 1), one index in the low byte of each dword.
struct QuarterOrders {
  alignas(64) uint8_t order[4][64];
  constexpr QuarterOrders() : order{} {
    for (int q = 0; q < 4; ++q)
      for (int i = 0; i < 64; ++i) order[q][i] = static_cast<uint8_t>(16 * q + i / 4);
  }
};
constexpr QuarterOrders kQuarterOrders;

struct WideCell {
  __m512i quarter[4];  // dword j of quarter q: the index of pixel 16q + j in its low byte
  __m512i colours;     // the word's palette row
};

VARNEL_WIDE WideCell LoadWideCell(const BlockSources& src, uint16_t word, const __m512i (&quarters)[4]) {
  const __m512i tile = _mm512_loadu_si512(TileOf(src, word));
  const __m512i cell =
      _mm512_permutexvar_epi8(_mm512_load_si512(kFlipOrders.order[word >> 14]), tile);
  WideCell w;
  for (int q = 0; q < 4; ++q) w.quarter[q] = _mm512_permutexvar_epi8(quarters[q], cell);
  w.colours = _mm512_loadu_si512(src.colours + TilePaletteRow(word) * 16);
  return w;
}

// Sixteen pixels: two rows of eight.
VARNEL_WIDE void StoreTwoRows(uint32_t* out, int stride, __m512i pixels) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_castsi512_si256(pixels));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + stride), _mm512_extracti64x4_epi64(pixels, 1));
}

VARNEL_WIDE void CellSingleWide(const BlockSources& src, uint16_t word, const __m512i (&quarters)[4], uint32_t* out,
                                int stride) {
  const WideCell a = LoadWideCell(src, word, quarters);
  for (int q = 0; q < 4; ++q)
    StoreTwoRows(out + 2 * q * stride, stride, _mm512_permutexvar_epi32(a.quarter[q], a.colours));
}

// top over under: the top's colour where its index is not 0, else the under's.
VARNEL_WIDE void CellOverWide(const BlockSources& src, uint16_t topWord, uint16_t underWord,
                              const __m512i (&quarters)[4], uint32_t* out, int stride) {
  const WideCell top = LoadWideCell(src, topWord, quarters);
  const __m512i mask = _mm512_set1_epi32(kIndexMask);
  __mmask16 opaque[4];
  bool allOpaque = true;
  for (int q = 0; q < 4; ++q) {
    opaque[q] = _mm512_test_epi32_mask(top.quarter[q], mask);
    allOpaque = allOpaque && opaque[q] == 0xFFFF;
  }
  if (allOpaque) {
    for (int q = 0; q < 4; ++q)
      StoreTwoRows(out + 2 * q * stride, stride, _mm512_permutexvar_epi32(top.quarter[q], top.colours));
    return;
  }
  const WideCell under = LoadWideCell(src, underWord, quarters);
  for (int q = 0; q < 4; ++q) {
    const __m512i below = _mm512_permutexvar_epi32(under.quarter[q], under.colours);
    StoreTwoRows(out + 2 * q * stride, stride,
                 _mm512_mask_permutexvar_epi32(below, opaque[q], top.quarter[q], top.colours));
  }
}

#pragma GCC diagnostic pop

bool WideCells() {
  static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
  return supported;
}
#endif

// ---- Rows of cells ----

// The composition of a cell by the priority bits of its two words, fixed per call.
struct Compositions {
  Compose byPriority[4];  // index: fg priority x 2 + bg priority
  explicit Compositions(const ViewSettings& s) {
    for (int i = 0; i < 4; ++i)
      byPriority[i] = ChooseComposition(s, (i & 2) ? kTilePriority : 0, (i & 1) ? kTilePriority : 0);
  }
  Compose For(uint16_t fg, uint16_t bg) const { return byPriority[((fg >> 12) & 2) | ((bg >> 13) & 1)]; }
};

// The words of one 8-pixel row of cells across `count` blocks: cell column j of the row.
struct CellRow {
  uint16_t fg[kRoomBlocks * 4];
  uint16_t bg[kRoomBlocks * 4];
};

inline void GatherCellRow(const BlockSources& src, const uint16_t (*m16)[2], int bx, int by, int qy, int ty, int count,
                          CellRow& row) {
  const int cellY = (by * 4 + qy * 2 + ty) & 31;
  for (int i = 0, j = 0; i < count; ++i)
    for (int qx = 0; qx < 2; ++qx)
      for (int tx = 0; tx < 2; ++tx, ++j) {
        row.fg[j] = Word(src.map16, Map16EntryOffset(m16[i][qx], ty * 2 + tx));
        // Page 0 of the background repeats every 32 cells (256 pixels).
        row.bg[j] = Word(src.background, BackgroundEntryOffset(0, ((bx + i) * 4 + qx * 2 + tx) & 31, cellY));
      }
}

void DrawCellRowPortable(const BlockSources& src, const Compositions& modes, const CellRow& row, int cells,
                         uint32_t* out, int stride) {
  for (int j = 0; j < cells; ++j, out += 8)
    DrawCellPortable(src, modes.For(row.fg[j], row.bg[j]), row.fg[j], row.bg[j], out, stride);
}

#ifdef VARNEL_VECTOR_CELLS
__attribute__((target("avx2"))) void DrawCellRowVector(const BlockSources& src, const Compositions& modes,
                                                       const CellRow& row, int cells, uint32_t* out, int stride) {
  for (int j = 0; j < cells; ++j, out += 8) {
    const uint16_t fg = row.fg[j], bg = row.bg[j];
    switch (modes.For(fg, bg)) {
      case Compose::Black: CellBlack(out, stride); break;
      case Compose::FgOnly: CellSingleVector(src, fg, out, stride); break;
      case Compose::BgOnly: CellSingleVector(src, bg, out, stride); break;
      case Compose::FgOverBg: CellOverVector(src, fg, bg, out, stride); break;
      case Compose::BgOverFg: CellOverVector(src, bg, fg, out, stride); break;
    }
  }
}
#endif

#ifdef VARNEL_VECTOR_CELLS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void DrawCellRowWide(
    const BlockSources& src, const Compositions& modes, const CellRow& row, int cells, uint32_t* out, int stride) {
  __m512i quarters[4];
  for (int q = 0; q < 4; ++q) quarters[q] = _mm512_load_si512(kQuarterOrders.order[q]);
  for (int j = 0; j < cells; ++j, out += 8) {
    const uint16_t fg = row.fg[j], bg = row.bg[j];
    switch (modes.For(fg, bg)) {
      case Compose::Black: CellBlack(out, stride); break;
      case Compose::FgOnly: CellSingleWide(src, fg, quarters, out, stride); break;
      case Compose::BgOnly: CellSingleWide(src, bg, quarters, out, stride); break;
      case Compose::FgOverBg: CellOverWide(src, fg, bg, quarters, out, stride); break;
      case Compose::BgOverFg: CellOverWide(src, bg, fg, quarters, out, stride); break;
    }
  }
}
#pragma GCC diagnostic pop
#endif

using CellRowFn = void (*)(const BlockSources&, const Compositions&, const CellRow&, int, uint32_t*, int);

CellRowFn CellRowFnOf(CellPath path) {
  switch (path) {
#ifdef VARNEL_VECTOR_CELLS
    case CellPath::Avx512: return WideCells() ? DrawCellRowWide : nullptr;
    case CellPath::Avx2: return Avx2Cells() ? DrawCellRowVector : nullptr;
#endif
    case CellPath::Portable: return DrawCellRowPortable;
    default: return nullptr;
  }
}

CellRowFn BestCellRowFn() {
  for (CellPath p : {CellPath::Avx512, CellPath::Avx2})
    if (CellRowFn fn = CellRowFnOf(p)) return fn;
  return DrawCellRowPortable;
}

std::atomic<CellRowFn>& DrawCells() {
  static std::atomic<CellRowFn> fn{BestCellRowFn()};
  return fn;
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
  for (int row = 0; row < 8; ++row)
    for (int i = 0; i < 16; ++i) {
      uint32_t c = room.RenderColours[row * 16 + i];
      s.blue[row][i] = static_cast<uint8_t>(c);
      s.green[row][i] = static_cast<uint8_t>(c >> 8);
      s.red[row][i] = static_cast<uint8_t>(c >> 16);
    }
  return s;
}

bool UseVectorCells(bool on) {
  DrawCells() = on ? BestCellRowFn() : DrawCellRowPortable;
  return DrawCells() != DrawCellRowPortable;
}

bool UseCellPath(CellPath path) {
  const CellRowFn fn = CellRowFnOf(path);
  if (!fn) return false;
  DrawCells() = fn;
  return true;
}

void DrawBlockFrom(const BlockSources& src, const ViewSettings& settings, RenderTarget& target, int px, int py, int bx,
                   int by) {
  DrawBlockRowFrom(src, settings, target, px, py, bx, by, 1);
}

void DrawBlockRowFrom(const BlockSources& src, const ViewSettings& settings, RenderTarget& target, int px, int py,
                      int bx, int by, int count) {
  count = std::min(count, kRoomBlocks);  // the room is 64 blocks wide
  const CellRowFn drawCells = DrawCells().load(std::memory_order_relaxed);
  const Compositions modes(settings);
  const bool markers = AnyMarkersShown(settings);
  const int stride = target.rowLength;
  uint16_t m32[kRoomBlocks];
  for (int i = 0; i < count; ++i) m32[i] = Word(src.map, MapEntryOffset(bx + i, by));
  CellRow row;
  for (int qy = 0; qy < 2; ++qy) {
    uint16_t m16[kRoomBlocks][2];
    for (int i = 0; i < count; ++i)
      for (int qx = 0; qx < 2; ++qx) m16[i][qx] = Word(src.map32, Map32EntryOffset(m32[i], qy * 2 + qx));
    for (int ty = 0; ty < 2; ++ty) {
      GatherCellRow(src, m16, bx, by, qy, ty, count, row);
      drawCells(src, modes, row, count * 4, target.pixels + static_cast<ptrdiff_t>(py + qy * 16 + ty * 8) * stride + px,
                stride);
    }
    // Each 16 x 16 tile's markers go over its four finished cells.
    if (markers) {
      for (int i = 0; i < count; ++i)
        for (int qx = 0; qx < 2; ++qx) {
          const uint32_t dir = MapDirRecordOffset(m16[i][qx]);
          DrawTileMarkers(target, px + i * 32 + qx * 16, py + qy * 16, src.mapDir[dir],
                          src.mapDir[(dir + 1) & kMapDirMask], settings);
        }
    }
  }
}

}  // namespace varnel
