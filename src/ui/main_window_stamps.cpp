// The main window's part of the selection, the stamps, the Stamps panel and Find in All Rooms.

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>

#include <algorithm>

#include "editing/select16x16.h"
#include "render/tile_usage.h"
#include "room/rom_image.h"
#include "room/text_format.h"
#include "ui/main_window.h"
#include "ui/stamp_tool.h"
#include "ui/stamps_panel.h"
#include "ui/tile_search_panel.h"
#include "world/tile_search.h"
#include "world/world.h"

namespace varnel::ui {

// Creates the stamp tool, the stamps dock and the tile search dock, then routes the selection and
// stamp commands to them. A saved stamp goes from the tool to the panel, and one chosen in the
// panel comes back to the tool to float. Find in All Rooms scans the ROM image on disk, replaces
// the open room's result with a count of its live cells, and hands the list to the search panel,
// whose callback opens a room at the tile. CreateStampTools has to run first, since the other
// methods use its pointers unchecked.
void MainWindow::CreateStampTools() {
  stampTool_ = std::make_unique<StampTool>(*this, *view_);
  view_->SetTool(stampTool_.get());
  stamps_ = new StampsPanel(shared_, [this](const Stamp& stamp) { stampTool_->Float(stamp); }, panels_);
  stampsDock_ = MakeStampsDock(stamps_, panels_);
  panels_->addDockWidget(Qt::RightDockWidgetArea, stampsDock_);
  stampsDock_->hide();
  // Qt also signals "not visible" when another tab covers the dock, so the check mark follows
  // isHidden(), which stays false for a dock that is still open.
  connect(stampsDock_, &QDockWidget::visibilityChanged, this, [this] {
    if (QAction* item = menu_->item(CMD_VIEW_STAMPS)) item->setChecked(!stampsDock_->isHidden());
  });
  SetStampNameAsker(nullptr);
  searchPanel_ = new TileSearchPanel([this](uint32_t room, int tile) { OpenFoundRoom(room, tile); }, panels_);
  searchDock_ = MakeTileSearchDock(searchPanel_, panels_);
  panels_->addDockWidget(Qt::LeftDockWidgetArea, searchDock_);
  searchDock_->hide();
}

// An empty function brings back the input dialog. A caller's own returns nullopt to cancel, and
// Save Stamp then ends without saving.
void MainWindow::SetStampNameAsker(std::function<std::optional<QString>()> ask) {
  if (ask) {
    askStampName_ = std::move(ask);
    return;
  }
  askStampName_ = [this]() -> std::optional<QString> {
    bool ok = false;
    const QString name = QInputDialog::getText(this, "Save Stamp", "Name of the stamp:", QLineEdit::Normal, {}, &ok);
    if (!ok || name.trimmed().isEmpty()) return std::nullopt;
    return name.trimmed();
  };
}

void MainWindow::ToggleStampsPanel() {
  stampsDock_->setVisible(stampsDock_->isHidden());
  // StampsRoomChanged skips a hidden panel, so the list catches up here on opening.
  if (!stampsDock_->isHidden()) stamps_->Refresh();
  menu_->item(CMD_VIEW_STAMPS)->setChecked(!stampsDock_->isHidden());
}

void MainWindow::StampsRoomChanged() {
  stampTool_->RoomChanged();
  if (!stampsDock_->isHidden()) stamps_->Refresh();
}

bool MainWindow::HandleStampCommand(int id) {
  switch (id) {
    case CMD_DROP_STAMP: return stampTool_->Escape();
    case CMD_VIEW_STAMPS: ToggleStampsPanel(); return true;
    case CMD_FIND_IN_ALL_ROOMS: FindInAllRooms(); return true;
    default: break;
  }
  // Other ids leave before the room check, which would otherwise report them as handled whenever
  // no room is loaded.
  if (id != CMD_CUT && id != CMD_COPY && id != CMD_PASTE && id != CMD_SELECT_ALL && id != CMD_SAVE_STAMP) return false;
  if (!shared_.room.RoomLoaded) return true;
  switch (id) {
    case CMD_CUT:
      EndMouseEditing();
      stampTool_->Cut();
      break;
    case CMD_COPY: stampTool_->Copy(); break;
    case CMD_PASTE: stampTool_->Paste(); break;
    case CMD_SELECT_ALL: stampTool_->SelectAll(); break;
    case CMD_SAVE_STAMP: {
      const Stamp stamp = stampTool_->StampToSave();
      // Tested before the name is asked, so an empty selection brings up no dialog.
      if (stamp.Empty()) {
        status_->SetStatus(1, "Select cells or paste a stamp first.");
        break;
      }
      const std::optional<QString> name = askStampName_();
      if (!name) break;
      if (!stamps_->Add(*name, stamp)) {
        boxes().ShowBox("Error: stamp not saved", stamps_->problem().isEmpty()
                                                      ? QFile::encodeName(StampsFile(shared_.room.source.map16Number)).toStdString()
                                                      : stamps_->problem().toStdString(),
                        BoxIcon::Hand);
        break;
      }
      if (stampsDock_->isHidden()) ToggleStampsPanel();
      status_->SetStatus(1, Format("Stamp \"%s\" saved: %ix%i cells.", name->toUtf8().constData(), stamp.width, stamp.height));
      break;
    }
  }
  return true;
}

void MainWindow::FindInAllRooms() {
  if (!shared_.room.RoomLoaded) return;
  const TileSelections& sel = shared_.room.selection;
  if (!sel.tile16x16Selected) {
    status_->SetStatus(1, "Pick a 16x16 tile first: left click on the map.");
    return;
  }
  // The scan below opens the document's path as a ROM image, so a room from any other source stops
  // here.
  if (saveTarget_ != SaveTarget::Rom) {
    status_->SetStatus(1, "Find in All Rooms reads the ROM image: this room was opened from a map definition.");
    return;
  }
  const std::string path = shared_.document.path();
  RomImage rom;
  if (const ImageCheck check = rom.OpenImage(path); check != ImageCheck::Ok) {
    ReportImageProblem(reporter(), check, rom);
    return;
  }
  WorldScanOptions options;
  options.countMap16Use = true;
  const World world = ScanWorld(rom, nullptr, options);
  const int tile = sel.selected16x16;
  const uint32_t map16 = shared_.room.source.map16Number, here = shared_.room.source.roomNumber;
  std::vector<TileUseInRoom> found = FindTileInRooms(world, map16, tile);
  // The open room as it is now, with the edits not yet saved.
  std::erase_if(found, [here](const TileUseInRoom& f) { return f.room == here; });
  int cells = 0;
  // Only the low 10 bits count: a cell holding 0x405 matches tile 5.
  for (int ty = 0; ty < kRoomTiles; ++ty)
    for (int tx = 0; tx < kRoomTiles; ++tx) cells += (Map16TileAt(shared_.room, tx, ty) & 1023) == (tile & 1023);
  if (cells > 0) {
    // Inserting before the first higher room relies on an ascending list: with rooms 2 and 9
    // found, open room 5 goes between them.
    const auto at = std::find_if(found.begin(), found.end(), [here](const TileUseInRoom& f) { return f.room > here; });
    found.insert(at, {here, cells});
  }
  searchPanel_->Show(tile, map16, found);
  searchDock_->show();
  searchDock_->raise();
  status_->SetStatus(1, searchPanel_->summary()->text().toStdString());
}

void MainWindow::OpenFoundRoom(uint32_t room, int tile) {
  // A room already open is not opened again, so its unsaved edits stay.
  if (!shared_.room.RoomLoaded || shared_.room.source.roomNumber != room) {
    if (!GoToRoom(room)) return;  // kept the room, or the open failed
  }
  Select16x16Tile(shared_.room, shared_.document.selection(), tile);
  Tile16x16SelectionChanged(editors_.editor16x16);
  TileSelectionChanged();
  const std::optional<RoomTile> first = FirstTileUse(shared_.room, tile);
  // The tile may have been painted over since the search; it is then selected, but the view does
  // not move.
  if (!first) return;
  PickedTile& frame = shared_.view.pickedTile;
  frame = {true, first->tx * 16, first->ty * 16};
  // Centres the tile, 8 being half its size: column 20 in a view 256 wide gives 320 + 8 - 128 =
  // 200.
  view_->PanTo({first->tx * 16 + 8 - view_->shownRoomWidth() / 2, first->ty * 16 + 8 - view_->shownRoomHeight() / 2});
  RedrawAll();
  status_->SetStatus(1, Format("Room 0x%X: 16x16 tile %X first at X:%i Y:%i", room, static_cast<unsigned>(tile),
                               first->tx, first->ty));
}

}  // namespace varnel::ui
