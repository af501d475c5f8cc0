#pragma once
// The map view's state and the view settings: plain state that the loader, the renderer,
// the overlays and the mouse editing read and change.

#include <cstdint>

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

// Selection modes of the entrance cursor.
enum EntranceMode : int { kModeScreenStart = 0, kModeCharacterStart = 1, kModeScrollLimits = 2 };

// Walking state over the entrance list (the list has no terminator; it is walked by size).
struct EntranceCursor {
  int start = 0;             // header index of the first entrance record
  int size = 0;              // list size in bytes, truncated to a multiple of 16
  bool hasEntries = false;
  int selected = -1;         // selected entrance, -1 for none
  int recordIndex = 0;       // header index of the selected record
  int mode = kModeScrollLimits;
  int left = -1, top = -1, right = -1, bottom = -1;  // selected rectangle, view pixels; -1 when none
};

// The frame of the tile picked for painting. Once shown it stays shown.
struct PickedTile {
  bool shown = false;
  int left = 0;  // room pixels; the frame is 16 x 16
  int top = 0;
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
  EntranceCursor entrance;
  PickedTile pickedTile;
};

}  // namespace varnel
