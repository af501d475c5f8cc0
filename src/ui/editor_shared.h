#pragma once
// What the editor's windows share: the one workspace with its view state and options, the
// command ids the windows send one another, and the hooks the map view gives to the code that
// edits the room with the mouse.

#include <QPointer>
#include <QWidget>
#include <string>

#include "render/command_ids.h"
#include "editing/room_document.h"
#include "editing/standard_registry.h"
#include "render/renderer.h"
#include "room/map_definition.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "room/save_rom.h"
#include "render/view_state.h"
#include "ui/chooser.h"

namespace varnel::ui {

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
  Registry registry = StandardRegistry();  // the kinds and View items every window works with
  RoomDocument document;          // the open room, its undo history, opening and saving
  const RoomData& room = document.room();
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
  // The file dialogs the tile editors and the palette dialog ask (the main window's, which
  // tests script); the real dialogs unless overridden.
  virtual EditorChooser& chooser() {
    static DialogChooser real;
    return real;
  }
};

}  // namespace varnel::ui
