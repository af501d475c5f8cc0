#pragma once
// The "Rooms" panel: every room of the image with its thumbnail, its number, whether it loads
// and its exits (broken ones marked); typing a hexadecimal number or part of one filters, a
// double-click opens the room.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/world_state.h"

class QDockWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace varnel::ui {

class RoomBrowser : public QWidget {
 public:
  RoomBrowser(WorldState& world, std::function<void(uint32_t room)> open, QWidget* parent);

  // The list again from the world (a new image or a new scan).
  void Rebuild();
  void ThumbnailReady(uint32_t room);
  // Marks the open room in the list.
  void SetCurrentRoom(int room);

  QLineEdit* filter() const { return filter_; }
  QListWidget* list() const { return list_; }
  // The item of a room, null when the list has none.
  QListWidgetItem* itemOf(uint32_t room) const;
  // Rooms the filter leaves in the list.
  int shownCount() const;

 private:
  void ApplyFilter();

  WorldState& world_;
  std::function<void(uint32_t)> open_;
  QLineEdit* filter_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* summary_ = nullptr;
  std::vector<QListWidgetItem*> items_;  // by room
};

// The dock around the browser: "Rooms", hidden until shown from the View menu.
QDockWidget* MakeRoomBrowserDock(RoomBrowser* browser, QWidget* parent);

// Whether a room's number matches what was typed into the filter: the typed hexadecimal digits
// (a leading 0x, spaces and case do not matter) appear in the number written in hexadecimal.
// Empty text matches every room; text that is not hexadecimal matches none.
bool RoomMatchesFilter(uint32_t room, const QString& text);

}  // namespace varnel::ui
