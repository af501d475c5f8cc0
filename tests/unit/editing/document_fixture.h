#pragma once
// What undo must give back, as a value: the saved structures with their used lengths and what is
// derived from them. Shared by the document's core tests and the editor's undo tests. And a
// setup that changes the open room behind the document's back.

#include <array>
#include <string>
#include <vector>

#include "editing/room_document.h"
#include "room/room_data.h"

namespace varnel::documenttest {

struct DocumentState {
  std::array<std::vector<uint8_t>, 8> bytes;
  std::array<int32_t, 8> lengths{};
  std::vector<uint8_t> tilePixels;
  std::array<uint32_t, 128> colours{}, renderColours{};
  std::array<uint32_t, 16> rowColours{};
  bool operator==(const DocumentState&) const = default;
};

inline DocumentState Snapshot(const RoomData& r) {
  DocumentState s;
  const DataBlock* blocks[8] = {&r.gfx, &r.map16, &r.map32, &r.map, &r.background, &r.mapDir, &r.palette, &r.header};
  for (size_t i = 0; i < 8; ++i) {
    s.bytes[i] = blocks[i]->bytes;
    s.lengths[i] = blocks[i]->length;
  }
  s.tilePixels = r.TilePixels;
  s.colours = r.PaletteColours;
  s.renderColours = r.RenderColours;
  s.rowColours = r.RowColours;
  return s;
}

// Names the first thing that differs, so that a failure does not print 150 KB.
inline std::string Difference(const DocumentState& a, const DocumentState& b) {
  const char* names[8] = {"GFX", "Map_16", "Map_32", "Map", "Background", "Map_Dir", "Palette", "header"};
  for (size_t i = 0; i < 8; ++i) {
    if (a.lengths[i] != b.lengths[i]) return std::string(names[i]) + " length";
    if (a.bytes[i] != b.bytes[i]) return std::string(names[i]) + " bytes";
  }
  if (a.tilePixels != b.tilePixels) return "TilePixels";
  if (a.colours != b.colours) return "PaletteColours";
  if (a.renderColours != b.renderColours) return "RenderColours";
  if (a.rowColours != b.rowColours) return "RowColours";
  return "nothing";
}

// A test's setup that fills or changes the open room outside an edit (the bytes the room "was
// opened with", a faked load): the document's room, changed by `change`, becomes its room again
// with a new history, as after an open.
template <class Change>
void ReopenWith(RoomDocument& doc, Change change) {
  RoomData room = doc.room();
  change(room);
  doc.Adopt(room);
}

}  // namespace varnel::documenttest
