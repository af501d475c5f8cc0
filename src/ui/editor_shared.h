#pragma once
// What the editor's windows share: the one workspace with its view state and options, the
// command ids the windows send one another, and the hooks the map view gives to the code that
// edits the room with the mouse.

#include <QPointer>
#include <QWidget>
#include <string>

#include "editing/room_document.h"
#include "render/renderer.h"
#include "room/map_definition.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "room/save_rom.h"
#include "room/view_state.h"

namespace varnel::ui {

// Command ids (menu items and the internal redraw commands).
enum CommandId : int {
  CMD_EXIT = 9000,
  CMD_OPEN_ROM = 9002,
  CMD_SAVE_ROM = 9003,
  CMD_OPEN_MAP = 9004,
  CMD_SAVE_MAP = 9005,
  CMD_EDITOR_8X8 = 9006,
  CMD_EDITOR_16X16 = 9007,
  CMD_ABOUT = 9009,
  CMD_SAVE_MAP_AS = 9010,
  CMD_MAP_PALETTE = 9011,
  CMD_EDITOR_BACK = 9012,
  CMD_VIEW_FOREGROUND = 9013,
  CMD_VIEW_BACKGROUND = 9014,
  CMD_EXPORT_BITMAP = 9015,
  CMD_VIEW_SCROLL_LIMITS = 9016,
  CMD_VIEW_SCREEN_START = 9017,
  CMD_VIEW_CHARACTER_START = 9018,
  CMD_VIEW_EXIT_AREAS = 9019,
  CMD_VIEW_CHESTS = 9020,
  CMD_VIEW_SPRITES = 9022,
  CMD_ADD_CHARACTER_START = 9023,
  CMD_ADD_EXIT = 9024,
  CMD_ADD_CHEST = 9025,
  CMD_ADD_SPRITE = 9027,
  CMD_VIEW_EXIT_TILES = 9028,
  CMD_VIEW_DIRECTION_TILES = 9029,
  CMD_VIEW_GRID = 9030,
  CMD_VIEW_EVENT_AREAS = 9031,
  CMD_ADD_EVENT = 9032,
  CMD_VIEW_EVENT_TILES = 9033,
  CMD_UNDO = 9040,
  CMD_REDO = 9041,
  // Additions of this editor: zoom and the tile tools.
  CMD_ZOOM_IN = 9100,
  CMD_ZOOM_OUT = 9101,
  CMD_ZOOM_ACTUAL = 9102,
  CMD_ZOOM_STEP_FIRST = 9103,  // 9103..9108: the zoom steps 1/4 .. 4
  CMD_ZOOM_STEP_LAST = 9108,
  CMD_VIEW_TILE_USAGE = 9110,
  CMD_VIEW_TILE_PALETTE = 9111,
  CMD_REDRAW = 8000,        // render the whole view and present it now
  CMD_REDRAW_LATER = 8001,  // post CMD_REDRAW to oneself
};

// A window that takes command ids. Sent commands run at once; posted ones run after the
// current handler has returned (queued on the event loop).
class CommandWindow : public QWidget {
 public:
  using QWidget::QWidget;
  virtual void HandleCommand(int id) = 0;
  void SendCommand(int id) { HandleCommand(id); }
  void PostCommand(int id) {
    QPointer<CommandWindow> self(this);
    QMetaObject::invokeMethod(
        this, [self, id] { if (self) self->HandleCommand(id); }, Qt::QueuedConnection);
  }
};

// The process-wide state of the editor, owned by the main window.
struct EditorShared {
  RoomDocument document;          // the open room, its undo history, opening and saving
  RoomData& room = document.room();
  ViewState view;
  SaveOptions saveOptions;        // kept for the run
  MapDefinition mapDefinition;    // folder and names of the last definition saved or opened
  std::string currentFileName;    // the path the file dialogs fill
};

// What the map view offers to mouse editing, painting and the Add New commands.
class MapViewHooks {
 public:
  virtual ~MapViewHooks() = default;
  virtual EditorShared& shared() = 0;
  virtual RenderContext& renderContext() = 0;  // the view picture; valid only while hasPicture()
  virtual bool hasPicture() const = 0;
  // Copies a rectangle of the view picture (view pixels) to the window.
  virtual void PresentRect(const Rect& viewRect) = 0;
  // RenderView, then present the whole picture.
  virtual void RedrawAll() = 0;
  virtual void SetPointerShape(Qt::CursorShape shape) = 0;
  // Mouse capture with the pointer kept inside the client area while a button is held.
  virtual void CaptureMouse(bool on) = 0;
  virtual StatusSink& status() = 0;
  virtual Reporter& reporter() = 0;
  virtual QWidget* owner() = 0;
  // The three tile editor windows (may be null before they exist).
  virtual CommandWindow* editor8x8() = 0;
  virtual CommandWindow* editor16x16() = 0;
  virtual CommandWindow* editorBack() = 0;
};

}  // namespace varnel::ui
