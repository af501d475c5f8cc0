#include "ui/world_layout.h"

#include <gvc.h>

#include <mutex>
#include <string>

#include "room/text_format.h"

namespace varnel::ui {

namespace {

// Graphviz keeps global state: one layout at a time in the process.
std::mutex& GraphvizMutex() {
  static std::mutex m;
  return m;
}

void Set(void* object, int kind, Agraph_t* g, const char* name, const std::string& value) {
  // agattr's default is only for objects made after it: set every attribute on the object.
  static char empty[] = "";
  Agsym_t* sym = agattr(g, kind, const_cast<char*>(name), empty);
  agxset(object, sym, const_cast<char*>(value.c_str()));
}

}  // namespace

WorldLayout LayOutWorld(const World& world, double nodeWidth, double nodeHeight) {
  std::lock_guard<std::mutex> lock(GraphvizMutex());
  WorldLayout out;
  // One context for the process: it loads Graphviz's plugins, which it keeps.
  static GVC_t* gvc = gvContext();
  if (!gvc) return out;
  Agraph_t* g = agopen(const_cast<char*>("world"), Agdirected, nullptr);
  // Straight lines, and short passes of the rank and crossing optimisers: a world of 448 rooms
  // and 1,600 exits takes Graphviz a third of a second instead of three.
  Set(g, AGRAPH, g, "splines", "line");
  Set(g, AGRAPH, g, "nslimit", "1");
  Set(g, AGRAPH, g, "nslimit1", "1");
  Set(g, AGRAPH, g, "mclimit", "0.05");
  Set(g, AGRAPH, g, "ranksep", "0.8");

  std::vector<Agnode_t*> nodes(0x10000, nullptr);
  auto node = [&](uint32_t room) {
    if (nodes[room]) return nodes[room];
    Agnode_t* n = agnode(g, const_cast<char*>(Format("r%X", room).c_str()), 1);
    Set(n, AGNODE, g, "shape", "box");
    Set(n, AGNODE, g, "fixedsize", "true");
    Set(n, AGNODE, g, "label", "");
    Set(n, AGNODE, g, "width", Format("%.3f", nodeWidth / 72.0));
    Set(n, AGNODE, g, "height", Format("%.3f", nodeHeight / 72.0));
    nodes[room] = n;
    return n;
  };
  struct Made {
    Agedge_t* edge;
    WorldLayout::Edge info;
  };
  std::vector<Made> made;
  for (const WorldRoom& r : world.rooms)
    if (r.loads) node(r.number);
  for (const WorldRoom& r : world.rooms) {
    if (!r.loads) continue;
    for (const WorldExit& e : r.exits) {
      Agedge_t* edge = agedge(g, node(r.number), node(e.room), nullptr, 1);
      made.push_back({edge, {r.number, e.room, e.entrance, e.broken(), ExitWhy(world, e), {}}});
    }
  }

  if (gvLayout(gvc, g, "dot") == 0) {
    const boxf bb = GD_bb(g);
    auto at = [&](pointf p) { return QPointF(p.x - bb.LL.x, bb.UR.y - p.y); };
    out.bounds = QRectF(0, 0, bb.UR.x - bb.LL.x, bb.UR.y - bb.LL.y);
    for (uint32_t room = 0; room < nodes.size(); ++room) {
      Agnode_t* n = nodes[room];
      if (!n) continue;
      const QPointF c = at(ND_coord(n));
      const double w = ND_width(n) * 72.0, h = ND_height(n) * 72.0;
      const WorldRoom* r = world.room(room);
      out.nodes.push_back({room, QRectF(c.x() - w / 2, c.y() - h / 2, w, h), r && r->loads});
    }
    for (Made& m : made) {
      const splines* spl = ED_spl(m.edge);
      if (spl && spl->size > 0) {
        const bezier& b = spl->list[0];
        if (b.sflag) m.info.points.push_back(at(b.sp));
        for (int i = 0; i < b.size; ++i) m.info.points.push_back(at(b.list[i]));
        if (b.eflag) m.info.points.push_back(at(b.ep));
      }
      out.edges.push_back(std::move(m.info));
    }
    out.ok = true;
    gvFreeLayout(gvc, g);
  }
  agclose(g);
  return out;
}

}  // namespace varnel::ui
