#pragma once
// The world window (View > World...): the exit graph with each room as its thumbnail and each
// exit as an arrow (broken ones red), laid out by Graphviz in the background; zoom with
// Ctrl+wheel or Ctrl+= / Ctrl+-, pan by dragging or with the scroll bars, double-click a room to
// open it. The rooms no exit leads to are listed beside the graph.

#include <QGraphicsView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ui/world_layout.h"
#include "ui/world_state.h"

class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QLabel;
class QListWidget;

namespace varnel::ui {

class WorldGraphView : public QGraphicsView {
 public:
  WorldGraphView(QGraphicsScene* scene, std::function<void(uint32_t)> open, QWidget* parent);
  // Screen pixels per point, kept between 1/64 and 4.
  void SetZoom(double zoom);
  double zoom() const { return zoom_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::function<void(uint32_t)> open_;
  double zoom_ = 1.0;
};

class WorldWindow : public QWidget {
 public:
  WorldWindow(WorldState& world, std::function<void(uint32_t room)> open, QWidget* parent);
  ~WorldWindow() override;

  // Lays the current world out again (in the background; the old graph stays until then).
  void Rebuild();
  void ThumbnailReady(uint32_t room);
  // Frames the open room (-1: none); the graph is centred on it when it is first laid out.
  void SetCurrentRoom(int room);

  bool laidOut() const { return laidOut_; }
  WorldGraphView* view() const { return view_; }
  QListWidget* unreachedList() const { return unreached_; }
  // Scene position of a room's box centre; null point when the graph has no such room.
  QPointF RoomCentre(uint32_t room) const;
  int currentRoom() const { return currentRoom_; }
  bool currentRoomFramed() const;
  int edgeCount() const { return edges_; }
  int brokenEdgeCount() const { return brokenEdges_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Show(const WorldLayout& layout, int generation);

  WorldState& world_;
  std::function<void(uint32_t)> open_;
  QGraphicsScene* scene_ = nullptr;
  WorldGraphView* view_ = nullptr;
  QListWidget* unreached_ = nullptr;
  QLabel* state_ = nullptr;
  std::vector<QGraphicsPixmapItem*> pictures_;  // by room (nullptr where none)
  QGraphicsRectItem* marker_ = nullptr;          // around the open room
  int currentRoom_ = -1;
  std::vector<QPointF> centres_;
  std::thread worker_;
  int generation_ = 0;
  bool laidOut_ = false;
  int edges_ = 0, brokenEdges_ = 0;
};

}  // namespace varnel::ui
