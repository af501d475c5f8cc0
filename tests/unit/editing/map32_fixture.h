#pragma once
// The Map_32 invariants the compaction establishes and every store keeps: a whole number of
// blocks within the table, block 0 empty, no other empty block in use, zeros past the end, and
// every Map cell naming a block in use.

#include <gtest/gtest.h>

#include "editing/map_paint.h"
#include "room/room_data.h"

namespace varnel::map32test {

inline void ExpectCompactTable(const RoomData& r) {
  const int count = BlockCount(r);
  ASSERT_EQ(r.map32.length % 8, 0);
  ASSERT_LE(r.map32.length, kMap32Capacity);
  auto zero = [&](int b) {
    for (int i = 0; i < 8; ++i)
      if (r.map32.bytes[static_cast<size_t>(b * 8 + i)] != 0) return false;
    return true;
  };
  ASSERT_TRUE(zero(0));
  for (int b = 1; b < count; ++b) ASSERT_FALSE(zero(b)) << "block " << b;
  for (size_t i = static_cast<size_t>(r.map32.length); i < r.map32.bytes.size(); ++i) ASSERT_EQ(r.map32.bytes[i], 0);
  for (int c = 0; c < kMapCells; ++c) ASSERT_LT(r.map.ReadWord(static_cast<uint32_t>(c * 2)), count) << "cell " << c;
}

}  // namespace varnel::map32test
