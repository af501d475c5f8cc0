#pragma once
// A small loaded room built in memory: every structure present and zero, RenderColours with a
// distinct colour per entry (colour 0 of each row black), and helpers to place blocks, tiles,
// background cells, attributes and object records.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "objects/object_records.h"
#include "render/render_target.h"
#include "room/room_data.h"
#include "room/room_header.h"

namespace varnel::test {

// Colour of palette row r, index i: unique and never 0 except for index 0.
inline uint32_t TestColour(int row, int index) {
  return index == 0 ? 0u : static_cast<uint32_t>(0x100000 * (row + 1) + 0x0100 * index + 0x11);
}

struct HeaderLists {
  std::vector<EntranceRecord> entrances{};
  std::vector<ExitRecord> exits{};
  std::vector<EventRecord> events{};
  std::vector<ChestRecord> chests{};
};

class TestRoom {
 public:
  RoomData room;

  TestRoom() {
    for (DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir,
                         &room.palette, &room.header})
      b->Create();
    room.TilePixels.assign(static_cast<size_t>(kTileCount) * 64, 0);
    for (int r = 0; r < 8; ++r)
      for (int i = 0; i < 16; ++i) room.RenderColours[r * 16 + i] = TestColour(r, i);
    room.RoomLoaded = true;
    SetLists({});
  }

  void SetBlock(int bx, int by, uint16_t m32) { room.map.WriteWord(MapEntryOffset(bx, by), m32); }
  void SetMap32(uint32_t block, int quarter, uint16_t m16) { room.map32.WriteWord(block * 8 + quarter * 2, m16); }
  void SetMap16(uint32_t tile, int quarter, uint16_t word) { room.map16.WriteWord(tile * 8 + quarter * 2, word); }
  // Background cell (cx, cy) of page 0, 0..31.
  void SetBackground(int cx, int cy, uint16_t word) { room.background.WriteWord(BackgroundEntryOffset(0, cx, cy), word); }
  void SetMapDir(uint32_t tile, uint8_t b0, uint8_t b1) {
    room.mapDir.WriteByte(tile * 4, b0);
    room.mapDir.WriteByte(tile * 4 + 1, b1);
  }
  void SetTilePixel(int tile, int x, int y, uint8_t index) { room.TilePixels[tile * 64 + y * 8 + x] = index; }
  void FillTile(int tile, uint8_t index) {
    for (int i = 0; i < 64; ++i) room.TilePixels[tile * 64 + i] = index;
  }

  // Lays out the header: the fixed part, then entrances, exits, ???1, sprites, ???2, sprite
  // palettes, events, chests, each list right after the one before.
  void SetLists(const HeaderLists& lists) {
    DataBlock& h = room.header;
    h.Create();
    int at = kHeaderFixedSize;
    auto setField = [&](int field) { h.WriteWord(static_cast<uint32_t>(field), static_cast<uint16_t>(at - field)); };
    setField(kFieldEntrances);
    for (const EntranceRecord& e : lists.entrances) { e.Write(room, at); at += EntranceRecord::kSize; }
    setField(kFieldExits);
    for (const ExitRecord& e : lists.exits) { e.Write(room, at); at += ExitRecord::kSize; }
    at = Terminate(at, 2);
    setField(kFieldUnknown1);
    at = Terminate(at, 2);
    setField(kFieldSprites);
    at = Terminate(at, 2);
    setField(kFieldUnknown2);
    at = Terminate(at, 2);
    setField(kFieldSpritePalettes);
    at = Terminate(at, 1);
    setField(kFieldEvents);
    for (const EventRecord& e : lists.events) { e.Write(room, at); at += EventRecord::kSize; }
    at = Terminate(at, 2);
    setField(kFieldChests);
    for (const ChestRecord& c : lists.chests) { c.Write(room, at); at += ChestRecord::kSize; }
    at = Terminate(at, 2);
    h.length = at;
  }

 private:
  int Terminate(int at, int width) {
    for (int i = 0; i < width; ++i) room.header.WriteByte(static_cast<uint32_t>(at + i), 0xFF);
    return at + width;
  }
};

inline EntranceRecord Entrance(uint16_t screenX, uint16_t screenY, uint16_t charX, uint16_t charY, uint16_t minX,
                               uint16_t maxX, uint16_t minY, uint16_t maxY) {
  EntranceRecord e;
  e.screenStartX = screenX;
  e.screenStartY = screenY;
  e.characterStartX = charX;
  e.characterStartY = charY;
  e.scrollMinX = minX;
  e.scrollMaxX = maxX;
  e.scrollMinY = minY;
  e.scrollMaxY = maxY;
  return e;
}

inline ExitRecord Exit(uint16_t x, uint16_t y, uint8_t w, uint8_t h) {
  ExitRecord e;
  e.x = x;
  e.y = y;
  e.width = w;
  e.height = h;
  return e;
}

inline EventRecord Event(uint16_t x, uint16_t y, uint8_t w, uint8_t h) {
  EventRecord e;
  e.x = x;
  e.y = y;
  e.width = w;
  e.height = h;
  return e;
}

inline ChestRecord Chest(uint16_t x, uint16_t y) {
  ChestRecord c;
  c.x = x;
  c.y = y;
  return c;
}

// A picture with its own storage.
struct Picture {
  std::vector<uint32_t> pixels;
  RenderTarget target;
  Picture(int w, int h, uint32_t fill = 0) : pixels(static_cast<size_t>(w) * h, fill), target{pixels.data(), w, h} {}
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * target.rowLength + x]; }
  void Fill(uint32_t v) { std::fill(pixels.begin(), pixels.end(), v); }
};

// Records every label drawn (with the clip it was given).
struct DrawnLabel {
  int x, y;
  std::string text;
  uint32_t textColour, background;
  bool operator==(const DrawnLabel&) const = default;
};

class RecordingText : public TextDrawer {
 public:
  void DrawText(int x, int y, const std::string& text, uint32_t textColour, uint32_t background,
                const Rect& clip) override {
    labels.push_back({x, y, text, textColour, background});
    clips.push_back(clip);
  }
  std::vector<DrawnLabel> labels;
  std::vector<Rect> clips;
};

// Writes labels into the picture as a real drawer would: 6 x 10 cells in the background colour
// with a pattern of text-coloured pixels that depends on the characters, only inside the clip.
class PixelText : public TextDrawer {
 public:
  explicit PixelText(RenderTarget& target) : target_(target) {}
  void DrawText(int x, int y, const std::string& text, uint32_t textColour, uint32_t background,
                const Rect& clip) override {
    for (int py = std::max(y, clip.top); py < std::min(y + 10, clip.bottom); ++py)
      for (int px = std::max(x, clip.left); px < std::min(x + 6 * static_cast<int>(text.size()), clip.right); ++px) {
        const unsigned char c = static_cast<unsigned char>(text[(px - x) / 6]);
        const bool ink = ((c >> ((px - x) % 6)) ^ (py - y)) & 1;
        target_.pixels[static_cast<size_t>(py) * target_.rowLength + px] = ink ? textColour : background;
      }
  }

 private:
  RenderTarget& target_;
};

}  // namespace varnel::test
