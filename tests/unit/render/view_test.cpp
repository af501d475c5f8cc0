// RenderArea, RenderView and RefreshAfterMove over the view picture.

#include <gtest/gtest.h>

#include "render/renderer.h"
#include "unit/render/room_fixture.h"

namespace varnel {
namespace {

using test::Picture;
using test::TestColour;
using test::TestRoom;

constexpr uint32_t kSentinel = 0xABCDEF;

struct View {
  TestRoom t;
  ViewState view;
  Picture pic{416, 416, kSentinel};
  test::RecordingText text;
  RenderContext ctx{pic.target, &text, true};
  std::vector<Rect> presented;
  View() { view.LabelTextHeight = 16; }
  void Refresh(bool frameOnly, Rect newRect, Rect oldRect) {
    presented.clear();
    RefreshAfterMove(t.room, view, ctx, frameOnly, newRect, oldRect, [&](const Rect& r) { presented.push_back(r); });
  }
};

TEST(RenderArea, DrawsTheBlocksAtTheScrollOrigin) {
  View v;
  v.t.FillTile(1, 2);
  v.t.SetBlock(3, 2, 1);
  v.t.SetMap32(1, 0, 1);
  v.t.SetMap16(1, 0, 1 | (1 << 10));
  v.view.ScrollX = 3;
  v.view.ScrollY = 2;
  RenderArea(v.t.room, v.view, v.ctx, 0, 0, 64, 32);
  EXPECT_EQ(v.pic.At(0, 0), TestColour(1, 2));
  EXPECT_EQ(v.pic.At(8, 0), 0u);
  EXPECT_EQ(v.pic.At(63, 31), 0u);
  EXPECT_EQ(v.pic.At(64, 0), kSentinel);
  EXPECT_EQ(v.pic.At(0, 32), kSentinel);
}

TEST(RenderArea, OutOfRangeAreasAndScrollStaySafe) {
  View v;
  v.view.ScrollX = 60;  // blocks 64.. lie past the room's edge
  RenderArea(v.t.room, v.view, v.ctx, -64, -64, 100000, 100000);
  EXPECT_EQ(v.pic.At(0, 0), 0u);
  EXPECT_EQ(v.pic.At(415, 415), 0u);
}

TEST(RenderView, StatusTextsAndNothingWithoutARoom) {
  View v;
  v.t.room.source.roomNumber = 0x1A5;
  RecordingStatus status;
  RenderView(v.t.room, v.view, v.ctx, status);
  ASSERT_EQ(status.entries.size(), 2u);
  EXPECT_EQ(status.entries[0].text, "Rendering room 0x1A5...");
  EXPECT_EQ(status.entries[0].part, 0);
  EXPECT_EQ(status.entries[1].text, "");
  EXPECT_EQ(v.pic.At(415, 415), 0u);

  View empty;
  empty.t.room.RoomLoaded = false;
  RecordingStatus status2;
  RenderView(empty.t.room, empty.view, empty.ctx, status2);
  EXPECT_EQ(status2.entries.size(), 2u);
  EXPECT_EQ(empty.pic.At(0, 0), kSentinel);
}

TEST(RefreshAfterMove, LargeFrameMovedBySixteenRedrawsOnlyItsBands) {
  View v;
  v.Refresh(true, {80, 64, 336, 288}, {64, 64, 320, 288});
  const std::vector<Rect> expect = {{64, 64, 352, 96}, {64, 64, 96, 288}, {288, 64, 352, 288}, {64, 256, 352, 288}};
  EXPECT_EQ(v.presented, expect);
  EXPECT_EQ(v.pic.At(70, 70), 0u);             // inside a band: re-rendered
  EXPECT_EQ(v.pic.At(200, 150), kSentinel);    // the box's middle is left alone
}

TEST(RefreshAfterMove, ChoosesBetweenTwoRectanglesAndTheirUnion) {
  struct Case {
    bool frameOnly;
    Rect newRect, oldRect;
    std::vector<Rect> expect;
  } cases[] = {
      // Far apart: the old, then the new block-widened rectangle.
      {false, {320, 320, 336, 336}, {0, 0, 16, 16}, {{0, 0, 32, 32}, {320, 320, 352, 352}}},
      // Overlapping: their union once.
      {false, {24, 16, 56, 48}, {16, 16, 48, 48}, {{0, 0, 64, 64}}},
      // A small frame: bands cover no less than the union, so the union.
      {true, {16, 0, 32, 16}, {0, 0, 16, 16}, {{0, 0, 32, 32}}},
      // Widened by 200 for a label, clamped to the picture.
      {false, {400, 400, 616, 416}, {400, 400, 616, 416}, {{384, 384, 416, 416}}},
  };
  for (const Case& c : cases) {
    View v;
    v.Refresh(c.frameOnly, c.newRect, c.oldRect);
    EXPECT_EQ(v.presented, c.expect);
  }
}

TEST(RefreshAfterMove, ScrollOriginAndRectanglesOutsideTheView) {
  View v;
  v.view.ScrollX = 2;
  v.view.ScrollY = 1;
  // Old rectangle off the view: nothing of it is redrawn; the new one lands at view (0, 0).
  v.Refresh(false, {64, 32, 80, 48}, {1600, 1600, 1616, 1616});
  EXPECT_EQ(v.presented, (std::vector<Rect>{{0, 0, 32, 32}}));
}

}  // namespace
}  // namespace varnel
