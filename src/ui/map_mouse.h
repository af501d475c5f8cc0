#pragma once
// Mouse editing on the map: object picking, dragging and dialogs, tile pick and paste, and the
// Add New commands. The main window forwards its mouse events and those commands here.

#include "ui/editor_shared.h"

namespace varnel::ui {

class MapMouse {
 public:
  explicit MapMouse(MapViewHooks& hooks) : hooks_(hooks) {}
  // Client coordinates of the map view, as unsigned 16-bit values.
  void LeftDown(int x, int y);
  void LeftUp(int x, int y);
  void RightDown(int x, int y);
  void Move(int x, int y, bool leftHeld);
  void CaptureLost();
  // CMD_ADD_CHARACTER_START, CMD_ADD_EXIT, CMD_ADD_CHEST, CMD_ADD_EVENT.
  void AddNew(int commandId);

 private:
  MapViewHooks& hooks_;
};

}  // namespace varnel::ui
