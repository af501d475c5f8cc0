#include "ui/map_mouse.h"

#include <algorithm>

#include "editing/map_commands.h"
#include "editing/map_paint.h"
#include "editing/standard_registry.h"

namespace varnel::ui {

namespace {

Qt::CursorShape CursorOf(PointerShape shape) {
  switch (shape) {
    case PointerShape::SizeAll: return Qt::SizeAllCursor;
    case PointerShape::SizeHorizontal: return Qt::SizeHorCursor;
    case PointerShape::SizeVertical: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

void RedrawMapForChange(MapViewHooks& hooks, const DocumentChange& change) {
  if (!change.ChangesContent()) return;
  // A paint changes a few blocks: only they are drawn again. An edit whose segments were shown
  // as it went has only what they did not show left to draw.
  const PartSet mapOnly{DocumentPart::Map, DocumentPart::Map32};
  constexpr size_t kMostBlocksDrawnAlone = 64;
  const bool map = (change.parts | mapOnly) == mapOnly;
  if (map && change.kind == DocumentChange::Kind::Edit && change.shownWhileOpen && change.mapBlocks.empty()) return;
  if (map && !change.mapBlocks.empty() && change.mapBlocks.size() <= kMostBlocksDrawnAlone) {
    if (!hooks.hasPicture()) return;
    EditorShared& s = hooks.shared();
    for (const Rect& block : change.mapBlocks) {
      const Rect r = RoomToView(s.view, block);
      // Blocks outside the picture (a client area larger than the picture) are not shown.
      const Rect shown{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, s.view.ViewWidth),
                       std::min(r.bottom, s.view.ViewHeight)};
      if (shown.Area() == 0) continue;
      RenderArea(s.room, s.view, hooks.renderContext(), shown.left, shown.top, shown.right, shown.bottom);
      hooks.PresentRect(shown);
    }
    return;
  }
  hooks.RedrawAll();
}

MapMouse::MapMouse(MapViewHooks& hooks) : hooks_(hooks), drag_(hooks.shared().registry) { SetDialogRunner(nullptr); }

void MapMouse::SetDialogRunner(ObjectDialogRunner runner) {
  if (runner) {
    runner_ = std::move(runner);
    return;
  }
  runner_ = [this](QWidget* owner, RoomData& room, ObjectKind kind, int index) {
    return RunObjectDialog(owner, room, kind, index, hooks_.shared().registry);
  };
}

void MapMouse::LeftDown(ViewPoint at) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return;
  if (drag_.Press(s.document, s.view, dragState_, at)) {
    hooks_.CaptureMouse(true);
    return;
  }
  PickResult pick = PickMapTile(s.room, s.document.selection(), s.view, at);
  if (!pick.picked) return;
  hooks_.CaptureMouse(true);
  Refresh({true, pick.newFrame, pick.oldFrame});
  SelectionChanged();
  hooks_.status().PostStatus(1, pick.status);
}

void MapMouse::LeftUp(ViewPoint) { hooks_.CaptureMouse(false); }

void MapMouse::Move(ViewPoint at, bool leftHeld) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) {
    hooks_.SetPointerShape(Qt::ArrowCursor);
    return;
  }
  // A release that never reached us (the button let go elsewhere) ends the drag like a lost capture.
  if (dragState_.dragMode != DragMode::None && !leftHeld) {
    hooks_.CaptureMouse(false);
    CaptureLost();
  }
  if (dragState_.dragMode == DragMode::None) {
    hooks_.SetPointerShape(CursorOf(HoverShape(s.room, s.view, at, s.registry)));
    return;
  }
  for (const MoveRefresh& r : drag_.Move(s.document, s.view, dragState_, at)) Refresh(r);
  hooks_.SetPointerShape(CursorOf(DragPointerShape(dragState_.dragMode)));
}

void MapMouse::CaptureLost() {
  EndStroke(false);
  drag_.Release(hooks_.shared().document, dragState_);
  hooks_.SetPointerShape(Qt::ArrowCursor);
}

void MapMouse::RightDown(ViewPoint at, bool fill) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return;
  EndStroke(false);
  if (auto hit = RightClickHit(s.room, s.view, at, s.registry)) {
    // OK or Delete is one step (nothing when nothing changed); the windows redraw from it. A
    // drag in progress is a step of its own, ended first.
    EndDragHere();
    EditObject(s.document, hit->kind, hit->index, DialogRunner(), s.registry);
    return;
  }
  StrokeView shown;
  if (!stroke_.Press(s.document, s.view, at, fill, hooks_.reporter(), shown)) return;
  hooks_.CaptureMouse(true);
  Show(shown);
}

void MapMouse::RightMove(ViewPoint at) {
  EditorShared& s = hooks_.shared();
  if (!stroke_.open() || !s.room.RoomLoaded) return;
  StrokeView shown;
  stroke_.Move(s.document, s.view, at, shown);
  Show(shown);
}

void MapMouse::RightUp(ViewPoint at) {
  if (!stroke_.open()) return;
  RightMove(at);  // the release's tile is the fill's last corner
  EndStroke(true);
  hooks_.CaptureMouse(false);
}

void MapMouse::EndStroke(bool apply) {
  if (!stroke_.open()) return;
  EditorShared& s = hooks_.shared();
  StrokeView shown;
  stroke_.End(s.document, s.view, apply, shown);
  Show(shown);
}

void MapMouse::Show(const StrokeView& shown) {
  for (const MoveRefresh& frame : shown.frames) Refresh(frame);
  if (shown.tableFull) hooks_.reporter().ShowBox(kMap32FullCaption, kMap32FullText, BoxIcon::Hand);
  if (!shown.status.empty()) hooks_.status().PostStatus(1, shown.status);
}

void MapMouse::AddNew(int commandId) {
  EditorShared& s = hooks_.shared();
  const KindRow* row = s.registry.FindAddCommand(commandId);
  if (!row || !s.room.RoomLoaded) return;
  EndDragHere();
  AddNewObjectWithDialog(s.document, s.view, row->kind, DialogRunner(), s.registry);
}

void MapMouse::EndDragHere() {
  hooks_.CaptureMouse(false);
  CaptureLost();
}

RecordDialog MapMouse::DialogRunner() {
  return [this](RoomData& room, ObjectKind kind, int index) {
    // A dialog takes the mouse: a drag in progress ends here, before SelectedObject changes.
    EndDragHere();
    dragState_.selectedObject = index;
    return runner_(hooks_.owner(), room, kind, index);
  };
}

void MapMouse::Refresh(const MoveRefresh& r) {
  if (!hooks_.hasPicture()) return;
  EditorShared& s = hooks_.shared();
  RefreshAfterMove(s.room, s.view, hooks_.renderContext(), r.frameOnly, r.newRect, r.oldRect,
                   [this](const Rect& viewRect) { hooks_.PresentRect(viewRect); });
}

void MapMouse::SelectionChanged() {
  CommandWindow* editor = hooks_.editor16x16();
  if (editor && editor->isVisible()) editor->PostCommand(CMD_REDRAW);
}

}  // namespace varnel::ui
