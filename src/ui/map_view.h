#pragma once
// The map view: the client area of the main window, a window onto the 2048 x 2048 room. The
// renderer draws into an off-screen 32-bit picture at room resolution, a little larger than the
// part of the room the client area shows, in whole blocks; painting scales the shown part onto
// the screen (nearest neighbour) at the view's zoom.
//
// Coordinates: widget pixels (the client area, zoomed) are turned into view pixels (the
// picture's pixels: room pixel minus 32 x ScrollX / ScrollY) here and only here; everything
// below works in view or room pixels and knows nothing of zoom.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <optional>

#include "render/renderer.h"
#include "render/scale_picture.h"
#include "ui/editor_shared.h"

class QScrollBar;

namespace varnel::ui {

class MapMouse;

// A tool over the map (the selection and the stamps) that sees the mouse before the object and
// painting rules and draws over the scaled picture, in widget pixels, so its frames show at
// every zoom and the view picture stays the renderer's. Points are view pixels, as the map
// mouse takes them; true when the tool took the event.
class MapTool {
 public:
  virtual ~MapTool() = default;
  virtual bool Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, ViewPoint at) = 0;
  virtual bool Move(Qt::MouseButtons held, ViewPoint at) = 0;
  virtual bool Release(Qt::MouseButton button, ViewPoint at) = 0;
  virtual void Paint(QPainter& painter) = 0;
};

// The zoom steps: screen pixels per room pixel. Step kZoomOneToOne is the 1:1 view.
inline constexpr ScaleFactor kZoomSteps[] = {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
inline constexpr int kZoomStepCount = 6;
inline constexpr int kZoomOneToOne = 2;

enum class ScrollDirection { Left, Up, Right, Down };

// Draws the overlay labels into the view picture with the label font. Each label gets its own
// painter, so the renderer's direct pixel writes before and after it stay ordered.
class PictureTextDrawer : public TextDrawer {
 public:
  PictureTextDrawer(QImage& picture, const QFont& font) : picture_(picture), font_(font) {}
  void DrawText(int x, int y, const std::string& text, uint32_t textColour, uint32_t background,
                const Rect& clip) override;

 private:
  QImage& picture_;
  const QFont& font_;
};

// A picture whose rows start on 64-byte boundaries (the renderer's wide stores are then never
// split across cache lines); null when the memory cannot be had.
QImage AlignedPicture(int width, int height);

class MapView : public QWidget {
 public:
  MapView(EditorShared& shared, StatusSink& status, std::function<Reporter&()> reporter, QWidget* parent);

  void SetMouse(MapMouse* mouse) { mouse_ = mouse; }
  void SetTool(MapTool* tool) { tool_ = tool; }
  // Runs after every left press has been handled (a press may pick a new 16x16 tile).
  void SetAfterLeftPress(std::function<void()> after) { afterLeftPress_ = std::move(after); }
  // A left press with Ctrl held goes here first (view pixels); true when it was taken.
  void SetCtrlClick(std::function<bool(ViewPoint at)> handler) { ctrlClick_ = std::move(handler); }

  // The picture at ViewWidth x ViewHeight; false when it could not be made.
  bool CreateViewPicture();
  // Client size in widget pixels (from a resize). The picture covers the room pixels the
  // client shows at the current zoom, at any pixel offset: that width plus 31, rounded up to
  // whole blocks, between 64 and the room's 2048. A client below 64 pixels keeps the old one.
  void ResizeView(int clientWidth, int clientHeight);
  // The whole picture to the screen, only while a room is loaded.
  void PresentView();
  // A rectangle of the picture (view pixels) to the screen.
  void PresentRect(const Rect& viewRect);
  // RenderView into the picture (nothing without a picture).
  void RenderViewNow();
  // One block (32 room pixels) in the direction, as far as the room's edge.
  void ScrollView(ScrollDirection direction);
  // Puts room pixel `origin` at the client's top-left corner, kept so that the client shows only
  // room (or the whole room, from its corner, when it is smaller than the client). When the
  // picture's block origin changes the picture moves and only the uncovered strips are
  // rendered (all of it after a jump of more than the picture).
  void PanTo(RoomPoint origin);
  void PanBy(int dx, int dy) { PanTo({originX() + dx, originY() + dy}); }
  // Room pixel at the client's top-left corner.
  RoomPoint origin() const { return {originX(), originY()}; }
  int originX() const;
  int originY() const;

  // Zoom step (index into kZoomSteps); the room pixel under `anchor` (widget pixels) stays put.
  void SetZoom(int step, QPoint anchor);
  void SetZoom(int step) { SetZoom(step, QPoint(clientWidth_ / 2, clientHeight_ / 2)); }
  int zoom() const { return zoom_; }
  ScaleFactor scale() const { return kZoomSteps[zoom_]; }
  // Runs after every zoom change (the menu's check marks follow it).
  void SetAfterZoom(std::function<void()> after) { afterZoom_ = std::move(after); }

  // The one place where widget pixels become view pixels: the view pixel under a widget
  // position (kept inside the client area while captured), as unsigned 16-bit values.
  ViewPoint ViewPointAt(const QPointF& widgetPosition) const;
  // The widget rectangle that shows a rectangle of view pixels, clipped to the widget unless
  // `clip` is off.
  QRect WidgetRectOf(const Rect& viewRect, bool clip = true) const;
  // Room pixels the client area shows across and down (at least one).
  int shownRoomWidth() const;
  int shownRoomHeight() const;

  // Scroll bars that show and move the view (room pixels); may be null.
  void AttachScrollBars(QScrollBar* horizontal, QScrollBar* vertical);
  // Shows the background colour where the picture was.
  void ClearWindowArea();
  // Releases the picture (at close).
  void ReleasePicture();

  bool hasPicture() const { return !picture_.isNull(); }
  const QImage& picture() const { return picture_; }
  // The render context over the picture; valid while hasPicture().
  RenderContext& context();

  // Mouse capture: while on, pointer positions are kept inside the client area.
  void SetCapture(bool on);
  bool captured() const { return captured_; }

  // Tests replace how pictures are made to exercise the fallback sizes.
  void SetPictureAllocator(std::function<QImage(int, int)> allocate) { allocate_ = std::move(allocate); }
  const QFont& labelFont() const { return labelFont_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The pointer text for the room pixel now under the pointer, after the view moved or zoomed
  // under a pointer that stayed put (nothing while the pointer is outside the view).
  void RefreshPointerText();
  bool CreateWithFallback();
  void RenderAreaNow(int left, int top, int right, int bottom);
  // Status part 0: the room cell and pixel under a view pixel (nothing past the room).
  void ShowPointerPosition(ViewPoint at);
  void ReportOutOfMemoryLater();
  // The picture's size for the client at the current zoom; remade and rendered when it changes.
  void Relayout(RoomPoint origin);
  // Sets ScrollX / ScrollY and PanX / PanY from a room origin kept inside its range; no rendering.
  void PlaceOrigin(RoomPoint origin);
  // The picture's content moved by whole blocks after the block origin changed by (dx, dy).
  void MovePicture(int dx, int dy);
  void SyncScrollBars();

  EditorShared& shared_;
  StatusSink& status_;
  std::function<Reporter&()> reporter_;
  MapMouse* mouse_ = nullptr;
  MapTool* tool_ = nullptr;
  QImage picture_;
  QFont labelFont_;
  PictureTextDrawer text_;
  RenderContext context_;
  bool captured_ = false;
  bool reportPending_ = false;
  std::function<QImage(int, int)> allocate_;
  std::function<void()> afterLeftPress_;
  std::function<bool(ViewPoint)> ctrlClick_;
  std::function<void()> afterZoom_;
  int zoom_ = kZoomOneToOne;
  int clientWidth_ = 0, clientHeight_ = 0;  // widget pixels, from the last resize
  QImage screen_;                            // scratch for the scaled picture, widget-sized
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  bool syncingBars_ = false;
  // Middle-button panning: where the press was (widget pixels) and the origin then.
  bool panning_ = false;
  QPoint panStart_;
  RoomPoint panOrigin_;
  int zoomWheel_ = 0;  // Ctrl+wheel angle not yet turned into a zoom step
  // Where the pointer was last seen over the view (widget pixels), while it is there.
  std::optional<QPointF> pointer_;
};

}  // namespace varnel::ui
