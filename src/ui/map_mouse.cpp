#include "ui/map_mouse.h"

namespace varnel::ui {

void MapMouse::LeftDown(int, int) {}
void MapMouse::LeftUp(int, int) {}
void MapMouse::RightDown(int, int) {}
void MapMouse::Move(int, int, bool) {}
void MapMouse::CaptureLost() {}
void MapMouse::AddNew(int) {}

}  // namespace varnel::ui
