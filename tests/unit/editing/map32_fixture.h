#pragma once
// The Map_32 invariants the compaction establishes and every store keeps: a whole number of
// blocks within the table, block 0 empty, no other empty block in use, zeros past the end, and
// every Map cell naming a block in use.

#include <gtest/gtest.h>

#include <vector>

#include "editing/map_paint.h"
#include "room/room_data.h"

namespace varnel::map32test {

inline void ExpectCompactTable(const RoomData& r) {
  const int count = BlockCount(r);
  ASSERT_EQ(r.map32.length % 8, 0);
  ASSERT_LE(r.map32.length, kMap32Capacity);
  const std::vector<uint8_t>& bytes = r.map32.bytes;
  auto zero = [&](int b) {
    for (int i = 0; i < 8; ++i)
      if (bytes[static_cast<size_t>(b * 8 + i)] != 0) return false;
    return true;
  };
  ASSERT_TRUE(zero(0));
  // Plain loops, one assertion each: the random tests call this after every operation.
  int emptyInUse = -1;
  for (int b = 1; b < count && emptyInUse < 0; ++b)
    if (zero(b)) emptyInUse = b;
  ASSERT_EQ(emptyInUse, -1) << "an empty block in use";
  size_t pastEnd = bytes.size();
  for (size_t i = static_cast<size_t>(r.map32.length); i < bytes.size() && pastEnd == bytes.size(); ++i)
    if (bytes[i] != 0) pastEnd = i;
  ASSERT_EQ(pastEnd, bytes.size()) << "a byte past the used blocks";
  int badCell = -1;
  for (int c = 0; c < kMapCells && badCell < 0; ++c)
    if (r.map.ReadWord(static_cast<uint32_t>(c * 2)) >= count) badCell = c;
  ASSERT_EQ(badCell, -1) << "a cell naming a block not in use";
}

}  // namespace varnel::map32test
