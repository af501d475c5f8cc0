#pragma once
// File > Open Recent: the last rooms and map definitions opened, newest first, from the
// editor's settings.

#include <functional>

#include "ui/editor_settings.h"

class QMenu;
class QWidget;

namespace varnel::ui {

class RecentMenu {
 public:
  // `open` gets the entry the user chose.
  RecentMenu(QWidget* parent, std::function<void(const RecentEntry&)> open);
  QMenu* menu() const { return menu_; }
  // Rebuilds the items from the settings (the menu is disabled while there are none).
  void Refresh();
  // The text of an item: "&1 game.smc, room 0x1A" or "&2 room2.vnm", the full path as its tip.
  static QString ItemText(int index, const RecentEntry& entry);

 private:
  QMenu* menu_;
  std::function<void(const RecentEntry&)> open_;
};

}  // namespace varnel::ui
