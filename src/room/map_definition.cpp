#include "room/map_definition.h"
namespace varnel {
int SaveMapDefinition(const RoomData&, MapDefinition&, const std::string&, Reporter&) { return 0; }
int WriteStructureFiles(RoomData&, const MapDefinition&, Reporter&) { return 0; }
int OpenMapDefinition(RoomData&, ViewState&, MapDefinition&, const std::string&, Reporter&, StatusSink&) { return 0; }
}  // namespace varnel
