/*
 * Exercises the mouse handling for room objects by pressing, moving and releasing on small rooms
 * built in memory. A press through BeginDrag fills a DragState with a mode, a record index and the
 * grab offset; DragStep then uses that state to write new coordinates into the room and returns
 * the rectangles to repaint. The checks read the records back from the room, so they see what was
 * stored and not what the drag state claims. HoverShape and RightClickHit are asked about the same
 * points, without a drag state. Pointer positions are client pixels, which equal room pixels only
 * while the view is not scrolled.
 */
#include "editing/object_drag.h"

#include <gtest/gtest.h>

#include "object_fixture.h"
#include "objects/object_lists.h"

namespace varnel {
namespace {

using mousetest::Chest;
using mousetest::Entrance;
using mousetest::Lists;
using mousetest::MakeArea;
using mousetest::MakeRoom;

// Starts from a default ViewState, so the scroll position stays at its default and only the object
// toggles change. Tests that need a single kind to be hit build their own ViewState and switch on
// just that toggle.
ViewState AllShown() {
  ViewState v;
  ViewSettings& s = v.settings;
  s.ShowChests = s.ShowEventAreas = s.ShowCharacterStart = s.ShowExitAreas = s.ShowScreenStart =
      s.ShowScrollLimits = true;
  return v;
}

// Turns a position in the list, counted from 0, into the record index that the Read functions
// expect. The list is opened again on every call, so the result fits the room as it is now, even
// after a drag has written to it.
int Rec(const RoomData& room, int field, int size, int i) {
  return RecordIndex(OpenObjectList(room, field, size), i, size);
}
ExitRecord ExitAt(const RoomData& room, int i) {
  return ExitRecord::Read(room, Rec(room, ExitRecord::kField, ExitRecord::kSize, i));
}
// Entrances are located through their own extent and not through OpenObjectList, so Rec cannot be
// used for them.
EntranceRecord EntranceAt(const RoomData& room, int i) {
  return EntranceRecord::Read(room, GetEntranceExtent(room).RecordIndex(i));
}

TEST(ObjectDrag, EdgeBandsWinOverMoves) {
  // Event at (64, 64), 64 x 48: right band x 124..127, bottom band y 108..111.
  RoomData room = MakeRoom({.events = {MakeArea<EventRecord>(64, 64, 64, 48)}});
  ViewState view = AllShown();
  view.ScrollX = 1;  // client x = room x - 32
  // Mouse positions here are room pixels; the calls subtract 32 to get client pixels. A missing
  // scroll conversion would therefore miss the bands by 32 pixels.
  struct Case {
    int mx, my;
    DragMode mode;
    PointerShape shape;
  };
  // The first point, (127, 111), lies in both bands and shows that the right band wins in the
  // corner. The last, (123, 107), is the final pixel before either band and must still move the
  // event.
  for (const Case& c : {Case{127, 111, DragMode::EventWidth, PointerShape::SizeHorizontal},
                        Case{124, 70, DragMode::EventWidth, PointerShape::SizeHorizontal},
                        Case{80, 108, DragMode::EventHeight, PointerShape::SizeVertical},
                        Case{123, 107, DragMode::EventMove, PointerShape::SizeAll}}) {
    DragState drag;
    ASSERT_TRUE(BeginDrag(room, view, drag, {c.mx - 32, c.my})) << c.mx << "," << c.my;
    EXPECT_EQ(drag.dragMode, c.mode) << c.mx << "," << c.my;
    EXPECT_EQ(drag.selectedObject, 0);
    // The grab offset is measured from the area's top-left corner in room pixels: a press at 127
    // on an area starting at 64 gives 63.
    EXPECT_EQ(drag.grabOffset.x, c.mx - 64);
    EXPECT_EQ(drag.grabOffset.y, c.my - 64);
    EXPECT_EQ(HoverShape(room, view, {c.mx - 32, c.my}), c.shape);
    EXPECT_EQ(DragPointerShape(drag.dragMode), c.shape);
  }
  DragState drag;
  EXPECT_FALSE(BeginDrag(room, view, drag, {128 - 32, 70}));  // the right edge itself is outside
  EXPECT_EQ(drag.dragMode, DragMode::None);
}

TEST(ObjectDrag, PressesFollowTheOrderAndTheToggles) {
  // Everything overlaps at (100, 100): event, character start, exit, screen start, scroll box, chest.
  Lists lists{.entrances = {Entrance(0, 0, 96, 96, 0, 0, 0, 0)},
              .exits = {MakeArea<ExitRecord>(0, 0, 256, 256)},
              .events = {MakeArea<EventRecord>(0, 0, 256, 256)},
              .chests = {Chest(96, 96)}};
  // The Entrance arguments are the screen start, the character start, then the minimum and maximum
  // scroll limit for x and for y. Limits of 0 still give a box of 256 x 224, since a view's size
  // is added to the maximum, so (100, 100) is inside it. The point is also clear of the edge
  // bands, which keeps the modes to moves.
  RoomData room = MakeRoom(lists);
  ViewState view = AllShown();
  ViewSettings& s = view.settings;
  struct Step {
    // Points into the view that the presses read, so clearing it after a hit changes the outcome
    // of the next pass. The steps must therefore stay in hit order.
    bool* toggle;
    DragMode mode;
  };
  // Switching each kind off in turn hands the press to the next.
  const Step steps[] = {{&s.ShowEventAreas, DragMode::EventMove},
                        {&s.ShowCharacterStart, DragMode::CharacterStartMove},
                        {&s.ShowExitAreas, DragMode::ExitMove},
                        {&s.ShowScreenStart, DragMode::ScreenStartMove},
                        {&s.ShowScrollLimits, DragMode::ScrollBoxMove},
                        {&s.ShowChests, DragMode::ChestMove}};
  for (const Step& st : steps) {
    DragState drag;
    ASSERT_TRUE(BeginDrag(room, view, drag, {100, 100}));
    EXPECT_EQ(drag.dragMode, st.mode);
    *st.toggle = false;
  }
  DragState drag;
  EXPECT_FALSE(BeginDrag(room, view, drag, {100, 100}));
  // With everything shown again, the unloaded room is the only reason left for the press to fail
  // and the pointer to stay an arrow.
  room.RoomLoaded = false;
  view = AllShown();
  EXPECT_FALSE(BeginDrag(room, view, drag, {100, 100}));
  EXPECT_EQ(HoverShape(room, view, {100, 100}), PointerShape::Arrow);
}

// Found in review: the hover tested character starts over events and chests before exits, while
// the press does neither, so over a chest in an exit's right band the pointer showed "move" and
// the press resized the exit. Both now take the one hit order of the registry.
TEST(ObjectDrag, HoverShowsWhatAPressStarts) {
  // The screen start and scroll box sit at 1000, away from the tested points. The character start
  // covers (160, 96) to (176, 112), the event's bottom right corner, and the first chest covers x
  // 48..63, overlapping the exit's right band at 60..63.
  Lists lists{.entrances = {Entrance(1000, 1000, 160, 96, 1000, 1000, 1000, 1000)},
              .exits = {MakeArea<ExitRecord>(0, 300, 64, 64)},
              .events = {MakeArea<EventRecord>(0, 0, 176, 112)},
              .chests = {Chest(48, 300), Chest(300, 300)}};
  RoomData room = MakeRoom(lists);
  struct Case {
    const char* name;
    int x, y;
    bool exitsShown;
    PointerShape shape;
  };
  for (const Case& c : {
           Case{"event right band over a character start", 174, 100, true, PointerShape::SizeHorizontal},
           Case{"event right band", 174, 10, true, PointerShape::SizeHorizontal},
           Case{"inside an event", 40, 40, true, PointerShape::SizeAll},
           Case{"chest in an exit's right band", 61, 305, true, PointerShape::SizeHorizontal},
           Case{"chest inside an exit", 50, 310, true, PointerShape::SizeAll},
           Case{"exit bottom band", 10, 362, true, PointerShape::SizeVertical},
           Case{"chest alone", 305, 305, true, PointerShape::SizeAll},
           Case{"nothing", 500, 500, true, PointerShape::Arrow},
           Case{"chest with the exits hidden", 61, 305, false, PointerShape::SizeAll},
           Case{"exit band with the exits hidden", 61, 340, false, PointerShape::Arrow},
       }) {
    SCOPED_TRACE(c.name);
    ViewState view = AllShown();
    // Hiding the exits must remove their bands as well: (61, 305) falls through to the chest,
    // while (61, 340), below the chest, hits nothing.
    view.settings.ShowExitAreas = c.exitsShown;
    EXPECT_EQ(HoverShape(room, view, {c.x, c.y}), c.shape);
    DragState drag;
    const bool pressed = BeginDrag(room, view, drag, {c.x, c.y});
    // Both the hover and the press are held to the same expected shape, so they cannot drift apart
    // unnoticed. A press that starts nothing counts as the arrow.
    EXPECT_EQ(pressed ? DragPointerShape(drag.dragMode) : PointerShape::Arrow, c.shape);
  }
}

// Drags record 0 of a one-record room: press at (px, py), move to (mx, my).
struct DragCase {
  const char* name;
  Rect start;      // area in room pixels
  int px, py;      // press
  int mx, my;      // move
  Rect expected;   // area afterwards
};

TEST(ObjectDrag, AreaDragsKeepTheRules) {
  // Rectangles are left, top, right, bottom. In the first case the left edge goes to 64 + 20 = 84,
  // and the nearest multiple of 16 is 80. In the third it would reach 2034, but a 64 pixel wide
  // area can start no further right than 2048 - 64 = 1984. Dragging the right edge past the left
  // one leaves the smallest width, 16. In the height case 200 is halfway between 192 and 208, and
  // the expected edge is the upper one.
  for (const DragCase& c : {
           DragCase{"move by 20 rounds to 16", {64, 64, 96, 96}, 70, 70, 90, 90, {80, 80, 112, 112}},
           DragCase{"move left of the room stops at 0", {64, 64, 96, 96}, 70, 70, 0, 0, {0, 0, 32, 32}},
           DragCase{"right edge at 2048 stays", {1984, 64, 2048, 96}, 1990, 70, 2040, 70, {1984, 64, 2048, 96}},
           DragCase{"width left of the left edge", {64, 64, 128, 96}, 126, 70, 10, 70, {64, 64, 80, 96}},
           DragCase{"width to the room's edge", {64, 64, 128, 96}, 126, 70, 2047, 70, {64, 64, 2048, 96}},
           DragCase{"height", {64, 64, 128, 96}, 70, 94, 70, 200, {64, 64, 128, 208}},
       }) {
    SCOPED_TRACE(c.name);
    // MakeArea takes a width and height, so the corners of the case are converted first.
    RoomData room = MakeRoom({.exits = {MakeArea<ExitRecord>(c.start.left, c.start.top, c.start.Width(),
                                                             c.start.Height())}});
    ViewState view = AllShown();
    DragState drag;
    ASSERT_TRUE(BeginDrag(room, view, drag, {c.px, c.py}));
    DragStep(room, view, drag, {c.mx, c.my});
    EXPECT_EQ(ExitAt(room, 0).Box(), c.expected);
  }
}

TEST(ObjectDrag, AreaRefreshesCoverTheLabels) {
  RoomData room = MakeRoom({.events = {MakeArea<EventRecord>(64, 64, 32, 32)}});
  ViewState view = AllShown();
  DragState drag;
  ASSERT_TRUE(BeginDrag(room, view, drag, {70, 70}));
  // The press was 6 pixels inside the event, so a pointer at 102 puts its left edge at 96. The
  // rectangles reach 200 pixels further right than the area, because the label drawn beside it
  // moves too; without that, parts of the old label would stay on screen.
  auto moved = DragStep(room, view, drag, {102, 70});
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_FALSE(moved[0].frameOnly);
  EXPECT_EQ(moved[0].oldRect, (Rect{64, 64, 96 + 200, 96}));
  EXPECT_EQ(moved[0].newRect, (Rect{96, 64, 128 + 200, 96}));
  // A move that lands on the same place writes and refreshes nothing.
  EXPECT_TRUE(DragStep(room, view, drag, {103, 71}).empty());

  // The event now covers (96, 64) to (128, 96), so its bottom band is y 92..95. This second press
  // replaces the drag state left by the first.
  ASSERT_TRUE(BeginDrag(room, view, drag, {100, 94}));  // bottom band: no label allowance
  ASSERT_EQ(drag.dragMode, DragMode::EventHeight);
  auto taller = DragStep(room, view, drag, {100, 160});
  ASSERT_EQ(taller.size(), 1u);
  EXPECT_EQ(taller[0].newRect, (Rect{96, 64, 128, 160}));
  EXPECT_EQ(taller[0].oldRect, (Rect{96, 64, 128, 96}));
}

TEST(ObjectDrag, PointsAndScreenStartsStayInsideTheRoom) {
  // The character start is put at 500 so that it stays away from the presses. The screen start
  // also covers (40, 40), and the chest is hit only because the screen start is not shown yet.
  Lists lists{.entrances = {Entrance(0, 0, 500, 500, 0, 1792, 0, 1824)}, .chests = {Chest(32, 32)}};
  RoomData room = MakeRoom(lists);
  ViewState view;
  view.settings.ShowChests = true;
  DragState drag;
  ASSERT_TRUE(BeginDrag(room, view, drag, {40, 40}));
  ASSERT_EQ(drag.dragMode, DragMode::ChestMove);
  view.ScrollX = view.ScrollY = 50;  // room pixel = client + 1600
  // The pointer is at room pixel 2600 and the grab offset is 8, which proposes 2592. A chest is 16
  // pixels wide, so it stops at 2048 - 16 = 2032. Scrolling between press and move is allowed
  // because the offset is kept in room pixels.
  auto r = DragStep(room, view, drag, {1000, 1000});
  ChestRecord c = ChestRecord::Read(room, Rec(room, ChestRecord::kField, ChestRecord::kSize, 0));
  EXPECT_EQ(c.x, 2032);
  EXPECT_EQ(c.y, 2032);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].oldRect, (Rect{32, 32, 48, 48}));
  EXPECT_EQ(r[0].newRect, (Rect{2032, 2032, 2048, 2048}));

  // Resets the scroll position as well as the toggles, so that (10, 10) is a room pixel again.
  view = ViewState{};
  view.settings.ShowScreenStart = true;
  ASSERT_TRUE(BeginDrag(room, view, drag, {10, 10}));
  ASSERT_EQ(drag.dragMode, DragMode::ScreenStartMove);
  r = DragStep(room, view, drag, {34, 50});  // proposed (24, 40): rounds to (32, 48)
  EXPECT_EQ(EntranceAt(room, 0).ScreenStartBox(), (Rect{32, 48, 288, 272}));
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].oldRect, (Rect{0, 0, 256, 224}));
  view.ScrollX = view.ScrollY = 63;
  // Proposes 2016 + 400 - 10 = 2406 in both directions. The box is 256 x 224, so it stops at 1792
  // and 1824. The drag goes on from the earlier press, without a new BeginDrag.
  DragStep(room, view, drag, {400, 400});
  EXPECT_EQ(EntranceAt(room, 0).ScreenStartBox(), (Rect{1792, 1824, 2048, 2048}));
}

TEST(ObjectDrag, TheScreenStartFollowsACharacterStartInsideIt) {
  struct Case {
    const char* name;
    EntranceRecord entrance;
    int toX, toY;          // the character start's new position
    int screenX, screenY;  // the screen start afterwards
  };
  // When the screen start follows, it is placed 112 pixels left of and above the character start:
  // 400 - 112 = 288 and 320 - 112 = 208. It follows if the character start was inside the screen
  // box before the move or is inside it afterwards. In the limited case 160 - 112 = 48 is raised
  // to the minimum 64. In the last case the new position is outside the scroll box, so 48 stays
  // and 96 - 112 = -16 stops at the room's edge, 0.
  for (const Case& c : {
           Case{"outside before and after: moves alone", Entrance(0, 0, 608, 608, 0, 1792, 0, 1824), 704, 704, 0, 0},
           Case{"inside before: follows 112 up and left", Entrance(0, 0, 100, 100, 0, 1792, 0, 1824), 400, 320,
                288, 208},
           Case{"inside after only", Entrance(512, 512, 100, 100, 0, 1792, 0, 1824), 592, 592, 480, 480},
           Case{"kept within the scroll limits", Entrance(0, 0, 100, 100, 64, 1000, 32, 1000), 160, 96, 64, 32},
           Case{"outside the scroll box: not limited", Entrance(0, 0, 100, 100, 512, 1000, 512, 1000), 160, 96,
                48, 0},
       }) {
    SCOPED_TRACE(c.name);
    RoomData room = MakeRoom({.entrances = {c.entrance}});
    ViewState view;
    view.settings.ShowCharacterStart = true;
    DragState drag;
    ASSERT_TRUE(BeginDrag(room, view, drag, {c.entrance.characterStartX + 1, c.entrance.characterStartY + 1}));
    ASSERT_EQ(drag.dragMode, DragMode::CharacterStartMove);
    // The press was 1 pixel inside the box, so this proposes 4 pixels more than the expected
    // position, which rounding to 16 removes.
    auto r = DragStep(room, view, drag, {c.toX + 5, c.toY + 5});
    EntranceRecord e = EntranceAt(room, 0);
    EXPECT_EQ(e.characterStartX, c.toX);
    EXPECT_EQ(e.characterStartY, c.toY);
    EXPECT_EQ(e.screenStartX, c.screenX);
    EXPECT_EQ(e.screenStartY, c.screenY);
    ASSERT_GE(r.size(), 1u);
    // The character start box is 16 x 16, with the same 200 pixel allowance for its label.
    EXPECT_EQ(r[0].newRect, (Rect{c.toX, c.toY, c.toX + 16 + 200, c.toY + 16}));
    // The screen start box is refreshed only while it is shown.
    EXPECT_EQ(r.size(), 1u);
  }
}

TEST(ObjectDrag, AShownScreenStartIsRefreshedAsAFrame) {
  RoomData room = MakeRoom({.entrances = {Entrance(0, 0, 100, 100, 0, 1792, 0, 1824)}});
  ViewState view;
  view.settings.ShowCharacterStart = view.settings.ShowScreenStart = true;
  DragState drag;
  ASSERT_TRUE(BeginDrag(room, view, drag, {101, 101}));
  // The character start's own refresh comes first and the screen start's second. The screen start
  // moves from (0, 0) to (288, 208), and only its frame needs repainting.
  auto r = DragStep(room, view, drag, {400, 320});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_TRUE(r[1].frameOnly);
  EXPECT_EQ(r[1].oldRect, (Rect{0, 0, 256, 224}));
  EXPECT_EQ(r[1].newRect, (Rect{288, 208, 544, 432}));
}

TEST(ObjectDrag, ScrollGroupsMoveAndResizeTogether) {
  // 0 and 1 identical (one group), 2 different, 3 identical to 0 but not adjacent.
  EntranceRecord same = Entrance(0, 0, 0, 0, 64, 320, 64, 320);
  EntranceRecord other = Entrance(0, 0, 0, 0, 0, 0, 1000, 1000);
  RoomData room = MakeRoom({.entrances = {same, same, other, same}});
  ViewState view;
  view.settings.ShowScrollLimits = true;
  DragState drag;
  // Record 3 covers this point too, but the first group in list order takes the press. The group's
  // end is exclusive: 2 means that records 0 and 1 move together.
  ASSERT_TRUE(BeginDrag(room, view, drag, {100, 100}));
  ASSERT_EQ(drag.dragMode, DragMode::ScrollBoxMove);
  EXPECT_EQ(drag.selectedObject, 0);
  EXPECT_EQ(drag.scrollGroupEnd, 2);

  auto r = DragStep(room, view, drag, {132, 116});  // by (32, 16)
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].frameOnly);
  // The box runs from the minimum limits to the maximum limits plus one view: 320 + 256 = 576 and
  // 320 + 224 = 544.
  EXPECT_EQ(r[0].oldRect, (Rect{64, 64, 576, 544}));
  EXPECT_EQ(r[0].newRect, (Rect{96, 80, 608, 560}));
  for (int i : {0, 1}) EXPECT_EQ(EntranceAt(room, i).ScrollLimitBox(), (Rect{96, 80, 608, 560})) << i;
  EXPECT_EQ(EntranceAt(room, 3).ScrollLimitBox(), same.ScrollLimitBox());
  EXPECT_EQ(EntranceAt(room, 2).ScrollLimitBox(), other.ScrollLimitBox());

  // The right band: right limit = pointer - 256.
  ASSERT_TRUE(BeginDrag(room, view, drag, {606, 300}));
  ASSERT_EQ(drag.dragMode, DragMode::ScrollBoxWidth);
  DragStep(room, view, drag, {904, 300});  // right limit 648 rounds to 656
  for (int i : {0, 1}) EXPECT_EQ(EntranceAt(room, i).ScrollLimitBox(), (Rect{96, 80, 656 + 256, 560})) << i;
  EXPECT_EQ(EntranceAt(room, 3).ScrollLimitBox(), same.ScrollLimitBox());
}

TEST(ObjectDrag, AVanishedRecordIsLeftAlone) {
  RoomData room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 32, 32)}});
  ViewState view = AllShown();
  DragState drag;
  ASSERT_TRUE(BeginDrag(room, view, drag, {5, 5}));
  // Stands for a record that disappears during the drag: index 1 does not exist in a room with one
  // exit. The step must check the index again and leave the header bytes untouched.
  drag.selectedObject = 1;
  auto before = room.header.bytes;
  EXPECT_TRUE(DragStep(room, view, drag, {100, 100}).empty());
  EXPECT_EQ(room.header.bytes, before);
  // The failed step does not cancel the drag; the mode and its pointer last until EndDrag.
  EXPECT_EQ(DragPointerShape(drag.dragMode), PointerShape::SizeAll);
  EndDrag(drag);
  EXPECT_EQ(drag.dragMode, DragMode::None);
  EXPECT_TRUE(DragStep(room, view, drag, {100, 100}).empty());
}

TEST(ObjectDrag, RightClicksOpenTheFirstKindShown) {
  Lists lists{.entrances = {Entrance(0, 0, 48, 48, 0, 0, 0, 0)},
              .exits = {MakeArea<ExitRecord>(0, 0, 64, 64), MakeArea<ExitRecord>(32, 32, 64, 64)},
              .events = {MakeArea<EventRecord>(500, 500, 64, 64), MakeArea<EventRecord>(32, 32, 32, 32)},
              .chests = {Chest(48, 48)}};
  RoomData room = MakeRoom(lists);
  ViewState view = AllShown();
  // The event at index 0 is far away, so the hit must report index 1, the position in the list and
  // not the count of hits. Hiding the kinds one after another then shows the order: event,
  // entrance, exit, chest.
  auto hit = RightClickHit(room, view, {50, 50});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->kind, ObjectKind::Event);
  EXPECT_EQ(hit->index, 1);
  view.settings.ShowEventAreas = false;
  EXPECT_EQ(RightClickHit(room, view, {50, 50})->kind, ObjectKind::Entrance);
  view.settings.ShowCharacterStart = false;
  hit = RightClickHit(room, view, {50, 50});
  EXPECT_EQ(hit->kind, ObjectKind::Exit);
  EXPECT_EQ(hit->index, 0);  // the first exit in list order
  view.settings.ShowExitAreas = false;
  EXPECT_EQ(RightClickHit(room, view, {50, 50})->kind, ObjectKind::Chest);
  view.settings.ShowChests = false;
  EXPECT_FALSE(RightClickHit(room, view, {50, 50}));
  // Screen start and scroll boxes are not opened by a right click.
  view.settings.ShowScreenStart = view.settings.ShowScrollLimits = true;
  // (10, 10) lies inside both the screen start and the scroll box, the only kinds still shown, so
  // an empty result proves that they are skipped.
  EXPECT_FALSE(RightClickHit(room, view, {10, 10}));
}

}  // namespace
}  // namespace varnel
