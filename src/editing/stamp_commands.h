#pragma once
// Copy, cut, stamps and flood fill as commands on the room document: each user action is one
// step of the undo history, and a write that runs out of Map_32 blocks changes nothing of the
// map (the "Error: Map_32 space exhausted!" box is the caller's to show, once).

#include <string>

#include "editing/map_stamp.h"
#include "editing/room_document.h"

namespace varnel {

inline constexpr const char* kStepStamp = "Stamp 16x16 tiles";       // right click or drag with a stamp
inline constexpr const char* kStepCut = "Cut 16x16 tiles";           // Ctrl+X
inline constexpr const char* kStepFloodFill = "Flood fill 16x16 tiles";  // Ctrl+right click

// What a command asks the window layer to show; the changed blocks come with the document's
// notices.
struct StampView {
  bool tableFull = false;  // show the Map_32 box
  std::string status;      // for status part 1, empty for none
};

// Ctrl+X: the tiles of `region` become `fill` (one step); returns what was there (an empty stamp
// when the region lies outside the room or the table ran out, and nothing changed).
Stamp CutTiles(RoomDocument& document, TileRect region, uint16_t fill, StampView& out);

// Ctrl+right click with a tile picked: the flood fill from `start` (one step, nothing when the
// start shows the tile already).
void FloodFillAt(RoomDocument& document, RoomTile start, uint16_t tile, StampView& out);

// Where a stamp under the pointer lies: its top-left tile, the stamp centred on the pointer's
// tile (a stamp of even width has one more column left of the pointer than right of it).
RoomTile StampOrigin(const Stamp& stamp, RoomTile pointer);

// A right click or right-button drag with a stamp: the press puts the stamp down, each move that
// reaches the next place on the grid of the stamp's size (from the press) puts it down again. One
// step, "Stamp 16x16 tiles", from press to release. A place where the table runs out gets
// nothing and ends the stamping of the drag; what was stamped before stays.
class StampStrokeCommand {
 public:
  // `pointer`: the room tile under the pointer. False (nothing opens) for an empty stamp.
  bool Press(RoomDocument& document, const Stamp& stamp, RoomTile pointer, StampView& out);
  void Move(RoomDocument& document, RoomTile pointer, StampView& out);
  void End(RoomDocument& document);
  bool open() const { return open_; }

 private:
  void Put(RoomDocument& document, RoomTile origin, StampView& out);

  bool open_ = false;
  bool stopped_ = false;
  Stamp stamp_;
  RoomTile first_, last_;  // the stamp's top-left tile at the press and at the last put
};

}  // namespace varnel
