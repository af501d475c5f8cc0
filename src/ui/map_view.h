#pragma once
// The map view: the client area of the main window, a window onto the 2048 x 2048 room. The
// renderer draws into an off-screen 32-bit picture as large as the client area rounded up to
// whole blocks; painting copies the picture to the screen.

#include <QFont>
#include <QImage>
#include <QWidget>
#include <functional>

#include "render/renderer.h"
#include "ui/editor_shared.h"

namespace varnel::ui {

class MapMouse;

enum class ScrollDirection { Left, Up, Right, Down };

// Draws the overlay labels into the view picture with the label font. Each label gets its own
// painter, so the renderer's direct pixel writes before and after it stay ordered.
class PictureTextDrawer : public TextDrawer {
 public:
  PictureTextDrawer(QImage& picture, const QFont& font) : picture_(picture), font_(font) {}
  void DrawText(int x, int y, const std::string& text, uint32_t textColour, uint32_t background) override;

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
  // Runs after every left press has been handled (a press may pick a new 16x16 tile).
  void SetAfterLeftPress(std::function<void()> after) { afterLeftPress_ = std::move(after); }

  // The picture at ViewWidth x ViewHeight; false when it could not be made.
  bool CreateViewPicture();
  // Client size in pixels (from a resize): picture rounded up to whole blocks, at most the room.
  void ResizeView(int clientWidth, int clientHeight);
  // The whole picture to the screen, only while a room is loaded.
  void PresentView();
  // A rectangle of the picture (view pixels) to the screen.
  void PresentRect(const Rect& viewRect);
  // RenderView into the picture (nothing without a picture).
  void RenderViewNow();
  // One block in the direction: the picture moves, only the uncovered 32-pixel strip is rendered.
  void ScrollView(ScrollDirection direction);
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

 private:
  bool CreateWithFallback();
  void RenderAreaNow(int left, int top, int right, int bottom);
  QPoint ClientPoint(const QPointF& position) const;
  void ShowPointerPosition(int x, int y);
  void ReportOutOfMemoryLater();

  EditorShared& shared_;
  StatusSink& status_;
  std::function<Reporter&()> reporter_;
  MapMouse* mouse_ = nullptr;
  QImage picture_;
  QFont labelFont_;
  PictureTextDrawer text_;
  RenderContext context_;
  bool captured_ = false;
  bool reportPending_ = false;
  std::function<QImage(int, int)> allocate_;
  std::function<void()> afterLeftPress_;
};

}  // namespace varnel::ui
