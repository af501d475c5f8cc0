#include "room/load_room.h"
namespace varnel {
int LoadRoomFromRom(RoomData&, ViewState&, const std::string&, Reporter&, StatusSink&) { return 0; }
void PositionViewOnFirstEntrance(const RoomData&, ViewState&) {}
}  // namespace varnel
