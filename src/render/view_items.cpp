/*
 * Builds the table of View menu rows at first use and keeps two sorted lists of pointers into it,
 * one for drawing and one for hit testing. The accessors and the lookup by command read this one
 * shared table, and adding or removing a row rebuilds both lists before returning. Those two calls
 * can move rows in memory, so a row pointer or a loop over any of the lists must not be held
 * across them.
 */
#include "render/view_items.h"

#include <algorithm>

#include "objects/object_records.h"
#include "render/command_ids.h"
#include "render/overlays.h"

namespace varnel {

namespace {

// Nothing is cached in these box functions: each call reads the record again.
Rect ChestBox(const RoomData& room, int record) { return ChestRecord::Read(room, record).Box(); }
Rect ExitBox(const RoomData& room, int record) { return ExitRecord::Read(room, record).Box(); }
Rect EventBox(const RoomData& room, int record) { return EventRecord::Read(room, record).Box(); }
Rect CharacterStartBox(const RoomData& room, int record) { return EntranceRecord::Read(room, record).CharacterStartBox(); }
Rect ScreenStartBox(const RoomData& room, int record) { return EntranceRecord::Read(room, record).ScreenStartBox(); }
Rect ScrollLimitBox(const RoomData& room, int record) { return EntranceRecord::Read(room, record).ScrollLimitBox(); }

struct Registry {
  std::vector<ViewItem> items;
  std::vector<const ViewItem*> drawOrder, hitOrder;

  // Must run after every change to `items`, because the lists hold addresses of its elements.
  void Index() {
    drawOrder.clear();
    hitOrder.clear();
    for (const ViewItem& item : items) {
      if (item.draw && item.drawOrder > 0) drawOrder.push_back(&item);
      // The grid row has a draw function but no list or box, so it is drawn and never hit.
      if (item.list && item.box && item.hitOrder > 0) hitOrder.push_back(&item);
    }
    // Stable, so rows of equal order keep their order in `items`: a row registered with drawOrder
    // 2 is drawn right after the chests.
    std::stable_sort(drawOrder.begin(), drawOrder.end(),
                     [](const ViewItem* a, const ViewItem* b) { return a->drawOrder < b->drawOrder; });
    std::stable_sort(hitOrder.begin(), hitOrder.end(),
                     [](const ViewItem* a, const ViewItem* b) { return a->hitOrder < b->hitOrder; });
  }
};

Registry& TheRegistry() {
  static Registry r = [] {
    Registry reg;
    // For rows with a box, drawOrder and hitOrder add up to 8, so the box drawn on top is tried
    // first: event areas have 7 and 1, chests 2 and 6. Changing one number without the other would
    // let a press grab a box that lies under another.
    reg.items = {
        {.setting = &SettingOf<&ViewSettings::ShowForeground>, .command = CMD_VIEW_FOREGROUND,
         .menuText = "&Foreground\t1"},
        {.setting = &SettingOf<&ViewSettings::ShowBackground>, .command = CMD_VIEW_BACKGROUND,
         .menuText = "&Background\t2"},
        {.setting = &SettingOf<&ViewSettings::ShowChests>, .command = CMD_VIEW_CHESTS,
         .menuText = "&Treasure Chests\tF2", .draw = &DrawChestOverlay, .drawOrder = 2, .list = ObjectKind::Chest,
         .box = &ChestBox, .hitOrder = 6, .drag = DragRule::ChestPosition, .opensDialog = true},
        {.setting = &SettingOf<&ViewSettings::ShowEventAreas>, .command = CMD_VIEW_EVENT_AREAS,
         .menuText = "E&vent Area\tF3", .draw = &DrawEventOverlay, .drawOrder = 7, .list = ObjectKind::Event,
         .box = &EventBox, .hitOrder = 1, .drag = DragRule::Area, .resizable = true, .opensDialog = true},
        {.setting = &SettingOf<&ViewSettings::ShowEventTiles>, .command = CMD_VIEW_EVENT_TILES,
         .menuText = "Event &Tiles\tF4"},
        {.setting = &SettingOf<&ViewSettings::ShowCharacterStart>, .command = CMD_VIEW_CHARACTER_START,
         .menuText = "&Character Start\tF5", .draw = &DrawCharacterStartOverlay, .drawOrder = 6,
         .list = ObjectKind::Entrance, .box = &CharacterStartBox, .hitOrder = 2, .drag = DragRule::CharacterStart,
         .opensDialog = true},
        {.setting = &SettingOf<&ViewSettings::ShowDirectionTiles>, .command = CMD_VIEW_DIRECTION_TILES,
         .menuText = "&Direction Tiles\tF6"},
        {.setting = &SettingOf<&ViewSettings::ShowExitAreas>, .command = CMD_VIEW_EXIT_AREAS,
         .menuText = "Screen &Exit Area\tF7", .draw = &DrawExitOverlay, .drawOrder = 5, .list = ObjectKind::Exit,
         .box = &ExitBox, .hitOrder = 3, .drag = DragRule::Area, .resizable = true, .opensDialog = true},
        {.setting = &SettingOf<&ViewSettings::ShowExitTiles>, .command = CMD_VIEW_EXIT_TILES,
         .menuText = "Screen E&xit Tiles\tF8"},
        {.setting = &SettingOf<&ViewSettings::ShowGrid>, .command = CMD_VIEW_GRID, .menuText = "&Grid 16x16\tF9",
         .draw = &DrawGridOverlay, .drawOrder = 1},
        {.setting = &SettingOf<&ViewSettings::ShowScreenStart>, .command = CMD_VIEW_SCREEN_START,
         .menuText = "Screen &Start\tF11", .draw = &DrawScreenStartOverlay, .drawOrder = 4,
         .list = ObjectKind::Entrance, .box = &ScreenStartBox, .hitOrder = 4, .drag = DragRule::ScreenStart,
         .dragName = "Screen Start"},
        {.setting = &SettingOf<&ViewSettings::ShowScrollLimits>, .command = CMD_VIEW_SCROLL_LIMITS,
         .menuText = "Scroll &Limits\tF12", .draw = &DrawScrollLimitOverlay, .drawOrder = 3,
         .list = ObjectKind::Entrance, .box = &ScrollLimitBox, .hitOrder = 5, .drag = DragRule::ScrollLimits,
         .resizable = true, .scrollGroup = true, .dragName = "Scroll Limits"},
    };
    reg.Index();
    // The pointers made by Index survive this return: the registry is moved or built in place, and
    // a moved vector keeps its elements where they are. A copy would leave the lists pointing into
    // the destroyed original.
    return reg;
  }();
  return r;
}

}  // namespace

const std::vector<ViewItem>& ViewItems() { return TheRegistry().items; }
const std::vector<const ViewItem*>& OverlaysInDrawOrder() { return TheRegistry().drawOrder; }
const std::vector<const ViewItem*>& ObjectsInHitOrder() { return TheRegistry().hitOrder; }

// Scans in menu order, so if two rows share a command the earlier one is found.
const ViewItem* ViewItemOfCommand(int command) {
  for (const ViewItem& item : ViewItems())
    if (item.command == command) return &item;
  return nullptr;
}

void RegisterViewItem(const ViewItem& item) {
  Registry& r = TheRegistry();
  r.items.push_back(item);
  r.Index();
}

void UnregisterViewItem(int command) {
  Registry& r = TheRegistry();
  // Removes every row with this command, built-in ones included, and those do not come back during
  // the run. The rows behind it shift down, so the old lists would point at the wrong rows until
  // Index runs.
  std::erase_if(r.items, [command](const ViewItem& i) { return i.command == command; });
  r.Index();
}

}  // namespace varnel
