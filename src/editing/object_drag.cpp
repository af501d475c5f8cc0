/*
 * Finds the object box under the pointer and turns mouse movement into new coordinates for its
 * record in the room header. BeginDrag stores mode, list index and grab offset in a DragState, and
 * DragStep reads that state on later moves. The record is looked up again by index at each step,
 * because the list may have changed since the press. Proposed coordinates go through the setters
 * (SetAreaRect, SetScrollLimits and the like), and the box is then read back, so the returned
 * rectangles show what was stored rather than what was proposed.
 */
#include "editing/object_drag.h"

#include <algorithm>

#include "objects/edit_rules.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"

namespace varnel {

namespace {

constexpr int kEdgeBand = 4;          // pixels inside the right and bottom edges that resize
constexpr int kLabelAllowance = 200;  // labels are drawn right of the box: refresh them too
constexpr int kFollowOffset = 112;    // a following screen start sits this far up and left

enum class Band { Inside, Right, Bottom };

// Left and top belong to the box, right and bottom do not: boxes that share an edge do not both
// claim a point on it, and a box of zero width or height contains nothing.
bool Contains(const Rect& r, int px, int py) { return px >= r.left && px < r.right && py >= r.top && py < r.bottom; }

// Where inside the box the point lies; a point in both bands counts as the right band.
Band BandOf(const Rect& r, int px, int py) {
  // Lower bounds are enough because the point is already known to lie in the box. With right = 100
  // the band is x 96 to 99; a box no wider than 4 pixels is all right band.
  if (px >= r.right - kEdgeBand) return Band::Right;
  if (py >= r.bottom - kEdgeBand) return Band::Bottom;
  return Band::Inside;
}

// For refresh rectangles only; hit tests and stored coordinates must use the plain box.
Rect WidenRight(Rect r) {
  r.right += kLabelAllowance;
  return r;
}

// The first box under (mx, my) of the kinds whose settings are on, in the registry's hit order:
// a press, a hover and a right click all ask this, so the pointer shows what a press will do.
struct Hit {
  // item.box stays null when nothing was hit; callers test that, not the index.
  BoxRef item;
  int index = -1;  // within the list
  Rect box;        // room pixels
};

// Boxes are worked out from the records at the moment of the call, so a hit matches the current
// header. With withDialogOnly set, a kind without a dialog is skipped entirely and cannot hide one
// that comes later in the hit order.
Hit FirstHit(const Registry& registry, const RoomData& room, const ViewSettings& settings, int mx, int my,
             bool withDialogOnly) {
  for (const BoxRef& item : registry.BoxesInHitOrder()) {
    if (!item.box->view.Get(settings) || (withDialogOnly && !item.box->opensDialog)) continue;
    const ObjectSpan span = ObjectRecords(room, item.kind->list);
    // Within one kind, the first record in list order.
    for (int i = 0; i < span.count; ++i) {
      const Rect box = item.box->box(room, span.Record(i));
      if (Contains(box, mx, my)) return {item, i, box};
    }
  }
  return {};
}

// The mode a press at (mx, my) starts on a hit box.
DragMode ModeAt(const ObjectBox& item, const Rect& box, int mx, int my) {
  // A box that is not resizable has no bands: a press at its edge moves it like a press in the
  // middle.
  if (item.resizable) {
    const Band band = BandOf(box, mx, my);
    if (band == Band::Right) return {item.view.command, DragEdge::Right};
    if (band == Band::Bottom) return {item.view.command, DragEdge::Bottom};
  }
  return {item.view.command, DragEdge::Move};
}

bool SameScrollLimits(const EntranceRecord& a, const EntranceRecord& b) {
  return a.scrollMinX == b.scrollMinX && a.scrollMaxX == b.scrollMaxX && a.scrollMinY == b.scrollMinY &&
         a.scrollMaxY == b.scrollMaxY;
}

// Compares each entrance with the one before it and stops at the first difference. With limits A A
// A B A and first = 0, the loop breaks at i = 3 and returns 3, so entrances 0 to 2 move together;
// the last A is not part of the run.
int FindScrollGroupEnd(const RoomData& room, int first) {
  EntranceExtent ext = GetEntranceExtent(room);
  int i = first + 1;
  for (; i < ext.count; ++i)
    if (!SameScrollLimits(EntranceRecord::Read(room, ext.RecordIndex(i - 1)),
                          EntranceRecord::Read(room, ext.RecordIndex(i))))
      break;
  return std::min(i, ext.count);
}

// Header index of record `index` of a terminated list, or -1 when it no longer exists.
int ListRecord(const RoomData& room, int field, int size, int index) {
  ListCursor cursor = OpenObjectList(room, field, size);
  if (index < 0 || index >= RecordCount(cursor)) return -1;
  return RecordIndex(cursor, index, size);
}

int EntranceRecordIndex(const RoomData& room, int index) {
  EntranceExtent ext = GetEntranceExtent(room);
  return ext.Has(index) ? ext.RecordIndex(index) : -1;
}

// Builds a proposed rectangle from the stored one and the pointer, then leaves rounding and limits
// to SetAreaRect. An empty result means the record is gone or nothing changed.
std::vector<MoveRefresh> AreaStep(RoomData& room, int field, int index, DragEdge edge, const GrabOffset& grab, int mx,
                                  int my) {
  int record = ListRecord(room, field, ListSpecOf(field).recordSize, index);
  if (record < 0) return {};
  Rect old = AreaRecord::Read(room, record).Box();
  Rect proposed = old;
  switch (edge) {
    case DragEdge::Move:
      // The corner is clamped before right and bottom are derived from it, so the size survives at
      // the room's edge: grab.x = 5, mx = 3 and width 32 give left 0 and right 32, not 30.
      proposed.left = std::max(0, mx - grab.x);
      proposed.top = std::max(0, my - grab.y);
      proposed.right = proposed.left + old.Width();
      proposed.bottom = proposed.top + old.Height();
      break;
    case DragEdge::Right: proposed.right = mx; break;
    case DragEdge::Bottom: proposed.bottom = my; break;
  }
  if (!SetAreaRect(room, record, proposed.left, proposed.top, proposed.right, proposed.bottom)) return {};
  Rect now = AreaRecord::Read(room, record).Box();
  // A bottom drag does not propose a new right edge, where the labels hang, so the label allowance
  // is left out.
  if (edge == DragEdge::Bottom) return {{false, now, old}};
  return {{false, WidenRight(now), WidenRight(old)}};
}

// Applies one pointer position to the whole run found at the press. The first entrance's box
// serves for the refresh, since the run shares its limits.
std::vector<MoveRefresh> ScrollStep(RoomData& room, const DragState& drag, DragEdge edge, int mx, int my) {
  EntranceExtent ext = GetEntranceExtent(room);
  if (!ext.Has(drag.selectedObject)) return {};
  Rect old = EntranceRecord::Read(room, ext.RecordIndex(drag.selectedObject)).ScrollLimitBox();
  bool changed = false;
  // The group end dates from the press; the current count caps it in case entrances were removed
  // meanwhile.
  int end = std::min(drag.scrollGroupEnd, ext.count);
  for (int i = drag.selectedObject; i < end; ++i) {
    int record = ext.RecordIndex(i);
    EntranceRecord e = EntranceRecord::Read(room, record);
    int minX = e.scrollMinX, minY = e.scrollMinY, maxX = e.scrollMaxX, maxY = e.scrollMaxY;
    switch (edge) {
      case DragEdge::Move:
        minX = std::max(0, mx - drag.grabOffset.x);
        minY = std::max(0, my - drag.grabOffset.y);
        // The span comes from the stored limits, so a move keeps it: limits 100 to 400 with a new
        // minimum of 0 become 0 to 300.
        maxX = minX + (e.scrollMaxX - e.scrollMinX);
        maxY = minY + (e.scrollMaxY - e.scrollMinY);
        break;
      // Limits are positions of the screen's top-left corner, while the box reaches one screen
      // further. The screen size therefore comes off the pointer.
      case DragEdge::Right: maxX = mx - kScreenWidth; break;
      case DragEdge::Bottom: maxY = my - kScreenHeight; break;
    }
    // The |= still calls the setter once changed is true; a short-circuiting || would stop after
    // the first changed entrance and split the group.
    changed |= SetScrollLimits(room, record, minX, minY, maxX, maxY);
  }
  if (!changed) return {};
  Rect now = EntranceRecord::Read(room, ext.RecordIndex(drag.selectedObject)).ScrollLimitBox();
  return {{true, now, old}};
}

}  // namespace

// When nothing is hit, drag is left as it was. scrollGroupEnd is set just for scroll-group boxes
// and keeps its old value otherwise; ScrollStep is its reader.
bool BeginDrag(const RoomData& room, const ViewState& view, DragState& drag, ViewPoint at, const Registry& registry) {
  if (!room.RoomLoaded || !room.header.present()) return false;
  const auto [mx, my] = ViewToRoom(view, ClientPoint(at.x, at.y));
  const Hit hit = FirstHit(registry, room, view.settings, mx, my, false);
  if (!hit.item.box) return false;
  drag.dragMode = ModeAt(*hit.item.box, hit.box, mx, my);
  drag.selectedObject = hit.index;
  // With the box at left 96 and a press at 100 the offset is 4, so a later pointer at 150 puts the
  // left edge at 146 instead of jumping to the pointer.
  drag.grabOffset = {mx - hit.box.left, my - hit.box.top};
  if (hit.item.box->scrollGroup) drag.scrollGroupEnd = FindScrollGroupEnd(room, hit.index);
  return true;
}

std::vector<MoveRefresh> DragStep(RoomData& room, const ViewState& view, const DragState& drag, ViewPoint at,
                                  const Registry& registry) {
  if (!room.RoomLoaded || !room.header.present()) return {};
  const auto [mx, my] = ViewToRoom(view, ClientPoint(at.x, at.y));
  const int index = drag.selectedObject;
  const BoxRef item = registry.FindBox(drag.dragMode.box);
  if (!item.box) return {};
  const DragEdge edge = drag.dragMode.edge;
  switch (item.box->drag) {
    case DragRule::None: return {};
    case DragRule::Area: return AreaStep(room, item.kind->list.field, index, edge, drag.grabOffset, mx, my);
    case DragRule::ChestPosition: {
      const ObjectSpan span = ObjectRecords(room, item.kind->list);
      if (index < 0 || index >= span.count) return {};
      const int record = span.Record(index);
      Rect old = item.box->box(room, record);
      // The pointer itself is proposed here, without the grab offset; the same goes for the
      // character start below.
      if (!SetChestPosition(room, record, mx, my)) return {};
      return {{false, item.box->box(room, record), old}};
    }
    case DragRule::ScreenStart: {
      int record = EntranceRecordIndex(room, index);
      if (record < 0) return {};
      Rect old = EntranceRecord::Read(room, record).ScreenStartBox();
      if (!SetScreenStart(room, record, mx - drag.grabOffset.x, my - drag.grabOffset.y)) return {};
      return {{false, EntranceRecord::Read(room, record).ScreenStartBox(), old}};
    }
    case DragRule::CharacterStart: {
      int record = EntranceRecordIndex(room, index);
      if (record < 0) return {};
      // Read before the write: the old position is needed for the refresh and to decide whether
      // the screen start follows.
      EntranceRecord before = EntranceRecord::Read(room, record);
      if (!SetCharacterStart(room, record, mx, my)) return {};
      std::vector<MoveRefresh> out{{false, WidenRight(EntranceRecord::Read(room, record).CharacterStartBox()),
                                    WidenRight(before.CharacterStartBox())}};
      // Must come after SetCharacterStart, because the new position is read from the record rather
      // than passed in.
      if (auto follow = FollowCharacterStart(room, view.settings, record, before.characterStartX,
                                             before.characterStartY))
        out.push_back(*follow);
      return out;
    }
    case DragRule::ScrollLimits: return ScrollStep(room, drag, edge, mx, my);
  }
  return {};
}

std::optional<MoveRefresh> FollowCharacterStart(RoomData& room, const ViewSettings& settings, int entrance, int oldX,
                                                int oldY) {
  EntranceRecord e = EntranceRecord::Read(room, entrance);
  const int x = e.characterStartX, y = e.characterStartY;
  Rect screen = e.ScreenStartBox();
  if (!Contains(screen, oldX, oldY) && !Contains(screen, x, y)) return std::nullopt;
  // A character at (300, 200) proposes a screen start of (188, 88). If it lies inside the scroll
  // limit box and scrollMinX is 200, x becomes 200; outside that box the proposal is not clamped.
  int sx = x - kFollowOffset, sy = y - kFollowOffset;
  if (Contains(e.ScrollLimitBox(), x, y)) {
    // Upper limit first, so a box whose limits cross still ends at the minimum.
    sx = std::max(std::min(sx, static_cast<int>(e.scrollMaxX)), static_cast<int>(e.scrollMinX));
    sy = std::max(std::min(sy, static_cast<int>(e.scrollMaxY)), static_cast<int>(e.scrollMinY));
  }
  // The setter stands first so that the position is stored even when screen starts are hidden.
  // With the operands swapped, the view setting would decide what goes into the room.
  if (!SetScreenStart(room, entrance, sx, sy) || !settings.ShowScreenStart) return std::nullopt;
  return MoveRefresh{true, EntranceRecord::Read(room, entrance).ScreenStartBox(), screen};
}

PointerShape DragPointerShape(DragMode mode) {
  // None has to be caught before the switch, which would give it a sizing shape by its edge.
  if (mode == DragMode::None) return PointerShape::Arrow;
  switch (mode.edge) {
    case DragEdge::Right: return PointerShape::SizeHorizontal;
    case DragEdge::Bottom: return PointerShape::SizeVertical;
    case DragEdge::Move: break;
  }
  return PointerShape::SizeAll;
}

// Uses the same FirstHit arguments and ModeAt as BeginDrag; change them together, or the pointer
// will promise a different drag from the one a press starts.
PointerShape HoverShape(const RoomData& room, const ViewState& view, ViewPoint at, const Registry& registry) {
  if (!room.RoomLoaded || !room.header.present()) return PointerShape::Arrow;
  const auto [mx, my] = ViewToRoom(view, ClientPoint(at.x, at.y));
  const Hit hit = FirstHit(registry, room, view.settings, mx, my, false);
  return hit.item.box ? DragPointerShape(ModeAt(*hit.item.box, hit.box, mx, my)) : PointerShape::Arrow;
}

std::optional<ObjectHit> RightClickHit(const RoomData& room, const ViewState& view, ViewPoint at,
                                       const Registry& registry) {
  if (!room.RoomLoaded || !room.header.present()) return std::nullopt;
  const RoomPoint p = ViewToRoom(view, ClientPoint(at.x, at.y));
  // Passing true lets a click on a screen start or scroll limit box reach an object with a dialog
  // beneath it.
  const Hit hit = FirstHit(registry, room, view.settings, p.x, p.y, true);
  if (!hit.item.box) return std::nullopt;
  return ObjectHit{hit.item.kind->kind, hit.index};
}

}  // namespace varnel
