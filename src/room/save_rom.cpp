#include "room/save_rom.h"
namespace varnel {
int SaveRoomToRom(const RoomData&, SaveOptions&, const std::string&, Reporter&, StatusSink&) { return 0; }
}  // namespace varnel
