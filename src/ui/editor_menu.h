#pragma once
// The main window's menu bar: every item with its text (mnemonic and key hint after a tab),
// its command id (kept as the action's data) and its state.

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

#include "render/registry.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace varnel::ui {

class EditorMenu {
 public:
  // Builds the bar in its fixed order; `onCommand` gets the id of every chosen item.
  // The View and Add New items are those of `registry`.
  EditorMenu(QWidget* parent, const Registry& registry, std::function<void(int)> onCommand);
  QMenuBar* bar() const { return bar_; }
  QAction* item(int id) const { return items_.value(id, nullptr); }
  // Gives an item a new state, and the text it has once a room was loaded or failed to load:
  // grayed means disabled; a grayed item is unchecked.
  void Modify(int id, bool grayed, bool checked = false);
  // An item whose text changes with the state (Undo and Redo name their step).
  void SetItem(int id, const QString& text, bool grayed);
  // The File, Add New and Palette items a load enables and a failed load grays.
  static std::vector<int> RoomItems(const Registry& registry);
  // The key a menu text names after its tab ("&Treasure Chests\tF2": Qt::Key_F2), 0 for none.
  static int KeyOf(const char* menuText);
  // Puts a submenu into the popup that holds item `beforeId`, just above it.
  void InsertSubmenu(int beforeId, QMenu* submenu);

 private:
  QMenuBar* bar_;
  QHash<int, QAction*> items_;
  QHash<int, QString> roomTexts_;
};

}  // namespace varnel::ui
