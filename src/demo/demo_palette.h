#pragma once
// The sample ROM's colours: seven palette rows, each made for one kind of scenery, and the
// colour indices the painters use in them. Index 0 of every row is transparent.

#include <cstdint>
#include <vector>

namespace varnel::demo {

// Palette rows (1 to 7).
inline constexpr int kRowNature = 1;    // grass, trees, flowers, boulders
inline constexpr int kRowShore = 2;     // beaches, water, bridges
inline constexpr int kRowPath = 3;      // dirt paths, stone walls, fences
inline constexpr int kRowBuilding = 4;  // houses
inline constexpr int kRowInterior = 5;  // floors, plaster walls, furniture
inline constexpr int kRowCave = 6;      // cave rock, cave floor, pools, crystals
inline constexpr int kRowAccent = 7;    // signs, magic circles

namespace ink {
// Shared by the outdoor rows 1, 2, 3, 4 and 7, so that grass joins without seams.
inline constexpr uint8_t kGrassShadow = 1, kGrass = 2, kGrassLight = 3, kGrassTip = 4, kOutline = 5;
// Row 1.
inline constexpr uint8_t kLeafDark = 6, kLeaf = 7, kLeafLight = 8, kBarkDark = 9, kBark = 10, kFlowerRed = 11,
                         kFlowerYellow = 12, kFlowerWhite = 13, kRock = 14, kRockLight = 15;
// Row 2.
inline constexpr uint8_t kSandDark = 6, kSand = 7, kSandLight = 8, kFoam = 9, kWaterLight = 10, kWater = 11,
                         kWaterDeep = 12, kWaterDark = 13, kPlankDark = 14, kPlank = 15;
// Row 3.
inline constexpr uint8_t kDirtDark = 6, kDirt = 7, kDirtLight = 8, kPebble = 9, kStoneDark = 10, kStone = 11,
                         kStoneLight = 12, kStoneTop = 13, kMoss = 14, kFenceWood = 15;
// Row 4.
inline constexpr uint8_t kRoofDark = 6, kRoof = 7, kRoofLight = 8, kWallShadow = 9, kWall = 10, kWallLight = 11,
                         kWoodDark = 12, kWood = 13, kGlassDark = 14, kGlass = 15;
// Row 5.
inline constexpr uint8_t kVoid = 1, kFloorDark = 2, kFloor = 3, kFloorLight = 4, kPlasterDark = 6, kPlaster = 7,
                         kPlasterLight = 8, kCarpetDark = 9, kCarpet = 10, kCarpetGold = 11, kFurnDark = 12,
                         kFurn = 13, kCloth = 14, kLinen = 15;
// Row 6.
inline constexpr uint8_t kCaveFloorDark = 1, kCaveFloor = 2, kCaveFloorLight = 3, kRockDeep = 4, kCaveRock = 6,
                         kCaveRockLight = 7, kCaveRockTop = 8, kCrystalDark = 9, kCrystal = 10, kCrystalLight = 11,
                         kPoolDark = 12, kPool = 13, kPoolLight = 14, kCaveMoss = 15;
// Row 7.
inline constexpr uint8_t kSignDark = 6, kSign = 7, kSignLight = 8, kParchment = 9, kMagicDark = 10, kMagic = 11,
                         kMagicCyan = 12, kGlow = 13, kGold = 14, kRed = 15;
}  // namespace ink

// Lighting variants of the same colours.
enum class Lighting { Day, Dusk, Night, Autumn };
inline constexpr int kLightingCount = 4;

// The 0xE0-byte Palette structure (rows 1 to 7, BGR555, little-endian) for a lighting.
std::vector<uint8_t> BuildPalette(Lighting lighting);

}  // namespace varnel::demo
