// Rooms 4 and 5 (the house interior and the cave), the sprite and other carried lists every
// room gets, and the backdrops.

#include <cmath>

#include "demo/demo_paint.h"
#include "demo/demo_palette.h"
#include "demo/demo_rooms.h"
#include "demo/room_layout.h"
#include "room/room_data.h"

namespace varnel::demo {

DemoRoom BuildHouseInterior(TileSheet& sheet, Map16Set& indoor);
DemoRoom BuildCave(const CaveTiles& caves);
void AddLiveliness(RoomObjects& objects, uint32_t seed);

namespace {

using namespace ink;
constexpr uint8_t kIndoorSet = 1;
constexpr uint8_t kPaletteDay = 0;
constexpr TileAttr kOpen{};
constexpr TileAttr kSolid{kBlockedAll};

// The interior: a hall with a hearth and a carpet, and a bedroom behind a partition.
constexpr int kInsideX = 50, kInsideY = 54;  // its top-left tile in the room
constexpr int kInsideW = 28, kInsideH = 20;  // tiles
constexpr int kPartition = 18;               // tile column of the inner wall
constexpr int kDoorX = 13;                   // the front door: tiles 13 and 14 of the bottom wall

// The floor repeats every 16 pixels, hash included, so plain floor cells come out alike wherever
// they lie. Boards are 4 rows high with a dark gap in the last row, and their end joints fall at
// columns 3, 8, 13 and 2 from the first board to the fourth.
uint8_t Plank(int x, int y) {
  int px = x % 16, py = y % 16;
  if (py % 4 == 3) return kFloorDark;
  if (px == ((py / 4) * 5 + 3) % 16) return kFloorDark;
  double h = Hash01(px, py, 201);
  return h < 0.10 ? kFloorLight : kFloor;
}

// One canvas for the whole house and one attribute per 16x16 cell, all open at first. Rect, Frame,
// Face and the Paint functions change pixels only, so furniture that should stop the player needs
// its own Block call; Cap does both. Pixel ranges exclude their right and bottom limits, tile
// ranges include them.
struct Interior {
  Canvas c{kInsideW * 16, kInsideH * 16, kRowInterior};
  std::vector<TileAttr> attr = std::vector<TileAttr>(kInsideW * kInsideH, kOpen);

  // Writes straight into the vector, so the columns must stay within 0 to 27 and the rows within 0
  // to 19.
  void Block(int tx0, int ty0, int tx1, int ty1) {  // tiles, inclusive
    for (int y = ty0; y <= ty1; ++y)
      for (int x = tx0; x <= tx1; ++x) attr[y * kInsideW + x] = kSolid;
  }
  void Rect(int x0, int y0, int x1, int y1, uint8_t ink) { c.Fill(x0, y0, x1, y1, ink); }
  void Frame(int x0, int y0, int x1, int y1, uint8_t ink) {
    Rect(x0, y0, x1, y0 + 1, ink);
    Rect(x0, y1 - 1, x1, y1, ink);
    Rect(x0, y0, x0 + 1, y1, ink);
    Rect(x1 - 1, y0, x1, y1, ink);
  }
  // The top of a wall seen from above, on tiles [tx0, tx1] x [ty0, ty1].
  void Cap(int tx0, int ty0, int tx1, int ty1) {
    // Turns inclusive tiles into a half-open pixel range: the tiles (18, 0) to (18, 8) become x
    // 288 to 303 and y 0 to 143.
    int x0 = tx0 * 16, y0 = ty0 * 16, x1 = (tx1 + 1) * 16, y1 = (ty1 + 1) * 16;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) c.Set(x, y, (x % 16 == 15 || y % 16 == 15) ? kFurnDark : kFurn);
    Frame(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kPlasterDark);
    Frame(x0, y0, x1, y1, kOutline);
    Block(tx0, ty0, tx1, ty1);
  }
  // The front face of the top wall between pixel columns x0 and x1: plaster over panelling.
  void Face(int x0, int x1) {
    for (int y = 16; y < 48; ++y)
      for (int x = x0; x < x1; ++x) {
        uint8_t ink;
        if (y < 18) ink = kPlasterDark;
        else if (y < 35) ink = Hash01(x % 16, y, 202) < 0.05 ? kPlasterLight : kPlaster;
        else if (y == 35) ink = kFurnDark;
        else if (y >= 45) ink = y == 47 ? kOutline : kFurnDark;
        else ink = (x % 8 == 0) ? kFurnDark : (x % 8 == 1 ? kFloorLight : kFurn);
        c.Set(x, y, ink);
      }
  }
};

void PaintWindow(Interior& in, int x) {  // x: left pixel, the window is 32 wide
  in.Rect(x, 19, x + 32, 34, kFurnDark);
  for (int y = 20; y < 33; ++y)
    for (int px = x + 2; px < x + 30; ++px) in.c.Set(px, y, (px - x) + (y - 20) < 12 ? kLinen : kCloth);
  in.Rect(x + 15, 20, x + 17, 33, kFurnDark);
  in.Rect(x - 3, 18, x + 1, 36, kCarpet);  // curtains
  in.Rect(x + 31, 18, x + 35, 36, kCarpet);
  in.Rect(x - 3, 18, x + 35, 20, kCarpetDark);
}

void PaintHearth(Interior& in, int x) {  // 32 wide, from the wall face onto the floor row
  // The hearth reaches down to row 63 and so covers tile row 3, which belongs to the floor. The
  // wall's blocking ends at tile row 2, so the caller blocks those two cells itself.
  in.Rect(x, 18, x + 32, 64, kPlasterDark);
  in.Frame(x, 18, x + 32, 64, kOutline);
  for (int y = 20; y < 64; y += 5)
    for (int px = x + 1; px < x + 31; ++px) in.c.Set(px, y, kOutline);
  in.Rect(x + 6, 34, x + 26, 62, kVoid);
  for (int y = 40; y < 62; ++y)
    for (int px = x + 7; px < x + 25; ++px) {
      double dx = (px - (x + 16)) / 9.0, dy = (62 - y) / 20.0;
      // Highest at the bottom centre and falling with height and distance; the sine makes the tips
      // ragged. In the middle column, y = 52 gives 0.5, the pale core, and y = 46 gives 0.2, the
      // red fringe. The logs are painted afterwards and cover the foot of the fire.
      double flame = 1 - dy - std::fabs(dx) * (1.3 + 0.5 * std::sin(px * 1.7));
      if (flame > 0.45) in.c.Set(px, y, kLinen);
      else if (flame > 0.22) in.c.Set(px, y, kCarpetGold);
      else if (flame > 0.0) in.c.Set(px, y, kCarpet);
    }
  in.Rect(x + 8, 59, x + 24, 62, kFurnDark);  // logs
}

void PaintShelf(Interior& in, int x) {  // 32 wide, books on three boards
  in.Rect(x, 18, x + 32, 62, kFurnDark);
  static constexpr uint8_t kSpines[] = {kCarpet, kCloth, kCarpetGold, kLinen, kFurn, kCarpetDark};
  for (int board = 0; board < 3; ++board) {
    int y0 = 20 + board * 14;
    for (int px = x + 2; px < x + 30; ++px) {
      // Books are 3 pixels wide, the third being a dark gap. Colour and height are hashed from
      // book and board without x, so shelves at different places look the same.
      int book = (px - x) / 3;
      uint8_t ink = kSpines[Hash(book, board, 203) % 6];
      int top = y0 + static_cast<int>(Hash(book, board, 204) % 3);
      for (int y = top; y < y0 + 11; ++y) in.c.Set(px, y, (px - x) % 3 == 2 ? kOutline : ink);
    }
    in.Rect(x + 1, y0 + 11, x + 31, y0 + 13, kFurn);
  }
  in.Rect(x, 62, x + 32, 64, kOutline);
}

void PaintCarpet(Interior& in, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Distance to the nearest edge, which gives the border the same width on all sides: 0 is
      // dark, 1 and 2 gold, 3 dark, and the pattern begins at 4.
      int e = std::min(std::min(x - x0, x1 - 1 - x), std::min(y - y0, y1 - 1 - y));
      uint8_t ink;
      if (e < 1) ink = kCarpetDark;
      else if (e < 3) ink = kCarpetGold;
      else if (e < 4) ink = kCarpetDark;
      else {
        int dx = std::abs(x % 16 - 8), dy = std::abs(y % 16 - 8);
        ink = (dx + dy == 6) ? kCarpetGold : (dx + dy < 2) ? kCarpetGold : kCarpet;
      }
      in.c.Set(x, y, ink);
    }
}

void PaintTable(Interior& in, int x0, int y0, int x1, int y1) {
  in.Rect(x0 + 2, y1 - 2, x1 + 2, y1 + 2, kCarpetDark);  // shadow
  in.Rect(x0, y0, x1, y1, kFurn);
  in.Frame(x0, y0, x1, y1, kOutline);
  for (int x = x0 + 1; x < x1 - 1; ++x) in.c.Set(x, y0 + 1, kFloorLight);
  for (int y = y0 + 4; y < y1 - 3; y += 5)
    for (int x = x0 + 2; x < x1 - 2; ++x)
      if (Hash01(x, y, 205) < 0.7) in.c.Set(x, y, kFurnDark);
  in.Rect(x0 + 10, y0 + 8, x0 + 18, y0 + 14, kLinen);  // a jug and a plate
  in.Rect(x0 + 12, y0 + 6, x0 + 16, y0 + 8, kLinen);
  in.Rect(x1 - 20, y0 + 12, x1 - 10, y0 + 18, kCloth);
}

void PaintBed(Interior& in, int x, int y) {  // 32 x 48 from the wall down
  in.Rect(x, y, x + 32, y + 48, kFurnDark);
  in.Rect(x + 2, y + 4, x + 30, y + 14, kLinen);  // pillow
  in.Rect(x + 2, y + 14, x + 30, y + 46, kCloth);
  for (int px = x + 2; px < x + 30; ++px) in.c.Set(px, y + 16, kLinen);
  for (int py = y + 20; py < y + 46; py += 6)
    for (int px = x + 3; px < x + 29; px += 2) in.c.Set(px, py, kCarpetDark);
  in.Frame(x, y, x + 32, y + 48, kOutline);
}

void PaintBarrel(Interior& in, int x, int y) {  // 16 x 16
  for (int py = 0; py < 16; ++py)
    for (int px = 0; px < 16; ++px) {
      double dx = (px + 0.5 - 8) / 7, dy = (py + 0.5 - 8) / 7;
      double d = dx * dx + dy * dy;
      if (d > 1) continue;
      uint8_t ink = d > 0.8 ? kOutline : d > 0.55 ? kFurnDark : (px + py) % 6 == 0 ? kFurnDark : kFurn;
      if (d < 0.08) ink = kFloorLight;
      in.c.Set(x + px, y + py, ink);
    }
}

// Paints from back to front: floor, wall faces, wall tops, then furniture and the doorway. The
// canvas is cut into tiles at the very end, because each cell is added together with its final
// attribute.
std::vector<uint16_t> PaintInterior(TileSheet& sheet, Map16Set& set) {
  Interior in;
  for (int y = 0; y < kInsideH * 16; ++y)
    for (int x = 0; x < kInsideW * 16; ++x) in.c.Set(x, y, Plank(x, y));
  in.Block(0, 0, kInsideW - 1, 2);
  in.Face(16, kPartition * 16);
  in.Face((kPartition + 1) * 16, (kInsideW - 1) * 16);
  // Row 48 is fully dark and row 49 only in odd columns, which softens the edge. The strip also
  // crosses the partition's column, but the wall top painted there later covers it.
  for (int x = 16; x < (kInsideW - 1) * 16; ++x) {  // shadow along the foot of the wall
    in.c.Set(x, 48, kFloorDark);
    in.c.Set(x, 49, (x % 2) ? kFloorDark : in.c.Get(x, 49));
  }
  // Later wall tops overwrite earlier ones where they meet, so the order decides whose outline
  // shows in the corners. The bottom wall leaves out tiles 13 and 14 for the front door, and the
  // partition leaves out rows 9 and 10 as a passage between the rooms.
  in.Cap(0, 0, kInsideW - 1, 0);
  in.Cap(0, 0, 0, kInsideH - 1);
  in.Cap(kInsideW - 1, 0, kInsideW - 1, kInsideH - 1);
  in.Cap(0, kInsideH - 1, kDoorX - 1, kInsideH - 1);
  in.Cap(kDoorX + 2, kInsideH - 1, kInsideW - 1, kInsideH - 1);
  in.Cap(kPartition, 0, kPartition, 8);
  in.Cap(kPartition, 11, kPartition, kInsideH - 1);

  PaintWindow(in, 4 * 16);
  PaintWindow(in, 12 * 16);
  PaintWindow(in, 22 * 16);
  PaintHearth(in, 8 * 16);
  in.Block(8, 3, 9, 3);
  PaintShelf(in, 16);
  in.Block(1, 3, 2, 3);
  PaintShelf(in, 15 * 16);
  in.Block(15, 3, 16, 3);
  PaintCarpet(in, 4 * 16, 7 * 16, 14 * 16, 15 * 16);
  PaintTable(in, 6 * 16 + 4, 9 * 16 + 4, 12 * 16 - 4, 12 * 16 - 4);
  in.Block(6, 9, 11, 11);
  PaintBed(in, 24 * 16, 3 * 16);
  in.Block(24, 3, 25, 5);
  PaintCarpet(in, 20 * 16, 12 * 16, 25 * 16, 16 * 16);
  // The barrels stand on tiles (1, 17), (2, 17) and (1, 16).
  for (int b = 0; b < 3; ++b) PaintBarrel(in, (1 + b % 2) * 16, (17 - b / 2) * 16);
  in.Block(1, 16, 2, 17);
  PaintBarrel(in, 26 * 16, 17 * 16);
  in.Block(26, 17, 26, 17);
  // The door mat and the threshold, which leads out.
  for (int y = 18 * 16 + 3; y < 19 * 16; ++y)
    for (int x = kDoorX * 16 + 2; x < (kDoorX + 2) * 16 - 2; ++x)
      in.c.Set(x, y, (y == 18 * 16 + 3 || x % 3 == 0) ? kCarpetGold : kCarpetDark);
  for (int y = 19 * 16; y < 20 * 16; ++y)
    for (int x = kDoorX * 16; x < (kDoorX + 2) * 16; ++x) in.c.Set(x, y, y < 19 * 16 + 3 ? kFloorDark : kVoid);
  // Only these two cells of the bottom row lead out, and they are left when walked into from
  // above. They must match the gap between the two bottom wall tops.
  for (int t = 0; t < 2; ++t) in.attr[(kInsideH - 1) * kInsideW + kDoorX + t] = TileAttr{0, kExitFromAbove};

  // One solid tile fills the room around the house, so nothing outside the walls can be walked on.
  uint16_t outside = set.AddWords({0, 0, 0, 0}, kSolid);
  std::vector<uint16_t> tiles(static_cast<size_t>(kRoomTiles) * kRoomTiles, outside);
  for (int ty = 0; ty < kInsideH; ++ty)
    for (int tx = 0; tx < kInsideW; ++tx)
      tiles[static_cast<size_t>(kInsideY + ty) * kRoomTiles + kInsideX + tx] =
          set.Add(sheet, in.c, tx * 16, ty * 16, in.attr[ty * kInsideW + tx]);
  return tiles;
}

}  // namespace

DemoRoom BuildHouseInterior(TileSheet& sheet, Map16Set& indoor) {
  DemoRoom room;
  room.tiles = PaintInterior(sheet, indoor);
  room.map16Number = kIndoorSet;
  room.paletteNumber = kPaletteDay;
  room.backdrop = Backdrop::Void;
  room.backgroundSelector = 1;
  RoomObjects& o = room.objects;
  int l = kInsideX * 16, t = kInsideY * 16, r = (kInsideX + kInsideW) * 16, b = (kInsideY + kInsideH) * 16;
  o.entrances = {
      MakeEntrance(Px(kInsideX + kDoorX), Px(kInsideY + 17), l, t, r, b),    // in from the front door
      MakeEntrance(Px(kInsideX + 22), Px(kInsideY + 7), l, t, r, b),         // by the bed
  };
  // Lies on the left threshold cell, to which PaintInterior gave the exit attribute. Both are
  // computed from kDoorX and kInsideH, so the door moves as a whole.
  o.exits = {{Px(kInsideX + kDoorX), Px(kInsideY + kInsideH - 1), 1, 0, 0, 4, 2}};
  // Each event lies on the open row just below its furniture: row 4 under the hearth and the
  // shelf, which block row 3, and row 6 under the bed, which blocks rows 3 to 5.
  o.events = {
      {Px(kInsideX + 8), Px(kInsideY + 4), 1, 0, 0x0001, 0x0090},   // warm hands at the hearth
      {Px(kInsideX + 15), Px(kInsideY + 4), 1, 0, 0x0001, 0x0091},  // read the books
      {Px(kInsideX + 24), Px(kInsideY + 6), 1, 0, 0x0002, 0x0092},  // rest in the bed
  };
  o.chests = {
      {2, 0x0140, Px(kInsideX + 20), Px(kInsideY + 4), 0x00A0, 0x00A1},
      {2, 0x0141, Px(kInsideX + 3), Px(kInsideY + 16), 0x00A2, 0x00A3},
  };
  AddLiveliness(o, 4);
  return room;
}

namespace {

// Clears overlapping discs every half unit along each segment, with noise on the radius for uneven
// walls. The first point only sets the start. From (62, 35) to (50, 52) the length is 20.8, which
// makes 42 discs. Neighbouring points must differ, as a zero length would divide 0 by 0.
void Tunnel(RoomLayout& L, std::initializer_list<std::array<double, 2>> points, double r) {
  const std::array<double, 2>* prev = nullptr;
  for (const auto& p : points) {
    if (prev) {
      double len = std::hypot(p[0] - (*prev)[0], p[1] - (*prev)[1]);
      for (double s = 0; s <= len; s += 0.5) {
        double f = s / len;
        double x = (*prev)[0] + (p[0] - (*prev)[0]) * f, y = (*prev)[1] + (p[1] - (*prev)[1]) * f;
        L.ClearDisc(x, y, r + 0.6 * RoomNoise(x, y, 4, 301), RoomLayout::kStone);
      }
    }
    prev = &p;
  }
}

}  // namespace

DemoRoom BuildCave(const CaveTiles& caves) {
  RoomLayout L;
  using T = RoomLayout::Terrain;
  // The cave is carved out of solid stone: fill first, then clear chambers and tunnels. Each
  // tunnel starts at the centre of a chamber, which keeps the parts connected.
  L.CornerRect(0, 0, kCorners - 1, kCorners - 1, T::kStone);
  L.ClearDisc(62, 35, 7, T::kStone);  // the chamber under the stairs
  // The disc above has its centre at (62, 35) and radius 7, so (62, 28) lies just on its rim and
  // (63, 28), at 7.07, outside it. Both are cleared by name to open the way to the stairs.
  L.ClearCorner(62, 28, T::kStone);
  L.ClearCorner(63, 28, T::kStone);
  Tunnel(L, {{62, 35}, {50, 52}, {44, 72}}, 2.6);
  L.ClearDisc(44, 75, 9, T::kStone);
  L.CornerDisc(46, 78, 4.2, T::kWater);
  Tunnel(L, {{44, 75}, {70, 88}, {88, 70}}, 2.8);
  L.ClearDisc(90, 64, 12, T::kStone);
  L.CornerDisc(95, 59, 5.5, T::kWater);
  L.CornerDisc(82, 70, 2.2, T::kWater);
  Tunnel(L, {{62, 35}, {84, 40}, {97, 37}}, 2.4);
  L.ClearDisc(99, 36, 6, T::kStone);

  L.Place(62, 28, caves.stairsUp);
  // The outermost tiles are skipped so that the probes of the neighbours stay inside the room.
  for (int y = 1; y + 1 < kRoomTiles; ++y)
    for (int x = 1; x + 1 < kRoomTiles; ++x) {
      bool byRock = !L.Free(x, y - 1) || !L.Free(x - 1, y) || !L.Free(x + 1, y);
      if (L.Free(x, y) && byRock && Hash01(x, y, 302) < 0.09) L.Place(x, y, caves.crystal[Hash(x, y, 303) % 3]);
    }
  // Must follow the loop above, which may have put a solid crystal on this tile and so closed the
  // only way to the stairs.
  L.Place(62, 29, caves.floor[0]);  // keep the foot of the stairs clear

  DemoRoom room;
  room.tiles = L.ResolveCave(caves, 304);
  room.map16Number = kIndoorSet;
  room.paletteNumber = kPaletteDay;
  room.backdrop = Backdrop::CavePool;
  room.backgroundSelector = 2;
  RoomObjects& o = room.objects;
  const int l = 28 * 16, t = 24 * 16, r = 112 * 16, b = 96 * 16;
  o.entrances = {
      MakeEntrance(Px(62), Px(30), l, t, r, b),  // down the stairs from the coast
      MakeEntrance(Px(88), Px(68), l, t, r, b),  // the crystal hall
  };
  // The same tile as the stairs placed above, whose attribute makes it an exit; move the two
  // together.
  o.exits = {{Px(62), Px(28), 0, 0, 1, 2, 0}};
  o.events = {
      {Px(84), Px(52), 12, 12, 0x0007, 0x00B0},  // the crystal hall glows
      {Px(40), Px(72), 8, 8, 0x0003, 0x00B1},    // the still pool
  };
  o.chests = {
      {2, 0x0150, Px(38), Px(70), 0x00C0, 0x00C1},
      {2, 0x0151, Px(97), Px(67), 0x00C2, 0x00C3},
      {2, 0x0152, Px(101), Px(35), 0x00C4, 0x00C5},
      {4, 0x0153, Px(97), Px(39), 0x00C6, 0x00C7},
  };
  AddLiveliness(o, 5);
  return room;
}

// Derives the carried lists from the seed and the entrances, so the entrances must be filled in
// before the call. At least one is required, because the watcher is placed from entrance 0.
void AddLiveliness(RoomObjects& o, uint32_t seed) {
  auto b = [](int v) { return static_cast<uint8_t>(v & 0xFF); };
  o.unknown1 = {{b(0x01 + seed), 0x00}, {0x02, b(seed)}};
  SubList<11> people{0x0000, {}}, watchers{0x0001, {}};
  for (size_t i = 0; i < o.entrances.size() && i < 3; ++i) {
    // One person stands 32 pixels to the right of each of the first three entrances. Positions are
    // stored low byte first, so x = 1040 (0x0410) becomes 0x10, 0x04.
    int x = o.entrances[i].characterX + 32, y = o.entrances[i].characterY;
    people.records.push_back({b(x), b(x >> 8), b(y), b(y >> 8), b(0x10 + i), b(1 + i % 3), b(i % 4), 0x01,
                              b(0x40 + seed * 8 + i), 0x00, 0x00});
  }
  int wx = o.entrances[0].characterX, wy = o.entrances[0].characterY + 48;
  watchers.records.push_back({b(wx), b(wx >> 8), b(wy), b(wy >> 8), 0x20, 0x02, 0x02, 0x00, b(0x60 + seed), 0x00, 0x01});
  o.sprites = {people, watchers};
  o.unknown2 = {SubList<4>{0x0000, {{0x01, b(seed), 0x10, 0x00}, {0x02, b(seed), 0x20, 0x01}}}};
  o.spritePalettes = {{0x03, 0x00}, {b(0x04 + seed), 0x01}};
}

// The sea, the cave's dark water and the dark outside a house: 64 x 64-pixel pictures that
// repeat; page 1 shows page 0 mirrored.
std::vector<uint8_t> BuildBackdrop(Backdrop backdrop, TileSheet& sheet) {
  const double pi = 3.14159265358979323846;
  int row = backdrop == Backdrop::Sea ? kRowShore : backdrop == Backdrop::CavePool ? kRowCave : kRowInterior;
  auto pixel = [&](int x, int y) -> uint8_t {
    if (backdrop == Backdrop::Void) {
      int dx = std::abs(x % 32 - 16), dy = std::abs(y % 32 - 16);
      return dx + dy == 3 ? kFurnDark : kVoid;
    }
    // The two waves have periods of 64 and 32 pixels and the bands one of 16 rows, so the 64 x 64
    // picture joins up with itself on all sides.
    double phase = y + 2.5 * std::sin(2 * pi * x / 64) + 1.2 * std::sin(2 * pi * x / 32 + 1);
    // The phase can fall to about -3.7 near the top, and % keeps the sign in C++. Adding 16 and
    // reducing again maps floor -4 to band 12 instead of -4.
    int band = ((static_cast<int>(std::floor(phase)) % 16) + 16) % 16;
    double glint = Hash01(x, y, backdrop == Backdrop::Sea ? 401 : 402);
    if (backdrop == Backdrop::Sea) {
      if (glint < 0.012) return kFoam;
      if (band == 0) return kWaterLight;
      if (band == 1 || band == 9) return kWater;
      if (band == 15 || band == 7) return kWaterDark;
      return kWaterDeep;
    }
    if (glint < 0.01) return kCrystalLight;
    if (band == 0) return kPoolLight;
    if (band == 1 || band == 9) return kPool;
    return kPoolDark;
  };
  std::array<uint16_t, 64> words{};
  for (int ty = 0; ty < 8; ++ty)
    for (int tx = 0; tx < 8; ++tx) {
      TilePixels8 px{};
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) px[r * 8 + c] = pixel(tx * 8 + c, ty * 8 + r);
      words[ty * 8 + tx] = static_cast<uint16_t>(sheet.Add(px) | (row << kTilePaletteShift));
    }
  std::vector<uint8_t> out(kBackgroundCapacity, 0);
  for (int page = 0; page < 2; ++page)
    for (int ty = 0; ty < 32; ++ty)
      for (int tx = 0; tx < 32; ++tx) {
        // A mirrored page needs both steps: the tile columns in reverse order and each tile
        // flipped in itself. Column 0 of page 1 shows picture column 7 with its flip bit toggled.
        uint16_t w = page == 0 ? words[(ty % 8) * 8 + tx % 8]
                               : static_cast<uint16_t>(words[(ty % 8) * 8 + 7 - tx % 8] ^ kTileFlipX);
        uint32_t at = BackgroundEntryOffset(page, tx, ty);
        out[at] = static_cast<uint8_t>(w & 0xFF);
        out[at + 1] = static_cast<uint8_t>(w >> 8);
      }
  return out;
}

}  // namespace varnel::demo
