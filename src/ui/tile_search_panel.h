#pragma once
// "Find in All Rooms": the rooms of the image with the open room's Map_16 number whose maps use
// the picked 16x16 tile, each with its cell count; a double-click opens the room (after the
// unsaved-changes question) with the tile's first use in the middle of the view.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "world/tile_search.h"

class QDockWidget;
class QLabel;
class QListWidget;

namespace varnel::ui {

class TileSearchPanel : public QWidget {
 public:
  TileSearchPanel(std::function<void(uint32_t room, int tile)> open, QWidget* parent);

  // What a search for Map_16 tile `tile` of Map_16 number `map16` found.
  void Show(int tile, uint32_t map16, const std::vector<TileUseInRoom>& found);
  // Room `room`'s row, -1 when it is not listed.
  int RowOf(uint32_t room) const;
  void Open(int row);

  QListWidget* list() const { return list_; }
  QLabel* summary() const { return summary_; }
  const std::vector<TileUseInRoom>& found() const { return found_; }
  int tile() const { return tile_; }

 private:
  std::function<void(uint32_t, int)> open_;
  QLabel* summary_ = nullptr;
  QListWidget* list_ = nullptr;
  std::vector<TileUseInRoom> found_;
  int tile_ = -1;
};

// The dock around the panel, titled "Find in All Rooms", hidden until a search.
QDockWidget* MakeTileSearchDock(TileSearchPanel* panel, QWidget* parent);

}  // namespace varnel::ui
