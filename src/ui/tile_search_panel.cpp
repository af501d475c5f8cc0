/*
 * Lists the rooms a tile search found and opens the one that is double-clicked. Show stores the
 * results and fills the list in the same order, so a list row is also an index into found_;
 * sorting or filtering the list alone would make Open pick the wrong room.
 */
#include "ui/tile_search_panel.h"

#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "ui/stamps_panel.h"

namespace varnel::ui {

TileSearchPanel::TileSearchPanel(std::function<void(uint32_t, int)> open, QWidget* parent)
    : QWidget(parent), open_(std::move(open)) {
  setObjectName("TileSearchPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  summary_ = new QLabel(this);
  summary_->setWordWrap(true);
  list_ = new QListWidget(this);
  list_->setObjectName("TileSearchList");
  layout->addWidget(summary_);
  layout->addWidget(list_, 1);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Open(list_->row(item)); });
}

// Replaces the previous result. Two rooms with 3 and 5 cells are summed up as "2 rooms, 8 cells";
// an empty result leaves an empty list and zero counts.
void TileSearchPanel::Show(int tile, uint32_t map16, const std::vector<TileUseInRoom>& found) {
  tile_ = tile;
  found_ = found;
  list_->clear();
  int cells = 0;
  for (const TileUseInRoom& f : found_) {
    cells += f.cells;
    list_->addItem(QString::asprintf("Room 0x%02X: %d cells", f.room, f.cells));
  }
  summary_->setText(QString::asprintf("16x16 tile %X of Map_16 %X: %d rooms, %d cells", static_cast<unsigned>(tile),
                                      map16, static_cast<int>(found_.size()), cells));
}

int TileSearchPanel::RowOf(uint32_t room) const {
  for (size_t i = 0; i < found_.size(); ++i)
    if (found_[i].room == room) return static_cast<int>(i);
  return -1;
}

void TileSearchPanel::Open(int row) {
  // Also turns away the -1 that RowOf returns for a room not listed.
  if (row < 0 || row >= static_cast<int>(found_.size())) return;
  open_(found_[static_cast<size_t>(row)].room, tile_);
}

QDockWidget* MakeTileSearchDock(TileSearchPanel* panel, QWidget* parent) {
  return MakePanelDock("Find in All Rooms", "TileSearchDock", panel, parent);
}

}  // namespace varnel::ui
