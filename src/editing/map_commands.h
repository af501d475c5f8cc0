#pragma once
// The map's user actions as commands on the room document. Each opens the document's edit,
// applies the rules of editing/ and commits or cancels, so that one action is one step of the
// undo history; the window layer forwards its events and points here and shows what comes back
// (the rectangles to draw again, status texts, pointer shapes). Points are client positions of
// the map view in view pixels (each coordinate taken as an unsigned 16-bit value, ClientPoint).

#include <functional>
#include <string>
#include <vector>

#include "editing/map_brush.h"
#include "editing/object_drag.h"
#include "editing/room_document.h"
#include "room/reporter.h"

namespace varnel {

// A dialog the window layer runs on record `index` of `kind`, editing the room it is given:
// 1 after OK or Delete, anything else after Cancel.
using RecordDialog = std::function<int(RoomData& room, ObjectKind kind, int index)>;

// A right click on an object: its dialog's OK or Delete is one step, "Edit <kind>", or
// "Delete <kind>" when the record went; a dialog that changed nothing records nothing.
// Returns the dialog's result.
int EditObject(RoomDocument& document, ObjectKind kind, int index, const RecordDialog& dialog,
               const Registry& registry = DefaultRegistry());

// Add New: a record with the kind's defaults placed at the view's top-left corner, and its
// dialog, are one step, "Add <kind>"; a dialog that does not end with 1 puts everything back.
// Returns the new record's index, or -1 when no record stays.
int AddNewObjectWithDialog(RoomDocument& document, const ViewState& view, ObjectKind kind, const RecordDialog& dialog,
                           const Registry& registry = DefaultRegistry());

// A dialog on the room as a whole (the map palette): what it changes is one step `name`,
// committed once the dialog has closed. Returns the dialog's result.
int EditWithDialog(RoomDocument& document, const std::string& name, const std::function<int(RoomData&)>& dialog);

// A left-button drag of an object's box or edge: one step from press to release.
class ObjectDragCommand {
 public:
  // The boxes, drag rules and step names come from `registry`, which must outlive the command.
  explicit ObjectDragCommand(const Registry& registry = DefaultRegistry()) : registry_(&registry) {}

  // True when the press grabbed an object; the drag's step is then open.
  bool Press(RoomDocument& document, const ViewState& view, DragState& drag, ViewPoint at);
  // The rectangles to draw again (room pixels) after the pointer moved to `at`.
  std::vector<MoveRefresh> Move(RoomDocument& document, const ViewState& view, const DragState& drag, ViewPoint at);
  // Ends the drag, committing its step (nothing when nothing moved).
  void Release(RoomDocument& document, DragState& drag);
  bool open() const { return open_; }

 private:
  const Registry* registry_;
  bool open_ = false;
};

// What a stroke's event asks the window layer to show besides the painted blocks, which the
// document's Segment notices carry as they are painted.
struct StrokeView {
  std::vector<MoveRefresh> frames;     // the fill's frame, old and new (frame-only refreshes)
  std::string status;                  // for status part 1, empty for none
  bool tableFull = false;              // the Map_32 table filled up: shown once per stroke
};

// A right-button stroke: the press pastes the selected 16x16 tile, moves paint every tile on the
// way ("Paint 16x16 tiles"); with `fill`, moves frame a rectangle that the release fills. One step
// from press to release.
class MapStrokeCommand {
 public:
  // False (nothing opens) without a selected 16x16 tile or right of or below the room.
  bool Press(RoomDocument& document, ViewState& view, ViewPoint at, bool fill, Reporter& reporter, StrokeView& out);
  void Move(RoomDocument& document, ViewState& view, ViewPoint at, StrokeView& out);
  // Ends the stroke and commits its step; a fill is carried out only when `apply` is set (and its
  // edit is still open).
  void End(RoomDocument& document, ViewState& view, bool apply, StrokeView& out);
  bool open() const { return kind_ != Kind::None; }

 private:
  void Show(RoomDocument& document, const PaintResult& result, StrokeView& out);

  enum class Kind { None, Brush, Fill } kind_ = Kind::None;
  RoomTile at_;          // the brush's last tile, or the fill's first corner
  RoomTile fillTo_;      // the fill's other corner, as framed last
  bool stopped_ = false; // the table filled up: the rest of the stroke paints nothing
};

}  // namespace varnel
