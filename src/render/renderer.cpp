#include "render/renderer.h"
namespace varnel {
void DrawBlock(const RoomData&, const ViewSettings&, RenderTarget&, int, int, int, int) {}
void RenderArea(const RoomData&, const ViewState&, RenderContext&, int, int, int, int) {}
void RenderView(const RoomData&, const ViewState&, RenderContext&, StatusSink&) {}
void RefreshAfterMove(const RoomData&, const ViewState&, RenderContext&, bool, const Rect&, const Rect&,
                      const std::function<void(const Rect&)>&) {}
}  // namespace varnel
