#include "room/room_header.h"
namespace varnel {
void ReadRoomHeader(RoomData&, const RomImage&, Reporter&) {}
ListCursor OpenListCursor(const RoomData&, int, int) { return {}; }
void FixListOffsets(RoomData&, int, int, int) {}
bool RelocateIndirectList(const RoomData&, RomImage&, int, uint32_t) { return true; }
}  // namespace varnel
