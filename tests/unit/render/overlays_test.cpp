// Object overlays: primitives, box kinds with labels and colours, scroll-limit runs, chests,
// grid and the picked-tile frame.

#include <gtest/gtest.h>

#include "editing/standard_registry.h"
#include "render/chest_picture.h"
#include "render/overlays.h"
#include "unit/render/room_fixture.h"

namespace varnel {
namespace {

using test::DrawnLabel;
using test::Entrance;
using test::Picture;
using test::RecordingText;
using test::TestRoom;

constexpr uint32_t kBase = 0x102030;

// Renders rows of characters: '.' base, 'O' outer, 'I' inner.
std::vector<std::string> Chart(const Picture& pic, uint32_t outer, uint32_t inner) {
  std::vector<std::string> rows;
  for (int y = 0; y < pic.target.height; ++y) {
    std::string row;
    for (int x = 0; x < pic.target.rowLength; ++x) {
      uint32_t p = pic.At(x, y);
      row += p == outer ? 'O' : p == inner ? 'I' : p == kBase ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(Primitives, FrameHasOuterLineBandAndInnerLine) {
  Picture pic(16, 16, kBase);
  DrawFrame(pic.target, {2, 2, 14, 14}, {0, 0, 16, 16}, 0x000001, 0x000002);
  const std::vector<std::string> expect = {
      "................", "................", "..OOOOOOOOOOOO..", "..OIIIIIIIIIIO..", "..OIIIIIIIIIIO..",
      "..OIIOOOOOOIIO..", "..OIIO....OIIO..", "..OIIO....OIIO..", "..OIIO....OIIO..", "..OIIO....OIIO..",
      "..OIIOOOOOOIIO..", "..OIIIIIIIIIIO..", "..OIIIIIIIIIIO..", "..OOOOOOOOOOOO..", "................",
      "................"};
  EXPECT_EQ(Chart(pic, 0x000001, 0x000002), expect);
}

TEST(Primitives, ClippedFrameIsTheFullFrameInsideTheClip) {
  Picture full(24, 24, kBase);
  DrawFrame(full.target, {2, 3, 20, 21}, {0, 0, 24, 24}, 0x000001, 0x000002);
  for (Rect clip : {Rect{8, 0, 24, 24}, Rect{0, 0, 10, 12}, Rect{3, 4, 19, 20}, Rect{-50, -50, 100, 6}}) {
    Picture pic(24, 24, kBase);
    DrawFrame(pic.target, {2, 3, 20, 21}, clip, 0x000001, 0x000002);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        ASSERT_EQ(pic.At(x, y), inside ? full.At(x, y) : kBase) << x << "," << y;
      }
  }
  // Far outside the picture: nothing is written, nothing breaks.
  Picture pic(24, 24, kBase);
  DrawFrame(pic.target, {-100, -100, 500, 500}, {-1000, -1000, 1000, 1000}, 1, 2);
  EXPECT_EQ(pic.At(12, 12), kBase);
}

TEST(Primitives, TintSaturatesEachChannelWithinTheClip) {
  Picture pic(8, 8, 0x10F0C0);
  TintRect(pic.target, {0, 0, 8, 8}, {2, 2, 6, 6}, 0x646464);
  EXPECT_EQ(pic.At(2, 2), 0x74FFFFu);
  EXPECT_EQ(pic.At(5, 5), 0x74FFFFu);
  EXPECT_EQ(pic.At(1, 2), 0x10F0C0u);
  EXPECT_EQ(pic.At(6, 5), 0x10F0C0u);
}

TEST(Primitives, DashedFrameAlternatesByViewPosition) {
  Picture pic(12, 10, kBase);
  DrawDashedFrame(pic.target, {2, 1, 10, 7}, {0, 0, 12, 10}, 0x000001, 0x000002);
  // x mod 4 < 2 gives A ('O') on rows; the columns, drawn after the rows, own the corners.
  EXPECT_EQ(Chart(pic, 0x000001, 0x000002)[1], "..OIOOIIOO..");
  EXPECT_EQ(Chart(pic, 0x000001, 0x000002)[6], "..IIOOIIOI..");
  std::string left, right;
  for (int y = 0; y < 10; ++y) {
    left += Chart(pic, 1, 2)[y][2];
    right += Chart(pic, 1, 2)[y][9];
  }
  EXPECT_EQ(left, ".OIIOOI...");
  EXPECT_EQ(right, ".OIIOOI...");
}

TEST(Primitives, GridBordersEverySixteenPixelTileOfTheArea) {
  Picture pic(64, 32, kBase);
  DrawGrid(pic.target, {32, 0, 64, 32});
  for (int v : {0, 15, 16, 31}) {
    EXPECT_EQ(pic.At(40, v), 0xFFFFFFu);
    EXPECT_EQ(pic.At(32 + v, 7), 0xFFFFFFu);
  }
  EXPECT_EQ(pic.At(40, 7), kBase);
  EXPECT_EQ(pic.At(31, 0), kBase);  // outside the area

  // An area reaching far outside the picture keeps its phase: tile borders at -16k and -16k + 15.
  Picture big(32, 32, kBase);
  DrawGrid(big.target, {-1600000000, -1600000000, 40, 40});
  EXPECT_EQ(big.At(5, 0), 0xFFFFFFu);
  EXPECT_EQ(big.At(5, 15), 0xFFFFFFu);
  EXPECT_EQ(big.At(5, 16), 0xFFFFFFu);
  EXPECT_EQ(big.At(5, 7), kBase);
}

// The chest as the editor's pixel table describes it.
const char* kChestRows[16] = {
    "0123344334333210", "1254664444664521", "1546777767776451", "2844446644664482",
    "2867777777777682", "2844666644666482", "5888888888888885", "3211132112311113",
    "3134431221344313", "3133333333333323", "3134464666464313", "3133333333333323",
    "3236664644644323", "3233333333333323", "3552211221225553", "3333333333333333"};
const uint32_t kChestColours[9] = {0x000000, 0x305070, 0x7888A0, 0x404040, 0x805828,
                                   0xB0C0D8, 0xD09068, 0xF8D8A8, 0xF8F8F8};

TEST(Chests, PictureIsMaskedOverTheMapAtItsTopCorners) {
  Picture pic(32, 32, kBase);
  const Rect all{0, 0, 32, 32};
  DrawChest(pic.target, 8, 4, all);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool corner = y == 0 && (x == 0 || x == 15);
      ASSERT_EQ(pic.At(8 + x, 4 + y), corner ? kBase : kChestColours[kChestRows[y][x] - '0']) << x << "," << y;
    }
  EXPECT_EQ(pic.At(7, 4), kBase);
  EXPECT_EQ(pic.At(24, 20), kBase);
  // At the picture's edge it is cut, not written past the edge.
  DrawChest(pic.target, 24, 28, all);
  EXPECT_EQ(pic.At(31, 31), kChestColours[kChestRows[3][7] - '0']);
  // Clipped: only the part inside the clip is combined.
  Picture cut(32, 32, kBase);
  DrawChest(cut.target, 8, 4, {0, 0, 16, 32});
  EXPECT_EQ(cut.At(15, 5), kChestColours[kChestRows[1][7] - '0']);
  EXPECT_EQ(cut.At(16, 5), kBase);
}

// A room view with the given toggles, rendering into a 416 x 416 picture.
struct ViewFixture {
  TestRoom t;
  ViewState view;
  Picture pic{416, 416, kBase};
  RecordingText text;
  RenderContext ctx{pic.target, &text, true, &DefaultRegistry()};
  ViewFixture() { view.settings.ShowChests = false; }
  void Overlays(Rect area = {0, 0, 416, 416}) { DrawOverlays(t.room, view, ctx, area); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const DrawnLabel& l : text.labels) out.push_back(l.text);
    return out;
  }
};

TEST(Chests, ChestsAreClippedToTheArea) {
  ViewFixture f;
  f.view.settings.ShowChests = true;
  f.view.ScrollX = 2;  // view x = room x - 64
  f.t.SetLists({.chests = {test::Chest(56, 0), test::Chest(64 + 24, 0), test::Chest(64 + 40, 40)}});
  f.Overlays({0, 0, 32, 32});
  EXPECT_EQ(f.pic.At(0, 1), kChestColours[kChestRows[1][8] - '0']);  // 8 pixels left of the view: its right half
  EXPECT_EQ(f.pic.At(24 + 1, 0), kChestColours[1]);                  // starts inside: drawn up to the area's edge
  EXPECT_EQ(f.pic.At(24 + 8, 1), kBase);
  EXPECT_EQ(f.pic.At(40 + 1, 41), kBase);                            // wholly outside the area

  ViewFixture notLoaded;
  notLoaded.view.settings.ShowChests = true;
  notLoaded.ctx.chestsLoaded = false;
  notLoaded.t.SetLists({.chests = {test::Chest(0, 0)}});
  notLoaded.Overlays();
  EXPECT_EQ(notLoaded.pic.At(1, 0), kBase);
}

TEST(Boxes, EachKindHasItsColoursLabelAndLabelPlace) {
  ViewFixture f;
  ViewSettings& s = f.view.settings;
  s.ShowScrollLimits = s.ShowScreenStart = s.ShowExitAreas = s.ShowCharacterStart = s.ShowEventAreas = true;
  f.view.ScrollX = 1;
  f.view.ScrollY = 2;  // view = room - (32, 64)
  f.t.SetLists({.entrances = {Entrance(96, 128, 160, 192, 32, 64, 64, 80)},
                .exits = {test::Exit(320, 96, 0, 0)},
                .events = {test::Event(352, 160, 1, 2)}});
  f.Overlays();
  const std::vector<DrawnLabel> expect = {
      {4, 4, "Screen Scroll 0   ", 0xFFFFFF, 0x0000FF},   // box (0, 0) to (288, 240), label inside by 4
      {68, 68, "Screen Start 0    ", 0xFFFFFF, 0x0000FF},  // box at (64, 64)
      {304, 32, "Exit 0", 0xFFFFFF, 0xFF0000},             // right of the 16 x 16 box at (288, 32)
      {144, 128, "Start 0", 0xFFFFFF, 0x00FF00},           // right of the box at (128, 128)
      {352, 96, "Event 0", 0x000000, 0xFFFF00},            // box (320, 96) to (352, 144)
  };
  EXPECT_EQ(f.text.labels, expect);
  // The exit: a 16 x 16 box with a black outer line, a red band and a red tint inside.
  EXPECT_EQ(f.pic.At(288, 32), 0x000000u);
  EXPECT_EQ(f.pic.At(289, 33), 0xFF0000u);
  EXPECT_EQ(f.pic.At(303, 47), 0x000000u);
  EXPECT_EQ(f.pic.At(304, 40), kBase);
  // The event: yellow band, tint added inside the frame.
  EXPECT_EQ(f.pic.At(321, 97), 0xFFFF00u);
  EXPECT_EQ(f.pic.At(330, 110), 0x748430u);  // 0x102030 + 0x646400
}

TEST(Boxes, ScrollLimitRunsOfConsecutiveIdenticalBoxes) {
  auto labels = [](std::vector<EntranceRecord> entrances) {
    ViewFixture f;
    f.view.settings.ShowScrollLimits = true;
    f.t.SetLists({.entrances = entrances});
    f.Overlays();
    return f.Texts();
  };
  EntranceRecord a = Entrance(0, 0, 0, 0, 0, 0, 0, 0), b = Entrance(0, 0, 0, 0, 16, 32, 0, 0);
  EntranceRecord a2 = a;
  a2.screenStartX = 512;  // other fields do not split a run
  using V = std::vector<std::string>;
  EXPECT_EQ(labels({a}), V{"Screen Scroll 0   "});
  EXPECT_EQ(labels({a, a2}), V{"Screen Scroll 0-1"});
  EXPECT_EQ(labels({a, a2, b}), (V{"Screen Scroll 0-1", "Screen Scroll 2   "}));
  EXPECT_EQ(labels({b, a, a, a, b}), (V{"Screen Scroll 0   ", "Screen Scroll 1-3", "Screen Scroll 4   "}));
  EXPECT_EQ(labels({a, b, a}), (V{"Screen Scroll 0   ", "Screen Scroll 1   ", "Screen Scroll 2   "}));
  EXPECT_EQ(labels({}), V{});
}

TEST(Boxes, LabelsAreClippedToTheAreaAndListsDrawInOrder) {
  ViewFixture f;
  ViewSettings& s = f.view.settings;
  s.ShowCharacterStart = s.ShowScreenStart = s.ShowScrollLimits = s.ShowGrid = s.ShowChests = true;
  f.t.SetLists({.entrances = {Entrance(0, 0, 16, 16, 0, 0, 0, 0), Entrance(0, 0, 48, 16, 0, 0, 0, 0)},
                .chests = {test::Chest(64, 64)}});
  f.Overlays({0, 0, 0, 0});  // an empty area draws nothing, labels included
  EXPECT_TRUE(f.Texts().empty());
  for (size_t i = 0; i < f.pic.pixels.size(); ++i) ASSERT_EQ(f.pic.pixels[i], kBase) << i;

  // Labels that start left of or above the area still reach into it; labels starting right
  // of or below it cannot.
  f.Overlays({32, 0, 64, 32});  // "Start 1" begins at x 64, right of the area
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"Screen Scroll 0-1", "Screen Start 0    ", "Screen Start 1    ",
                                                 "Start 0"}));
  for (const Rect& clip : f.text.clips) EXPECT_EQ(clip, (Rect{32, 0, 64, 32}));
  f.text.labels.clear();
  f.Overlays({0, 64, 32, 96});
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"Screen Scroll 0-1", "Screen Start 0    ", "Screen Start 1    "}));
}

TEST(Boxes, NoEntrancesNoEntranceBoxes) {
  ViewFixture f;
  ViewSettings& s = f.view.settings;
  s.ShowCharacterStart = s.ShowScreenStart = s.ShowScrollLimits = true;
  f.Overlays();
  EXPECT_TRUE(f.text.labels.empty());
  EXPECT_EQ(f.pic.At(0, 0), kBase);
}

TEST(PickedTile, DashedFrameStartsBlackOnMultiplesOfFour) {
  ViewFixture f;
  f.view.ScrollX = 1;
  f.view.pickedTile = {true, 48, 32};  // view (16, 32)
  f.Overlays({0, 0, 32, 416});         // clipped to the area: x 16..31
  EXPECT_EQ(f.pic.At(16, 32), 0x000000u);
  EXPECT_EQ(f.pic.At(17, 32), 0x000000u);
  EXPECT_EQ(f.pic.At(18, 32), 0xFFFFFFu);
  EXPECT_EQ(f.pic.At(16, 36), 0x000000u);
  EXPECT_EQ(f.pic.At(16, 34), 0xFFFFFFu);
  EXPECT_EQ(f.pic.At(31, 47), 0xFFFFFFu);  // x = 31: 31 mod 4 = 3
  EXPECT_EQ(f.pic.At(17, 33), kBase);
  f.view.pickedTile.shown = false;
  f.pic.Fill(kBase);
  f.Overlays();
  EXPECT_EQ(f.pic.At(16, 32), kBase);
}

}  // namespace
}  // namespace varnel
