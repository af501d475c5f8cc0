#include "editing/compact_map32.h"
namespace varnel {
void CompactMap32(RoomData&) {}
}  // namespace varnel
