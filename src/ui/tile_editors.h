#pragma once
// The three tile editor windows and the dialogs the main window opens for the room's graphics.

#include "ui/editor_shared.h"

namespace varnel::ui {

struct TileEditorWindows {
  CommandWindow* editor8x8 = nullptr;    // "8x8 Tile Editor", object name Window8x8
  CommandWindow* editor16x16 = nullptr;  // "16x16 Virtual Tile Editor", Window16x16
  CommandWindow* editorBack = nullptr;   // "Tiled Background Editor", WindowBack
};

// Creates the three windows hidden, as tool windows owned by `main`.
TileEditorWindows CreateTileEditorWindows(CommandWindow* main, MapViewHooks& hooks);

// "Edit Map Palette": returns 1 for OK, 2 for Cancel.
int RunPaletteDialog(QWidget* owner, MapViewHooks& hooks);

}  // namespace varnel::ui
