/*
 * Turns proposed positions and sizes into values a room record can hold, and writes them only when
 * they differ from the stored ones. The setters first bring coordinates to multiples of 16, then
 * clamp them to the room or screen limits. Boxes have their size fixed before their position, so
 * one that reaches too far is moved back rather than cut. The chest text functions convert between
 * an index and the pointer shown for it.
 */
#include "objects/edit_rules.h"

#include <algorithm>
#include <cstdint>

#include "objects/object_records.h"

namespace varnel {

namespace {
int64_t Round16Wide(int64_t v) {
  // Division truncates toward zero, so 23 gives 16 and 24 gives 32, but -24 gives -16: a negative
  // remainder is below 8 and never adds 16.
  int64_t q = v / 16 * 16;
  return v - q < 8 ? q : q + 16;
}
}  // namespace

int Round16(int v) {
  int64_t r = Round16Wide(v);
  return r > INT32_MAX ? static_cast<int>(r - 16) : static_cast<int>(r);  // stays a multiple of 16
}

int Snap16(int v) { return v / 16 * 16; }

bool SetAreaRect(RoomData& room, int record, int left, int top, int right, int bottom) {
  // 64-bit: typed values can be anything, and their differences must not overflow.
  int64_t l = Round16Wide(left), t = Round16Wide(top);
  // Left 2040 and right 2100 round to 2048 and 2096, a width of 48; the left edge then moves back
  // to 2000. As the width is at most kRoomPixels, the limit for the left edge cannot be negative.
  int64_t w = std::clamp<int64_t>(Round16Wide(right) - l, 16, kRoomPixels);
  int64_t h = std::clamp<int64_t>(Round16Wide(bottom) - t, 16, kRoomPixels);
  if (l > kRoomPixels - w) l = kRoomPixels - w;
  if (l < 0) l = 0;
  if (t > kRoomPixels - h) t = kRoomPixels - h;
  if (t < 0) t = 0;
  AreaRecord area = AreaRecord::Read(room, record);
  if (area.x == l && area.y == t && AreaSide(area.width) == w && AreaSide(area.height) == h) return false;
  // Sides are stored in units of 16 pixels less one, so 16 becomes 0 and 2048 becomes 127, which
  // fits a byte.
  area = {static_cast<uint16_t>(l), static_cast<uint16_t>(t), static_cast<uint8_t>(w / 16 - 1),
          static_cast<uint8_t>(h / 16 - 1)};
  area.Write(room, record);
  return true;
}

bool SetScrollLimits(RoomData& room, int record, int minX, int minY, int maxX, int maxY) {
  int64_t x0 = Round16Wide(minX), y0 = Round16Wide(minY);
  // A maximum below the minimum gives span 0, a screen that cannot scroll on that axis. For 1700
  // to 1900 the span is 1904 - 1696 = 208, and the box is moved to 1584 to 1792.
  int64_t sx = std::clamp<int64_t>(Round16Wide(maxX) - x0, 0, kMaxScreenX);
  int64_t sy = std::clamp<int64_t>(Round16Wide(maxY) - y0, 0, kMaxScreenY);
  if (x0 > kMaxScreenX - sx) x0 = kMaxScreenX - sx;
  if (x0 < 0) x0 = 0;
  if (y0 > kMaxScreenY - sy) y0 = kMaxScreenY - sy;
  if (y0 < 0) y0 = 0;
  EntranceRecord e = EntranceRecord::Read(room, record);
  if (e.scrollMinX == x0 && e.scrollMinY == y0 && e.scrollMaxX == x0 + sx && e.scrollMaxY == y0 + sy) return false;
  e.scrollMinX = static_cast<uint16_t>(x0);
  e.scrollMinY = static_cast<uint16_t>(y0);
  e.scrollMaxX = static_cast<uint16_t>(x0 + sx);
  e.scrollMaxY = static_cast<uint16_t>(y0 + sy);
  e.Write(room, record);
  return true;
}

namespace {

// Stores a point pair at two word fields of a record when it differs from what is stored.
bool StorePoint(RoomData& room, int record, int fieldX, int fieldY, int x, int y) {
  // Callers pass values already clamped to the room, so the casts to 16 bits lose nothing.
  auto ix = static_cast<uint32_t>(record + fieldX), iy = static_cast<uint32_t>(record + fieldY);
  if (room.header.ReadWord(ix) == x && room.header.ReadWord(iy) == y) return false;
  room.header.WriteWord(ix, static_cast<uint16_t>(x));
  room.header.WriteWord(iy, static_cast<uint16_t>(y));
  return true;
}

int SnapPoint(int v) { return std::clamp(Snap16(v), 0, kMaxPointPosition); }

}  // namespace

bool SetCharacterStart(RoomData& room, int record, int x, int y) {
  return StorePoint(room, record, EntranceRecord::kCharacterStartX, EntranceRecord::kCharacterStartY, SnapPoint(x),
                    SnapPoint(y));
}

bool SetChestPosition(RoomData& room, int record, int x, int y) {
  return StorePoint(room, record, ChestRecord::kX, ChestRecord::kY, SnapPoint(x), SnapPoint(y));
}

// Rounds where the two setters above snap down: 24 becomes 32 here and 16 there.
bool SetScreenStart(RoomData& room, int record, int x, int y) {
  return StorePoint(room, record, EntranceRecord::kScreenStartX, EntranceRecord::kScreenStartY,
                    static_cast<int>(std::clamp<int64_t>(Round16Wide(x), 0, kMaxScreenX)),
                    static_cast<int>(std::clamp<int64_t>(Round16Wide(y), 0, kMaxScreenY)));
}

uint32_t ChestTextPointer(uint16_t index) { return kChestTextBase + 3u * index; }

uint16_t ChestTextIndex(int64_t typedPointer) {
  // A pointer inside an entry yields that entry: 0x50C10 is 16 bytes in, giving index 5, whose own
  // pointer is 0x50C0F.
  int64_t index = (typedPointer - static_cast<int64_t>(kChestTextBase)) / 3;
  if (index < 0) index = 0;
  return static_cast<uint16_t>(index & 0xFFFF);
}

}  // namespace varnel
