/*
 * Builds the table that gives each object kind its list, boxes, overlays, menu items, starting
 * values and dialog. The small functions at the top are its callbacks: the New ones write a new
 * record's values into the room, and the Box ones read a record and return one of its rectangles.
 * The table stores their addresses, so each must keep the signature of its slot. They hold no
 * state of their own and work on the room passed in. StandardRegistry assembles a new table on
 * each call, while DefaultRegistry keeps one for the whole run.
 */
#include "editing/standard_registry.h"

#include "editing/object_fields.h"
#include "objects/object_records.h"
#include "render/command_ids.h"
#include "render/overlays.h"

namespace varnel {

namespace {

// The text indices a new chest starts with.
constexpr uint16_t kNewChestTextIndex = 0x0CA9;
constexpr uint16_t kNewChestTextIndex2 = 0x0D0D;

// ---- defaults of new records ----

void NewEntrance(RoomData& room, int record, int previous, RoomPoint o) {
  // Starts from a default record, not from the bytes in the room, so fields not set below take
  // EntranceRecord's own defaults.
  EntranceRecord e;
  // Screen and character start at the same point. The casts keep the low 16 bits, so `o` must lie
  // within 0 to 65535 to be stored unchanged.
  e.screenStartX = e.characterStartX = static_cast<uint16_t>(o.x);
  e.screenStartY = e.characterStartY = static_cast<uint16_t>(o.y);
  if (previous >= 0) {
    // The same scroll limits as the entrance before: the two scroll as one group.
    EntranceRecord last = EntranceRecord::Read(room, previous);
    e.scrollMinX = last.scrollMinX;
    e.scrollMaxX = last.scrollMaxX;
    e.scrollMinY = last.scrollMinY;
    e.scrollMaxY = last.scrollMaxY;
  } else {
    // With no entrance before (`previous` negative) the limits close on the point itself: for o =
    // 256, 128 both X limits are 256 and both Y limits 128.
    e.scrollMinX = e.scrollMaxX = static_cast<uint16_t>(o.x);
    e.scrollMinY = e.scrollMaxY = static_cast<uint16_t>(o.y);
  }
  e.Write(room, record);
}

// Exits and events: width and height bytes stay 0, a 16 x 16 area.
void NewArea(RoomData& room, int record, int, RoomPoint o) {
  // Unlike NewEntrance and NewChest, this reads the record first and replaces only x and y, so the
  // other fields are written back as read. Only `record` says where to read, with no kind given,
  // which lets exits and events share the function.
  AreaRecord area = AreaRecord::Read(room, record);
  area.x = static_cast<uint16_t>(o.x);
  area.y = static_cast<uint16_t>(o.y);
  area.Write(room, record);
}

// The unnamed parameter is the previous record: the signature is shared with NewEntrance, but a
// chest takes nothing over from the one before.
void NewChest(RoomData& room, int record, int, RoomPoint o) {
  ChestRecord c;
  c.visibility = ChestRecord::kChestVisible;
  c.x = static_cast<uint16_t>(o.x);
  c.y = static_cast<uint16_t>(o.y);
  c.textIndex = kNewChestTextIndex;
  c.textIndex2 = kNewChestTextIndex2;
  c.Write(room, record);
}

// Each call reads the record from the room again, so a box follows the record's changes with no
// cache to refresh. The three entrance boxes below come from one record, which is why the entrance
// row lists three boxes.
Rect ChestBox(const RoomData& room, int record) { return ChestRecord::Read(room, record).Box(); }
Rect ExitBox(const RoomData& room, int record) { return ExitRecord::Read(room, record).Box(); }
Rect EventBox(const RoomData& room, int record) { return EventRecord::Read(room, record).Box(); }
Rect CharacterStartBox(const RoomData& room, int record) { return EntranceRecord::Read(room, record).CharacterStartBox(); }
Rect ScreenStartBox(const RoomData& room, int record) { return EntranceRecord::Read(room, record).ScreenStartBox(); }
Rect ScrollLimitBox(const RoomData& room, int record) { return EntranceRecord::Read(room, record).ScrollLimitBox(); }

}  // namespace

// View menu order is the `menuOrder` of each item (1 to 12); the Add New menu is the rows' order.
Registry StandardRegistry() {
  // The rows point at functions and SettingOf instances, which live as long as the program, so a
  // returned registry can be kept. Designated fields must follow the order of the struct's
  // members, and a field left out takes its default.
  Registry r;
  // Only the grid has a draw function here; the other five are switches the block drawing takes
  // through ViewSettings, the same five RenderStampPicture sets for its picture.
  r.settings = {
      {.setting = &SettingOf<&ViewSettings::ShowForeground>, .command = CMD_VIEW_FOREGROUND,
       .menuText = "&Foreground\t1", .menuOrder = 1},
      {.setting = &SettingOf<&ViewSettings::ShowBackground>, .command = CMD_VIEW_BACKGROUND,
       .menuText = "&Background\t2", .menuOrder = 2},
      {.setting = &SettingOf<&ViewSettings::ShowEventTiles>, .command = CMD_VIEW_EVENT_TILES,
       .menuText = "Event &Tiles\tF4", .menuOrder = 5},
      {.setting = &SettingOf<&ViewSettings::ShowDirectionTiles>, .command = CMD_VIEW_DIRECTION_TILES,
       .menuText = "&Direction Tiles\tF6", .menuOrder = 7},
      {.setting = &SettingOf<&ViewSettings::ShowExitTiles>, .command = CMD_VIEW_EXIT_TILES,
       .menuText = "Screen E&xit Tiles\tF8", .menuOrder = 9},
      {.setting = &SettingOf<&ViewSettings::ShowGrid>, .command = CMD_VIEW_GRID, .menuText = "&Grid 16x16\tF9",
       .menuOrder = 10, .draw = &DrawGridOverlay, .drawOrder = 1},
  };
  // drawOrder and hitOrder run opposite ways: for each box the two add up to 8. The event area has
  // draw order 7 and hit order 1, the chest 2 and 6. With the grid at 1, the draw orders are 1 to
  // 7 without a repeat, so a new box needs both numbers chosen together. Of the three entrance
  // boxes only the character start opens the dialog, and only the scroll limits are resizable.
  r.kinds = {
      {.kind = ObjectKind::Entrance,
       .list = ListLayoutOf(ObjectKind::Entrance),
       .boxes = {{.view = {.setting = &SettingOf<&ViewSettings::ShowCharacterStart>,
                           .command = CMD_VIEW_CHARACTER_START, .menuText = "&Character Start\tF5", .menuOrder = 6,
                           .draw = &DrawCharacterStartOverlay, .drawOrder = 6},
                  .box = &CharacterStartBox, .hitOrder = 2, .drag = DragRule::CharacterStart, .opensDialog = true},
                 {.view = {.setting = &SettingOf<&ViewSettings::ShowScreenStart>, .command = CMD_VIEW_SCREEN_START,
                           .menuText = "Screen &Start\tF11", .menuOrder = 11, .draw = &DrawScreenStartOverlay,
                           .drawOrder = 4},
                  .box = &ScreenStartBox, .hitOrder = 4, .drag = DragRule::ScreenStart, .dragName = "Screen Start"},
                 {.view = {.setting = &SettingOf<&ViewSettings::ShowScrollLimits>, .command = CMD_VIEW_SCROLL_LIMITS,
                           .menuText = "Scroll &Limits\tF12", .menuOrder = 12, .draw = &DrawScrollLimitOverlay,
                           .drawOrder = 3},
                  .box = &ScrollLimitBox, .hitOrder = 5, .drag = DragRule::ScrollLimits, .resizable = true,
                  .scrollGroup = true, .dragName = "Scroll Limits"}},
       .addCommand = CMD_ADD_CHARACTER_START,
       .stepName = "Character Start",
       .writeDefaults = &NewEntrance,
       .dialog = {"CHARACTER_START_DIALOG",
                  "Character Start Attributes",
                  248, 106, 166, 82,
                  {{kControlCharacterX, "Character Start X", 158, 8, 4, 48, 13},
                   {kControlCharacterY, "Character Start Y", 159, 8, 22, 48, 13},
                   {kControlScreenX, "Screen Start X", 160, 8, 39, 48, 13},
                   {kControlScreenY, "Screen Start Y", 161, 8, 56, 48, 13},
                   {kControlScrollX, "Scroll Limit X", 162, 132, 4, 48, 13},
                   {kControlScrollY, "Scroll Limit Y", 163, 132, 22, 48, 13},
                   {kControlScrollWidth, "Scroll Width", 164, 132, 39, 48, 13},
                   {kControlScrollHeight, "Scroll Height", 165, 132, 56, 48, 13}}},
       .load = &LoadEntranceTexts,
       .apply = &ApplyEntranceTexts},
      {.kind = ObjectKind::Exit,
       .list = ListLayoutOf(ObjectKind::Exit),
       .boxes = {{.view = {.setting = &SettingOf<&ViewSettings::ShowExitAreas>, .command = CMD_VIEW_EXIT_AREAS,
                           .menuText = "Screen &Exit Area\tF7", .menuOrder = 8, .draw = &DrawExitOverlay,
                           .drawOrder = 5},
                  .box = &ExitBox, .hitOrder = 3, .drag = DragRule::Area, .resizable = true, .opensDialog = true}},
       .addCommand = CMD_ADD_EXIT,
       .addRoomText = "&Screen Exit Area",
       .stepName = "Exit Area",
       .writeDefaults = &NewArea,
       .dialog = {"EXIT_DIALOG",
                  "Exit Attributes",
                  239, 105, 190, 82,
                  {{kControlExitX, "Exit X", 185, 8, 4, 48, 13},
                   {kControlExitY, "Exit Y", 186, 8, 22, 48, 13},
                   {kControlExitWidth, "Exit Width", 187, 8, 39, 48, 13},
                   {kControlExitHeight, "Exit Height", 114, 8, 56, 48, 13},
                   {kControlExitRoom, "To Room # (in hex)", 188, 108, 4, 48, 13},
                   {kControlExitEntrance, "To Entrance #", 189, 108, 22, 48, 13},
                   {kControlExitDirection, "Direction", 117, 108, 39, 48, 14}}},
       .load = &LoadExitTexts,
       .apply = &ApplyExitTexts},
      {.kind = ObjectKind::Chest,
       .list = ListLayoutOf(ObjectKind::Chest),
       .boxes = {{.view = {.setting = &SettingOf<&ViewSettings::ShowChests>, .command = CMD_VIEW_CHESTS,
                           .menuText = "&Treasure Chests\tF2", .menuOrder = 3, .draw = &DrawChestOverlay,
                           .drawOrder = 2},
                  .box = &ChestBox, .hitOrder = 6, .drag = DragRule::ChestPosition, .opensDialog = true}},
       .addCommand = CMD_ADD_CHEST,
       .stepName = "Treasure Chest",
       .writeDefaults = &NewChest,
       .dialog = {"CHEST_DIALOG",
                  "Edit Treasure Chest",
                  240, 89, 203, 64,
                  {{kControlChestX, "Chest X", 197, 8, 4, 48, 13},
                   {kControlChestY, "Chest Y", 198, 8, 22, 48, 13},
                   {kControlChestVisible, "Chest is Visible", 0, 8, 43, 76, 9, true},
                   {kControlChestUniqueId, "Unique ID (hex)", 114, 108, 4, 48, 13},
                   {kControlChestText, "Text Pointer (hex)", 201, 108, 22, 48, 13},
                   {kControlChestText2, "Text Pointer 2 (hex)", 202, 108, 39, 48, 14}}},
       .load = &LoadChestTexts,
       .apply = &ApplyChestTexts},
      {.kind = ObjectKind::Event,
       .list = ListLayoutOf(ObjectKind::Event),
       .boxes = {{.view = {.setting = &SettingOf<&ViewSettings::ShowEventAreas>, .command = CMD_VIEW_EVENT_AREAS,
                           .menuText = "E&vent Area\tF3", .menuOrder = 4, .draw = &DrawEventOverlay, .drawOrder = 7},
                  .box = &EventBox, .hitOrder = 1, .drag = DragRule::Area, .resizable = true, .opensDialog = true}},
       .addCommand = CMD_ADD_EVENT,
       .stepName = "Event Area",
       .writeDefaults = &NewArea,
       .dialog = {"EVENT_DIALOG",
                  "Edit Event Properties",
                  226, 91, 117, 64,
                  {{kControlEventX, "Event X", 211, 8, 4, 48, 13},
                   {kControlEventY, "Event Y", 212, 8, 22, 48, 13},
                   {kControlEventWidth, "Event Width", 213, 124, 5, 48, 14},
                   {kControlEventHeight, "Event Height", 214, 124, 23, 48, 14},
                   {kControlEventOkToRun, "Ok to run (in hex)", 114, 8, 39, 48, 13},
                   {kControlEventId, "ID # (in hex)", 215, 124, 40, 48, 14}}},
       .load = &LoadEventTexts,
       .apply = &ApplyEventTexts},
  };
  // The menuOrder values 1 to 12 are each used once, six by the settings and six by the kinds'
  // boxes, so a new View item in between means renumbering across both tables.
  return r;
}

const Registry& DefaultRegistry() {
  // Built on the first call; C++ guarantees a single construction even when several threads arrive
  // here at once. Registries returned by StandardRegistry are separate objects, so changing one
  // does not reach this one.
  static const Registry registry = StandardRegistry();
  return registry;
}

}  // namespace varnel
