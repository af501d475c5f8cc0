/*
 * Cuts pictures into 16x16 tiles and stores their parts without duplicates. Map16Set::Add splits a
 * canvas square into four 8x8 quarters, gets a tile word for each from the TileSheet, then looks
 * up the four words together with the attributes. Both pools number entries in order of arrival
 * and return 0 when a new entry no longer fits, setting a flag that stays set. Callers should
 * therefore check overflowed() after adding.
 */
#include "demo/tile_sheet.h"

#include "room/room_data.h"

namespace varnel::demo {

Canvas::Canvas(int width, int height, int row)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * height, 0),
      rows_(static_cast<size_t>(width / 8) * (height / 8), static_cast<uint8_t>(row)) {}

uint8_t Canvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::Set(int x, int y, uint8_t index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = index;
}

void Canvas::Fill(int x0, int y0, int x1, int y1, uint8_t index) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) Set(x, y, index);
}

int Canvas::Row(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return rows_[static_cast<size_t>(y / 8) * (width_ / 8) + x / 8];
}

// Rounds outward to whole cells: x from 4 to 9 touches cells 0 and 1. Cells outside the picture
// are skipped.
void Canvas::SetRow(int x0, int y0, int x1, int y1, int row) {
  for (int cy = y0 / 8; cy * 8 < y1; ++cy)
    for (int cx = x0 / 8; cx * 8 < x1; ++cx)
      if (cx >= 0 && cy >= 0 && cx < width_ / 8 && cy < height_ / 8)
        rows_[static_cast<size_t>(cy) * (width_ / 8) + cx] = static_cast<uint8_t>(row);
}

Canvas Canvas::Flipped(bool horizontal, bool vertical) const {
  Canvas out(width_, height_, 0);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      int sx = horizontal ? width_ - 1 - x : x;
      int sy = vertical ? height_ - 1 - y : y;
      out.Set(x, y, Get(sx, sy));
      // Runs once per pixel, but with sizes that are multiples of 8 the 64 pixels of a cell come
      // from one source cell, so the repeated writes agree.
      out.SetRow(x, y, x + 1, y + 1, Row(sx, sy));
    }
  return out;
}

namespace {

TilePixels8 Mirror(const TilePixels8& t, bool horizontal, bool vertical) {
  TilePixels8 out{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) out[r * 8 + c] = t[(vertical ? 7 - r : r) * 8 + (horizontal ? 7 - c : c)];
  return out;
}

}  // namespace

// Registers the empty tile as number 0, so blank quarters share it and the fallback for a full
// sheet is a real tile.
TileSheet::TileSheet() {
  tiles_.push_back(TilePixels8{});
  known_[TilePixels8{}] = 0;
}

uint16_t TileSheet::Add(const TilePixels8& pixels) {
  // A tile flipped one way is the stored tile flipped the same way back.
  static constexpr struct {
    bool h, v;
    uint16_t bits;
  } kFlips[] = {{false, false, 0}, {true, false, kTileFlipX}, {false, true, kTileFlipY},
                {true, true, kTileFlipX | kTileFlipY}};
  // The unflipped form is tried first, so an exact match carries no flip bits. If tile 5 is stored
  // and its left-right mirror is asked for, the second lookup returns 5 with kTileFlipX.
  for (const auto& f : kFlips) {
    auto it = known_.find(Mirror(pixels, f.h, f.v));
    if (it != known_.end()) return static_cast<uint16_t>(it->second | f.bits);
  }
  // Comes after the lookup, so a full sheet still finds the tiles it holds.
  if (tiles_.size() >= static_cast<size_t>(kTileCount)) {
    overflowed_ = true;
    return 0;
  }
  uint16_t n = static_cast<uint16_t>(tiles_.size());
  tiles_.push_back(pixels);
  known_[pixels] = n;
  return n;
}

std::vector<uint8_t> TileSheet::Gfx() const {
  std::vector<uint8_t> gfx(kGfxCapacity, 0);
  for (size_t t = 0; t < tiles_.size(); ++t) {
    // 32 bytes per tile: planes 0 and 1 alternate by row in the first 16 bytes, planes 2 and 3 in
    // the last 16. The leftmost pixel is the highest bit, so colour 5 at x = 0 sets 0x80 in planes
    // 0 and 2.
    uint8_t* out = &gfx[t * 32];
    for (int r = 0; r < 8; ++r) {
      uint8_t planes[4] = {0, 0, 0, 0};
      for (int x = 0; x < 8; ++x) {
        uint8_t v = tiles_[t][r * 8 + x];
        for (int k = 0; k < 4; ++k)
          if (v & (1 << k)) planes[k] |= static_cast<uint8_t>(0x80 >> x);
      }
      out[2 * r] = planes[0];
      out[2 * r + 1] = planes[1];
      out[16 + 2 * r] = planes[2];
      out[17 + 2 * r] = planes[3];
    }
  }
  return gfx;
}

uint16_t Map16Set::Add(TileSheet& sheet, const Canvas& canvas, int x, int y, TileAttr attr, unsigned priority) {
  std::array<uint16_t, 4> words{};
  for (int q = 0; q < 4; ++q) {
    // Bit 0 of q selects the column and bit 1 the row: q = 2 is the bottom-left quarter at (x, y +
    // 8). The same q numbers the bits of `priority`.
    int qx = x + (q & 1) * 8, qy = y + (q >> 1) * 8;
    TilePixels8 px{};
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) px[r * 8 + c] = canvas.Get(qx + c, qy + r) & 0x0F;
    uint16_t w = sheet.Add(px);
    w = static_cast<uint16_t>(w | ((canvas.Row(qx, qy) & 7) << kTilePaletteShift));
    if (priority & (1u << q)) w |= kTilePriority;
    words[q] = w;
  }
  return AddWords(words, attr);
}

// The attributes are part of the key, so tiles that look alike but behave differently get separate
// numbers. The shift binds tighter than the `|`: walk is the low byte, the exit byte the high one.
uint16_t Map16Set::AddWords(const std::array<uint16_t, 4>& words, TileAttr attr) {
  Entry e{words[0], words[1], words[2], words[3],
          static_cast<uint16_t>(attr.walk | WithExitType(0, attr.exit) << 8),
          static_cast<uint16_t>(attr.byte3 | (attr.byte4 << 8))};
  auto it = known_.find(e);
  if (it != known_.end()) return it->second;
  // The 0 returned here is the first tile added, not necessarily an empty one.
  if (entries_.size() >= static_cast<size_t>(kMap16Capacity / 8)) {
    overflowed_ = true;
    return 0;
  }
  uint16_t n = static_cast<uint16_t>(entries_.size());
  entries_.push_back(e);
  known_[e] = n;
  return n;
}

uint16_t Map16Set::WithAttr(uint16_t n, TileAttr attr) {
  if (n >= entries_.size()) return n;
  const Entry& e = entries_[n];
  // The words are copied into a new array before AddWords can grow entries_ and leave `e`
  // dangling.
  return AddWords({e[0], e[1], e[2], e[3]}, attr);
}

std::vector<uint8_t> Map16Set::Map16Bytes() const {
  std::vector<uint8_t> out(kMap16Capacity, 0);
  for (size_t n = 0; n < entries_.size(); ++n)
    for (int q = 0; q < 4; ++q) {
      out[n * 8 + q * 2] = static_cast<uint8_t>(entries_[n][q] & 0xFF);
      out[n * 8 + q * 2 + 1] = static_cast<uint8_t>(entries_[n][q] >> 8);
    }
  return out;
}

// Uses the same index n as Map16Bytes, so the two outputs must come from the same state of the
// set.
std::vector<uint8_t> Map16Set::MapDirBytes() const {
  std::vector<uint8_t> out(kMapDirCapacity, 0);
  for (size_t n = 0; n < entries_.size(); ++n)
    for (int b = 0; b < 2; ++b) {
      out[n * 4 + b * 2] = static_cast<uint8_t>(entries_[n][4 + b] & 0xFF);
      out[n * 4 + b * 2 + 1] = static_cast<uint8_t>(entries_[n][4 + b] >> 8);
    }
  return out;
}

}  // namespace varnel::demo
