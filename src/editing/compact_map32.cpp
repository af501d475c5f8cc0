#include "editing/compact_map32.h"

#include <algorithm>

namespace varnel {

namespace {

constexpr int kBlockBytes = 8;
constexpr int kMaxBlocks = kMap32Capacity / kBlockBytes;  // 2048
constexpr int kMapCells = kMapCapacity / 2;               // 4096

class BlockTable {
 public:
  explicit BlockTable(RoomData& room) : map32_(room.map32), map_(room.map) {}

  bool IsZero(int b) const {
    for (int i = 0; i < kBlockBytes; ++i)
      if (map32_.ReadByte(static_cast<uint32_t>(b * kBlockBytes + i))) return false;
    return true;
  }
  // Copies block `from` onto block `to` and clears `from`.
  void Move(int from, int to) {
    for (int i = 0; i < kBlockBytes; ++i) {
      uint32_t src = static_cast<uint32_t>(from * kBlockBytes + i);
      map32_.WriteByte(static_cast<uint32_t>(to * kBlockBytes + i), map32_.ReadByte(src));
      map32_.WriteByte(src, 0);
    }
  }
  // Relabels every Map cell: cells holding a hold b, and, when swap is set, cells holding b hold a.
  void Relabel(uint16_t a, uint16_t b, bool swap) {
    if (!map_.present()) return;
    for (int c = 0; c < kMapCells; ++c) {
      uint32_t at = static_cast<uint32_t>(c * 2);
      uint16_t v = map_.ReadWord(at);
      if (v == a)
        map_.WriteWord(at, b);
      else if (swap && v == b)
        map_.WriteWord(at, a);
    }
  }
  // Cells naming a block from `first` to 2047 name the empty block 0.
  void ClearCellsFrom(int first) {
    if (!map_.present()) return;
    for (int c = 0; c < kMapCells; ++c) {
      uint32_t at = static_cast<uint32_t>(c * 2);
      uint16_t v = map_.ReadWord(at);
      if (v >= first && v < kMaxBlocks) map_.WriteWord(at, 0);
    }
  }

 private:
  DataBlock& map32_;
  DataBlock& map_;
};

}  // namespace

void CompactMap32(RoomData& room) {
  DataBlock& map32 = room.map32;
  if (!map32.present()) return;
  BlockTable table(room);

  if (map32.length < kBlockBytes) map32.length = kBlockBytes;
  // A truncated load can leave length beyond the capacity: examine the whole table then.
  int n = static_cast<int>(std::min<int64_t>((static_cast<int64_t>(map32.length) + 7) / 8, kMaxBlocks));

  // Block 0 becomes the empty block.
  int lo = 1;
  if (!table.IsZero(0)) {
    int z = 1;
    while (z < n && !table.IsZero(z)) ++z;
    if (z == n) {
      if (n * kBlockBytes >= map32.capacity) {
        // Full of non-zero blocks: leave them as they are, within the capacity.
        map32.length = n * kBlockBytes;
        return;
      }
      ++n;                                            // the zero block just past the used area
    }
    table.Move(0, z);
    table.Relabel(0, static_cast<uint16_t>(z), true);
    lo = z + 1;
  }

  // Fill the holes from the end of the table.
  int hi = n - 1;
  while (lo <= hi) {
    while (lo <= hi && !table.IsZero(lo)) ++lo;
    while (hi > lo && table.IsZero(hi)) --hi;
    if (lo >= hi) break;
    table.Move(hi, lo);
    // Block lo was empty until now: cells naming it show the empty block 0.
    table.Relabel(static_cast<uint16_t>(lo), 0, false);
    table.Relabel(static_cast<uint16_t>(hi), static_cast<uint16_t>(lo), false);
    ++lo;
    --hi;
  }

  map32.length = lo * kBlockBytes;
  table.ClearCellsFrom(lo);
}

}  // namespace varnel
