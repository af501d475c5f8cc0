// RenderArea, RenderView and RefreshAfterMove over the view picture.

#include <gtest/gtest.h>

#include <random>

#include "editing/standard_registry.h"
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
  RenderContext ctx{pic.target, &text, true, &DefaultRegistry()};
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

// Overlapping boxes of every kind, with labels that run across later kinds' tints and frames.
void Crowd(TestRoom& t, ViewSettings& s) {
  s.ShowChests = s.ShowEventAreas = s.ShowEventTiles = s.ShowCharacterStart = s.ShowDirectionTiles = true;
  s.ShowExitAreas = s.ShowExitTiles = s.ShowGrid = s.ShowScreenStart = s.ShowScrollLimits = true;
  t.FillTile(1, 3);
  for (int by = 0; by < 16; ++by)
    for (int bx = 0; bx < 16; ++bx) t.SetBlock(bx, by, (bx + by) % 3);
  t.SetMap32(1, 1, 1);
  t.SetMap16(1, 0, 1 | (2 << 10));
  t.SetMapDir(1, 0x12, 0x50);
  t.SetLists({.entrances = {test::Entrance(40, 24, 60, 70, 0, 16, 0, 8), test::Entrance(100, 90, 70, 80, 0, 16, 0, 8)},
              .exits = {test::Exit(64, 48, 3, 1), test::Exit(8, 200, 0, 0)},
              .events = {test::Event(48, 64, 2, 4), test::Event(120, 20, 0, 0)},
              .chests = {test::Chest(80, 72), test::Chest(24, 36)}});
}

TEST(RenderArea, AnyPartialRenderLeavesTheFullRendersPixels) {
  // Labels drawn in full by a partial render would land on later kinds' tints and frames
  // outside the area; every pixel outside must stay as the full render left it.
  View v;
  Crowd(v.t, v.view.settings);
  v.view.pickedTile = {true, 64, 80};
  test::PixelText text(v.pic.target);
  v.ctx.text = &text;
  std::mt19937 random(16);
  for (int scroll = 0; scroll < 3; ++scroll) {
    v.view.ScrollX = v.view.ScrollY = scroll;
    RenderArea(v.t.room, v.view, v.ctx, 0, 0, 416, 416);
    const std::vector<uint32_t> full = v.pic.pixels;
    for (int i = 0; i < 60; ++i) {
      std::uniform_int_distribution<int> block(0, 13);
      const int l = block(random) * 32, t = block(random) * 32;
      const int r = l + 32 * (1 + static_cast<int>(random() % 4)), b = t + 32 * (1 + static_cast<int>(random() % 4));
      RenderArea(v.t.room, v.view, v.ctx, l, t, r, b);
      ASSERT_TRUE(v.pic.pixels == full) << "scroll " << scroll << ", area " << l << "," << t << "," << r << "," << b;
    }
  }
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
