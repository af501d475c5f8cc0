#pragma once
// The registry of view items: one row per setting of the View menu, holding everything the
// editor derives for it: the setting, the command and menu text (mnemonic, and the key after the
// tab, which is also the key that toggles it), the overlay's draw function and drawing order,
// and for objects the mouse can grab, their boxes, hit order, drag rule and edges, and dialog.
// The menu, the keys, the toggles, DrawOverlays and the press, hover and right-click orders are
// all built from these rows; a new overlay kind is one row and one draw function.
//
// The two layers and the three tile markers (walk, exit, event) have rows for their setting,
// menu item and key but no draw function: the block renderer draws them tile by tile, as part of
// the block picture that the bitmap export writes too, not in the overlay pass over the view.
// The picked-tile frame has no setting and no row; DrawOverlays draws it last.

#include <optional>
#include <vector>

#include "geometry/geometry.h"
#include "objects/object_kinds.h"
#include "render/command_ids.h"
#include "render/renderer.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

// Which part of a box a drag holds: the whole box, or the band inside its right or bottom edge.
enum class DragEdge { Move, Right, Bottom };

// How a drag of a row's box changes its record (editing/object_drag.cpp carries each out with the
// record's edit rule).
enum class DragRule {
  None,
  Area,            // exits and events: move, or resize by the right and bottom edges
  ChestPosition,   // a point, snapped
  ScreenStart,     // the entrance's screen start
  CharacterStart,  // the entrance's character start (the screen start may follow)
  ScrollLimits,    // the entrance's scroll box, with the entrances that share it
};

// A drag in progress: the box of the row with command `box`, held by `edge`. The default is no
// drag.
struct DragMode {
  int box = 0;  // the View item's command (CMD_VIEW_...), 0 for none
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

struct ViewItem {
  // The setting, as a reference into the settings it is read from.
  bool& (*setting)(ViewSettings& settings) = nullptr;
  int command = 0;                // CMD_VIEW_...
  const char* menuText = nullptr; // "&Treasure Chests\tF2": mnemonic, tab, key

  // Overlay pass: drawn over the area's blocks, lowest order first (0: not an overlay).
  void (*draw)(const RoomData& room, RenderContext& ctx, const Rect& area, const ViewState& view) = nullptr;
  int drawOrder = 0;

  // Mouse editing: boxes of the records of `list` (room pixels, by header index of the record),
  // tried in hit order, lowest first, by a press, a hover and a right click alike (0: never hit).
  std::optional<ObjectKind> list;
  Rect (*box)(const RoomData& room, int record) = nullptr;
  int hitOrder = 0;
  // What a press on the box starts: a drag by `drag`'s rule, of the whole box or, when
  // `resizable`, of the 4-pixel band inside its right or bottom edge (a point in both counts as
  // the right band).
  DragRule drag = DragRule::None;
  bool resizable = false;
  bool scrollGroup = false;  // consecutive entrances with the same box move together
  bool opensDialog = false;  // a right click opens the dialog of `list`
  // What a drag moves or resizes, for its step ("Move Screen Start"); null: the kind's own name
  // ("Move Treasure Chest").
  const char* dragName = nullptr;

  bool Get(const ViewSettings& s) const { return setting(const_cast<ViewSettings&>(s)); }
};

// Every row, in View menu order.
const std::vector<ViewItem>& ViewItems();
// Rows with a draw function by drawing order, and rows with boxes by hit order.
const std::vector<const ViewItem*>& OverlaysInDrawOrder();
const std::vector<const ViewItem*>& ObjectsInHitOrder();
// The row of a command, or null.
const ViewItem* ViewItemOfCommand(int command);

// Adds a row after the existing ones in the menu, placed by its own drawing and hit orders (a
// row of equal order goes after those already there). For kinds added at run time, and tests.
void RegisterViewItem(const ViewItem& item);
// Takes out the row of `command` again.
void UnregisterViewItem(int command);

// A setting accessor for a ViewSettings member.
template <bool ViewSettings::*Member>
bool& SettingOf(ViewSettings& settings) {
  return settings.*Member;
}

}  // namespace varnel
