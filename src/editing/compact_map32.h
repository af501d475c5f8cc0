#pragma once
// Map_32 block table compaction, run after every load: block 0 becomes the empty block and the
// blocks in use lie together at the start.

#include "room/room_data.h"

namespace varnel {

void CompactMap32(RoomData& room);

}  // namespace varnel
