#pragma once
// The main window's menu bar: every item with its text (mnemonic and key hint after a tab),
// its command id (kept as the action's data) and its state.

#include <QHash>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace varnel::ui {

class EditorMenu {
 public:
  // Builds the bar in its fixed order; `onCommand` gets the id of every chosen item.
  EditorMenu(QWidget* parent, std::function<void(int)> onCommand);
  QMenuBar* bar() const { return bar_; }
  QAction* item(int id) const { return items_.value(id, nullptr); }
  // Gives an item a new text and state: grayed means disabled; a grayed item is unchecked.
  void Modify(int id, const char* text, bool grayed, bool checked = false);
  // Puts a submenu into the popup that holds item `beforeId`, just above it.
  void InsertSubmenu(int beforeId, QMenu* submenu);

 private:
  QMenuBar* bar_;
  QHash<int, QAction*> items_;
};

}  // namespace varnel::ui
