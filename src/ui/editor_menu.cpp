#include "ui/editor_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <string_view>
#include <vector>

#include "editing/standard_registry.h"
#include "render/registry.h"
#include "ui/editor_shared.h"

namespace varnel::ui {

namespace {
enum ItemState { kEnabled, kGrayed, kChecked };

struct ItemSpec {
  const char* text;
  int id;
  ItemState state;
  bool checkable;  // view toggles and the tile editors show check marks
  const char* roomText = nullptr;  // the text a load gives the item, when it differs
};

struct PopupSpec {
  const char* title;
  std::vector<ItemSpec> items;
};

// Submenus added at the end of a popup, after a separator, and items after them.
struct SubmenuSpec {
  const char* popup;
  const char* title;
  std::initializer_list<ItemSpec> items;
  std::initializer_list<ItemSpec> after;
};

// Key hints after the tab are only shown: the keys are handled by the window's key handler,
// so those actions carry no shortcuts (that would fire twice). The View and Add New items come
// from the registry: its View items in menu order, its kinds in their order.
std::vector<PopupSpec> Popups(const Registry& registry, std::vector<std::string>& addTexts) {
  std::vector<ItemSpec> view, add;
  const ViewSettings initial;
  for (const ViewItem* item : registry.ViewMenu())
    view.push_back({item->menuText, item->command, item->Get(initial) ? kChecked : kEnabled, true});
  view.push_back({"S&prites", CMD_VIEW_SPRITES, kGrayed, false});
  // The Add New texts are the View texts of the kinds' first boxes, up to the tab.
  addTexts.clear();
  addTexts.reserve(registry.kinds.size());
  for (const KindRow& row : registry.kinds) {
    addTexts.push_back(row.AddText());
    add.push_back({addTexts.back().c_str(), row.addCommand, kGrayed, false, row.addRoomText});
  }
  add.push_back({"S&prites", CMD_ADD_SPRITE, kGrayed, false});
  return {
      {"&File",
       {{"&Open from ROM...", CMD_OPEN_ROM, kEnabled, false},
        {"Open from &Map...", CMD_OPEN_MAP, kEnabled, false},
        {"&Save", CMD_SAVE, kGrayed, false},
        {"&Save to ROM...", CMD_SAVE_ROM, kGrayed, false},
        {"Sa&ve to Map", CMD_SAVE_MAP, kGrayed, false},
        {"Save to Map &as...", CMD_SAVE_MAP_AS, kGrayed, false},
        {"Export as bitmap...", CMD_EXPORT_BITMAP, kGrayed, false, "&Export as bitmap..."},
        {"Export to Tiled...", CMD_EXPORT_TILED, kGrayed, false, "Export to &Tiled..."},
        {"Import from Tiled...", CMD_IMPORT_TILED, kGrayed, false, "&Import from Tiled..."},
        {"Create &Patch...", CMD_CREATE_PATCH, kEnabled, false},
        {"E&xit", CMD_EXIT, kEnabled, false}}},
      {"&Edit",
       {{"&Undo", CMD_UNDO, kGrayed, false},
        {"&Redo", CMD_REDO, kGrayed, false},
        {"Cu&t", CMD_CUT, kGrayed, false},
        {"&Copy", CMD_COPY, kGrayed, false},
        {"&Paste", CMD_PASTE, kGrayed, false},
        {"Select &All", CMD_SELECT_ALL, kGrayed, false},
        {"Save &Stamp...", CMD_SAVE_STAMP, kGrayed, false},
        {"&Preferences...", CMD_PREFERENCES, kEnabled, false}}},
      {"&View", view},
      {"&Tile Editors",
       {{"&8x8 Tile Editor", CMD_EDITOR_8X8, kGrayed, true},
        {"&16x16 Virtual Tile Editor", CMD_EDITOR_16X16, kGrayed, true},
        {"&Background Virtual Tile Editor", CMD_EDITOR_BACK, kGrayed, true}}},
      {"&Add New", add},
      {"&Palette", {{"&Map Palette", CMD_MAP_PALETTE, kGrayed, false}}},
      {"&Help", {{"&About", CMD_ABOUT, kEnabled, false}}},
  };
}

const SubmenuSpec kSubmenus[] = {
    {"&View",
     "&Zoom",
     {{"Zoom &In\tCtrl+=", CMD_ZOOM_IN, kEnabled, false},
      {"Zoom &Out\tCtrl+-", CMD_ZOOM_OUT, kEnabled, false},
      {"&Actual Size\tCtrl+0", CMD_ZOOM_ACTUAL, kEnabled, false},
      {"25%", CMD_ZOOM_STEP_FIRST, kEnabled, true},
      {"50%", CMD_ZOOM_STEP_FIRST + 1, kEnabled, true},
      {"100%", CMD_ZOOM_STEP_FIRST + 2, kChecked, true},
      {"200%", CMD_ZOOM_STEP_FIRST + 3, kEnabled, true},
      {"300%", CMD_ZOOM_STEP_FIRST + 4, kEnabled, true},
      {"400%", CMD_ZOOM_STEP_FIRST + 5, kEnabled, true}},
     {{"Tile &Usage\tU", CMD_VIEW_TILE_USAGE, kEnabled, true},
      {"Find &in All Rooms", CMD_FIND_IN_ALL_ROOMS, kGrayed, false},
      {"Tile &Palette", CMD_VIEW_TILE_PALETTE, kEnabled, true},
      {"S&tamps", CMD_VIEW_STAMPS, kEnabled, true},
      {"&Rooms", CMD_VIEW_ROOMS, kEnabled, true},
      {"&World...", CMD_VIEW_WORLD, kEnabled, false},
      {"&Back", CMD_GO_BACK, kGrayed, false},
      {"&Forward", CMD_GO_FORWARD, kGrayed, false}}},
};

// The platform's usual keys for the file commands and undo, shown beside the items' texts. None
// is a key of the map view (1, 2, 3, U, F1 to F12, the arrows, the zoom keys Ctrl+=, Ctrl+- and
// Ctrl+0).
struct ItemShortcut {
  int id;
  QList<QKeySequence> keys;
};
const ItemShortcut kShortcuts[] = {
    {CMD_OPEN_ROM, {Qt::CTRL | Qt::Key_O}},
    {CMD_OPEN_MAP, {Qt::CTRL | Qt::SHIFT | Qt::Key_O}},
    {CMD_SAVE, {Qt::CTRL | Qt::Key_S}},
    {CMD_SAVE_ROM, {Qt::CTRL | Qt::ALT | Qt::Key_S}},
    {CMD_SAVE_MAP_AS, {Qt::CTRL | Qt::SHIFT | Qt::Key_S}},
    {CMD_EXPORT_BITMAP, {Qt::CTRL | Qt::Key_E}},
    {CMD_EXIT, {Qt::CTRL | Qt::Key_Q}},
    {CMD_UNDO, {Qt::CTRL | Qt::Key_Z}},
    {CMD_REDO, {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y}},
    {CMD_GO_BACK, {Qt::ALT | Qt::Key_Left}},
    {CMD_GO_FORWARD, {Qt::ALT | Qt::Key_Right}},
};
// The map's selection and stamps: keys of the main window only, so that the tile editors' windows
// and text fields keep their own.
const ItemShortcut kMapShortcuts[] = {
    {CMD_CUT, {Qt::CTRL | Qt::Key_X}},
    {CMD_COPY, {Qt::CTRL | Qt::Key_C}},
    {CMD_PASTE, {Qt::CTRL | Qt::Key_V}},
    {CMD_SELECT_ALL, {Qt::CTRL | Qt::Key_A}},
};
}  // namespace

EditorMenu::EditorMenu(QWidget* parent, const Registry& registry, std::function<void(int)> onCommand)
    : bar_(new QMenuBar(parent)) {
  bar_->setObjectName("MenuBar");
  auto add = [&](QMenu* menu, const ItemSpec& spec) {
    QAction* action = menu->addAction(spec.text);
    action->setData(spec.id);
    action->setCheckable(spec.checkable);
    action->setChecked(spec.state == kChecked);
    action->setEnabled(spec.state != kGrayed);
    // The handler decides the check mark; a checkable action has already flipped its own.
    QObject::connect(action, &QAction::triggered, bar_, [onCommand, id = spec.id] { onCommand(id); });
    items_.insert(spec.id, action);
    roomTexts_.insert(spec.id, spec.roomText ? spec.roomText : spec.text);
  };
  std::vector<std::string> addTexts;  // kept while the items are made
  for (const PopupSpec& popup : Popups(registry, addTexts)) {
    QMenu* menu = bar_->addMenu(popup.title);
    for (const ItemSpec& spec : popup.items) add(menu, spec);
    for (const SubmenuSpec& sub : kSubmenus) {
      if (std::string_view(sub.popup) != popup.title) continue;
      menu->addSeparator();
      QMenu* submenu = menu->addMenu(sub.title);
      for (const ItemSpec& spec : sub.items) add(submenu, spec);
      for (const ItemSpec& spec : sub.after) add(menu, spec);
    }
  }
  // Real shortcuts: they work from the tile editors' windows too, and not while a modal dialog
  // is open.
  for (const ItemShortcut& s : kShortcuts)
    if (QAction* action = item(s.id)) {
      action->setShortcuts(s.keys);
      action->setShortcutContext(Qt::ApplicationShortcut);
      parent->addAction(action);  // reachable while the menu is closed
    }
  for (const ItemShortcut& s : kMapShortcuts)
    if (QAction* action = item(s.id)) {
      action->setShortcuts(s.keys);
      action->setShortcutContext(Qt::WindowShortcut);
      parent->addAction(action);
    }
}

void EditorMenu::InsertSubmenu(int beforeId, QMenu* submenu) {
  QAction* before = item(beforeId);
  if (!before) return;
  for (QAction* popup : bar_->actions())
    if (QMenu* menu = popup->menu(); menu && menu->actions().contains(before)) {
      menu->insertMenu(before, submenu);
      return;
    }
}

void EditorMenu::Modify(int id, bool grayed, bool checked) {
  QAction* action = item(id);
  if (!action) return;
  action->setText(roomTexts_.value(id));
  action->setEnabled(!grayed);
  if (action->isCheckable()) action->setChecked(!grayed && checked);
}

void EditorMenu::SetItem(int id, const QString& text, bool grayed) {
  QAction* action = item(id);
  if (!action) return;
  action->setText(text);
  action->setEnabled(!grayed);
}

std::vector<int> EditorMenu::RoomItems(const Registry& registry) {
  // Enabled by a load, grayed by a failed one, in the order the menu is changed.
  std::vector<int> items = {CMD_SAVE,          CMD_SAVE_MAP,     CMD_SAVE_MAP_AS, CMD_SAVE_ROM,
                            CMD_EXPORT_BITMAP, CMD_EXPORT_TILED, CMD_IMPORT_TILED, CMD_CUT,
                            CMD_COPY,          CMD_PASTE,        CMD_SELECT_ALL,   CMD_SAVE_STAMP,
                            CMD_FIND_IN_ALL_ROOMS};
  for (const KindRow& row : registry.kinds) items.push_back(row.addCommand);
  items.push_back(CMD_MAP_PALETTE);
  return items;
}

int EditorMenu::KeyOf(const char* menuText) {
  const std::string_view text(menuText);
  const size_t tab = text.find('\t');
  if (tab == std::string_view::npos) return 0;
  const QKeySequence key = QKeySequence::fromString(QString::fromUtf8(text.substr(tab + 1).data()));
  return key.isEmpty() ? 0 : key[0].key();
}

}  // namespace varnel::ui
