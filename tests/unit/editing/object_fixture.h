#pragma once
// A loaded room with every structure present and zero, and a room header laid out from
// hand-made object lists: the fixed part, then entrances, exits, ???1, sprites, ???2, sprite
// palettes, events and chests, each list right after the one before.

#include <vector>

#include "objects/object_records.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel::mousetest {

struct Lists {
  std::vector<EntranceRecord> entrances = {};
  std::vector<ExitRecord> exits = {};
  std::vector<EventRecord> events = {};
  std::vector<ChestRecord> chests = {};
};

inline void LayOutHeader(RoomData& room, const Lists& lists) {
  DataBlock& h = room.header;
  h.Create();
  int at = kHeaderFixedSize;
  auto field = [&](int f) { h.WriteWord(static_cast<uint32_t>(f), static_cast<uint16_t>(at - f)); };
  auto terminate = [&](int width) {
    for (int i = 0; i < width; ++i) h.WriteByte(static_cast<uint32_t>(at++), 0xFF);
  };
  field(kFieldEntrances);
  for (const auto& e : lists.entrances) e.Write(room, (at += 16) - 16);
  field(kFieldExits);
  for (const auto& e : lists.exits) e.Write(room, (at += 10) - 10);
  terminate(2);
  field(kFieldUnknown1);
  terminate(2);
  field(kFieldSprites);
  terminate(2);
  field(kFieldUnknown2);
  terminate(2);
  field(kFieldSpritePalettes);
  terminate(1);
  field(kFieldEvents);
  for (const auto& e : lists.events) e.Write(room, (at += 10) - 10);
  terminate(2);
  field(kFieldChests);
  for (const auto& c : lists.chests) c.Write(room, (at += 12) - 12);
  terminate(2);
  h.length = at;
}

inline RoomData MakeRoom(const Lists& lists = {}) {
  RoomData room;
  for (DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir,
                       &room.palette})
    b->Create();
  room.map32.length = 8;  // the empty block alone
  room.RoomLoaded = true;
  LayOutHeader(room, lists);
  return room;
}

inline EntranceRecord Entrance(int sx, int sy, int cx, int cy, int minX, int maxX, int minY, int maxY) {
  EntranceRecord e;
  e.screenStartX = static_cast<uint16_t>(sx);
  e.screenStartY = static_cast<uint16_t>(sy);
  e.characterStartX = static_cast<uint16_t>(cx);
  e.characterStartY = static_cast<uint16_t>(cy);
  e.scrollMinX = static_cast<uint16_t>(minX);
  e.scrollMaxX = static_cast<uint16_t>(maxX);
  e.scrollMinY = static_cast<uint16_t>(minY);
  e.scrollMaxY = static_cast<uint16_t>(maxY);
  return e;
}

// An exit or event area: position in pixels, size in pixels (multiples of 16).
template <typename Area>
Area MakeArea(int x, int y, int w, int h) {
  Area a;
  a.x = static_cast<uint16_t>(x);
  a.y = static_cast<uint16_t>(y);
  a.width = static_cast<uint8_t>(w / 16 - 1);
  a.height = static_cast<uint8_t>(h / 16 - 1);
  return a;
}

inline ChestRecord Chest(int x, int y) {
  ChestRecord c;
  c.x = static_cast<uint16_t>(x);
  c.y = static_cast<uint16_t>(y);
  return c;
}

// The used bytes of the header, for before/after comparisons.
inline std::vector<uint8_t> HeaderBytes(const RoomData& room) {
  return {room.header.bytes.begin(), room.header.bytes.begin() + room.header.length};
}

}  // namespace varnel::mousetest
