#include "render/export_bitmap.h"
namespace varnel {
int ExportBitmap(const RoomData&, const ViewSettings&, const std::string&, Reporter&, StatusSink&) { return 0; }
}  // namespace varnel
