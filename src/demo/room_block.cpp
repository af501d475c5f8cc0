/*
 * Serialises room objects and a tile grid into little-endian bytes. The header grows by appending:
 * the fixed part is reserved first, then a list's field is pointed at the current end just before
 * its data goes in. The grid is cut into 2 x 2 blocks, numbered as they first appear.
 * BuildRoomHeader takes the size of the stored Map stream, so that stream has to be ready first.
 */
#include "demo/room_block.h"

#include <algorithm>
#include <map>

#include "room/rom_image.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel::demo {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Set16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Points list field `field` at the current end of the header.
void StartList(std::vector<uint8_t>& h, int field) { Set16(h, field, static_cast<uint16_t>(h.size() - field)); }

// Truncates toward zero: 47 gives 32, -20 gives -16. MakeEntrance clamps the negative results
// away.
int Snap(int v) { return v / 16 * 16; }

}  // namespace

Entrance MakeEntrance(int x, int y, int left, int top, int right, int bottom) {
  Entrance e{};
  e.characterX = static_cast<uint16_t>(std::clamp(Snap(x), 0, 2032));
  e.characterY = static_cast<uint16_t>(std::clamp(Snap(y), 0, 2032));
  int minX = std::clamp(Snap(left), 0, 1792), minY = std::clamp(Snap(top), 0, 1824);
  // An area smaller than the screen gets max equal to min, so it cannot scroll: left 512 and right
  // 640 give 384, raised to 512. Clamping minX to 1792 first keeps the bounds of this clamp in
  // order, which std::clamp requires.
  int maxX = std::clamp(Snap(right - 256), minX, 1792), maxY = std::clamp(Snap(bottom - 224), minY, 1824);
  e.scrollMinX = static_cast<uint16_t>(minX);
  e.scrollMaxX = static_cast<uint16_t>(maxX);
  e.scrollMinY = static_cast<uint16_t>(minY);
  e.scrollMaxY = static_cast<uint16_t>(maxY);
  // Character centre minus half a screen; the last + 8 makes Snap round to the nearest 16. With x
  // = 400 that is 280 + 8 = 288.
  e.screenX = static_cast<uint16_t>(std::clamp(Snap(x + 8 - 128 + 8), minX, maxX));
  e.screenY = static_cast<uint16_t>(std::clamp(Snap(y + 8 - 112 + 8), minY, maxY));
  return e;
}

std::vector<uint8_t> BuildRoomHeader(const RoomObjects& o, uint32_t headerAddress, uint8_t map16Number,
                                     uint8_t gfxNumber, uint8_t paletteNumber, size_t mapStreamSize) {
  std::vector<uint8_t> h(kHeaderFixedSize, 0);
  h[kFieldMap16Number] = map16Number;
  h[kFieldGfxNumber] = gfxNumber;
  h[kFieldPaletteNumber] = paletteNumber;

  // Entrances are the one list written without a terminator; the exits start directly behind the
  // last 16-byte record.
  StartList(h, kFieldEntrances);
  for (const Entrance& e : o.entrances)
    for (uint16_t v : {e.screenX, e.screenY, e.characterX, e.characterY, e.scrollMinX, e.scrollMaxX,
                       e.scrollMinY, e.scrollMaxY})
      Put16(h, v);

  StartList(h, kFieldExits);
  for (const Exit& x : o.exits) {
    Put16(h, x.x);
    Put16(h, x.y);
    h.push_back(x.width);
    h.push_back(x.height);
    Put16(h, x.toRoom);
    h.push_back(x.toEntrance);
    h.push_back(x.direction);
  }
  Put16(h, 0xFFFF);

  StartList(h, kFieldUnknown1);
  for (const auto& r : o.unknown1) h.insert(h.end(), r.begin(), r.end());
  Put16(h, 0xFFFF);

  // Indirect lists: the entries first, then their sub-lists, whose direct addresses are the
  // bank offsets of where they land.
  auto indirect = [&](int field, const auto& lists, int terminatorWidth) {
    StartList(h, field);
    size_t entries = h.size();
    for (const auto& l : lists) {
      Put16(h, l.tag);
      // Placeholder for the sub-list address, which is unknown until the entries and their
      // terminator are in place.
      Put16(h, 0);
    }
    Put16(h, 0xFFFF);
    for (size_t i = 0; i < lists.size(); ++i) {
      // With two entries the first sub-list starts 10 bytes after `entries` (2 * 4 + 2). These are
      // bank addresses, not field-relative offsets, so a header moved to another address must be
      // rebuilt.
      Set16(h, entries + i * 4 + 2, static_cast<uint16_t>(BankOffset(headerAddress + static_cast<uint32_t>(h.size()))));
      for (const auto& r : lists[i].records) h.insert(h.end(), r.begin(), r.end());
      for (int k = 0; k < terminatorWidth; ++k) h.push_back(0xFF);
    }
  };
  indirect(kFieldSprites, o.sprites, 2);
  indirect(kFieldUnknown2, o.unknown2, 1);

  StartList(h, kFieldSpritePalettes);
  for (const auto& r : o.spritePalettes) h.insert(h.end(), r.begin(), r.end());
  h.push_back(0xFF);

  StartList(h, kFieldEvents);
  for (const EventArea& e : o.events) {
    Put16(h, e.x);
    Put16(h, e.y);
    h.push_back(e.width);
    h.push_back(e.height);
    Put16(h, e.okToRun);
    Put16(h, e.id);
  }
  Put16(h, 0xFFFF);

  StartList(h, kFieldChests);
  for (const Chest& c : o.chests)
    for (uint16_t v : {c.visibility, c.uniqueId, c.x, c.y, c.text, c.text2}) Put16(h, v);
  Put16(h, 0xFFFF);

  // The Map follows the header; the Map_32 follows the Map. Both offsets count from their field.
  Set16(h, kFieldMapOffset, static_cast<uint16_t>(h.size()));
  // Written last because h.size() must already cover all the lists.
  Set16(h, kFieldMap32Offset, static_cast<uint16_t>(h.size() + mapStreamSize - kFieldMap32Offset));
  return h;
}

RoomStructures BuildRoomStructures(const std::vector<uint16_t>& tiles) {
  RoomStructures out;
  out.map.assign(kMapCapacity, 0);
  std::map<std::array<uint16_t, 4>, uint16_t> blocks;
  auto tile = [&](int x, int y) { return tiles[static_cast<size_t>(y) * kRoomTiles + x]; };
  for (int by = 0; by < kRoomBlocks; ++by)
    for (int bx = 0; bx < kRoomBlocks; ++bx) {
      std::array<uint16_t, 4> b{tile(2 * bx, 2 * by), tile(2 * bx + 1, 2 * by), tile(2 * bx, 2 * by + 1),
                                tile(2 * bx + 1, 2 * by + 1)};
      // The size is read before the insertion, so a new block gets the next number; for a known
      // block emplace changes nothing and `it` finds the earlier one.
      auto [it, added] = blocks.emplace(b, static_cast<uint16_t>(blocks.size()));
      if (added) {
        // Checked after the insertion: block 2048 still fits, the next one discards both
        // structures.
        if (blocks.size() > static_cast<size_t>(kMap32Capacity / 8)) return {};
        for (uint16_t v : b) Put16(out.map32, v);
      }
      Set16(out.map, MapEntryOffset(bx, by), it->second);
    }
  return out;
}

}  // namespace varnel::demo
