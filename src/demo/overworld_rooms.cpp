// Rooms 0 to 3: the islands of the overworld.

#include <cmath>
#include <functional>

#include "demo/demo_paint.h"
#include "demo/demo_palette.h"
#include "demo/demo_rooms.h"
#include "demo/room_layout.h"

namespace varnel::demo {

// Rooms 4 and 5 live in indoor_rooms.cpp.
DemoRoom BuildHouseInterior(TileSheet& sheet, Map16Set& indoor);
DemoRoom BuildCave(const CaveTiles& caves);
void AddLiveliness(RoomObjects& objects, uint32_t seed);

namespace {

constexpr uint8_t kOverworldSet = 0;  // Map_16 number of the overworld tiles
constexpr uint8_t kPaletteDay = 0, kPaletteDusk = 1, kPaletteAutumn = 3;

// Destinations (room, entrance).
constexpr uint16_t kVillage = 0, kCoast = 1, kMeadow = 2, kFort = 3, kInterior = 4, kCave = 5;

// Distance from the island's centre: 1 on the coast (corner coordinates).
double IslandMetric(double x, double y, double cx, double cy, double rx, double ry, uint32_t seed) {
  double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return std::sqrt(dx * dx + dy * dy) + 0.07 * RoomNoise(x, y, 9, seed) + 0.03 * RoomNoise(x, y, 3, seed + 1);
}

void Island(RoomLayout& L, double cx, double cy, double rx, double ry, uint32_t seed) {
  for (int y = 0; y < kCorners; ++y)
    for (int x = 0; x < kCorners; ++x)
      if (IslandMetric(x, y, cx, cy, rx, ry, seed) > 1.0) L.SetCorner(x, y, RoomLayout::kWater);
}

// Plants trees on a staggered 2-tile grid where density(x, y) (0 to 1) says so.
void Forest(RoomLayout& L, const OverworldTiles& t, uint32_t seed, const std::function<double(int, int)>& density) {
  for (int y = 0; y + 1 < kRoomTiles; y += 2)
    for (int x = (y / 2) % 2; x + 1 < kRoomTiles; x += 2) {
      // Thickets and clearings, and a little disorder in the rows.
      double p = density(x, y) * (0.92 + 0.35 * RoomNoise(x, y, 7, seed + 1));
      int ty = y + static_cast<int>(Hash(x, y, seed + 2) % 4 == 0);
      if (Hash01(x, y, seed) < p && !L.PlaceTree(t, x, ty)) L.PlaceTree(t, x, y);
    }
}

// A fenced vegetable field on tiles [x0, x1] x [y0, y1], its gate in the bottom side.
void Field(RoomLayout& L, const OverworldTiles& t, int x0, int y0, int x1, int y1, int gateX) {
  L.FenceRect(x0, y0, x1, y1, gateX, gateX + 1);
  for (int y = y0 + 1; y < y1; ++y)
    for (int x = x0 + 1; x < x1; ++x) L.Place(x, y, t.crops[(y / 2) % 2]);
}

// Keeps the tiles under character starts and chests open: nothing is planted there later.
void KeepClear(RoomLayout& L, const OverworldTiles& t, const RoomObjects& o) {
  for (const Entrance& e : o.entrances)
    if (L.Free(e.characterX / 16, e.characterY / 16)) L.Place(e.characterX / 16, e.characterY / 16, t.grass[0]);
  for (const Chest& c : o.chests)
    if (L.Free(c.x / 16, c.y / 16)) L.Place(c.x / 16, c.y / 16, t.grass[0]);
}

void Scatter(RoomLayout& L, uint16_t tile, uint32_t seed, double chance, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (L.Free(x, y) && Hash01(x, y, seed) < chance) L.Place(x, y, tile);
}
void Boulders(RoomLayout& L, const OverworldTiles& t, uint32_t seed, double chance, int x0, int y0, int x1, int y1) {
  Scatter(L, t.boulder, seed, chance, x0, y0, x1, y1);
}

// Boulders on the sand: free tiles next to the beach tiles.
void BeachRocks(RoomLayout& L, const OverworldTiles& t, uint32_t seed) {
  for (int y = 1; y + 1 < kRoomTiles; ++y)
    for (int x = 1; x + 1 < kRoomTiles; ++x)
      if (L.Free(x, y) && (L.WaterMask(x, y + 1) || L.WaterMask(x + 1, y) || L.WaterMask(x, y - 1)) &&
          Hash01(x, y, seed) < 0.05)
        L.Place(x, y, t.boulder);
}

// Bridges every wet tile of rows [y0, y1] and columns [x0, x1].
void Bridge(RoomLayout& L, uint16_t tile, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (L.WaterMask(x, y)) L.Place(x, y, tile);
}

Exit MakeExit(int x, int y, int w, int h, uint16_t room, uint8_t entrance, uint8_t direction) {
  return {Px(x), Px(y), static_cast<uint8_t>(w - 1), static_cast<uint8_t>(h - 1), room, entrance, direction};
}
EventArea MakeEvent(int x, int y, int w, int h, uint16_t okToRun, uint16_t id) {
  return {Px(x), Px(y), static_cast<uint8_t>(w - 1), static_cast<uint8_t>(h - 1), okToRun, id};
}
Chest MakeChest(int x, int y, uint16_t id, uint16_t text, bool visible = true) {
  return {static_cast<uint16_t>(visible ? 2 : 4), id, Px(x), Px(y), text, static_cast<uint16_t>(text + 1)};
}

// Exit directions as the game stores them: the way the hero faces on arrival.
constexpr uint8_t kFaceUp = 0, kFaceRight = 1, kFaceDown = 2, kFaceLeft = 3;

DemoRoom Village(const OverworldTiles& t) {
  RoomLayout L;
  Island(L, 64, 64, 50, 48, 7);
  using T = RoomLayout::Terrain;
  L.CornerRect(24, 63, 104, 65, T::kDirt);  // the east-west road
  L.CornerRect(63, 24, 65, 100, T::kDirt);  // the north-south road
  L.CornerRect(54, 54, 74, 74, T::kDirt);   // the square
  L.ClearDisc(64, 64, 6.5, T::kDirt);       // the green round the pond
  L.CornerDisc(64, 64, 3.3, T::kWater);

  L.PlaceHouse(t.cottage, kCottage, 50, 44);  // door (52, 47)
  L.CornerRect(52, 48, 53, 54, T::kDirt);
  L.PlaceHouse(t.cottage, kCottage, 74, 44);  // door (76, 47)
  L.CornerRect(76, 48, 77, 63, T::kDirt);
  L.PlaceHouse(t.hall, kHall, 36, 46);  // door (39, 50)
  L.CornerRect(39, 51, 40, 63, T::kDirt);
  L.PlaceHouse(t.cottage, kCottage, 76, 74);  // door (78, 77)
  L.CornerRect(78, 78, 79, 83, T::kDirt);
  L.CornerRect(64, 82, 79, 83, T::kDirt);
  L.PlaceHouse(t.cottage, kCottage, 46, 76);  // door (48, 79)
  L.CornerRect(48, 80, 49, 87, T::kDirt);
  L.CornerRect(48, 86, 65, 87, T::kDirt);

  for (auto [hx, hy] : {std::pair{50, 44}, std::pair{74, 44}, std::pair{76, 74}, std::pair{46, 76}}) {
    L.FlowerBed(hx, hy + 4, hx + 1, hy + 4);  // beds either side of the door
    L.FlowerBed(hx + 3, hy + 4, hx + 4, hy + 4);
  }
  L.FenceRect(84, 46, 98, 56, 90, 91);  // the flower garden, gate at the bottom
  L.FlowerBed(85, 47, 97, 55);
  L.CornerRect(90, 57, 92, 63, T::kDirt);

  for (int q = 0; q < 4; ++q) L.Place(57 + (q & 1), 48 + (q >> 1), t.well[q]);
  Field(L, t, 26, 68, 36, 80, 30);
  Field(L, t, 84, 68, 98, 80, 90);
  L.Place(66, 76, t.sign);
  L.Place(66, 27, t.sign);
  L.Place(63, 24, t.exitNorth);
  L.Place(64, 24, t.exitNorth);
  L.Place(103, 63, t.exitEast);
  L.Place(103, 64, t.exitEast);
  L.Place(24, 63, t.exitWest);
  L.Place(24, 64, t.exitWest);

  DemoRoom room;
  room.map16Number = kOverworldSet;
  room.gfxNumber = 0;
  room.paletteNumber = kPaletteDay;
  room.backdrop = Backdrop::Sea;
  RoomObjects& o = room.objects;
  const int l = 14 * 16, tp = 16 * 16, r = 114 * 16, b = 112 * 16;
  o.entrances = {
      MakeEntrance(Px(64), Px(70), 30 * 16, 38 * 16, 100 * 16, 92 * 16),  // the square
      MakeEntrance(Px(63), Px(26), l, tp, r, b),   // from the coast, down the north road
      MakeEntrance(Px(101), Px(63), l, tp, r, b),  // from the meadow, along the east road
      MakeEntrance(Px(26), Px(64), l, tp, r, b),   // from the fort, along the west road
      MakeEntrance(Px(52), Px(48), l, tp, r, b),   // out of the cottage by the square
      MakeEntrance(Px(39), Px(51), l, tp, r, b),   // out of the hall
  };
  o.exits = {
      MakeExit(63, 24, 2, 1, kCoast, 0, kFaceUp),     MakeExit(103, 63, 1, 2, kMeadow, 0, kFaceRight),
      MakeExit(24, 63, 1, 2, kFort, 0, kFaceLeft),    MakeExit(52, 47, 1, 1, kInterior, 0, kFaceUp),
      MakeExit(39, 50, 1, 1, kInterior, 0, kFaceUp),  MakeExit(76, 47, 1, 1, kInterior, 0, kFaceUp),
      MakeExit(78, 77, 1, 1, kInterior, 0, kFaceUp),  MakeExit(48, 79, 1, 1, kInterior, 0, kFaceUp),
  };
  o.events = {
      MakeEvent(66, 77, 1, 1, 0x0001, 0x0010),  // read the sign by the square
      MakeEvent(66, 28, 1, 1, 0x0001, 0x0011),  // read the sign on the north road
      MakeEvent(59, 59, 10, 10, 0x0003, 0x0012),  // the pond
      MakeEvent(89, 56, 4, 2, 0x0002, 0x0013),    // the garden gate
      MakeEvent(57, 49, 2, 1, 0x0001, 0x0014),    // draw water at the well
  };
  o.chests = {
      MakeChest(96, 48, 0x0100, 0x0020),
      MakeChest(80, 45, 0x0101, 0x0022),
      MakeChest(34, 49, 0x0102, 0x0024),
      MakeChest(64, 102, 0x0103, 0x0026, false),
  };
  AddLiveliness(o, 0);
  KeepClear(L, t, o);
  Forest(L, t, 9, [](int x, int y) {
    double d = IslandMetric(x + 1, y + 1, 64, 64, 50, 48, 7);
    double vx = (x - 65) / 38.0, vy = (y - 65) / 29.0;  // the village's clearing, a soft oval
    if (vx * vx + vy * vy + 0.25 * RoomNoise(x, y, 6, 12) < 1.0) return 0.07;
    if (std::hypot(x - 64, y - 100) < 6) return 0.0;  // clearing at the end of the south road
    return d > 0.62 ? 1.0 : d > 0.45 ? 0.25 : 0.06;
  });
  BeachRocks(L, t, 8);
  Boulders(L, t, 10, 0.2, 60, 97, 68, 104);
  Scatter(L, t.bush, 13, 0.025, 28, 38, 102, 92);

  room.tiles = L.Resolve(t, 0.05, 11);
  return room;
}

DemoRoom Coast(const OverworldTiles& t) {
  RoomLayout L;
  Island(L, 64, 62, 54, 50, 21);
  using T = RoomLayout::Terrain;
  // The river, from the north shore to the south shore, with a bridge for the road.
  for (int y = 0; y < kCorners; ++y) {
    double mid = 94 + 3 * std::sin(y / 9.0);
    for (int x = static_cast<int>(std::ceil(mid - 1.5)); x <= mid + 1.5; ++x) L.SetCorner(x, y, T::kWater);
  }
  L.CornerRect(63, 60, 65, 105, T::kDirt);  // the road from the village
  L.CornerRect(39, 60, 92, 62, T::kDirt);   // west to the ruins, east to the river
  L.CornerRect(98, 60, 116, 62, T::kDirt);
  Bridge(L, t.bridgeAcross, 88, 60, 102, 61);
  L.Place(63, 104, t.exitSouth);
  L.Place(64, 104, t.exitSouth);

  // Ruins behind a broken wall.
  L.WallRing(28, 34, 52, 56, 38, 42);
  L.CornerRect(39, 56, 41, 60, T::kDirt);
  L.CornerRect(34, 42, 40, 42, T::kStone);
  L.SetCorner(46, 41, T::kStone);
  L.SetCorner(46, 47, T::kStone);
  L.SetCorner(34, 50, T::kStone);
  L.ClearCorner(52, 44, T::kStone);  // fallen stones
  L.ClearCorner(52, 45, T::kStone);
  L.Place(37, 58, t.sign);

  // The cave under the rocks.
  L.CornerDisc(83, 34, 3.2, T::kRock);  // the crag over the cave
  L.CornerDisc(88, 32, 4.2, T::kRock);
  L.CornerDisc(80, 36, 2.4, T::kRock);
  L.CornerRect(84, 34, 90, 37, T::kRock);
  for (int q = 0; q < 6; ++q) L.Place(86 + q % 3, 37 + q / 3, t.caveMouth[q]);
  L.CornerRect(87, 39, 88, 60, T::kDirt);
  L.Place(84, 39, t.boulder);

  L.FlowerBed(100, 50, 116, 58);
  L.Place(104, 63, t.sign);

  DemoRoom room;
  room.map16Number = kOverworldSet;
  room.paletteNumber = kPaletteDay;
  RoomObjects& o = room.objects;
  const int l = 10 * 16, tp = 12 * 16, r = 118 * 16, b = 112 * 16;
  o.entrances = {
      MakeEntrance(Px(63), Px(102), l, tp, r, b),  // up the road from the village
      MakeEntrance(Px(40), Px(58), l, tp, r, b),   // at the ruins' gate
      MakeEntrance(Px(87), Px(40), l, tp, r, b),   // out of the cave
  };
  o.exits = {
      MakeExit(63, 104, 2, 1, kVillage, 1, kFaceDown),
      MakeExit(87, 38, 1, 1, kCave, 0, kFaceUp),
  };
  o.events = {
      MakeEvent(37, 59, 1, 1, 0x0001, 0x0030),   // the sign at the ruins
      MakeEvent(29, 35, 23, 21, 0x0004, 0x0031),  // inside the ruins
      MakeEvent(90, 59, 10, 4, 0x0002, 0x0032),   // the bridge
      MakeEvent(104, 64, 1, 1, 0x0001, 0x0033),   // the sign in the meadow
  };
  o.chests = {
      MakeChest(31, 37, 0x0110, 0x0040),
      MakeChest(49, 52, 0x0111, 0x0042),
      MakeChest(112, 54, 0x0112, 0x0044),
  };
  AddLiveliness(o, 1);
  KeepClear(L, t, o);
  Forest(L, t, 23, [](int x, int y) {
    if (x >= 28 && x <= 52 && y >= 34 && y <= 58) return 0.12;  // the ruins are overgrown
    if (x >= 98 && x <= 118 && y >= 48 && y <= 66) return 0.0;
    if (x >= 78 && x <= 92 && y >= 28 && y <= 44) return 0.0;
    double d = IslandMetric(x + 1, y + 1, 64, 62, 54, 50, 21);
    return d > 0.88 ? 0.6 : 0.95;
  });
  Boulders(L, t, 24, 0.015, 29, 35, 51, 55);
  Scatter(L, t.bush, 27, 0.04, 0, 0, 127, 127);
  BeachRocks(L, t, 25);

  room.tiles = L.Resolve(t, 0.05, 26);
  return room;
}

DemoRoom Meadow(const OverworldTiles& t) {
  RoomLayout L;
  Island(L, 64, 62, 54, 50, 31);
  using T = RoomLayout::Terrain;
  for (int y = 40; y < 84; ++y)
    for (int x = 36; x < 88; ++x) {
      double dx = (x - 60) / 17.0, dy = (y - 62) / 11.0;
      if (dx * dx + dy * dy + 0.12 * RoomNoise(x, y, 5, 32) < 1.0) L.SetCorner(x, y, T::kWater);
    }
  L.CornerRect(60, 22, 62, 100, T::kDirt);  // north-south over the lake
  Bridge(L, t.bridgeAlong, 60, 46, 61, 78);
  L.CornerRect(22, 86, 62, 88, T::kDirt);  // west road
  L.Place(22, 86, t.exitWest);
  L.Place(22, 87, t.exitWest);
  L.Place(64, 24, t.sign);

  // Pastures.
  L.FenceRect(24, 30, 44, 46, 33, 35);
  L.FlowerBed(25, 31, 43, 45);
  L.CornerRect(33, 47, 35, 52, T::kDirt);
  L.CornerRect(33, 50, 60, 52, T::kDirt);
  L.FenceRect(76, 78, 96, 94, 85, 87);
  L.CornerRect(85, 86, 87, 100, T::kDirt);
  L.CornerRect(62, 98, 87, 100, T::kDirt);

  // The shrine and its warp circle.
  L.WallRing(76, 18, 94, 32, 83, 87);
  for (int q = 0; q < 4; ++q) L.Place(84 + (q & 1), 24 + (q >> 1), t.magicCircle[q]);
  L.CornerRect(84, 32, 86, 46, T::kDirt);
  L.CornerRect(62, 44, 86, 46, T::kDirt);
  L.FlowerBed(78, 20, 92, 30);
  L.Place(79, 20, t.boulder);
  L.Place(91, 20, t.boulder);

  DemoRoom room;
  room.map16Number = kOverworldSet;
  room.paletteNumber = kPaletteAutumn;
  RoomObjects& o = room.objects;
  const int l = 10 * 16, tp = 12 * 16, r = 118 * 16, b = 112 * 16;
  o.entrances = {
      MakeEntrance(Px(24), Px(86), l, tp, r, b),  // from the village
      MakeEntrance(Px(84), Px(28), l, tp, r, b),  // at the warp circle
      MakeEntrance(Px(60), Px(82), l, tp, r, b),  // south of the lake
  };
  o.exits = {
      MakeExit(22, 86, 1, 2, kVillage, 2, kFaceLeft),
      MakeExit(84, 24, 2, 2, kFort, 1, kFaceDown),
  };
  o.events = {
      MakeEvent(84, 24, 2, 2, 0x0005, 0x0050),    // the circle hums
      MakeEvent(64, 25, 1, 1, 0x0001, 0x0051),    // sign
      MakeEvent(25, 31, 19, 15, 0x0002, 0x0052),  // the pasture
  };
  o.chests = {
      MakeChest(42, 32, 0x0120, 0x0060),
      MakeChest(90, 22, 0x0121, 0x0062),
      MakeChest(94, 92, 0x0122, 0x0064, false),
  };
  AddLiveliness(o, 2);
  KeepClear(L, t, o);
  Forest(L, t, 33, [](int x, int y) {
    if (x >= 22 && x <= 46 && y >= 28 && y <= 48) return 0.0;
    if (x >= 70 && x <= 96 && y >= 16 && y <= 34) return 0.0;
    double d = IslandMetric(x + 1, y + 1, 64, 62, 54, 50, 31);
    return d > 0.7 ? 0.85 : 0.12;
  });
  BeachRocks(L, t, 34);
  Scatter(L, t.bush, 36, 0.02, 0, 0, 127, 127);

  room.tiles = L.Resolve(t, 0.12, 35);
  return room;
}

DemoRoom Fort(const OverworldTiles& t) {
  RoomLayout L;
  Island(L, 64, 64, 56, 54, 41);
  using T = RoomLayout::Terrain;
  for (int y = 101; y <= 112; ++y)  // the shore road needs land under it
    for (int x = 56; x <= 100; ++x) L.ClearCorner(x, y, T::kWater);
  L.CornerRect(28, 24, 100, 104, T::kWater);  // the moat
  for (int y = 28; y <= 100; ++y)
    for (int x = 32; x <= 96; ++x) L.ClearCorner(x, y, T::kWater);
  L.WallRing(34, 30, 94, 98, 61, 66);  // two corners thick, with towers at the corners and the gate
  L.WallRing(35, 31, 93, 97, 61, 66);
  for (auto [tx, ty] : {std::pair{35, 31}, std::pair{93, 31}, std::pair{35, 97}, std::pair{93, 97},
                        std::pair{60, 97}, std::pair{67, 97}})
    L.CornerDisc(tx, ty, 2.3, T::kStone);

  L.PlaceHouse(t.hall, kHall, 60, 36);  // door (63, 40)
  L.CornerRect(62, 41, 65, 108, T::kDirt);
  Bridge(L, t.bridgeAlong, 62, 98, 65, 106);
  L.CornerRect(40, 62, 90, 65, T::kDirt);
  L.PlaceHouse(t.hall, kHall, 37, 54);  // barracks, doors (40, 58) and (88, 58)
  L.CornerRect(40, 59, 41, 62, T::kDirt);
  L.PlaceHouse(t.hall, kHall, 85, 54);
  L.CornerRect(88, 59, 89, 62, T::kDirt);
  L.PlaceHouse(t.cottage, kCottage, 42, 48);  // door (44, 51)
  L.CornerRect(44, 52, 45, 62, T::kDirt);
  L.PlaceHouse(t.cottage, kCottage, 78, 48);  // door (80, 51)
  L.CornerRect(80, 52, 81, 62, T::kDirt);
  L.PlaceHouse(t.cottage, kCottage, 42, 68);  // door (44, 71)
  L.CornerRect(44, 72, 45, 78, T::kDirt);
  L.CornerRect(44, 77, 62, 78, T::kDirt);
  L.PlaceHouse(t.cottage, kCottage, 78, 68);  // door (80, 71)
  L.CornerRect(80, 72, 81, 78, T::kDirt);
  L.CornerRect(65, 77, 81, 78, T::kDirt);
  L.FlowerBed(50, 42, 58, 46);
  L.FlowerBed(68, 42, 76, 46);
  L.FenceRect(48, 84, 58, 94, 52, 54);
  L.FenceRect(70, 84, 80, 94, 74, 76);
  L.Place(67, 102, t.sign);
  for (int y = 44; y <= 58; y += 2) {  // an avenue up to the keep
    L.PlaceTree(t, 58, y);
    L.PlaceTree(t, 67, y);
  }

  // Outside: the road east along the shore.
  L.CornerRect(62, 106, 98, 108, T::kDirt);
  L.Place(97, 106, t.exitEast);
  L.Place(97, 107, t.exitEast);

  DemoRoom room;
  room.map16Number = kOverworldSet;
  room.paletteNumber = kPaletteDusk;
  RoomObjects& o = room.objects;
  const int l = 8 * 16, tp = 10 * 16, r = 120 * 16, b = 118 * 16;
  o.entrances = {
      MakeEntrance(Px(95), Px(106), l, tp, r, b),  // from the village, along the shore road
      MakeEntrance(Px(63), Px(58), l, tp, r, b),    // in the courtyard (from the warp circle)
      MakeEntrance(Px(63), Px(42), l, tp, r, b),    // out of the keep
  };
  o.exits = {
      MakeExit(97, 106, 1, 2, kVillage, 3, kFaceRight), MakeExit(63, 40, 1, 1, kInterior, 0, kFaceUp),
      MakeExit(44, 51, 1, 1, kInterior, 0, kFaceUp),     MakeExit(80, 51, 1, 1, kInterior, 0, kFaceUp),
      MakeExit(44, 71, 1, 1, kInterior, 0, kFaceUp),     MakeExit(80, 71, 1, 1, kInterior, 0, kFaceUp),
      MakeExit(40, 58, 1, 1, kInterior, 0, kFaceUp),     MakeExit(88, 58, 1, 1, kInterior, 0, kFaceUp),
  };
  o.events = {
      MakeEvent(61, 96, 6, 4, 0x0002, 0x0070),    // the guards at the gate
      MakeEvent(67, 103, 1, 1, 0x0001, 0x0071),   // sign
      MakeEvent(56, 56, 16, 12, 0x0006, 0x0072),  // the courtyard at night
  };
  o.chests = {
      MakeChest(42, 34, 0x0130, 0x0080),
      MakeChest(86, 34, 0x0131, 0x0082),
      MakeChest(53, 89, 0x0132, 0x0084),
      MakeChest(42, 94, 0x0133, 0x0086, false),
  };
  AddLiveliness(o, 3);
  KeepClear(L, t, o);
  Forest(L, t, 43, [](int x, int y) {
    if (x >= 34 && x <= 94 && y >= 30 && y <= 98) {
      bool corner = (x < 40 || x > 88) && (y < 36 || y > 92);
      return corner ? 0.9 : 0.0;
    }
    return 0.8;
  });
  Boulders(L, t, 44, 0.15, 49, 85, 57, 93);
  Scatter(L, t.bush, 47, 0.03, 0, 0, 127, 127);
  BeachRocks(L, t, 45);

  room.tiles = L.Resolve(t, 0.03, 46);
  return room;
}

}  // namespace

std::vector<DemoRoom> BuildDemoRooms(const OverworldTiles& outdoor, const CaveTiles& caves, TileSheet& sheet,
                                     Map16Set& indoor) {
  std::vector<DemoRoom> rooms;
  rooms.push_back(Village(outdoor));
  rooms.push_back(Coast(outdoor));
  rooms.push_back(Meadow(outdoor));
  rooms.push_back(Fort(outdoor));
  rooms.push_back(BuildHouseInterior(sheet, indoor));
  rooms.push_back(BuildCave(caves));
  return rooms;
}

}  // namespace varnel::demo
