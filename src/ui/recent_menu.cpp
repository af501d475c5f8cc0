/*
 * Keeps a submenu in step with the stored recent entries by emptying and refilling it on each
 * Refresh. Every item carries its own copy of its entry, so a click still opens the right one
 * after the menu has been rebuilt. The handlers use this object, so it must live as long as the
 * menu.
 */
#include "ui/recent_menu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace varnel::ui {

RecentMenu::RecentMenu(QWidget* parent, std::function<void(const RecentEntry&)> open)
    : menu_(new QMenu("Open &Recent", parent)), open_(std::move(open)) {
  menu_->setObjectName("recentMenu");
  menu_->setToolTipsVisible(true);
  Refresh();
}

QString RecentMenu::ItemText(int index, const RecentEntry& entry) {
  QString name = QFileInfo(entry.path).fileName();
  // A single & in a file name would be taken as a shortcut mark and vanish from the text.
  name.replace('&', "&&");
  // Index 0 gives "&1 " and index 8 gives "&9 "; from index 9 on the text is "1&0 ", with 0 as the
  // shortcut key.
  const QString number = index < 9 ? QString("&%1 ").arg(index + 1) : QString("1&0 ");
  if (entry.kind == RecentEntry::Kind::MapDefinition) return number + name;
  // As the title names the room.
  return number + name + QString::asprintf(", room 0x%02X", static_cast<unsigned>(entry.room));
}

void RecentMenu::Refresh() {
  menu_->clear();
  const QList<RecentEntry> entries = RecentEntries();
  for (int i = 0; i < entries.size(); ++i) {
    QAction* action = menu_->addAction(ItemText(i, entries[i]));
    action->setToolTip(entries[i].path);
    // Queued: opening rebuilds this menu, which deletes the action that is still emitting.
    QObject::connect(
        action, &QAction::triggered, menu_, [this, entry = entries[i]] { open_(entry); }, Qt::QueuedConnection);
  }
  menu_->addSeparator();
  QAction* clear = menu_->addAction("&Clear Menu");
  clear->setObjectName("clearRecent");
  QObject::connect(
      clear, &QAction::triggered, menu_,
      [this] {
        ClearRecentEntries();
        Refresh();
      },
      Qt::QueuedConnection);
  menu_->setEnabled(!entries.isEmpty());
}

}  // namespace varnel::ui
