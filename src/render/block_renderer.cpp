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

// ---- Wide vector cells (AVX-512 with byte permutes): two neighbouring cells at a time, four
// pixel rows of both (64 pixels) per step, so that each row of both is one 64-byte store.
//   - A two-table byte permute gathers 64 indices of the two tiles, already flipped.
//   - The layers are composed on indices: index | palette row x 16 of the top layer where its
//     index is not 0, else of the under layer, so each pixel becomes an index into the 128
//     colours of RenderColours.
//   - Three two-table byte permutes look the 64 pixels up in the blue, green and red planes
//     of all 128 colours, and byte and word unpacks interleave the planes into pixels.
// Every cell is drawn as a top layer over an under layer, a hidden layer being a tile of zeros
// (colour 0 of every palette row is black), so the pixel code never branches on the
// composition or on the tiles. ----

// GCC 12 takes the undefined source of its own permute intrinsics for an uninitialised variable.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define VARNEL_WIDE __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

// Byte permutes for the four rows of step h (rows 4h .. 4h + 3) of a pair of cells, by the
// flips of the left and the right tile word (index: left flips x 4 + right flips, a word's flips
// being its top two bits); bytes of the left tile are 0-63, of the right one 64-127. The
// unpacks turn byte 16L + 4q + i of the planes (lane L) into dword 4L + i of pixel vector q, so
// byte 16L + 4q + i of a step is pixel 4L + i of its row q: of the left cell below 8, else of
// the right one.
struct PairOrders {
  alignas(64) uint8_t order[16][2][64];
  constexpr PairOrders() : order{} {
    for (int f = 0; f < 16; ++f)
      for (int h = 0; h < 2; ++h)
        for (int b = 0; b < 64; ++b) {
          const int lane = b / 16, q = (b / 4) & 3, d = 4 * lane + (b & 3);
          const int right = d >= 8, flips = right ? f & 3 : f >> 2, c = d & 7, r = 4 * h + q;
          const int row = (flips & 2) ? 7 - r : r, column = (flips & 1) ? 7 - c : c;
          order[f][h][b] = static_cast<uint8_t>(64 * right + 8 * row + column);
        }
  }
};
constexpr PairOrders kPairOrders;

// The palette row x 16 of the left cell in bytes 0-31 (its pixels), of the right one in 32-63;
// index: left row x 8 + right row.
struct PairRows {
  alignas(64) uint8_t rows[64][64];
  constexpr PairRows() : rows{} {
    for (int i = 0; i < 64; ++i)
      for (int b = 0; b < 64; ++b) rows[i][b] = static_cast<uint8_t>(16 * (b < 32 ? i >> 3 : i & 7));
  }
};
constexpr PairRows kPairRows;

// One layer of a cell: its tile word and its tile (zeros where the layer is hidden).
struct LayerTile {
  uint16_t word;
  const uint8_t* tile;
};

// One layer of a pair of cells.
struct PairLayer {
  __m512i left, right;          // the tiles' 64 indices
  __m512i rows;                 // kPairRows for the two words' palette rows
  const uint8_t (*orders)[64];  // kPairOrders for the two words' flips
};

VARNEL_WIDE PairLayer LoadPairLayer(LayerTile a, LayerTile b) {
  return {_mm512_loadu_si512(a.tile), _mm512_loadu_si512(b.tile),
          _mm512_load_si512(kPairRows.rows[TilePaletteRow(a.word) * 8 + TilePaletteRow(b.word)]),
          kPairOrders.order[(a.word >> 14) * 4 + (b.word >> 14)]};
}

// The same from offsets: of the tiles in `tiles`, of the tables in kPairOrders and kPairRows.
VARNEL_WIDE PairLayer LoadPairLayer(const uint8_t* tiles, uint32_t a, uint32_t b, uint32_t orders, uint32_t rows) {
  return {_mm512_loadu_si512(tiles + a), _mm512_loadu_si512(tiles + b),
          _mm512_load_si512(&kPairRows.rows[0][0] + rows),
          reinterpret_cast<const uint8_t(*)[64]>(&kPairOrders.order[0][0][0] + orders)};
}

// The 128 colours as byte planes, two registers each.
struct ColourPlanes {
  __m512i b[2], g[2], r[2];
};

VARNEL_WIDE void CellPairWide(const ColourPlanes& planes, const PairLayer& top, const PairLayer& under, uint32_t* out,
                              int stride) {
  const __m512i low4 = _mm512_set1_epi8(kIndexMask), zero = _mm512_setzero_si512();
  for (int h = 0; h < 2; ++h, out += 4 * stride) {
    const __m512i t = _mm512_permutex2var_epi8(top.left, _mm512_load_si512(top.orders[h]), top.right);
    const __m512i u = _mm512_permutex2var_epi8(under.left, _mm512_load_si512(under.orders[h]), under.right);
    const __mmask64 opaque = _mm512_test_epi8_mask(t, low4);
    // (index & 15) | row x 16 of each layer, the top one where it is opaque.
    const __m512i colour = _mm512_mask_blend_epi8(opaque, _mm512_ternarylogic_epi32(u, low4, under.rows, 0xEA),
                                                  _mm512_ternarylogic_epi32(t, low4, top.rows, 0xEA));
    const __m512i b = _mm512_permutex2var_epi8(planes.b[0], colour, planes.b[1]);
    const __m512i g = _mm512_permutex2var_epi8(planes.g[0], colour, planes.g[1]);
    const __m512i r = _mm512_permutex2var_epi8(planes.r[0], colour, planes.r[1]);
    const __m512i bgLow = _mm512_unpacklo_epi8(b, g), bgHigh = _mm512_unpackhi_epi8(b, g);
    const __m512i r0Low = _mm512_unpacklo_epi8(r, zero), r0High = _mm512_unpackhi_epi8(r, zero);
    _mm512_storeu_si512(out, _mm512_unpacklo_epi16(bgLow, r0Low));
    _mm512_storeu_si512(out + stride, _mm512_unpackhi_epi16(bgLow, r0Low));
    _mm512_storeu_si512(out + 2 * stride, _mm512_unpacklo_epi16(bgHigh, r0High));
    _mm512_storeu_si512(out + 3 * stride, _mm512_unpackhi_epi16(bgHigh, r0High));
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
  static int PriorityIndex(uint16_t fg, uint16_t bg) { return ((fg >> 12) & 2) | ((bg >> 13) & 1); }
  Compose For(uint16_t fg, uint16_t bg) const { return byPriority[PriorityIndex(fg, bg)]; }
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
// Which word of a cell lies on top: fg ^ ((fg ^ bg) & topIsBg), the other one under; and which
// layers are hidden (their tile is then the tile of zeros).
struct LayerMasks {
  uint16_t topIsBg;
  uintptr_t topHidden, underHidden;
};

constexpr LayerMasks MasksOf(Compose c) {
  constexpr uintptr_t kHidden = ~uintptr_t{0};
  switch (c) {
    case Compose::Black: return {0, kHidden, kHidden};
    case Compose::FgOnly: return {0, 0, kHidden};
    case Compose::BgOnly: return {0xFFFF, 0, kHidden};
    case Compose::FgOverBg: return {0, 0, 0};
    case Compose::BgOverFg: return {0xFFFF, 0, 0};
  }
  return {};
}

inline const uint8_t* Select(const uint8_t* tile, uintptr_t hidden) {
  const auto t = reinterpret_cast<uintptr_t>(tile), z = reinterpret_cast<uintptr_t>(kZeros);
  return reinterpret_cast<const uint8_t*>(t ^ ((t ^ z) & hidden));
}

// The shift intrinsics draw the same false warning as the permutes above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Where the pair loop finds each cell's tiles and each pair's tables, worked out for a whole row
// of cells at once, 32 cells per step: the top and under tiles' offsets in TilePixels, and per
// pair of cells the offsets of the flip orders and palette rows of both layers in kPairOrders and
// kPairRows. Only for compositions that hide no layer.
struct PairPlan {
  alignas(64) uint16_t topTile[kRoomBlocks * 4], underTile[kRoomBlocks * 4];
  alignas(64) uint32_t topOrders[kRoomBlocks * 2], underOrders[kRoomBlocks * 2];
  alignas(64) uint32_t topRows[kRoomBlocks * 2], underRows[kRoomBlocks * 2];
};

// For two cells' words in a dword (left cell low): byte offsets of their flip orders and palette
// rows.
VARNEL_WIDE __m512i OrdersOffset(__m512i words) {
  const __m512i left = _mm512_and_si512(_mm512_srli_epi32(words, 14), _mm512_set1_epi32(3));
  return _mm512_or_si512(_mm512_slli_epi32(left, 9), _mm512_slli_epi32(_mm512_srli_epi32(words, 30), 7));
}
VARNEL_WIDE __m512i RowsOffset(__m512i words) {
  const __m512i seven = _mm512_set1_epi32(7);
  const __m512i left = _mm512_and_si512(_mm512_srli_epi32(words, 10), seven);
  const __m512i right = _mm512_and_si512(_mm512_srli_epi32(words, 26), seven);
  return _mm512_or_si512(_mm512_slli_epi32(left, 9), _mm512_slli_epi32(right, 6));
}

VARNEL_WIDE void PlanPairs(const LayerMasks (&masks)[4], const CellRow& row, int cells, PairPlan& plan) {
  const __m512i swapOf = _mm512_set_epi16(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, static_cast<int16_t>(masks[3].topIsBg),
                                          static_cast<int16_t>(masks[2].topIsBg),
                                          static_cast<int16_t>(masks[1].topIsBg),
                                          static_cast<int16_t>(masks[0].topIsBg));
  for (int j = 0; j < cells; j += 32) {
    const __mmask32 in = cells - j >= 32 ? ~__mmask32{0} : (__mmask32{1} << (cells - j)) - 1;
    const __m512i fg = _mm512_maskz_loadu_epi16(in, row.fg + j), bg = _mm512_maskz_loadu_epi16(in, row.bg + j);
    // Compositions::PriorityIndex, 32 at a time.
    const __m512i priority = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(fg, 12), _mm512_set1_epi16(2)),
                                             _mm512_and_si512(_mm512_srli_epi16(bg, 13), _mm512_set1_epi16(1)));
    const __m512i swap = _mm512_and_si512(_mm512_xor_si512(fg, bg), _mm512_permutexvar_epi16(priority, swapOf));
    const __m512i top = _mm512_xor_si512(fg, swap), under = _mm512_xor_si512(bg, swap);
    const __m512i number = _mm512_set1_epi16(static_cast<int16_t>(kTileNumberMask));
    _mm512_store_si512(plan.topTile + j, _mm512_slli_epi16(_mm512_and_si512(top, number), 6));
    _mm512_store_si512(plan.underTile + j, _mm512_slli_epi16(_mm512_and_si512(under, number), 6));
    _mm512_store_si512(plan.topOrders + j / 2, OrdersOffset(top));
    _mm512_store_si512(plan.underOrders + j / 2, OrdersOffset(under));
    _mm512_store_si512(plan.topRows + j / 2, RowsOffset(top));
    _mm512_store_si512(plan.underRows + j / 2, RowsOffset(under));
  }
}

VARNEL_WIDE ColourPlanes LoadColourPlanes(const BlockSources& src) {
  return {{_mm512_loadu_si512(src.blue[0]), _mm512_loadu_si512(src.blue[4])},
          {_mm512_loadu_si512(src.green[0]), _mm512_loadu_si512(src.green[4])},
          {_mm512_loadu_si512(src.red[0]), _mm512_loadu_si512(src.red[4])}};
}

__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void DrawCellRowWide(
    const BlockSources& src, const Compositions& modes, const CellRow& row, int cells, uint32_t* out, int stride) {
  LayerMasks masks[4];
  bool hidden = false;
  for (int p = 0; p < 4; ++p) {
    masks[p] = MasksOf(modes.byPriority[p]);
    hidden = hidden || masks[p].topHidden || masks[p].underHidden;
  }
  const ColourPlanes planes = LoadColourPlanes(src);
  const int pairs = cells / 2;
  if (!hidden) {
    PairPlan plan;
    PlanPairs(masks, row, cells, plan);
    for (int i = 0; i < pairs; ++i, out += 16)
      CellPairWide(planes,
                   LoadPairLayer(src.tilePixels, plan.topTile[2 * i], plan.topTile[2 * i + 1], plan.topOrders[i],
                                 plan.topRows[i]),
                   LoadPairLayer(src.tilePixels, plan.underTile[2 * i], plan.underTile[2 * i + 1],
                                 plan.underOrders[i], plan.underRows[i]),
                   out, stride);
  } else {
    auto layers = [&](int j, LayerTile& top, LayerTile& under) {
      const uint16_t fg = row.fg[j], bg = row.bg[j];
      const LayerMasks& m = masks[Compositions::PriorityIndex(fg, bg)];
      const uint16_t swap = (fg ^ bg) & m.topIsBg;
      top.word = static_cast<uint16_t>(fg ^ swap);
      under.word = static_cast<uint16_t>(bg ^ swap);
      top.tile = Select(TileOf(src, top.word), m.topHidden);
      under.tile = Select(TileOf(src, under.word), m.underHidden);
    };
    for (int i = 0; i < pairs; ++i, out += 16) {
      LayerTile topA, underA, topB, underB;
      layers(2 * i, topA, underA);
      layers(2 * i + 1, topB, underB);
      CellPairWide(planes, LoadPairLayer(topA, topB), LoadPairLayer(underA, underB), out, stride);
    }
  }
  if (cells & 1) {
    const int j = cells - 1;
    DrawCellPortable(src, modes.For(row.fg[j], row.bg[j]), row.fg[j], row.bg[j], out, stride);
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
