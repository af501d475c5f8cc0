#pragma once
// The selection of map cells and the stamp under the pointer. Shift+left drag frames a
// rectangle of 16x16 cells; Ctrl+A selects the room; Escape drops the stamp, else clears the
// selection. Copy and cut take the selected cells (and put them on the system clipboard as text
// and picture); paste makes the clipboard's stamp follow the pointer, snapped to cells and drawn
// translucent; a right click or right drag stamps it, a left click drops it. Ctrl+right click
// flood fills with the picked tile. The edits are the commands of editing/stamp_commands.h;
// this class carries out what they return.

#include <QImage>
#include <functional>

#include "editing/stamp_commands.h"
#include "ui/editor_shared.h"
#include "ui/map_view.h"

namespace varnel::ui {

class StampTool : public MapTool {
 public:
  StampTool(MapViewHooks& hooks, MapView& view);
  ~StampTool() override;
  StampTool(const StampTool&) = delete;
  StampTool& operator=(const StampTool&) = delete;

  // ---- the selection ----
  const TileRect& selection() const { return selection_; }
  // Selects `r` (clipped to the room; empty clears) and says so in status part 1.
  void Select(TileRect r);
  void SelectAll();
  // Escape: drops the stamp, else clears the selection. False when there was neither.
  bool Escape();

  // ---- copy, cut, paste ----
  // The selected cells as a stamp, onto the clipboard. False without a selection.
  bool Copy();
  // Copy, then the selection filled with the picked tile (tile 0 when none is picked).
  bool Cut();
  // The clipboard's stamp follows the pointer; a stamp of another Map_16 number comes as tile
  // numbers, with a warning. False when the clipboard holds no stamp.
  bool Paste();
  // Makes `stamp` the one that follows the pointer.
  void Float(const Stamp& stamp);
  // The stamp is put away; nothing follows the pointer.
  void Drop();
  bool floating() const { return floating_; }
  const Stamp& stamp() const { return stamp_; }
  // What Save Stamp saves: the floating stamp, else the last copy, else the selection.
  Stamp StampToSave() const;

  // A stamping in progress ends (its step committed): before an undo, a redo or another room.
  void EndStroke();
  // A room was opened or released: the selection and a stamping in progress end; a floating
  // stamp stays (it may be put into the next room).
  void RoomChanged();

  // The room tile under the pointer as the tool last saw it, and where the stamp lies now.
  bool pointerKnown() const { return pointerKnown_; }
  TileRect stampRect() const;

  // MapTool
  bool Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, ViewPoint at) override;
  bool Move(Qt::MouseButtons held, ViewPoint at) override;
  bool Release(Qt::MouseButton button, ViewPoint at) override;
  void Paint(QPainter& painter) override;

 private:
  void Show(const StampView& shown);
  // Widget pixels of a rectangle of room tiles, unclipped.
  QRect WidgetRect(const TileRect& r) const;
  // Repaints what shows a rectangle of room tiles and its frame.
  void Repaint(const TileRect& r);
  // The pointer moved to a room tile: the stamp follows.
  void PointerAt(RoomTile t);
  uint16_t PickedTile() const;

  MapViewHooks& hooks_;
  MapView& view_;
  TileRect selection_;
  bool selecting_ = false;
  RoomTile anchor_;  // where the selection drag began
  Stamp stamp_;
  Stamp copied_;  // the last copy or cut
  bool floating_ = false;
  QImage picture_;        // the stamp at room resolution
  QImage scaled_;         // ... at the zoom it was last drawn at
  ScaleFactor scaledFor_;
  RoomTile pointer_;
  bool pointerKnown_ = false;
  StampStrokeCommand stroke_;
  int listener_ = 0;  // the document's: the stamp's picture follows edits of tiles and colours
};

}  // namespace varnel::ui
