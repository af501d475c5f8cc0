#include "ui/map_mouse.h"

#include <algorithm>

#include "editing/add_object.h"
#include "editing/map_paint.h"
#include "editing/object_editors.h"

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

MapMouse::MapMouse(MapViewHooks& hooks) : hooks_(hooks) { SetDialogRunner(nullptr); }

void MapMouse::SetDialogRunner(ObjectDialogRunner runner) {
  runner_ = runner ? std::move(runner) : ObjectDialogRunner(&RunObjectDialog);
}

void MapMouse::LeftDown(int x, int y) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return;
  if (BeginDrag(s.room, s.view, drag_, x, y)) {
    hooks_.CaptureMouse(true);
    return;
  }
  PickResult pick = PickMapTile(s.room, s.view, x, y);
  if (!pick.picked) return;
  hooks_.CaptureMouse(true);
  Refresh({true, pick.newFrame, pick.oldFrame});
  SelectionChanged();
  hooks_.status().PostStatus(1, pick.status);
}

void MapMouse::LeftUp(int, int) { hooks_.CaptureMouse(false); }

void MapMouse::Move(int x, int y, bool leftHeld) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) {
    hooks_.SetPointerShape(Qt::ArrowCursor);
    return;
  }
  // A release that never reached us (the button let go elsewhere) ends the drag like a lost capture.
  if (drag_.dragMode != DragMode::None && !leftHeld) {
    hooks_.CaptureMouse(false);
    CaptureLost();
  }
  if (drag_.dragMode == DragMode::None) {
    hooks_.SetPointerShape(CursorOf(HoverShape(s.room, s.view, x, y)));
    return;
  }
  for (const MoveRefresh& r : DragStep(s.room, s.view, drag_, x, y)) Refresh(r);
  hooks_.SetPointerShape(CursorOf(DragPointerShape(drag_.dragMode)));
}

void MapMouse::CaptureLost() {
  EndDrag(drag_);
  hooks_.SetPointerShape(Qt::ArrowCursor);
}

void MapMouse::RightDown(int x, int y) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return;
  if (auto hit = RightClickHit(s.room, s.view, x, y)) {
    if (RunDialog(hit->kind, hit->index) == kDialogOk) hooks_.RedrawAll();
    return;
  }
  PasteResult paste = PasteMapTile(s.room, s.view, x, y, hooks_.reporter());
  if (!paste.painted) return;
  RenderAndPresent(paste.viewBlock);
  hooks_.status().PostStatus(1, paste.status);
}

void MapMouse::AddNew(int commandId) {
  EditorShared& s = hooks_.shared();
  const ObjectEditor* editor = EditorOfAddCommand(commandId);
  if (!editor || !s.room.RoomLoaded) return;
  const ObjectKind kind = editor->kind;
  const int index = AddNewObject(s.room, s.view, kind);
  if (index < 0) return;
  if (RunDialog(kind, index) == kDialogOk)
    hooks_.RedrawAll();
  else
    CancelNewObject(s.room, kind, index);
}

int MapMouse::RunDialog(ObjectKind kind, int index) {
  // A dialog takes the mouse: a drag in progress ends here, before SelectedObject changes.
  hooks_.CaptureMouse(false);
  CaptureLost();
  drag_.selectedObject = index;
  return runner_(hooks_.owner(), hooks_.shared().room, kind, index);
}

void MapMouse::Refresh(const MoveRefresh& r) {
  if (!hooks_.hasPicture()) return;
  EditorShared& s = hooks_.shared();
  RefreshAfterMove(s.room, s.view, hooks_.renderContext(), r.frameOnly, r.newRect, r.oldRect,
                   [this](const Rect& viewRect) { hooks_.PresentRect(viewRect); });
}

void MapMouse::RenderAndPresent(const Rect& viewRect) {
  if (!hooks_.hasPicture()) return;
  EditorShared& s = hooks_.shared();
  // A block right of or below the picture (client area larger than the picture) is not shown.
  Rect r{viewRect.left, viewRect.top, std::min(viewRect.right, s.view.ViewWidth),
         std::min(viewRect.bottom, s.view.ViewHeight)};
  if (r.Area() == 0) return;
  RenderArea(s.room, s.view, hooks_.renderContext(), r.left, r.top, r.right, r.bottom);
  hooks_.PresentRect(r);
}

void MapMouse::SelectionChanged() {
  CommandWindow* editor = hooks_.editor16x16();
  if (editor && editor->isVisible()) editor->PostCommand(CMD_REDRAW);
}

}  // namespace varnel::ui
