#pragma once
// A 32-bit picture the renderer writes into: pixels 0x00RRGGBB, top row first.

#include <cstdint>
#include <string>

#include "geometry/geometry.h"

namespace varnel {

struct RenderTarget {
  uint32_t* pixels = nullptr;  // storage of rowLength x height pixels (not owned)
  int rowLength = 0;           // pixels per row, a multiple of 32
  int height = 0;
};

// Draws label texts into the same picture; the GUI's draws with its font, tests record.
// Labels come in drawing order between direct pixel writes (a later box's tint may cover an
// earlier label), so a drawer must put the text into the pixels at once, not queue it.
class TextDrawer {
 public:
  virtual ~TextDrawer() = default;
  // One line of text with its top-left corner at (x, y) in picture pixels, text cells filled
  // with `background`; only the part inside `clip` (the area being rendered, already within
  // the picture) is written. Colours are 0x00RRGGBB.
  virtual void DrawText(int x, int y, const std::string& text, uint32_t textColour, uint32_t background,
                        const Rect& clip) = 0;
};

}  // namespace varnel
