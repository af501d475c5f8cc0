#include "ui/map_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/render_threads.h"
#include "room/error_codes.h"
#include "room/text_format.h"
#include "ui/map_mouse.h"

namespace varnel::ui {

namespace {
constexpr int kBlock = kBlockPixels;
constexpr int kMinPicture = 64;     // smallest picture side
constexpr int kStartPicture = 416;  // picture side tried again after a failed creation

int RoundUpToBlocks(int v) {
  int rounded = (v + kBlock - 1) / kBlock * kBlock;
  return rounded > kRoomPixels ? kRoomPixels : rounded;
}

QColor FromRgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u)); }
}  // namespace

QImage AlignedPicture(int width, int height) {
  if (width <= 0 || height <= 0) return QImage();
  uint32_t* pixels = PixelBuffer::Allocate(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!pixels) return QImage();
  QImage image(
      reinterpret_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4, QImage::Format_RGB32,
      [](void* p) { PixelBuffer::Release(static_cast<uint32_t*>(p)); }, pixels);
  if (image.isNull()) PixelBuffer::Release(pixels);
  return image;
}

void PictureTextDrawer::DrawText(int x, int y, const std::string& text, uint32_t textColour, uint32_t background) {
  if (picture_.isNull() || text.empty()) return;
  QPainter painter(&picture_);
  painter.setFont(font_);
  const QString shown = QString::fromStdString(text);
  const QFontMetrics metrics(font_);
  painter.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()), FromRgb(background));
  painter.setPen(FromRgb(textColour));
  painter.drawText(x, y + metrics.ascent(), shown);
}

MapView::MapView(EditorShared& shared, StatusSink& status, std::function<Reporter&()> reporter, QWidget* parent)
    : QWidget(parent),
      shared_(shared),
      status_(status),
      reporter_(std::move(reporter)),
      labelFont_(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
      text_(picture_, labelFont_) {
  setObjectName("MapView");
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setBackgroundRole(QPalette::Button);  // the button-face colour where no picture is shown
  setAutoFillBackground(true);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  setCursor(Qt::ArrowCursor);
  labelFont_.setPixelSize(12);
  context_.text = &text_;
  context_.chestsLoaded = false;  // the chest pictures are taken at the first paint
  allocate_ = AlignedPicture;
}

RenderContext& MapView::context() {
  // bits() makes the picture's storage our own if anything shares it, so the renderer's
  // pointer and the label painter always address the same pixels.
  context_.target.pixels = picture_.isNull() ? nullptr : reinterpret_cast<uint32_t*>(picture_.bits());
  context_.target.rowLength = picture_.isNull() ? 0 : static_cast<int>(picture_.bytesPerLine() / 4);
  context_.target.height = picture_.height();
  return context_;
}

bool MapView::CreateViewPicture() {
  const ViewState& v = shared_.view;
  picture_ = allocate_(v.ViewWidth, v.ViewHeight);
  if (picture_.isNull()) return false;
  picture_.fill(Qt::black);
  return true;
}

bool MapView::CreateWithFallback() {
  ViewState& v = shared_.view;
  bool made = CreateViewPicture();
  while (!made && v.ViewWidth > kMinPicture && v.ViewHeight > kMinPicture) {
    v.ViewWidth -= kBlock;
    v.ViewHeight -= kBlock;
    made = CreateViewPicture();
  }
  return made;
}

void MapView::ReportOutOfMemoryLater() {
  // Never open a modal box from inside a paint or resize handler: show it once they are done.
  if (reportPending_) return;
  reportPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        ReportError(reporter_(), OutOfMemory, "");
        reportPending_ = false;
      },
      Qt::QueuedConnection);
}

void MapView::ResizeView(int clientWidth, int clientHeight) {
  ViewState& v = shared_.view;
  const int nw = RoundUpToBlocks(clientWidth);
  const int nh = RoundUpToBlocks(clientHeight);
  if (nw == v.ViewWidth && nh == v.ViewHeight) return;
  if (nw < kMinPicture || nh < kMinPicture) return;
  picture_ = QImage();
  v.ViewWidth = nw;
  v.ViewHeight = nh;
  if (!CreateWithFallback()) {
    v.ViewWidth = nw;
    v.ViewHeight = nh;
    ReportOutOfMemoryLater();
    return;
  }
  if (ClampScrollToRoom(v)) update();
  RenderViewNow();
  v.LabelTextHeight = QFontMetrics(labelFont_).height();
}

void MapView::RenderViewNow() {
  if (!hasPicture()) return;
  RenderView(shared_.room, shared_.view, context(), status_);
}

void MapView::RenderAreaNow(int left, int top, int right, int bottom) {
  if (!hasPicture()) return;
  RenderArea(shared_.room, shared_.view, context(), left, top, right, bottom);
}

void MapView::PresentView() {
  if (shared_.room.RoomLoaded) update(0, 0, shared_.view.ViewWidth, shared_.view.ViewHeight);
}

void MapView::PresentRect(const Rect& r) { update(QRect(r.left, r.top, r.Width(), r.Height())); }

void MapView::ClearWindowArea() { update(0, 0, shared_.view.ViewWidth, shared_.view.ViewHeight); }

void MapView::ReleasePicture() { picture_ = QImage(); }

void MapView::ScrollView(ScrollDirection direction) {
  if (!hasPicture()) return;
  ViewState& v = shared_.view;
  const int w = picture_.width();
  const int h = picture_.height();
  const size_t stride = static_cast<size_t>(picture_.bytesPerLine() / 4);
  uint32_t* pixels = context().target.pixels;
  switch (direction) {
    case ScrollDirection::Down:
      if (h / kBlock + v.ScrollY >= kRoomBlocks) return;
      std::memmove(pixels, pixels + kBlock * stride, stride * (h - kBlock) * 4);
      ++v.ScrollY;
      RenderAreaNow(0, h - kBlock, w, h);
      break;
    case ScrollDirection::Up:
      if (v.ScrollY <= 0) return;
      std::memmove(pixels + kBlock * stride, pixels, stride * (h - kBlock) * 4);
      --v.ScrollY;
      RenderAreaNow(0, 0, w, kBlock);
      break;
    case ScrollDirection::Right:
      if (w / kBlock + v.ScrollX >= kRoomBlocks) return;
      for (int y = 0; y < h; ++y) std::memmove(pixels + y * stride, pixels + y * stride + kBlock, (w - kBlock) * 4);
      ++v.ScrollX;
      RenderAreaNow(w - kBlock, 0, w, h);
      break;
    case ScrollDirection::Left:
      if (v.ScrollX <= 0) return;
      for (int y = 0; y < h; ++y) std::memmove(pixels + y * stride + kBlock, pixels + y * stride, (w - kBlock) * 4);
      --v.ScrollX;
      RenderAreaNow(0, 0, kBlock, h);
      break;
  }
  PresentView();
}

void MapView::paintEvent(QPaintEvent*) {
  context_.chestsLoaded = true;
  if (!hasPicture()) {
    if (CreateWithFallback()) {
      // A picture first made here (no resize changed the size) still needs the label height.
      shared_.view.LabelTextHeight = QFontMetrics(labelFont_).height();
      RenderViewNow();
    } else {
      shared_.view.ViewWidth = shared_.view.ViewHeight = kStartPicture;
      ReportOutOfMemoryLater();
    }
  }
  if (!hasPicture() || !shared_.room.RoomLoaded) return;
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void MapView::resizeEvent(QResizeEvent*) {
  if (window()->isMinimized()) return;  // a minimised window keeps its picture
  ResizeView(width(), height());
}

QPoint MapView::ClientPoint(const QPointF& position) const {
  int x = static_cast<int>(std::floor(position.x()));
  int y = static_cast<int>(std::floor(position.y()));
  if (captured_) {
    x = std::clamp(x, 0, std::max(0, width() - 1));
    y = std::clamp(y, 0, std::max(0, height() - 1));
  }
  return {x & 0xFFFF, y & 0xFFFF};  // client coordinates as unsigned 16-bit values
}

void MapView::SetCapture(bool on) {
  if (on) {
    captured_ = true;
    return;
  }
  if (!captured_) return;
  captured_ = false;
  setCursor(Qt::ArrowCursor);
  if (mouse_) mouse_->CaptureLost();
}

void MapView::ShowPointerPosition(int x, int y) {
  const ViewState& v = shared_.view;
  if (!shared_.room.RoomLoaded) return;
  if (x / 32 + v.ScrollX >= kRoomBlocks || y / 32 + v.ScrollY >= kRoomBlocks) return;
  status_.SetStatus(0, Format("X:%i Y:%i x:%i y:%i", x / 16 + 2 * v.ScrollX, y / 16 + 2 * v.ScrollY,
                              x + 32 * v.ScrollX, y + 32 * v.ScrollY));
}

void MapView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = ClientPoint(event->position());
  if (!mouse_) return;
  if (event->button() == Qt::LeftButton) {
    mouse_->LeftDown(p.x(), p.y());
    if (afterLeftPress_) afterLeftPress_();
  }
  if (event->button() == Qt::RightButton) mouse_->RightDown(p.x(), p.y());
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = ClientPoint(event->position());
  if (mouse_) mouse_->Move(p.x(), p.y(), event->buttons() & Qt::LeftButton);
  ShowPointerPosition(p.x(), p.y());
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = ClientPoint(event->position());
  if (mouse_) mouse_->LeftUp(p.x(), p.y());
  SetCapture(false);
}

}  // namespace varnel::ui
