#pragma once
// The three tile editor windows and the dialogs the main window opens for the room's graphics.
//
// What the editors expect of the main window:
// - Showing: show() the editor; its first paint creates its set-view picture and renders the
//   current set.
// - Hiding: close() the editor (the menu command of an open editor, a failed load). Its close
//   box does the same. Closing hides the window, ends a pixel drag and frees the picture; the
//   window is never deleted by closing, and the main window watches QEvent::Close to clear the
//   editor's shown flag and its check mark.
// - Redraws: CMD_REDRAW and CMD_REDRAW_LATER through CommandWindow; an editor without its
//   picture (hidden, or not painted since shown) drops CMD_REDRAW.
// - The editors post CMD_REDRAW to the main window after a write-back (F1), and the palette
//   dialog posts CMD_REDRAW_LATER to it after OK.
// - After Select16x16Tile from another window (the map's pick), call Tile16x16SelectionChanged
//   so that the 16x16 editor shows the new previews and its status text when it is open.
// - After every load attempt (once the room is loaded, or unloaded after a failure), call
//   TileEditorsRoomChanged so that the editors' working copies belong to the new workspace.
// - The main window deletes the editors before its hooks go away.

#include "ui/editor_shared.h"

namespace varnel::ui {

struct TileEditorWindows {
  CommandWindow* editor8x8 = nullptr;    // "8x8 Tile Editor", object name Window8x8
  CommandWindow* editor16x16 = nullptr;  // "16x16 Virtual Tile Editor", Window16x16
  CommandWindow* editorBack = nullptr;   // "Tiled Background Editor", WindowBack
};

// Creates the three windows hidden, as tool windows owned by `main`.
TileEditorWindows CreateTileEditorWindows(CommandWindow* main, MapViewHooks& hooks);

// "Edit Map Palette", modal over `owner`: returns 1 for OK, 2 for Cancel. After OK the room's
// colours are stored and CMD_REDRAW_LATER is posted to the three editors and the main window.
int RunPaletteDialog(QWidget* owner, MapViewHooks& hooks);

// A room was loaded or unloaded: the editors take their working copies afresh from it (the
// redraws are still the caller's, CMD_REDRAW).
void TileEditorsRoomChanged(const TileEditorWindows& windows);

// The 16x16 selection in RoomData::selection was changed by another window.
void Tile16x16SelectionChanged(CommandWindow* editor16x16);

}  // namespace varnel::ui
