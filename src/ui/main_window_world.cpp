// The main window's part in the world: the "Rooms" panel, following exits, Back and Forward
// through the rooms visited, and the world window.

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

#include "objects/object_lists.h"
#include "objects/object_records.h"
#include "render/registry.h"
#include "room/text_format.h"
#include "ui/editor_settings.h"
#include "ui/main_window.h"
#include "ui/object_dialogs.h"
#include "ui/room_browser.h"
#include "ui/world_state.h"
#include "ui/world_window.h"

namespace varnel::ui {

namespace {
// Ties the open room to the world scanned from its ROM image: the Rooms panel, the world window,
// exits and the visit history all lead to OpenRom. GoToRoom serves the panel, the window and
// exits, while GoInHistory opens a recorded place itself and moves the history only once that
// worked. Both judge success by the room and path held afterwards. The flag onHistoryEntry_ tells
// whether the shown room is the history's current entry, which decides where Back leads and
// whether a scroll position may be stored.
constexpr const char* kDockPlaces = "PanelsState";  // where the panels were docked, as QMainWindow keeps it
}

void MainWindow::SetUpWorld() {
  // Made before the browser, which takes a reference to it.
  world_ = std::make_unique<WorldState>(this);
  browser_ = new RoomBrowser(*world_, [this](uint32_t room) { GoToRoom(room); }, panels_);
  roomsDock_ = MakeRoomBrowserDock(browser_, panels_);
  panels_->addDockWidget(Qt::LeftDockWidgetArea, roomsDock_);
  // Both panels start hidden, each where it was last docked.
  panels_->restoreState(WindowGeometry(kDockPlaces));
  // Restoring the state can show the docks again, so both are hidden after it; paletteDock_ must
  // already exist by then.
  roomsDock_->hide();
  paletteDock_->hide();
  connect(roomsDock_, &QDockWidget::visibilityChanged, this, [this] {
    if (QAction* item = menu_->item(CMD_VIEW_ROOMS)) item->setChecked(!roomsDock_->isHidden());
  });
  world_->SetOnWorld([this] {
    browser_->Rebuild();
    // The rebuild comes first, so that the current room is marked in the new list.
    if (shared_.room.RoomLoaded) browser_->SetCurrentRoom(static_cast<int>(shared_.room.source.roomNumber));
    if (worldWindow_) worldWindow_->Rebuild();
  });
  world_->SetOnThumbnail([this](uint32_t room) {
    browser_->ThumbnailReady(room);
    if (worldWindow_) worldWindow_->ThumbnailReady(room);
  });
  view_->SetCtrlClick([this](ViewPoint p) { return FollowExitAt(p); });
  // Process-wide: a dialog left after this window has gone follows nothing.
  SetGoToRoomHandler([self = QPointer<MainWindow>(this)](int index) {
    if (self) self->FollowExit(index);
  });
  UpdateHistoryItems();
}

void MainWindow::SaveDockPlaces() { SetWindowGeometry(kDockPlaces, panels_->saveState()); }

bool MainWindow::WorldCommand(int id) {
  switch (id) {
    case CMD_VIEW_ROOMS:
      roomsDock_->setVisible(roomsDock_->isHidden());
      menu_->item(CMD_VIEW_ROOMS)->setChecked(!roomsDock_->isHidden());
      return true;
    case CMD_VIEW_WORLD:
      if (!worldWindow_) {
        worldWindow_ = new WorldWindow(*world_, [this](uint32_t room) { GoToRoom(room); }, this);
        // RoomOpenedFromRom tells only an existing window about the room, so a new one is told
        // here, unless the room is not the current history entry.
        if (shared_.room.RoomLoaded && OnHistoryEntry())
          worldWindow_->SetCurrentRoom(static_cast<int>(shared_.room.source.roomNumber));
      }
      worldWindow_->show();
      worldWindow_->raise();
      worldWindow_->activateWindow();
      return true;
    case CMD_GO_BACK: GoInHistory(-1); return true;
    case CMD_GO_FORWARD: GoInHistory(1); return true;
    default: return false;
  }
}

void MainWindow::BeforeRoomChange() {
  // Has to run while the old room is still shown. Away from the entry, the scroll position belongs
  // to something else and would overwrite the stored one.
  if (OnHistoryEntry()) history_.SetView(view_->originX(), view_->originY());
}

void MainWindow::RoomOpenedFromRom(const std::string& romPath, uint32_t room) {
  // While stepping, GoInHistory moves the position itself; a visit here would record the same move
  // as a new one.
  if (!steppingInHistory_) history_.Visit({romPath, room, view_->originX(), view_->originY()});
  // Set before UpdateHistoryItems, which reads it through HistoryStep.
  onHistoryEntry_ = true;
  world_->SetImage(romPath);  // at once when the image is the one held and unchanged
  browser_->SetCurrentRoom(static_cast<int>(room));
  if (worldWindow_) worldWindow_->SetCurrentRoom(static_cast<int>(room));
  UpdateHistoryItems();
}

void MainWindow::ImageSaved() {
  // The image saved into changed on disk (it may be another than the one opened): its world and
  // thumbnails are made again.
  world_->SetImage(shared_.document.path());
}

bool MainWindow::OnHistoryEntry() const { return onHistoryEntry_ && shared_.room.RoomLoaded && history_.current(); }

void MainWindow::LeftHistoryEntry() {
  // The history keeps its current entry, which is how Back can return to it.
  onHistoryEntry_ = false;
  UpdateHistoryItems();
}

int MainWindow::HistoryStep(int delta) const {
  // Away from the current entry (a map definition, a room that failed to open): Back returns
  // to it first.
  return delta < 0 && history_.current() && !OnHistoryEntry() ? 0 : delta;
}

void MainWindow::UpdateHistoryItems() {
  menu_->Modify(CMD_GO_BACK, !history_.Peek(HistoryStep(-1)));
  menu_->Modify(CMD_GO_FORWARD, !history_.Peek(HistoryStep(1)));
}

bool MainWindow::GoToRoom(uint32_t room, int entrance) {
  if (world_->path().empty()) return false;
  const std::string rom = world_->path();  // a copy: the open may scan the image again
  OpenRom(rom, room);
  // OpenRom may keep the old room or fail, so the outcome is read from what is loaded now.
  if (!shared_.room.RoomLoaded || shared_.room.source.roomNumber != room || shared_.document.path() != rom)
    return false;
  const EntranceExtent entrances = GetEntranceExtent(shared_.room);
  // A negative or unlisted entrance still counts as success: the room is open, only the pan is
  // left out.
  if (entrance >= 0 && entrances.Has(entrance)) {
    const EntranceRecord e = EntranceRecord::Read(shared_.room, entrances.RecordIndex(entrance));
    ViewSettings& settings = shared_.view.settings;
    if (!settings.ShowCharacterStart) {
      settings.ShowCharacterStart = true;
      menu_->Modify(CMD_VIEW_CHARACTER_START, false, true);
    }
    view_->PanTo({e.screenStartX, e.screenStartY});
    RedrawAll();
    // Stores the position again, now that the pan has moved the view to the entrance.
    history_.SetView(view_->originX(), view_->originY());
    status_->SetStatus(1, Format("Room 0x%X, entrance %i", room, entrance));
  }
  return true;
}

bool MainWindow::FollowExitAt(ViewPoint at) {
  if (!shared_.room.RoomLoaded || !shared_.view.settings.ShowExitAreas) return false;
  const auto [x, y] = ViewToRoom(shared_.view, at);
  const ListCursor exits = OpenObjectList(shared_.room, kFieldExits, ExitRecord::kSize);
  // The one drawn last is on top.
  for (int i = RecordCount(exits) - 1; i >= 0; --i)
    if (ExitRecord::Read(shared_.room, RecordIndex(exits, i, ExitRecord::kSize)).Box().Contains(x, y)) {
      EndMouseEditing();
      // The click counts as taken even when the exit leads nowhere, since FollowExit then explains
      // that in the status bar.
      FollowExit(i);
      return true;
    }
  return false;
}

void MainWindow::FollowExit(int index) {
  if (!shared_.room.RoomLoaded) return;
  const ListCursor exits = OpenObjectList(shared_.room, kFieldExits, ExitRecord::kSize);
  // The index can come from a dialog through the process-wide handler, so it is checked against
  // the room open now.
  if (index < 0 || index >= RecordCount(exits)) return;
  const ExitRecord e = ExitRecord::Read(shared_.room, RecordIndex(exits, index, ExitRecord::kSize));
  const World* world = world_->world();
  if (!world) {
    status_->SetStatus(1, Format("Exit %i: open a room of a ROM image to follow exits", index));
    return;
  }
  WorldExit to;
  to.room = e.destinationRoom;
  to.entrance = e.destinationEntrance;
  to.problem = JudgeExit(*world, to.room, to.entrance);
  if (to.broken()) {
    status_->SetStatus(1, Format("Exit %i leads nowhere: ", index) + ExitWhy(*world, to));
    return;
  }
  GoToRoom(to.room, to.entrance);
}

void MainWindow::GoInHistory(int delta) {
  delta = HistoryStep(delta);
  const RoomPlace* next = history_.Peek(delta);
  if (!next) return;
  // A copy, because opening the room can change the history that next points into.
  const RoomPlace target = *next;
  steppingInHistory_ = true;
  OpenRom(target.rom, target.room);
  steppingInHistory_ = false;
  const bool opened = shared_.room.RoomLoaded && shared_.room.source.roomNumber == target.room &&
                      shared_.document.path() == target.rom;
  if (opened) {
    // With a delta of 0 the position stays and the current entry is simply shown again. After a
    // failed open nothing moves, so the same step can be tried once more.
    history_.Step(delta);
    view_->PanTo({target.x, target.y});
    RedrawAll();
  }
  UpdateHistoryItems();
}

}  // namespace varnel::ui
