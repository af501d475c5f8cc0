/*
 * Lists the rooms of the scanned world as icons with captions and narrows them by a typed number.
 * Rebuild makes all items anew and records them by room number in items_, which lets a finished
 * thumbnail or a change of the open room find its item without a search. Filtering only hides
 * items, so those pointers stay good until the next Rebuild. Activating an item passes its room
 * number, kept in the item's user data, to the open callback.
 */
#include "ui/room_browser.h"

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "room/text_format.h"
#include "world/thumbnail.h"

namespace varnel::ui {

namespace {

constexpr int kIconSide = 96;  // screen pixels of a thumbnail in the list

// The grey square shown until a room's thumbnail is ready, or for a room that does not load.
QPixmap Placeholder(bool loads) {
  QPixmap p(kIconSide, kIconSide);
  p.fill(loads ? QColor(0x50, 0x50, 0x50) : QColor(0xB0, 0xB0, 0xB0));
  if (!loads) {
    QPainter painter(&p);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    painter.drawLine(8, 8, kIconSide - 8, kIconSide - 8);
    painter.drawLine(kIconSide - 8, 8, 8, kIconSide - 8);
  }
  return p;
}

QPixmap IconOf(const QImage& thumbnail) {
  // The thumbnail is stretched to a square, whatever its own proportions are.
  return QPixmap::fromImage(thumbnail.scaled(kIconSide, kIconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QString ItemText(const WorldRoom& r) {
  if (!r.loads) return QString::fromStdString(Format("0x%X\ndoes not load", r.number));
  // The broken part appears only when there is something to report: "0x1A", then "3 exits, 1
  // broken" on the second line.
  const int broken = r.brokenExits();
  std::string text = Format("0x%X\n%zu exit%s", r.number, r.exits.size(), r.exits.size() == 1 ? "" : "s");
  if (broken) text += Format(", %i broken", broken);
  return QString::fromStdString(text);
}

QString ItemTip(const World& world, const WorldRoom& r) {
  if (!r.loads) return QString::fromStdString(Format("Room 0x%X does not load (%s)", r.number, r.failed.c_str()));
  std::string tip = Format("Room 0x%X: %i entrance%s", r.number, r.entrances, r.entrances == 1 ? "" : "s");
  for (size_t i = 0; i < r.exits.size(); ++i) {
    const WorldExit& e = r.exits[i];
    tip += Format("\nexit %zu: room 0x%X, entrance %u", i, e.room, e.entrance);
    if (e.broken()) tip += " (broken: " + ExitWhy(world, e) + ")";
  }
  return QString::fromStdString(tip);
}

}  // namespace

bool RoomMatchesFilter(uint32_t room, const QString& text) {
  QString typed = text.trimmed().toUpper();
  typed.remove(' ');
  // Spaces are gone and letters are upper case by now, so " 0x 1a" becomes "1A". A lone "0x"
  // leaves nothing and matches every room.
  if (typed.startsWith("0X")) typed = typed.mid(2);
  if (typed.isEmpty()) return true;
  for (QChar c : typed)
    if (!c.isDigit() && (c < 'A' || c > 'F')) return false;
  // The number is compared without leading zeros and anywhere within it: "1A" finds 0x1A and
  // 0x11A, while "01" misses room 1 but finds 0x101.
  return QString::number(room, 16).toUpper().contains(typed);
}

RoomBrowser::RoomBrowser(WorldState& world, std::function<void(uint32_t)> open, QWidget* parent)
    : QWidget(parent), world_(world), open_(std::move(open)) {
  setObjectName("RoomBrowser");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  filter_ = new QLineEdit(this);
  filter_->setObjectName("RoomFilter");
  filter_->setPlaceholderText("Room number (hex)");
  filter_->setClearButtonEnabled(true);
  list_ = new QListWidget(this);
  list_->setObjectName("RoomList");
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(QSize(kIconSide, kIconSide));
  // Each cell is 120 by 136 pixels, which leaves space under the 96-pixel icon for the caption.
  list_->setGridSize(QSize(kIconSide + 24, kIconSide + 40));
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setUniformItemSizes(true);
  list_->setWordWrap(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Two columns of thumbnails when docked.
  list_->setMinimumWidth(2 * (kIconSide + 24) + list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
  summary_ = new QLabel(this);
  summary_->setObjectName("RoomSummary");
  layout->addWidget(filter_);
  layout->addWidget(list_, 1);
  layout->addWidget(summary_);
  connect(filter_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
  connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (item && open_) open_(item->data(Qt::UserRole).toUInt());
  });
  Rebuild();
}

void RoomBrowser::Rebuild() {
  list_->clear();
  // Clearing the list has deleted the old items, so every pointer is reset here, before the early
  // return; with no world, itemOf then gives null for each room. The current item is gone too, and
  // nothing here sets it again.
  items_.assign(kRoomCount, nullptr);
  const World* world = world_.world();
  if (!world) {
    summary_->setText("No ROM image open");
    return;
  }
  const QPixmap loading = Placeholder(true), dead = Placeholder(false);
  for (const WorldRoom& r : world->rooms) {
    auto* item = new QListWidgetItem(ItemText(r));
    item->setData(Qt::UserRole, r.number);
    item->setToolTip(ItemTip(*world, r));
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const QImage thumb = world_.thumbnail(r.number);
    // A thumbnail that is already there is used at once; otherwise a placeholder stands in until
    // ThumbnailReady replaces it.
    item->setIcon(thumb.isNull() ? (r.loads ? loading : dead) : IconOf(thumb));
    if (!r.loads) item->setForeground(QColor(0x80, 0x80, 0x80));
    // Comes after the grey, so red wins if both apply.
    if (r.brokenExits()) item->setForeground(QColor(0xC0, 0x00, 0x00));
    list_->addItem(item);
    // The index is not checked: room numbers in the world must be below kRoomCount.
    items_[r.number] = item;
  }
  int loads = 0;
  for (const WorldRoom& r : world->rooms) loads += r.loads;
  summary_->setText(QString::fromStdString(Format("%i rooms load, %i broken exits", loads, world->brokenExits())));
  // New items start visible, so the text still in the filter has to be applied again.
  ApplyFilter();
}

void RoomBrowser::ThumbnailReady(uint32_t room) {
  QListWidgetItem* item = itemOf(room);
  if (!item) return;
  const QImage thumb = world_.thumbnail(room);
  // With no image to show, the item keeps the icon it has.
  if (!thumb.isNull()) item->setIcon(IconOf(thumb));
}

void RoomBrowser::SetCurrentRoom(int room) {
  // A negative number stands for no open room. The null item then clears the list's current item,
  // as it does for a room that is not listed.
  QListWidgetItem* item = room >= 0 ? itemOf(static_cast<uint32_t>(room)) : nullptr;
  list_->setCurrentItem(item);
  // An item hidden by the filter still becomes current, but there is no place to scroll to.
  if (item && !item->isHidden()) list_->scrollToItem(item);
}

QListWidgetItem* RoomBrowser::itemOf(uint32_t room) const { return room < items_.size() ? items_[room] : nullptr; }

int RoomBrowser::shownCount() const {
  int n = 0;
  for (int i = 0; i < list_->count(); ++i) n += !list_->item(i)->isHidden();
  return n;
}

void RoomBrowser::ApplyFilter() {
  const QString text = filter_->text();
  for (int i = 0; i < list_->count(); ++i) {
    QListWidgetItem* item = list_->item(i);
    item->setHidden(!RoomMatchesFilter(item->data(Qt::UserRole).toUInt(), text));
  }
}

QDockWidget* MakeRoomBrowserDock(RoomBrowser* browser, QWidget* parent) {
  auto* dock = new QDockWidget("Rooms", parent);
  // QMainWindow saves and restores dock positions by object name, so changing this name would lose
  // a stored layout.
  dock->setObjectName("RoomsDock");
  dock->setWidget(browser);
  dock->hide();
  return dock;
}

}  // namespace varnel::ui
