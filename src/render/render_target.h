#pragma once
// A 32-bit picture the renderer writes into: pixels 0x00RRGGBB, top row first.

#include <cstdint>
#include <string>

namespace varnel {

struct RenderTarget {
  uint32_t* pixels = nullptr;  // storage of rowLength x height pixels (not owned)
  int rowLength = 0;           // pixels per row, a multiple of 32
  int height = 0;
};

// A rectangle [left, right) x [top, bottom).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  int Area() const { return Width() > 0 && Height() > 0 ? Width() * Height() : 0; }
  bool operator==(const Rect&) const = default;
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
