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
// - Write-backs (F1), pastes and the palette dialog's OK are edits of the room document; the
//   main window redraws the editors from the document's change (CMD_REDRAW).
// - After Select16x16Tile from another window (the map's pick), call Tile16x16SelectionChanged
//   so that the 16x16 editor shows the new previews and its status text when it is open.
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

// "Edit Map Palette", modal over `owner`: returns 1 for OK, 2 for Cancel. OK stores the room's
// colours as one step of the document.
int RunPaletteDialog(QWidget* owner, MapViewHooks& hooks);

// The room document changed: CMD_REDRAW is posted to every editor that shows a changed part
// (GFX and the colours for all three, Map_16 for the 16x16 editor, Background for the background
// editor). For Edit, Undo and Redo changes; others post nothing.
void TileEditorsDocumentChanged(const TileEditorWindows& windows, const DocumentChange& change);

// The 16x16 selection in RoomData::selection was changed by another window.
void Tile16x16SelectionChanged(CommandWindow* editor16x16);

}  // namespace varnel::ui
