#pragma once
// Mouse editing on the map: object picking, dragging and dialogs, tile pick and paste, and the
// Add New commands. The main window forwards its mouse events and those commands here; the
// commands and their rules live in editing/ (map_commands.h opens and commits the document's
// edits) and this class only carries out what they return: capture, pointer shapes,
// re-rendering of the touched rectangles, status texts and dialogs.

#include "editing/map_brush.h"
#include "editing/map_commands.h"
#include "editing/object_drag.h"
#include "ui/editor_shared.h"
#include "ui/object_dialogs.h"

namespace varnel::ui {

// Re-renders what a step of the document changed on the map: the blocks a paint changed, or the
// whole view for anything else. For Edit, Undo and Redo changes; others draw nothing.
void RedrawMapForChange(MapViewHooks& hooks, const DocumentChange& change);

class MapMouse {
 public:
  explicit MapMouse(MapViewHooks& hooks);
  // Points are view pixels under the pointer, as MapView::ViewPointAt gives them.
  void LeftDown(ViewPoint at);
  void LeftUp(ViewPoint at);
  // A right press: an object's dialog, else the selected 16x16 tile pasted under the pointer
  // and a brush stroke begun; with `fill` (Shift held) a rectangle fill begun instead.
  void RightDown(ViewPoint at, bool fill = false);
  // The pointer moved with the right button held: the stroke paints every tile on the way,
  // a fill frames its rectangle.
  void RightMove(ViewPoint at);
  // The right button let go: the stroke ends, a fill fills its rectangle.
  void RightUp(ViewPoint at);
  void Move(ViewPoint at, bool leftHeld);
  // The capture ended (button released, dialog, another application): the drag is over.
  void CaptureLost();
  // CMD_ADD_CHARACTER_START, CMD_ADD_EXIT, CMD_ADD_CHEST, CMD_ADD_EVENT.
  void AddNew(int commandId);

  // Tests open dialogs without a modal loop; null restores the real dialogs.
  void SetDialogRunner(ObjectDialogRunner runner);
  const DragState& drag() const { return dragState_; }

 private:
  void Refresh(const MoveRefresh& refresh);
  // Ends a stroke or fill, committing its one step; a fill is carried out only when `apply` is set.
  void EndStroke(bool apply);
  // Shows what a stroke's event asks for: frames, the full-table box, the status text (the
  // painted blocks come with the document's notices).
  void Show(const StrokeView& shown);
  void SelectionChanged();
  // The object dialog as the commands run it: a drag in progress ends first.
  RecordDialog DialogRunner();
  // Ends a drag in progress (its step is committed) and the mouse capture.
  void EndDragHere();

  MapViewHooks& hooks_;
  DragState dragState_;
  ObjectDragCommand drag_;
  ObjectDialogRunner runner_;
  MapStrokeCommand stroke_;  // the right-button stroke in progress
};

}  // namespace varnel::ui
