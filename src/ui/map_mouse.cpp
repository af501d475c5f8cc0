#include "ui/map_mouse.h"

#include <algorithm>

#include "editing/add_object.h"
#include "editing/map_paint.h"
#include "editing/object_editors.h"
#include "objects/object_kinds.h"
#include "editing/step_names.h"
#include "render/tile_usage.h"
#include "room/text_format.h"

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
  // A paint changes a few blocks: only they are drawn again, as a single paste draws its block.
  const PartSet mapOnly{DocumentPart::Map, DocumentPart::Map32};
  constexpr size_t kMostBlocksDrawnAlone = 64;
  EditorShared& s = hooks.shared();
  if (change.step && (change.parts | mapOnly) == mapOnly && hooks.hasPicture()) {
    const std::vector<int> cells = ChangedMapCells(s.room, *change.step);
    if (cells.size() <= kMostBlocksDrawnAlone) {
      const ViewState& v = s.view;
      for (int cell : cells) {
        // Cell index = ((by / 8) x 8 + bx / 8) x 64 + (by mod 8) x 8 + (bx mod 8).
        const int screen = cell / 64, within = cell % 64;
        const int bx = (screen % 8) * 8 + within % 8, by = (screen / 8) * 8 + within / 8;
        const int left = (bx - v.ScrollX) * 32, top = (by - v.ScrollY) * 32;  // view pixels
        // Blocks outside the picture (a client area larger than the picture) are not shown.
        const Rect shown{std::max(left, 0), std::max(top, 0), std::min(left + 32, v.ViewWidth),
                         std::min(top + 32, v.ViewHeight)};
        if (shown.left >= shown.right || shown.top >= shown.bottom) continue;
        RenderArea(s.room, v, hooks.renderContext(), shown.left, shown.top, shown.right, shown.bottom);
        hooks.PresentRect(shown);
      }
      return;
    }
  }
  hooks.RedrawAll();
}

MapMouse::MapMouse(MapViewHooks& hooks) : hooks_(hooks) { SetDialogRunner(nullptr); }

void MapMouse::SetDialogRunner(ObjectDialogRunner runner) {
  runner_ = runner ? std::move(runner) : ObjectDialogRunner(&RunObjectDialog);
}

void MapMouse::LeftDown(int x, int y) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return;
  if (BeginDrag(s.room, s.view, drag_, x, y)) {
    // The whole drag, press to release, is one step.
    s.document.BeginEdit(DragStepName(drag_.dragMode));
    dragEdit_ = true;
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
  EndStroke(false);
  EndDrag(drag_);
  if (dragEdit_) {
    dragEdit_ = false;
    hooks_.shared().document.CommitEdit();
  }
  hooks_.SetPointerShape(Qt::ArrowCursor);
}

void MapMouse::RightDown(int x, int y, bool fill) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return;
  EndStroke(false);
  if (auto hit = RightClickHit(s.room, s.view, x, y)) {
    // OK or Delete is one step (nothing when nothing changed); the windows redraw from it.
    EndDragHere();
    const int records = ObjectCount(s.room, hit->kind);
    s.document.BeginEdit(ObjectStepName(ObjectStep::Edit, hit->kind));
    RunDialog(hit->kind, hit->index);
    if (ObjectCount(s.room, hit->kind) < records) s.document.RenameEdit(ObjectStepName(ObjectStep::Delete, hit->kind));
    s.document.CommitEdit();
    return;
  }
  RoomTile at;
  if (!s.room.selection.tile16x16Selected || !RoomTileAt(s.view, x, y, at)) return;
  strokeAt_ = fillTo_ = at;
  strokeStopped_ = false;
  hooks_.CaptureMouse(true);
  // The whole stroke or fill, press to release, is one step. The blocks are drawn as they are
  // painted, so the user sees the stroke grow.
  s.document.BeginEdit(fill ? kStepFillMapTiles : kStepPasteMapTile);
  if (fill) {
    stroke_ = Stroke::Fill;
    RightMove(x, y);  // frames the first tile
    return;
  }
  stroke_ = Stroke::Brush;
  // The press itself is the plain paste: its block, its texts and its message.
  const int before = Map16TileAt(s.room, at.tx, at.ty);
  PasteResult paste = PasteMapTile(s.room, s.view, x, y, hooks_.reporter());
  if (!paste.painted) {
    strokeStopped_ = true;
    return;
  }
  if (Map16TileAt(s.room, at.tx, at.ty) != before) RenderAndPresent(paste.viewBlock);
  hooks_.status().PostStatus(1, paste.status);
}

void MapMouse::RightMove(int x, int y) {
  EditorShared& s = hooks_.shared();
  RoomTile at;
  if (stroke_ == Stroke::None || !s.room.RoomLoaded || !RoomTileAt(s.view, x, y, at)) return;
  const auto tile = static_cast<uint16_t>(s.room.selection.selected16x16 & 0xFFFF);
  if (stroke_ == Stroke::Brush) {
    if (at == strokeAt_ || strokeStopped_) return;
    std::vector<RoomTile> tiles = TilesAlong(strokeAt_, at);
    tiles.erase(tiles.begin());  // painted by the step before
    strokeAt_ = at;
    s.document.RenameEdit(kStepPaintMapTiles);
    ShowPaint(PaintTiles(s.room, tiles, tile));
    return;
  }
  // The fill's rectangle, framed (frame-only refresh of the old and new frames).
  fillTo_ = at;
  FillPreview& f = s.view.fillPreview;
  const Rect old = f.shown ? Rect{f.left, f.top, f.right, f.bottom} : Rect{};
  f = {true, std::min(strokeAt_.tx, at.tx) * 16, std::min(strokeAt_.ty, at.ty) * 16,
       (std::max(strokeAt_.tx, at.tx) + 1) * 16, (std::max(strokeAt_.ty, at.ty) + 1) * 16};
  const Rect now{f.left, f.top, f.right, f.bottom};
  if (now == old) return;
  Refresh({true, now, old.Area() ? old : now});
  hooks_.status().PostStatus(1, Format("Fill %ix%i with 16x16 tile %X.", now.Width() / 16, now.Height() / 16,
                                       static_cast<unsigned>(tile)));
}

void MapMouse::RightUp(int x, int y) {
  if (stroke_ == Stroke::None) return;
  RightMove(x, y);  // the release's tile is the fill's last corner
  EndStroke(true);
  hooks_.CaptureMouse(false);
}

void MapMouse::EndStroke(bool apply) {
  if (stroke_ == Stroke::None) return;
  EditorShared& s = hooks_.shared();
  const Stroke stroke = stroke_;
  stroke_ = Stroke::None;
  if (stroke == Stroke::Fill) {
    FillPreview& f = s.view.fillPreview;
    const Rect frame{f.left, f.top, f.right, f.bottom};
    f = {};
    if (frame.Area()) Refresh({true, frame, frame});  // the frame goes
    if (apply && s.room.RoomLoaded) {
      const auto tile = static_cast<uint16_t>(s.room.selection.selected16x16 & 0xFFFF);
      ShowPaint(FillTiles(s.room, strokeAt_, fillTo_, tile));
      hooks_.status().PostStatus(1, Format("Fill 16x16 tile %X.", static_cast<unsigned>(tile)));
    }
  }
  // Nothing painted records nothing; the windows redraw the changed blocks from the commit.
  s.document.CommitEdit();
}

void MapMouse::ShowPaint(const PaintResult& result) {
  EditorShared& s = hooks_.shared();
  const int ox = 32 * s.view.ScrollX, oy = 32 * s.view.ScrollY;
  for (const Rect& block : result.changedBlocks)
    RenderAndPresent({block.left - ox, block.top - oy, block.right - ox, block.bottom - oy});
  if (result.tableFull && !strokeStopped_) {
    strokeStopped_ = true;
    hooks_.reporter().ShowBox(kMap32FullCaption, kMap32FullText, BoxIcon::Hand);
  }
}

void MapMouse::AddNew(int commandId) {
  EditorShared& s = hooks_.shared();
  const ObjectEditor* editor = EditorOfAddCommand(commandId);
  if (!editor || !s.room.RoomLoaded) return;
  const ObjectKind kind = editor->kind;
  // The record and its dialog are one step; a Delete in the dialog leaves nothing to record.
  EndDragHere();
  s.document.BeginEdit(ObjectStepName(ObjectStep::Add, kind));
  const int index = AddNewObject(s.room, s.view, kind);
  if (index < 0) {
    s.document.CancelEdit();
    return;
  }
  if (RunDialog(kind, index) == kDialogOk) {
    s.document.CommitEdit();
    return;
  }
  s.document.CancelEdit();  // nothing is left of the command
}

void MapMouse::EndDragHere() {
  hooks_.CaptureMouse(false);
  CaptureLost();
}

int MapMouse::RunDialog(ObjectKind kind, int index) {
  // A dialog takes the mouse: a drag in progress ends here, before SelectedObject changes.
  EndDragHere();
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
  // A block outside the picture (client area larger than the picture, or scrolled off) is not shown.
  Rect r{std::max(viewRect.left, 0), std::max(viewRect.top, 0), std::min(viewRect.right, s.view.ViewWidth),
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
