/*
 * Draws the world's exits as a graph whose rooms open on a double-click. Rebuild hands a copy of
 * the world to a worker thread, which lays it out and queues Show on the GUI thread; Show then
 * builds the scene. Afterwards SetCurrentRoom moves the marker and ThumbnailReady swaps single
 * pictures without a new layout. A generation number tells a current layout from an outdated one.
 * Clearing the scene deletes its items, so marker_ and pictures_ must be reset along with it.
 */
#include "ui/world_window.h"

#include <QCloseEvent>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "room/text_format.h"
#include "ui/editor_settings.h"
#include "world/thumbnail.h"

namespace varnel::ui {

namespace {

// Show sets the picture 4 points in from the left and top, half of the 8 added here; change them
// together.
constexpr double kNodeWidth = kThumbnailSide + 8;        // points: the thumbnail and a frame
constexpr double kNodeHeight = kThumbnailSide + 8 + 16;  // and the room's number under it
constexpr int kRoomKey = 0;                              // item data: the room a node shows

// Without a thumbnail the square is dark grey for a room that loads, whose picture may still come,
// and light grey for one that does not.
QPixmap Picture(const QImage& thumbnail, bool loads) {
  if (!thumbnail.isNull()) return QPixmap::fromImage(thumbnail);
  QPixmap p(kThumbnailSide, kThumbnailSide);
  p.fill(loads ? QColor(0x50, 0x50, 0x50) : QColor(0xC8, 0xC8, 0xC8));
  return p;
}

}  // namespace

WorldGraphView::WorldGraphView(QGraphicsScene* scene, std::function<void(uint32_t)> open, QWidget* parent)
    : QGraphicsView(scene, parent), open_(std::move(open)) {
  setObjectName("WorldGraph");
  setDragMode(QGraphicsView::ScrollHandDrag);
  // Keeps the point under the pointer in place while the zoom changes.
  setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  setRenderHint(QPainter::Antialiasing);
  setBackgroundBrush(QColor(0xF4, 0xF4, 0xF0));
}

void WorldGraphView::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, 1.0 / 64, 4.0);
  // Sets the whole transform instead of scaling the current one, so zoom_ stays the exact scale of
  // the view.
  setTransform(QTransform::fromScale(zoom_, zoom_));
}

void WorldGraphView::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QGraphicsView::wheelEvent(event);  // scrolls, as the map view's wheel does
    return;
  }
  // A wheel notch is 120 units: a delta of 240 makes two steps and scales by 1.25 x 1.25 = 1.5625.
  const int steps = event->angleDelta().y() / 120;
  if (steps) SetZoom(zoom_ * std::pow(1.25, steps));
  event->accept();
}

void WorldGraphView::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    switch (event->key()) {
      // On many keyboards plus is Shift and the equals key, so Ctrl with that key zooms in without
      // Shift.
      case Qt::Key_Equal:
      case Qt::Key_Plus: SetZoom(zoom_ * 1.25); return;
      case Qt::Key_Minus: SetZoom(zoom_ / 1.25); return;
      case Qt::Key_0: SetZoom(1.0); return;
      default: break;
    }
  }
  QGraphicsView::keyPressEvent(event);
}

void WorldGraphView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The item hit may be a room's picture or label; only the frame above them carries the room
  // number, so the search climbs through the parents. An exit line has no number and falls through
  // to the base class.
  for (QGraphicsItem* item = itemAt(event->position().toPoint()); item; item = item->parentItem())
    if (item->data(kRoomKey).isValid()) {
      if (open_) open_(item->data(kRoomKey).toUInt());
      return;
    }
  QGraphicsView::mouseDoubleClickEvent(event);
}

WorldWindow::WorldWindow(WorldState& world, std::function<void(uint32_t)> open, QWidget* parent)
    : QWidget(parent, Qt::Window), world_(world), open_(std::move(open)) {
  setObjectName("WorldWindow");
  setWindowTitle("World");
  scene_ = new QGraphicsScene(this);
  view_ = new WorldGraphView(scene_, open_, this);
  auto* side = new QWidget(this);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(4, 4, 4, 4);
  auto* title = new QLabel("Rooms no exit leads to:", side);
  unreached_ = new QListWidget(side);
  unreached_->setObjectName("UnreachedRooms");
  state_ = new QLabel(side);
  state_->setObjectName("WorldState");
  state_->setWordWrap(true);
  sideLayout->addWidget(title);
  sideLayout->addWidget(unreached_, 1);
  sideLayout->addWidget(state_);
  connect(unreached_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (item && open_) open_(item->data(Qt::UserRole).toUInt());
  });
  auto* split = new QSplitter(this);
  split->addWidget(view_);
  split->addWidget(side);
  split->setStretchFactor(0, 1);
  split->setSizes({720, 180});
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(split);
  resize(900, 640);
  // With no saved geometry the restore fails and the size set above stays. Rebuild comes last
  // because it uses the scene, the list and the state label.
  restoreGeometry(WindowGeometry(objectName()));
  Rebuild();
}

WorldWindow::~WorldWindow() {
  ++generation_;
  // The thread still uses the window's pointer to queue its result, so it must end before the
  // object does.
  if (worker_.joinable()) worker_.join();
}

void WorldWindow::closeEvent(QCloseEvent* event) {
  SetWindowGeometry(objectName(), saveGeometry());
  QWidget::closeEvent(event);
}

void WorldWindow::Rebuild() {
  // Assigning to a std::thread that is still joinable ends the program, so the previous layout is
  // waited for first. Its queued Show carries the old generation and is dropped.
  if (worker_.joinable()) worker_.join();
  const int generation = ++generation_;
  laidOut_ = false;
  const World* world = world_.world();
  if (!world) {
    scene_->clear();
    marker_ = nullptr;
    pictures_.clear();
    unreached_->clear();
    state_->setText("No ROM image open");
    return;
  }
  state_->setText("Laying out the exits...");
  // Joined before this window goes; a queued call to a window that has gone is dropped.
  WorldWindow* window = this;
  // The thread gets its own copy because WorldState may replace its world while the layout runs.
  worker_ = std::thread([window, generation, copy = *world] {
    WorldLayout layout = LayOutWorld(copy, kNodeWidth, kNodeHeight);
    QMetaObject::invokeMethod(
        window, [window, generation, layout = std::move(layout)] { window->Show(layout, generation); },
        Qt::QueuedConnection);
  });
}

void WorldWindow::Show(const WorldLayout& layout, int generation) {
  if (generation != generation_) return;  // a newer layout is on its way
  scene_->clear();
  marker_ = nullptr;  // it went with the scene's items
  // Indexed by room number. The tables go well past the real rooms because a broken exit can lead
  // to a higher number, which gets a node too.
  pictures_.assign(0x10000, nullptr);
  centres_.assign(0x10000, QPointF());
  edges_ = brokenEdges_ = 0;
  if (!layout.ok) {
    state_->setText("Graphviz could not lay out the exits");
    return;
  }
  const QPen line(QColor(0x40, 0x40, 0x40), 1.5), broken(QColor(0xD0, 0x00, 0x00), 3.0, Qt::DashLine);
  for (const WorldLayout::Edge& e : layout.edges) {
    // An arrow needs two points for its direction; an edge with fewer is not drawn, nor counted in
    // the state text.
    if (e.points.size() < 2) continue;
    QPainterPath path(e.points.front());
    for (size_t i = 1; i < e.points.size(); ++i) path.lineTo(e.points[i]);
    // The arrow's head at the tip, along the last piece of the line.
    const QPointF tip = e.points.back(), from = e.points[e.points.size() - 2];
    const QLineF back(tip, from);
    if (back.length() > 0) {
      // y grows downwards, so it is negated for the angle and again for the strokes. For a line
      // from (80, 0) to a tip at (100, 0) the angle points back left, and the two strokes end near
      // (89.2, 5.2) and (89.2, -5.2).
      const double angle = std::atan2(-back.dy(), back.dx());
      const double spread = 0.45, size = 12;
      path.moveTo(tip);
      path.lineTo(tip + QPointF(std::cos(angle + spread) * size, -std::sin(angle + spread) * size));
      path.moveTo(tip);
      path.lineTo(tip + QPointF(std::cos(angle - spread) * size, -std::sin(angle - spread) * size));
    }
    auto* item = scene_->addPath(path, e.broken ? broken : line);
    item->setZValue(e.broken ? 1 : 0);
    std::string text = Format("0x%X -> 0x%X, entrance %u", e.from, e.to, e.entrance);
    if (e.broken) text += ": " + e.why;
    item->setToolTip(QString::fromStdString(text));
    ++edges_;
    brokenEdges_ += e.broken;
  }
  for (const WorldLayout::Node& n : layout.nodes) {
    auto* frame = scene_->addRect(n.box, QPen(n.loads ? QColor(0x30, 0x30, 0x30) : QColor(0x90, 0x90, 0x90)),
                                  QBrush(n.loads ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xDD, 0xDD, 0xDD)));
    frame->setZValue(2);
    frame->setData(kRoomKey, n.room);
    // The picture and label are children of the frame, so they are deleted with it. The frame item
    // itself stays at (0, 0), which lets the children use scene coordinates.
    auto* picture = new QGraphicsPixmapItem(Picture(world_.thumbnail(n.room), n.loads), frame);
    picture->setPos(n.box.left() + 4, n.box.top() + 4);
    auto* label = new QGraphicsSimpleTextItem(QString::fromStdString(Format("0x%X", n.room)), frame);
    label->setPos(n.box.center().x() - label->boundingRect().width() / 2, n.box.bottom() - 17);
    if (!n.loads) label->setBrush(QColor(0x70, 0x70, 0x70));
    frame->setToolTip(n.loads ? QString::fromStdString(Format("Room 0x%X: double-click to open it", n.room))
                              : QString::fromStdString(Format("Room 0x%X does not load", n.room)));
    pictures_[n.room] = picture;
    centres_[n.room] = n.box.center();
  }
  scene_->setSceneRect(layout.bounds.adjusted(-20, -20, 20, 20));
  unreached_->clear();
  if (const World* world = world_.world()) {
    for (uint32_t room : world->Unreached()) {
      auto* item = new QListWidgetItem(QString::fromStdString(Format("0x%X", room)), unreached_);
      item->setData(Qt::UserRole, room);
    }
  }
  state_->setText(
      QString::fromStdString(Format("%zu rooms, %i exits, %i broken", layout.nodes.size(), edges_, brokenEdges_)));
  laidOut_ = true;
  // The whole graph in view at first, at most at full size.
  const QRectF all = scene_->sceneRect();
  // The smaller ratio makes both directions fit: a 720 x 600 viewport on a 2880 x 1200 scene gives
  // 0.25 and 0.5, so 0.25 is used. The margin added above keeps the divisors from being zero.
  const double fit = std::min(view_->viewport()->width() / all.width(), view_->viewport()->height() / all.height());
  view_->SetZoom(std::min(1.0, fit));
  // The old marker was deleted with the scene, so this makes a new one at the room's new place.
  SetCurrentRoom(currentRoom_);
  if (currentRoom_ >= 0 && !RoomCentre(static_cast<uint32_t>(currentRoom_)).isNull())
    view_->centerOn(RoomCentre(static_cast<uint32_t>(currentRoom_)));
}

void WorldWindow::SetCurrentRoom(int room) {
  // Stored even when the room has no node yet, so that Show can frame it once a layout arrives. A
  // negative number means no room.
  currentRoom_ = room;
  const QPointF centre = room >= 0 ? RoomCentre(static_cast<uint32_t>(room)) : QPointF();
  if (centre.isNull()) {
    if (marker_) marker_->hide();
    return;
  }
  // The marker stands 6 points outside the node on each side.
  const QRectF box(centre.x() - kNodeWidth / 2 - 6, centre.y() - kNodeHeight / 2 - 6, kNodeWidth + 12,
                   kNodeHeight + 12);
  if (!marker_) {
    marker_ = scene_->addRect(box, QPen(QColor(0x20, 0x60, 0xE0), 5), Qt::NoBrush);
    marker_->setZValue(3);
  }
  marker_->setRect(box);
  marker_->show();
}

void WorldWindow::ThumbnailReady(uint32_t room) {
  // Before the first layout the table is empty, and a room without a node has no picture. Nothing
  // is lost by returning, as Show fetches the thumbnails itself.
  if (room >= pictures_.size() || !pictures_[room]) return;
  pictures_[room]->setPixmap(Picture(world_.thumbnail(room), true));
}

bool WorldWindow::currentRoomFramed() const { return marker_ && marker_->isVisible(); }

// A null point means the room has no node; callers test for it with isNull.
QPointF WorldWindow::RoomCentre(uint32_t room) const { return room < centres_.size() ? centres_[room] : QPointF(); }

}  // namespace varnel::ui
