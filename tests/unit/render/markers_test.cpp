// Tile attribute markers: the exact pixels of each marker kind and which attributes draw them.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "render/renderer.h"
#include "render/tile_markers.h"
#include "unit/render/room_fixture.h"

namespace varnel {
namespace {

using test::Picture;
using Pixels = std::set<std::pair<int, int>>;

// The marker shapes as the editor documents them.
Pixels Shaft(bool vertical, int from, int to) {
  Pixels p;
  for (int i = from; i <= to; ++i)
    for (int j : {7, 8}) p.insert(vertical ? std::pair{j, i} : std::pair{i, j});
  return p;
}
Pixels With(Pixels p, std::initializer_list<std::pair<int, int>> more) {
  p.insert(more.begin(), more.end());
  return p;
}
// The head is widest near the tile's edge and narrows inwards, so the arrow points into the tile.
// The other three are this shape mirrored with 15 - y or turned by swapping x and y. No two arrows
// share a pixel, and none touches kDot, so the tests can compare each colour's set separately.
const Pixels kTop = With(Shaft(true, 0, 5), {{4, 1}, {4, 2}, {5, 2}, {5, 3}, {6, 3}, {6, 4},
                                              {11, 1}, {11, 2}, {10, 2}, {10, 3}, {9, 3}, {9, 4}});
const Pixels kBottom = With(Shaft(true, 10, 15), {{4, 14}, {4, 13}, {5, 13}, {5, 12}, {6, 12}, {6, 11},
                                                   {11, 14}, {11, 13}, {10, 13}, {10, 12}, {9, 12}, {9, 11}});
const Pixels kLeft = With(Shaft(false, 0, 5), {{1, 4}, {2, 4}, {2, 5}, {3, 5}, {3, 6}, {4, 6},
                                                {1, 11}, {2, 11}, {2, 10}, {3, 10}, {3, 9}, {4, 9}});
const Pixels kRight = With(Shaft(false, 10, 15), {{14, 4}, {13, 4}, {13, 5}, {12, 5}, {12, 6}, {11, 6},
                                                   {14, 11}, {13, 11}, {13, 10}, {12, 10}, {12, 9}, {11, 9}});
const Pixels kDot = {{7, 6}, {8, 6}, {6, 7}, {7, 7}, {8, 7}, {9, 7}, {6, 8}, {7, 8}, {8, 8}, {9, 8}, {7, 9}, {8, 9}};

// Differs from every marker colour and from black, so Draw can tell any drawn pixel from an
// untouched one.
constexpr uint32_t kBase = 0x404040;

Pixels Union(std::initializer_list<const Pixels*> parts) {
  Pixels out;
  for (const Pixels* p : parts) out.insert(p->begin(), p->end());
  return out;
}

// The pixels of a 16 x 16 tile drawn in each colour other than the base.
std::map<uint32_t, Pixels> Draw(uint8_t attr0, uint8_t attr1, const ViewSettings& s) {
  Picture pic(16, 16, kBase);
  DrawTileMarkers(pic.target, 0, 0, attr0, attr1, s);
  // Keyed by the colour found, so a pixel in an unexpected colour shows up as an extra entry
  // instead of being lost.
  std::map<uint32_t, Pixels> out;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (pic.At(x, y) != kBase) out[pic.At(x, y)].insert({x, y});
  return out;
}

TEST(Markers, DirectionArrowsMarkEveryOpenSide) {
  ViewSettings s;
  s.ShowDirectionTiles = true;
  struct Case {
    uint8_t attr0;
    Pixels expect;
  } cases[] = {
      {0x00, Union({&kTop, &kBottom, &kLeft, &kRight})},
      {0x0F, {}},
      {0x07, kTop},     // only "from above" open
      {0x0B, kBottom},  // below
      {0x0E, kRight},   // right
      {0x0D, kLeft},    // left
      {0x1F, {}},       // the event bit adds no arrow
  };
  for (const Case& c : cases) {
    auto drawn = Draw(c.attr0, 0, s);
    // Asking count first keeps operator[] from adding an empty entry for a colour that wasn't
    // drawn, which would change the size checked below.
    Pixels green = drawn.count(0x00FF00) ? drawn[0x00FF00] : Pixels{};
    EXPECT_EQ(green, c.expect) << "attr0 " << int(c.attr0);
    EXPECT_LE(drawn.size(), 1u);
  }
}

TEST(Markers, ExitTypesDrawTheirRedArrows) {
  ViewSettings s;
  s.ShowExitTiles = true;
  const Pixels all = Union({&kTop, &kBottom, &kLeft, &kRight});
  // Indexed by exit type: 0 draws nothing, 1 to 4 draw one arrow each, 7 to 10 repeat those four,
  // and the rest draw all four.
  const Pixels expect[16] = {{}, kBottom, kTop, kRight, kLeft, all, all, kBottom, kTop, kRight, kLeft, all, all, all, all, all};
  for (int type = 0; type < 16; ++type) {
    // The type is the high half of the second byte, so type 3 is passed as 0x3F.
    auto drawn = Draw(0x0F, static_cast<uint8_t>(type << 4 | 0x0F), s);  // low bits of byte 1 draw nothing
    Pixels red = drawn.count(0xFF0000) ? drawn[0xFF0000] : Pixels{};
    EXPECT_EQ(red, expect[type]) << "exit type " << type;
  }
}

TEST(Markers, RedOverGreenAndTheEventDot) {
  ViewSettings s;
  s.ShowDirectionTiles = s.ShowExitTiles = s.ShowEventTiles = true;
  auto drawn = Draw(0x10, 0x20, s);  // all sides open, exit from above, event tile
  EXPECT_EQ(drawn[0xFF0000], kTop);
  // The top arrow is both open and an exit, and it must be missing from the green set because red
  // replaces it.
  EXPECT_EQ(drawn[0x00FF00], Union({&kBottom, &kLeft, &kRight}));
  EXPECT_EQ(drawn[0x0000FF], kDot);

  ViewSettings eventsOnly;
  eventsOnly.ShowEventTiles = true;
  // Comparing the whole map also proves that no arrows appear, although the sides are open and
  // exit type 15 would draw all four.
  EXPECT_EQ(Draw(0x10, 0xF0, eventsOnly), (std::map<uint32_t, Pixels>{{0x0000FF, kDot}}));
  EXPECT_TRUE(Draw(0x0F, 0xF0, eventsOnly).empty());
  EXPECT_TRUE(Draw(0x10, 0xF0, ViewSettings{}).empty());
}

TEST(Markers, DrawBlockMarksEachQuarterFromItsOwnTile) {
  test::TestRoom t;
  // Quarter q uses tile q + 1, so each quarter reads its own attribute record. Quarters run left
  // to right, then down, which makes tile 3 the bottom-left one.
  for (int q = 0; q < 4; ++q) t.SetMap32(0, q, static_cast<uint16_t>(q + 1));
  for (int tile = 1; tile <= 4; ++tile) t.SetMapDir(tile, 0x0F, 0);
  t.SetMapDir(3, 0x1F, 0);  // bottom-left quarter only
  ViewSettings s;
  s.ShowEventTiles = true;
  Picture pic(64, 64);
  DrawBlock(t.room, s, pic.target, 32, 0, 0, 0);
  int blue = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (pic.At(x, y) == 0x0000FF) {
        ++blue;
        // The block is drawn at x = 32 and its bottom-left quarter starts 16 pixels down, so
        // subtracting (32, 16) gives the position inside the tile.
        EXPECT_TRUE(kDot.count({x - 32, y - 16})) << x << "," << y;
      }
  // kDot has 12 pixels. As every blue pixel lies in it, a count of 12 means the dot is complete
  // and no other quarter drew one.
  EXPECT_EQ(blue, 12);
}

}  // namespace
}  // namespace varnel
