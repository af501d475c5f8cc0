/*
 * Turns pointer events and dialog runs into edits on a RoomDocument: an action begins an edit,
 * changes the room through edited(), and is then committed or cancelled. The free functions open
 * and close their edit within one call. The two command classes hold it open from Press until
 * Release or End, so a successful Press needs that closing call. Between the two, Move also asks
 * document.editing(), because the edit can end without the command being told. Painted blocks
 * reach the view as segment notices on the document, while frames, status text and the table-full
 * flag travel in StrokeView.
 */
#include "editing/map_commands.h"

#include <algorithm>

#include "editing/add_object.h"
#include "editing/map_paint.h"
#include "editing/step_names.h"
#include "render/tile_usage.h"
#include "room/text_format.h"

namespace varnel {

int EditObject(RoomDocument& document, ObjectKind kind, int index, const RecordDialog& dialog,
               const Registry& registry) {
  const KindRow* row = registry.Find(kind);
  if (!row) return 0;  // a kind without a row is not edited
  // Counted before the dialog runs, because a deletion shows only as a shorter list afterwards: 5
  // records before and 4 after turn the Edit step into a Delete step.
  const int records = ObjectRecords(document.room(), row->list).count;
  document.BeginEdit(ObjectStepName(ObjectStep::Edit, kind, registry));
  const int result = dialog(document.edited(), kind, index);
  if (ObjectRecords(document.room(), row->list).count < records)
    document.RenameEdit(ObjectStepName(ObjectStep::Delete, kind, registry));
  // Committed whatever the dialog returned, so changes it made before a Cancel stay in the room.
  document.CommitEdit();
  return result;
}

int AddNewObjectWithDialog(RoomDocument& document, const ViewState& view, ObjectKind kind, const RecordDialog& dialog,
                           const Registry& registry) {
  if (!registry.Find(kind)) return -1;  // nothing to add: no step either
  document.BeginEdit(ObjectStepName(ObjectStep::Add, kind, registry));
  const int index = AddNewObject(document.edited(), view, kind, registry);
  // The index is tested first, so the dialog never runs on a record that could not be added.
  if (index >= 0 && dialog(document.edited(), kind, index) == 1) {
    document.CommitEdit();
    return index;
  }
  // A Delete in the dialog, a Cancel or no room for the record: nothing is left of the command.
  document.CancelEdit();
  return -1;
}

int EditWithDialog(RoomDocument& document, const std::string& name, const std::function<int(RoomData&)>& dialog) {
  // The edit lives as long as this scope: the dialog finishes and its result is taken before the
  // destructor closes the step.
  DocumentEdit edit(&document, name);
  return dialog(document.edited());
}

// ---- dragging objects ----

bool ObjectDragCommand::Press(RoomDocument& document, const ViewState& view, DragState& drag, ViewPoint at) {
  // The open_ test comes first so that a second press leaves the running drag untouched. BeginDrag
  // must succeed before the edit opens, since the step name is taken from the drag mode.
  if (open_ || !BeginDrag(document.room(), view, drag, at, *registry_)) return false;
  document.BeginEdit(DragStepName(drag.dragMode, *registry_));
  open_ = true;
  return true;
}

std::vector<MoveRefresh> ObjectDragCommand::Move(RoomDocument& document, const ViewState& view, const DragState& drag,
                                                 ViewPoint at) {
  // An edit ended behind the drag's back (an undo, another room) leaves nothing to move.
  if (!open_ || !document.editing()) return {};
  return DragStep(document.edited(), view, drag, at, *registry_);
}

void ObjectDragCommand::Release(RoomDocument& document, DragState& drag) {
  // Runs even when no step is open, so the drag state is ended in either case.
  EndDrag(drag);
  if (!open_) return;
  open_ = false;
  document.CommitEdit();
}

// ---- painting the map ----

bool MapStrokeCommand::Press(RoomDocument& document, ViewState& view, ViewPoint point, bool fill, Reporter& reporter,
                             StrokeView& out) {
  RoomTile at;
  if (open() || !document.room().selection.tile16x16Selected || !RoomTileAt(view, point, at)) return false;
  // Both corners start on the pressed tile, so a fill released without a move covers exactly that
  // tile.
  at_ = fillTo_ = at;
  stopped_ = false;
  document.BeginEdit(fill ? kStepFillMapTiles : kStepPasteMapTile);
  RoomData& room = document.edited();
  if (fill) {
    kind_ = Kind::Fill;
    // Works only after kind_ is set and the edit has begun, since Move returns early without
    // either.
    Move(document, view, point, out);  // frames the first tile
    return true;
  }
  kind_ = Kind::Brush;
  // The press itself is the plain paste: its block, its texts and its message.
  const int before = Map16TileAt(room, at.tx, at.ty);
  const PasteResult paste = PasteMapTile(room, view, point, reporter);
  if (!paste.painted) {
    // The press still counts as a stroke: End has to close the edit, and until then this flag
    // keeps brush moves from painting.
    stopped_ = true;
    return true;
  }
  // Pasting the number that is already there sends no notice.
  if (Map16TileAt(room, at.tx, at.ty) != before) {
    // The paste reports its block in view pixels, but the notice carries room pixels.
    const RoomPoint corner = ViewToRoom(view, {paste.viewBlock.left, paste.viewBlock.top});
    document.NotifySegment(
        {{corner.x, corner.y, corner.x + paste.viewBlock.Width(), corner.y + paste.viewBlock.Height()}});
  }
  out.status = paste.status;
  return true;
}

void MapStrokeCommand::Move(RoomDocument& document, ViewState& view, ViewPoint point, StrokeView& out) {
  RoomTile at;
  // An edit ended behind the stroke's back (an undo, another room) paints nothing more.
  if (!open() || !document.editing() || !RoomTileAt(view, point, at)) return;
  RoomData& room = document.edited();
  // Read again on each move, so the stroke follows the current selection and not the one at the
  // press.
  const auto tile = static_cast<uint16_t>(room.selection.selected16x16 & 0xFFFF);
  if (kind_ == Kind::Brush) {
    if (at == at_ || stopped_) return;
    // The path includes its starting tile. From (3,5) to (5,6) it is (3,5), (4,5), (4,6), (5,6),
    // and the last three are painted.
    std::vector<RoomTile> tiles = TilesAlong(at_, at);
    tiles.erase(tiles.begin());  // painted by the step before
    at_ = at;
    document.RenameEdit(kStepPaintMapTiles);
    Show(document, PaintTiles(room, tiles, tile), out);
    return;
  }
  // The fill's rectangle, framed.
  fillTo_ = at;
  FillPreview& f = view.fillPreview;
  // Without a frame on screen this is an empty rectangle; the zero area below then makes the new
  // frame stand in for the old one.
  const Rect old = f.shown ? Rect{f.left, f.top, f.right, f.bottom} : Rect{};
  // Right and bottom are exclusive, hence the + 1. Corner (4,2) with the pointer on (2,5) gives
  // 32, 32, 80, 96, reported as a 3x4 fill.
  f = {true, std::min(at_.tx, at.tx) * 16, std::min(at_.ty, at.ty) * 16, (std::max(at_.tx, at.tx) + 1) * 16,
       (std::max(at_.ty, at.ty) + 1) * 16};
  const Rect now{f.left, f.top, f.right, f.bottom};
  if (now == old) return;
  out.frames.push_back({true, now, old.Area() ? old : now});
  out.status = Format("Fill %ix%i with 16x16 tile %X.", now.Width() / 16, now.Height() / 16, static_cast<unsigned>(tile));
}

void MapStrokeCommand::End(RoomDocument& document, ViewState& view, bool apply, StrokeView& out) {
  if (!open()) return;
  const Kind kind = kind_;
  // Cleared before the work starts, so a repeated End returns at the open() test.
  kind_ = Kind::None;
  if (kind == Kind::Fill) {
    FillPreview& f = view.fillPreview;
    // Copied before the preview is reset, because the refresh still needs the old position.
    const Rect frame{f.left, f.top, f.right, f.bottom};
    f = {};
    if (frame.Area()) out.frames.push_back({true, frame, frame});  // the frame goes
    if (apply && document.editing() && document.room().RoomLoaded) {
      RoomData& room = document.edited();
      const auto tile = static_cast<uint16_t>(room.selection.selected16x16 & 0xFFFF);
      Show(document, FillTiles(room, at_, fillTo_, tile), out);
      out.status = Format("Fill 16x16 tile %X.", static_cast<unsigned>(tile));
    }
  }
  // Nothing painted records nothing.
  document.CommitEdit();
}

void MapStrokeCommand::Show(RoomDocument& document, const PaintResult& result, StrokeView& out) {
  // Sent even when the table filled up, since the blocks painted before that point remain changed.
  document.NotifySegment(result.changedBlocks);
  if (result.tableFull && !stopped_) {
    stopped_ = true;
    out.tableFull = true;
  }
}

}  // namespace varnel
