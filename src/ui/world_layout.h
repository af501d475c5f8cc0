#pragma once
// The exit graph of a world laid out by Graphviz (its dot layout, in the library): where each
// room's box and each exit's line go, in points with y downwards.

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <string>
#include <vector>

#include "world/world.h"

namespace varnel::ui {

struct WorldLayout {
  struct Node {
    uint32_t room = 0;  // may be past 0x1BF (the destination of a broken exit)
    QRectF box;
    bool loads = false;
  };
  struct Edge {
    uint32_t from = 0, to = 0;
    uint8_t entrance = 0;
    bool broken = false;
    std::string why;              // of a broken exit
    std::vector<QPointF> points;  // the line, from the source's box to the arrow's tip
  };
  std::vector<Node> nodes;
  std::vector<Edge> edges;
  QRectF bounds;
  bool ok = false;  // Graphviz laid it out
};

// Boxes of nodeWidth x nodeHeight points. One node per room that loads or that an exit of a room
// that loads leads to, one edge per exit of a room that loads (as `varnel world` writes DOT).
// Runs Graphviz: call from one thread at a time (it is serialised here).
WorldLayout LayOutWorld(const World& world, double nodeWidth, double nodeHeight);

}  // namespace varnel::ui
