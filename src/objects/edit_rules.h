#pragma once
// The rules every editing path (dialogs and mouse) applies before storing a position or a size.
// Arguments are proposed room pixels (any int, negative allowed); records are given by their
// header index. Each Set... function brings its input into range silently and returns true only
// when it changed the stored record.

#include <cstdint>

#include "room/room_data.h"

namespace varnel {

// v rounded to a multiple of 16: a remainder (after truncation toward zero) of 8 or more goes up.
int Round16(int v);
// v truncated toward zero to a multiple of 16.
int Snap16(int v);

// Exit and event records: X, Y rounded; width and height 16..2048; the area kept inside the room.
bool SetAreaRect(RoomData& room, int record, int left, int top, int right, int bottom);

// Entrance records: scroll limits from proposed minimum and maximum positions of the screen's
// top-left corner; span 0..1792 x 0..1824, the box kept inside the room.
bool SetScrollLimits(RoomData& room, int record, int minX, int minY, int maxX, int maxY);

// Entrance character start: snapped down to 16, clamped to 0..2032.
bool SetCharacterStart(RoomData& room, int record, int x, int y);
// Chest position: snapped down to 16, clamped to 0..2032.
bool SetChestPosition(RoomData& room, int record, int x, int y);
// Entrance screen start: rounded to 16, clamped to 0..1792 (X) and 0..1824 (Y).
bool SetScreenStart(RoomData& room, int record, int x, int y);

// Chest text indices are shown as ROM offsets of 3-byte entries from 0x50C00.
inline constexpr uint32_t kChestTextBase = 0x50C00;
uint32_t ChestTextPointer(uint16_t index);
// The index stored for a typed pointer: (v - 0x50C00) / 3 toward zero, 0 when negative, cut to
// 16 bits.
uint16_t ChestTextIndex(int64_t typedPointer);

}  // namespace varnel
