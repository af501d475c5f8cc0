#pragma once
// The map view's state and the view settings: plain state that the renderer, the overlays and
// the mouse editing read, and the windows and the document's open change.

#include <algorithm>
#include <cstdint>

#include "geometry/geometry.h"
#include "objects/object_lists.h"
#include "room/room_data.h"

namespace varnel {

// View toggles; they keep their values for the whole run, across room loads.
struct ViewSettings {
  bool ShowForeground = true;      // key 1
  bool ShowBackground = true;      // key 2
  bool PriorityView = false;       // key 3
  bool ShowChests = true;          // F2
  bool ShowEventAreas = false;     // F3
  bool ShowEventTiles = false;     // F4
  bool ShowCharacterStart = false; // F5
  bool ShowDirectionTiles = false; // F6
  bool ShowExitAreas = false;      // F7
  bool ShowExitTiles = false;      // F8
  bool ShowGrid = false;           // F9
  bool ShowScreenStart = false;    // F11
  bool ShowScrollLimits = false;   // F12
};

// The frame of the tile picked for painting. Once shown it stays shown.
struct PickedTile {
  bool shown = false;
  int left = 0;  // room pixels; the frame is 16 x 16
  int top = 0;
};

// Additions drawn after the original overlays. The rectangle a Shift+right drag is about to fill
// (room pixels, whole 16 x 16 tiles; empty when none), framed while the drag lasts.
struct FillPreview {
  bool shown = false;
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Where a tile is used: with `show` on, every 16 x 16 cell of the map showing Map_16 tile
// `tile16` is tinted, and with `tile8` at 0 or more every cell whose Map_16 tile shows that GFX
// tile in one of its quarters (-1: none).
struct TileUsage {
  bool show = false;
  int tile16 = -1;
  int tile8 = -1;
};

struct ViewState {
  int ViewWidth = 416;   // picture size in view pixels: multiples of 32 from 64 to 2048
  int ViewHeight = 416;
  int ScrollX = 0;       // room block at the picture's top-left corner: room pixel = view pixel + 32 x scroll
  int ScrollY = 0;
  // View pixel at the map view's top-left corner: the view may show the picture from a few
  // pixels in, so that panning moves by pixels and the room's last columns can be reached.
  // The room pixel there is 32 x ScrollX + PanX (likewise for y).
  int PanX = 0;
  int PanY = 0;
  int LabelTextHeight = 0;  // character height of the label font
  ViewSettings settings;
  PickedTile pickedTile;
  FillPreview fillPreview;
  TileUsage tileUsage;
};

// A client position of the map view as the mouse rules take it: each coordinate as an unsigned
// 16-bit value (a position left of or above the view is far right or below), in view pixels.
inline ViewPoint ClientPoint(int x, int y) { return {x & 0xFFFF, y & 0xFFFF}; }

// The one pair of conversions between view pixels and room pixels.
inline RoomPoint ViewToRoom(const ViewState& view, ViewPoint p) {
  return {p.x + kBlockPixels * view.ScrollX, p.y + kBlockPixels * view.ScrollY};
}
inline Rect RoomToView(const ViewState& view, const Rect& room) {
  return Offset(room, -kBlockPixels * view.ScrollX, -kBlockPixels * view.ScrollY);
}

// Keeps the picture inside the room: scrolls back so that its right and bottom edges lie at most
// at the room's. True when the scroll changed.
inline bool ClampScrollToRoom(ViewState& view) {
  const int maxX = kRoomBlocks - std::clamp(view.ViewWidth / kBlockPixels, 0, kRoomBlocks);
  const int maxY = kRoomBlocks - std::clamp(view.ViewHeight / kBlockPixels, 0, kRoomBlocks);
  const int x = std::min(view.ScrollX, maxX), y = std::min(view.ScrollY, maxY);
  const bool changed = x != view.ScrollX || y != view.ScrollY;
  view.ScrollX = x;
  view.ScrollY = y;
  return changed;
}

// Puts the view origin (ScrollX, ScrollY, in blocks) on the block of `origin` (room pixels), kept
// so that the view's blocks stay inside the room, with no pan.
inline void PlaceViewAt(ViewState& view, RoomPoint origin) {
  view.ScrollX = origin.x / kBlockPixels;
  view.ScrollY = origin.y / kBlockPixels;
  view.PanX = view.PanY = 0;
  ClampScrollToRoom(view);
}
// The view as a room opens: on the first entrance's scroll limit minimum, (0, 0) without entrances.
inline void PositionViewOnFirstEntrance(const RoomData& room, ViewState& view) {
  PlaceViewAt(view, FirstEntranceOrigin(room));
}

}  // namespace varnel
