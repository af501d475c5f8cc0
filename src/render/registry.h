#pragma once
// The registry: one row per object kind carrying everything the editor does with it (its list,
// its boxes on the map with their View items, overlay draws, hit order and drag rules, its Add New
// item and new-record defaults, its dialog, its step names), plus the View items that belong to
// no kind (the two layers, the tile markers, the grid). The View and Add New menus, the keys, the
// toggles, DrawOverlays and the press, hover and right-click orders are all built from it.
//
// A registry is a plain value: StandardRegistry() (editing/standard_registry.h) builds the
// editor's own, the window holds one and passes it on, and a test copies it and adds a row. A
// kind without a row is refused wherever it is asked for (Find returns null), never read as
// another kind's row. Rows hold only standard and core types, so the core and the ui share one
// registry: the dialog is its layout and its load and apply functions, and the ui builds the
// window from them.
//
// The two layers and the three tile markers (walk, exit, event) have View items but no draw
// function: the block renderer draws them tile by tile, as part of the block picture that the
// bitmap export writes too, not in the overlay pass over the view. The picked-tile frame has no
// setting and no row; DrawOverlays draws it last.

#include <map>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "objects/object_kinds.h"
#include "render/command_ids.h"
#include "render/renderer.h"
#include "render/view_state.h"
#include "room/room_data.h"

namespace varnel {

// Which part of a box a drag holds: the whole box, or the band inside its right or bottom edge.
enum class DragEdge { Move, Right, Bottom };

// How a drag of a box changes its record (editing/object_drag.cpp carries each out with the
// record's edit rule).
enum class DragRule {
  None,
  Area,            // exits and events: move, or resize by the right and bottom edges
  ChestPosition,   // a point, snapped
  ScreenStart,     // the entrance's screen start
  CharacterStart,  // the entrance's character start (the screen start may follow)
  ScrollLimits,    // the entrance's scroll box, with the entrances that share it
};

// A drag in progress: the box shown by the View item `box`, held by `edge`. The default is no
// drag.
struct DragMode {
  int box = 0;  // the box's View command (CMD_VIEW_...), 0 for none
  DragEdge edge = DragEdge::Move;
  bool operator==(const DragMode&) const = default;

  // The editor's own boxes, by name.
  static const DragMode None, EventMove, EventWidth, EventHeight, ExitMove, ExitWidth, ExitHeight, ChestMove,
      ScreenStartMove, CharacterStartMove, ScrollBoxMove, ScrollBoxWidth, ScrollBoxHeight;
};
inline constexpr DragMode DragMode::None{};
inline constexpr DragMode DragMode::EventMove{CMD_VIEW_EVENT_AREAS, DragEdge::Move};
inline constexpr DragMode DragMode::EventWidth{CMD_VIEW_EVENT_AREAS, DragEdge::Right};
inline constexpr DragMode DragMode::EventHeight{CMD_VIEW_EVENT_AREAS, DragEdge::Bottom};
inline constexpr DragMode DragMode::ExitMove{CMD_VIEW_EXIT_AREAS, DragEdge::Move};
inline constexpr DragMode DragMode::ExitWidth{CMD_VIEW_EXIT_AREAS, DragEdge::Right};
inline constexpr DragMode DragMode::ExitHeight{CMD_VIEW_EXIT_AREAS, DragEdge::Bottom};
inline constexpr DragMode DragMode::ChestMove{CMD_VIEW_CHESTS, DragEdge::Move};
inline constexpr DragMode DragMode::ScreenStartMove{CMD_VIEW_SCREEN_START, DragEdge::Move};
inline constexpr DragMode DragMode::CharacterStartMove{CMD_VIEW_CHARACTER_START, DragEdge::Move};
inline constexpr DragMode DragMode::ScrollBoxMove{CMD_VIEW_SCROLL_LIMITS, DragEdge::Move};
inline constexpr DragMode DragMode::ScrollBoxWidth{CMD_VIEW_SCROLL_LIMITS, DragEdge::Right};
inline constexpr DragMode DragMode::ScrollBoxHeight{CMD_VIEW_SCROLL_LIMITS, DragEdge::Bottom};

using OverlayDraw = void (*)(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view);

// A View menu item: its setting, command and text (mnemonic, and the key after the tab, which is
// also the key that toggles it), and its overlay pass, drawn over the area's blocks, lowest
// order first (no draw: not an overlay). `menuOrder` places it in the View menu, lowest first.
struct ViewItem {
  bool& (*setting)(ViewSettings& settings) = nullptr;
  int command = 0;                 // CMD_VIEW_...
  const char* menuText = nullptr;  // "&Treasure Chests\tF2"
  int menuOrder = 0;
  OverlayDraw draw = nullptr;
  int drawOrder = 0;

  bool Get(const ViewSettings& s) const { return setting(const_cast<ViewSettings&>(s)); }
};

// One box of a kind's records on the map, shown while its View item is on: where it lies for a
// record (room pixels, by the record's header index), its place in the hit order, lowest first,
// shared by a press, a hover and a right click (0: never hit), and what a press on it starts: a
// drag by `drag`'s rule, of the whole box or, when `resizable`, of the 4-pixel band inside its
// right or bottom edge (a point in both counts as the right band).
struct ObjectBox {
  ViewItem view;
  Rect (*box)(const RoomData& room, int record) = nullptr;
  int hitOrder = 0;
  DragRule drag = DragRule::None;
  bool resizable = false;
  bool scrollGroup = false;  // consecutive entrances with the same box move together
  bool opensDialog = false;  // a right click opens the kind's dialog
  // What a drag moves or resizes, for its step ("Move Screen Start"); null: the kind's own name.
  const char* dragName = nullptr;
};

// The texts of a dialog's controls, keyed by control identifier (a check box's text is "1" when
// checked, else empty).
using FieldTexts = std::map<int, std::string>;

// Dialog layouts are in dialog units.
struct DialogControl {
  int id;              // edit or check box identifier
  const char* label;   // the label right of an edit field, or the check box's own text
  int labelId;         // the label's identifier (0 for a check box)
  int x, y, w, h;      // dialog units
  bool checkBox = false;
};

struct DialogLayout {
  const char* name = nullptr;  // the template's name
  const char* title = nullptr;
  int width = 0, height = 0;   // dialog units
  int deleteId = 0;            // the Delete button's identifier
  int buttonsY = 0;            // OK, Delete and Cancel stand on this line
  std::vector<DialogControl> controls;  // in tab order
};

struct KindRow {
  ObjectKind kind{};
  ObjectListLayout list{};  // where its records lie and how big each is
  // Its boxes on the map. The first one's View text, up to the tab, is the Add New item's text.
  std::vector<ObjectBox> boxes;
  int addCommand = 0;                 // CMD_ADD_...
  const char* addRoomText = nullptr;  // the Add New text once a room was loaded; null: the same
  const char* stepName = nullptr;     // the kind in the Edit menu's step names: "Add Treasure Chest"
  // Writes the values of a new record at header index `record`, placed at `origin` (room
  // pixels); `previous` is the header index of the record before it in the list, or -1.
  void (*writeDefaults)(RoomData& room, int record, int previous, RoomPoint origin) = nullptr;
  DialogLayout dialog;
  // Fill the controls from record `index` (false, nothing filled, when it does not exist) and
  // apply them to it with the rules of the kind (false when it does not exist).
  bool (*load)(const RoomData& room, int index, FieldTexts& texts) = nullptr;
  bool (*apply)(RoomData& room, int index, const FieldTexts& texts) = nullptr;

  // "&Treasure Chests": the Add New item's text before the first load.
  std::string AddText() const;
};

// A box found in the hit order.
struct BoxRef {
  const KindRow* kind = nullptr;
  const ObjectBox* box = nullptr;
};

struct Registry {
  std::vector<KindRow> kinds;      // in Add New menu order
  std::vector<ViewItem> settings;  // the View items of no kind

  const KindRow* Find(ObjectKind kind) const;
  const KindRow* FindAddCommand(int command) const;
  // The View item of a command, or null; and the box it shows, with its kind (both null for a
  // View item of no kind).
  const ViewItem* FindView(int command) const;
  BoxRef FindBox(int viewCommand) const;

  // Every View item in menu order; the overlays by drawing order; the boxes by hit order (an
  // equal order keeps the order of the rows).
  std::vector<const ViewItem*> ViewMenu() const;
  std::vector<const ViewItem*> OverlaysInDrawOrder() const;
  std::vector<BoxRef> BoxesInHitOrder() const;

  // What is wrong with the rows: a kind or a command given twice, a row without its list, box
  // functions, Add New defaults or dialog functions. Empty for a sound registry.
  std::vector<std::string> Faults() const;
};

// A setting accessor for a ViewSettings member.
template <bool ViewSettings::*Member>
bool& SettingOf(ViewSettings& settings) {
  return settings.*Member;
}

}  // namespace varnel
