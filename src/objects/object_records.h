#pragma once
// The four kinds of object record the editor shows and edits, as they lie in the room header's
// lists. Every field offset is named here once; positions are room pixels, unsigned 16-bit
// little-endian. A record is addressed by its header index (list start + index x size).

#include <cstdint>

#include "geometry/geometry.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel {

inline constexpr int kScreenWidth = 256;   // the game's screen, the screen start box
inline constexpr int kScreenHeight = 224;
inline constexpr int kMaxScreenX = kRoomPixels - kScreenWidth;    // 1792
inline constexpr int kMaxScreenY = kRoomPixels - kScreenHeight;   // 1824
inline constexpr int kMaxPointPosition = kRoomPixels - 16;        // 2032: a 16 x 16 square inside the room

// Entrance list, field 7: counted, no terminator; runs up to the start of the exit list.
struct EntranceRecord {
  static constexpr int kField = kFieldEntrances;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 16
  static constexpr int kScreenStartX = 0;      // 16 bits: screen's top-left corner, 0..1792
  static constexpr int kScreenStartY = 2;      // 16 bits: 0..1824
  static constexpr int kCharacterStartX = 4;   // 16 bits: top-left of the 16 x 16 start square, 0..2032
  static constexpr int kCharacterStartY = 6;   // 16 bits: 0..2032
  static constexpr int kScrollMinX = kEntranceScrollMinX;  // 16 bits (8): range of the screen's top-left corner
  static constexpr int kScrollMaxX = 10;       // 16 bits: minimum X..1792
  static constexpr int kScrollMinY = kEntranceScrollMinY;  // 16 bits (12): 0..1824
  static constexpr int kScrollMaxY = 14;       // 16 bits: minimum Y..1824

  uint16_t screenStartX = 0, screenStartY = 0;
  uint16_t characterStartX = 0, characterStartY = 0;
  uint16_t scrollMinX = 0, scrollMaxX = 0, scrollMinY = 0, scrollMaxY = 0;

  bool operator==(const EntranceRecord&) const = default;
  static EntranceRecord Read(const RoomData& room, int index);  // index: header index of the record
  void Write(RoomData& room, int index) const;

  // Boxes in room pixels.
  Rect ScreenStartBox() const;     // 256 x 224 from the screen start
  Rect CharacterStartBox() const;  // 16 x 16
  Rect ScrollLimitBox() const;     // (min X, min Y) to (max X + 256, max Y + 224)
};

// Area records (exits and events) store width and height as 16-pixel units minus one.
inline constexpr int AreaSide(uint8_t units) { return (units + 1) * 16; }

// Screen exit list, field 9: terminated by FF FF.
struct ExitRecord {
  static constexpr int kField = kFieldExits;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 10
  static constexpr int kX = 0;                    // 16 bits, multiple of 16
  static constexpr int kY = 2;                    // 16 bits
  static constexpr int kWidth = 4;                // 8 bits: 16-pixel units minus one, 0..127
  static constexpr int kHeight = 5;               // 8 bits
  static constexpr int kDestinationRoom = 6;      // 16 bits: room number
  static constexpr int kDestinationEntrance = 8;  // 8 bits: entrance index in the destination room
  static constexpr int kDirection = 9;            // 8 bits, stored as entered

  uint16_t x = 0, y = 0;
  uint8_t width = 0, height = 0;
  uint16_t destinationRoom = 0;
  uint8_t destinationEntrance = 0, direction = 0;

  bool operator==(const ExitRecord&) const = default;
  static ExitRecord Read(const RoomData& room, int index);
  void Write(RoomData& room, int index) const;
  Rect Box() const;  // room pixels
};

// Event area list ("Monster area" to the loader), field 19: terminated by FF FF.
struct EventRecord {
  static constexpr int kField = kFieldEvents;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 10
  static constexpr int kX = 0;        // 16 bits
  static constexpr int kY = 2;        // 16 bits
  static constexpr int kWidth = 4;    // 8 bits: 16-pixel units minus one
  static constexpr int kHeight = 5;   // 8 bits
  static constexpr int kOkToRun = 6;  // 16 bits, stored as entered
  static constexpr int kEventId = 8;  // 16 bits, stored as entered

  uint16_t x = 0, y = 0;
  uint8_t width = 0, height = 0;
  uint16_t okToRun = 0, eventId = 0;

  bool operator==(const EventRecord&) const = default;
  static EventRecord Read(const RoomData& room, int index);
  void Write(RoomData& room, int index) const;
  Rect Box() const;  // room pixels
};

// Treasure chest list, field 21: terminated by FF FF.
struct ChestRecord {
  static constexpr int kField = kFieldChests;
  static constexpr int kSize = ListSpecOf(kField).recordSize;  // 12
  static constexpr int kVisibility = 0;  // 16 bits: kChestVisible or kChestHidden
  static constexpr int kUniqueId = 2;    // 16 bits, stored as entered
  static constexpr int kX = 4;           // 16 bits, 0..2032
  static constexpr int kY = 6;           // 16 bits, 0..2032
  static constexpr int kTextIndex = 8;   // 16 bits: index of a 3-byte text entry
  static constexpr int kTextIndex2 = 10; // 16 bits

  static constexpr uint16_t kChestVisible = 2;
  static constexpr uint16_t kChestHidden = 4;
  // The game reads the low byte only; the high byte is whatever the ROM holds.
  static constexpr bool IsVisible(uint16_t visibility) { return (visibility & 0xFF) == kChestVisible; }

  uint16_t visibility = kChestVisible, uniqueId = 0;
  uint16_t x = 0, y = 0;
  uint16_t textIndex = 0, textIndex2 = 0;

  bool operator==(const ChestRecord&) const = default;
  static ChestRecord Read(const RoomData& room, int index);
  void Write(RoomData& room, int index) const;
  Rect Box() const;  // 16 x 16, room pixels
};

}  // namespace varnel
