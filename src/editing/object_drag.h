#pragma once
// Editing the room's objects with the mouse: which box a press or a right click hits, the drag
// of a box or of its right or bottom edge, and the pointer shape while hovering. Everything here
// works on the room header; the window layer captures the mouse, sets the pointer shape and
// re-renders the rectangles these functions return.
//
// Coordinates: `at` is a client position of the map view in view pixels, each coordinate taken
// as an unsigned 16-bit value (ClientPoint); ViewToRoom gives the room pixel under it.

#include <optional>
#include <vector>

#include "objects/object_kinds.h"
#include "render/render_target.h"
#include "editing/standard_registry.h"
#include "render/registry.h"
#include "room/room_data.h"
#include "render/view_state.h"

namespace varnel {

enum class PointerShape { Arrow, SizeAll, SizeHorizontal, SizeVertical };

// The pointer's offset from the dragged box's top-left corner at the press (view pixels).
struct GrabOffset {
  int x = 0, y = 0;
};

// The drag in progress. selectedObject is the record's index within its list.
struct DragState {
  DragMode dragMode = DragMode::None;
  int selectedObject = 0;
  GrabOffset grabOffset;
  // Scroll-limit drags: one past the last entrance of the run of consecutive entrances, starting
  // at selectedObject, whose scroll-limit boxes are identical. They move together.
  int scrollGroupEnd = 0;
};

// A rectangle to re-render through RefreshAfterMove (room pixels).
struct MoveRefresh {
  bool frameOnly = false;
  Rect newRect, oldRect;
};

struct ObjectHit {
  ObjectKind kind = ObjectKind::Entrance;
  int index = 0;  // within its list
};

// Every function here asks `registry` for the boxes, their hit order and their drag rules.
//
// Left press: tests the boxes in the registry's hit order (events, character starts, exits,
// screen starts, scroll limits, chests), each only while its setting is on. On a hit the drag starts (mode, selected object,
// grab offset, scroll group) and true is returned: the caller captures the mouse. False when
// nothing was hit (or no room is loaded): the click goes to map painting.
bool BeginDrag(const RoomData& room, const ViewState& view, DragState& drag, ViewPoint at,
               const Registry& registry = DefaultRegistry());

// Mouse move during a drag: proposes the mode's new box, normalises it with the object's rule and
// writes it when it differs. Returns what to re-render, in order (empty when nothing changed or
// the record no longer exists).
std::vector<MoveRefresh> DragStep(RoomData& room, const ViewState& view, const DragState& drag, ViewPoint at,
                                  const Registry& registry = DefaultRegistry());

// The pointer shape of a drag mode (Arrow for None).
PointerShape DragPointerShape(DragMode mode);

// Mouse move without a drag: the shape of the drag a press here would start (the same hit
// order as the press).
PointerShape HoverShape(const RoomData& room, const ViewState& view, ViewPoint at,
                        const Registry& registry = DefaultRegistry());

// The capture ended (button released, dialog, another application).
inline void EndDrag(DragState& drag) { drag.dragMode = DragMode::None; }

// Right click: the same hit order, kinds with a dialog only (events, character starts, exits,
// chests). Screen start and scroll-limit boxes are edited in the entrance's dialog.
std::optional<ObjectHit> RightClickHit(const RoomData& room, const ViewState& view, ViewPoint at,
                                       const Registry& registry = DefaultRegistry());

// The screen start following a character start that moved from (oldX, oldY), after the new
// position was stored: only when the old or the new position lies in the entrance's screen start
// box. Returns the refresh of the screen start box when it moved (none when ShowScreenStart is
// off). `entrance` is the record's header index.
std::optional<MoveRefresh> FollowCharacterStart(RoomData& room, const ViewSettings& settings, int entrance, int oldX,
                                                int oldY);

}  // namespace varnel
