/*
 * Answers lookups over the rows of object kinds and the loose View items, and builds the menu,
 * drawing and hit orders from them. Nothing is cached: each call walks the rows again. The
 * pointers handed out lead into the registry's own vectors, so they hold only until those change.
 * FindView falls back on FindBox, and OverlaysInDrawOrder filters and re-sorts what ViewMenu
 * returns.
 */
#include "render/registry.h"

#include <algorithm>
#include <set>

namespace varnel {

std::string KindRow::AddText() const {
  if (boxes.empty() || !boxes.front().view.menuText) return {};
  const std::string text = boxes.front().view.menuText;
  // Without a tab, find returns npos and substr keeps the whole text.
  return text.substr(0, text.find('\t'));
}

const KindRow* Registry::Find(ObjectKind kind) const {
  // The first match wins if a kind has two rows; Faults reports such a pair.
  for (const KindRow& row : kinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

const KindRow* Registry::FindAddCommand(int command) const {
  for (const KindRow& row : kinds)
    if (row.addCommand == command) return &row;
  return nullptr;
}

const ViewItem* Registry::FindView(int command) const {
  for (const ViewItem& item : settings)
    if (item.command == command) return &item;
  const BoxRef ref = FindBox(command);
  return ref.box ? &ref.box->view : nullptr;
}

BoxRef Registry::FindBox(int viewCommand) const {
  for (const KindRow& row : kinds)
    for (const ObjectBox& box : row.boxes)
      if (box.view.command == viewCommand) return {&row, &box};
  return {};
}

std::vector<const ViewItem*> Registry::ViewMenu() const {
  std::vector<const ViewItem*> items;
  for (const ViewItem& item : settings) items.push_back(&item);
  for (const KindRow& row : kinds)
    for (const ObjectBox& box : row.boxes) items.push_back(&box.view);
  // The sort is stable, so items of equal menuOrder stay as pushed: the settings first, then the
  // boxes row by row.
  std::stable_sort(items.begin(), items.end(),
                   [](const ViewItem* a, const ViewItem* b) { return a->menuOrder < b->menuOrder; });
  return items;
}

std::vector<const ViewItem*> Registry::OverlaysInDrawOrder() const {
  std::vector<const ViewItem*> items;
  // Starting from the menu order makes it the tie-break for equal drawOrder. A drawOrder of 0
  // leaves an item out even when it has a draw function.
  for (const ViewItem* item : ViewMenu())
    if (item->draw && item->drawOrder > 0) items.push_back(item);
  std::stable_sort(items.begin(), items.end(),
                   [](const ViewItem* a, const ViewItem* b) { return a->drawOrder < b->drawOrder; });
  return items;
}

std::vector<BoxRef> Registry::BoxesInHitOrder() const {
  std::vector<BoxRef> boxes;
  for (const KindRow& row : kinds)
    for (const ObjectBox& box : row.boxes)
      if (box.box && box.hitOrder > 0) boxes.push_back({&row, &box});
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const BoxRef& a, const BoxRef& b) { return a.box->hitOrder < b.box->hitOrder; });
  return boxes;
}

std::vector<std::string> Registry::Faults() const {
  std::vector<std::string> faults;
  std::set<int> kindsSeen, commands;
  // One set serves View items, boxes and Add New commands, so an id shared between any of them is
  // reported. insert gives false in second for an id already there; 0 is skipped and may repeat.
  auto command = [&](int id, const std::string& what) {
    if (id != 0 && !commands.insert(id).second) faults.push_back(what + ": command " + std::to_string(id) + " given twice");
  };
  for (const ViewItem& item : settings) {
    if (!item.setting) faults.push_back("View item " + std::to_string(item.command) + " has no setting");
    command(item.command, "View item");
  }
  for (const KindRow& row : kinds) {
    const std::string name = "kind " + std::to_string(static_cast<int>(row.kind));
    if (!kindsSeen.insert(static_cast<int>(row.kind)).second) faults.push_back(name + " has two rows");
    if (row.list.recordSize <= 0 || row.list.kind != row.kind) faults.push_back(name + " has no list of its own");
    if (row.boxes.empty()) faults.push_back(name + " has no box");
    for (const ObjectBox& box : row.boxes) {
      if (!box.view.setting || !box.box) faults.push_back(name + ": a box without its setting or box function");
      command(box.view.command, name);
    }
    if (!row.writeDefaults || !row.stepName) faults.push_back(name + " has no Add New defaults or step name");
    if (!row.load || !row.apply || !row.dialog.name) faults.push_back(name + " has no dialog");
    command(row.addCommand, name);
  }
  return faults;
}

}  // namespace varnel
