#pragma once
// Rectangles and points, and the coordinate spaces they are given in. Below every library that
// draws or hit-tests, so none of them needs another's header for a rectangle.
//
//   room pixels   from the room's top-left corner, 0..2047 on each axis (records store these)
//   view pixels   from the view picture's top-left corner: room pixel - 32 x scroll
// Widget pixels (the map view's client area, zoomed and scrolled by the window) become view
// pixels in the map view alone; nothing below it knows about them.

namespace varnel {

// A rectangle [left, right) x [top, bottom).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  int Area() const { return Width() > 0 && Height() > 0 ? Width() * Height() : 0; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const Rect&) const = default;
};

inline Rect Offset(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

struct RoomPoint {  // room pixels
  int x = 0, y = 0;
  bool operator==(const RoomPoint&) const = default;
};
struct ViewPoint {  // view pixels
  int x = 0, y = 0;
  bool operator==(const ViewPoint&) const = default;
};

}  // namespace varnel
