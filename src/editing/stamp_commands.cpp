/*
 * Turns cut, flood fill and stamp strokes into steps of the document's history. Cut and flood fill
 * open their step and finish it within one call, cancelling it when the table is full; a stroke
 * keeps its step open from Press through Move until End. These three share the stroke's stamp, its
 * first origin and its last one.
 */
#include "editing/stamp_commands.h"

#include "room/text_format.h"

namespace varnel {

namespace {
// floor(a / b) for b > 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

Stamp CutTiles(RoomDocument& document, TileRect region, uint16_t fill, StampView& out) {
  region = ClipToRoom(region);
  if (region.Empty() || !document.room().RoomLoaded) return {};
  // Copied before the fill below overwrites these tiles.
  Stamp copy = CopyTiles(document.room(), region);
  DocumentEdit edit(&document, kStepCut);
  if (FillRect(document.edited(), region, fill).tableFull) {
    edit.Cancel();
    out.tableFull = true;
    return {};
  }
  out.status = Format("Cut %ix%i tiles.", region.width, region.height);
  return copy;
}

void FloodFillAt(RoomDocument& document, RoomTile start, uint16_t tile, StampView& out) {
  if (!document.room().RoomLoaded) return;
  DocumentEdit edit(&document, kStepFloodFill);
  const WriteResult result = FloodFill(document.edited(), start, tile);
  if (result.tableFull) {
    edit.Cancel();
    out.tableFull = true;
    return;
  }
  if (result.tilesChanged > 0)
    out.status = Format("Flood fill: %i cells with 16x16 tile %X.", result.tilesChanged, static_cast<unsigned>(tile));
}

RoomTile StampOrigin(const Stamp& stamp, RoomTile pointer) {
  // A stamp 4 wide with the pointer on tile 10 starts at 8 and covers 8 to 11.
  return {pointer.tx - stamp.width / 2, pointer.ty - stamp.height / 2};
}

bool StampStrokeCommand::Press(RoomDocument& document, const Stamp& stamp, RoomTile pointer, StampView& out) {
  if (open_ || stamp.Empty() || !document.room().RoomLoaded) return false;
  // The stroke's own copy, so its tiles and grid size hold for the whole drag.
  stamp_ = stamp;
  stopped_ = false;
  open_ = true;
  document.BeginEdit(kStepStamp);
  first_ = StampOrigin(stamp_, pointer);
  Put(document, first_, out);
  return true;
}

void StampStrokeCommand::Move(RoomDocument& document, RoomTile pointer, StampView& out) {
  // An undo or redo ends the document's open edit: the stroke is over then.
  if (open_ && !document.editing()) open_ = false;
  if (!open_ || stopped_) return;
  // With the press origin at 10 and a width of 3, a pointer origin of 8 is -2 away, floored to -1
  // place, so the stamp lands at 7; truncating division would give 10 again.
  const RoomTile o = StampOrigin(stamp_, pointer);
  // The place of the grid from the press that holds the pointer's origin.
  const RoomTile at{first_.tx + FloorDiv(o.tx - first_.tx, stamp_.width) * stamp_.width,
                    first_.ty + FloorDiv(o.ty - first_.ty, stamp_.height) * stamp_.height};
  if (at == last_) return;
  Put(document, at, out);
}

void StampStrokeCommand::End(RoomDocument& document) {
  if (!open_) return;
  open_ = false;
  if (document.editing()) document.CommitEdit();  // nothing changed records nothing
}

void StampStrokeCommand::Put(RoomDocument& document, RoomTile origin, StampView& out) {
  last_ = origin;
  const WriteResult result = PlaceStamp(document.edited(), stamp_, origin);
  if (result.tableFull) {
    // Later moves write nothing, but the step stays open so that End commits the earlier stamps.
    stopped_ = true;
    out.tableFull = true;
    return;
  }
  document.NotifySegment(result.changedBlocks);
  out.status = Format("Stamp %ix%i tiles at X:%i Y:%i.", stamp_.width, stamp_.height, origin.tx, origin.ty);
}

}  // namespace varnel
