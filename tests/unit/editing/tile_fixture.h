/*
 * Builds a room whose pixels follow a simple formula, so tests can work out expected colours, and
 * supplies views and a host that record calls instead of touching windows. The host owns one view
 * per editor, and the editor code reaches them through the TileEditorHost and TileEditorView
 * interfaces. Tests steer the fakes through public fields, such as the dialog result, and read the
 * recorded calls back.
 */
#pragma once
// A small loaded room and a recording host for the tile editor tests.

#include <array>
#include <vector>

#include "editing/tile_editor_actions.h"
#include "room/room_data.h"
#include "room/tile_formats.h"

namespace varnel::tiletest {

// Every structure present; tile t of GFX has pixel (row r, column c) = (t + r + c) mod 16, so
// every tile differs from its neighbours; palette rows 1-7 distinct colours.
inline RoomData MakeTileRoom() {
  RoomData room;
  for (DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir,
                       &room.palette, &room.header})
    b->Create();
  std::vector<uint8_t> pixels(64);
  // A packed byte holds two 4-bit pixels, so the one-byte-per-pixel form needs twice the capacity.
  room.TilePixels.assign(static_cast<size_t>(kGfxCapacity) * 2, 0);
  for (int t = 0; t < kTileCount; ++t) {
    for (int i = 0; i < 64; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>((t + i / 8 + i % 8) & 15);
    PixelsToTile(room, t, pixels.data());
  }
  // Seven rows of 16 colours make 112 words, and the mask keeps them to 15 bits. These must be
  // written before the calls below, which derive the display colours from them.
  for (uint32_t i = 0; i < 112; ++i) room.palette.WriteWord(i * 2, static_cast<uint16_t>((i * 0x0421 + 3) & 0x7FFF));
  PaletteToColours(room);
  BuildRenderColours(room);
  LoadRowColours(room);
  // Set by hand because no loader runs; the set renderers draw nothing while it is false.
  room.RoomLoaded = true;
  return room;
}

class FakeView : public TileEditorView {
 public:
  explicit FakeView(bool withBuffer = true) { SetBuffer(withBuffer); }
  // The fill value marks pixels nobody has drawn. Switching off empties the vector, and backBuffer
  // then returns an empty target.
  void SetBuffer(bool on) { pixels.assign(on ? 256 * 256 : 0, 0xDEADBEEF); }
  RenderTarget backBuffer() override {
    return pixels.empty() ? RenderTarget{} : RenderTarget{pixels.data(), 256, 256};
  }
  void PresentSetView() override { ++presentSetView; }
  void PresentCell(const Rect& cell) override { cells.push_back(cell); }
  void DrawExtras() override { ++extras; }
  StatusSink& status() override { return statusBar; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * 256 + x]; }

  std::vector<uint32_t> pixels;
  int presentSetView = 0;
  int extras = 0;
  std::vector<Rect> cells;
  RecordingStatus statusBar;
};

struct Request {
  enum Kind { Send } kind;  // redraws sent at once (the rest come from the room document)
  TileWindow window;
  bool operator==(const Request&) const = default;
};

class FakeHost : public TileEditorHost {
 public:
  // The enum value is the array index, so the editors must be numbered 0 to 2.
  TileEditorView& view(TileEditor e) override { return views[static_cast<size_t>(e)]; }
  void SendRedraw(TileWindow w) override { requests.push_back({Request::Send, w}); }
  void ConfinePointer(const Rect& area) override { confined = area; confining = true; }
  void ReleasePointer() override { confining = false; }
  int RunAttributes8x8(TileEditor, uint16_t& word) override {
    ++dialogs;
    if (dialogResult == 1) word = dialogWord;
    return dialogResult;
  }
  int RunAttributes16x16(std::array<uint8_t, 4>& attributes) override {
    ++dialogs;
    if (dialogResult == 1) attributes = dialogAttributes;
    return dialogResult;
  }
  FakeView& fake(TileEditor e) { return views[static_cast<size_t>(e)]; }

  std::array<FakeView, 3> views;
  std::vector<Request> requests;
  Rect confined;
  bool confining = false;
  int dialogs = 0;
  // By default dialogs end without OK, so nothing is changed unless a test sets 1.
  int dialogResult = 2;
  uint16_t dialogWord = 0;
  std::array<uint8_t, 4> dialogAttributes{};
};

}  // namespace varnel::tiletest
