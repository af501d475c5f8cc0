/*
 * Shows part of the room in two pixel stages: the renderer fills picture_ at room resolution, and
 * paintEvent scales the wanted part into screen_ and draws that. The position is a block origin
 * (ScrollX, ScrollY) plus a pixel remainder (PanX, PanY) in the shared view state. Scroll bars,
 * wheel, middle drag and zoom all end in PanTo or Relayout: the first reuses the picture, the
 * second remakes it when its size must change. The view state has to be set before rendering,
 * because the renderer is handed it.
 */
#include "ui/map_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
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

constexpr int kWheelStep = 64;      // widget pixels panned per wheel notch (120 units)

int RoundUpToBlocks(int v) {
  int rounded = (v + kBlock - 1) / kBlock * kBlock;
  return rounded > kRoomPixels ? kRoomPixels : rounded;
}

// floor(a / b) for b > 0.
int FloorDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }
int CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

QColor FromRgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb | 0xFF000000u)); }
}  // namespace

QImage AlignedPicture(int width, int height) {
  if (width <= 0 || height <= 0) return QImage();
  uint32_t* pixels = PixelBuffer::Allocate(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (!pixels) return QImage();
  // The QImage only borrows the pixels; the lambda hands them back when the last copy sharing them
  // goes. Rows have no padding, so it takes widths in whole blocks (32 pixels, 128 bytes) to keep
  // each row on a 64-byte boundary.
  QImage image(
      reinterpret_cast<uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4, QImage::Format_RGB32,
      [](void* p) { PixelBuffer::Release(static_cast<uint32_t*>(p)); }, pixels);
  // A failed construction never runs the cleanup function, so the pixels are released by hand
  // here.
  if (image.isNull()) PixelBuffer::Release(pixels);
  return image;
}

void PictureTextDrawer::DrawText(int x, int y, const std::string& text, uint32_t textColour, uint32_t background,
                                 const Rect& clip) {
  if (picture_.isNull() || text.empty() || clip.Area() == 0) return;
  QPainter painter(&picture_);
  painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
  painter.setFont(font_);
  const QString shown = QString::fromStdString(text);
  const QFontMetrics metrics(font_);
  painter.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()), FromRgb(background));
  painter.setPen(FromRgb(textColour));
  painter.drawText(x, y + metrics.ascent(), shown);
}

// text_ keeps references to picture_ and labelFont_, which are declared before it, so it sees
// every later picture and the pixel size set in the body.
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
  context_.registry = &shared_.registry;
  allocate_ = AlignedPicture;
}

// Filled in again at each call, since picture_ may have been replaced in between; a pixel pointer
// taken from it is good only until the picture is remade. Row length counts pixels, not bytes.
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

// Shrinks both sides by a block per failed try until one is down to 64: 416 x 96 is followed by
// 384 x 64 and no more. ViewWidth and ViewHeight keep the last size tried, so after a false result
// the caller sets them anew.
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
        // The flag drops only after ReportError returns, so paints that fail in the meantime queue
        // no second report.
        ReportError(reporter_(), OutOfMemory, "");
        reportPending_ = false;
      },
      Qt::QueuedConnection);
}

// Rounded up, so a partly visible room pixel counts: 801 widget pixels at 2:1 show 401. Before the
// first resize the client size is 0 and the result is 1.
int MapView::shownRoomWidth() const {
  const ScaleFactor f = scale();
  return std::max(1, CeilDiv(int64_t{clientWidth_} * f.den, f.num));
}

int MapView::shownRoomHeight() const {
  const ScaleFactor f = scale();
  return std::max(1, CeilDiv(int64_t{clientHeight_} * f.den, f.num));
}

int MapView::originX() const { return kBlock * shared_.view.ScrollX + shared_.view.PanX; }
int MapView::originY() const { return kBlock * shared_.view.ScrollY + shared_.view.PanY; }

// The test looks at the rounded size, so 33 pixels (rounded to 64) pass and 32 do not. A refused
// size is not stored: the last accepted one stays in use.
void MapView::ResizeView(int clientWidth, int clientHeight) {
  // The old rule on the client size itself: below 64 pixels the old picture stays.
  if (RoundUpToBlocks(clientWidth) < kMinPicture || RoundUpToBlocks(clientHeight) < kMinPicture) return;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  Relayout(origin());
}

void MapView::Relayout(RoomPoint origin) {
  ViewState& v = shared_.view;
  // Any pixel offset inside a block must still leave the shown width inside the picture.
  auto side = [](int shown) { return std::clamp(RoundUpToBlocks(shown + kBlock - 1), kMinPicture, kRoomPixels); };
  // At 1:1 a client of 800 needs 800 + 31 = 831, so 832; at 2:1 it shows 400 and gets 448.
  const int nw = side(shownRoomWidth()), nh = side(shownRoomHeight());
  // Client widths of 770 to 801 at 1:1 share a picture of 832, yet the bars' range follows the
  // shown width, so they are set even when PanTo finds nothing to move. After a fallback to a
  // smaller picture the sizes differ here, and the next layout tries the full size again.
  if (nw == v.ViewWidth && nh == v.ViewHeight) {
    // Same picture: only the origin is kept in range. Without a picture the next paint makes one.
    if (hasPicture()) PanTo(origin);
    SyncScrollBars();
    return;
  }
  // The old picture goes first, so that the two need not be in memory together.
  picture_ = QImage();
  v.ViewWidth = nw;
  v.ViewHeight = nh;
  if (!CreateWithFallback()) {
    // The fallback has shrunk these; the wanted size is put back so the next paint starts its
    // tries from it.
    v.ViewWidth = nw;
    v.ViewHeight = nh;
    ReportOutOfMemoryLater();
    return;
  }
  PlaceOrigin(origin);
  RenderViewNow();
  v.LabelTextHeight = QFontMetrics(labelFont_).height();
  SyncScrollBars();
}

void MapView::PlaceOrigin(RoomPoint origin) {
  ViewState& v = shared_.view;
  // The client shows room pixels up to the room's last column and row, never past them.
  const int x = std::clamp(origin.x, 0, std::max(0, kRoomPixels - shownRoomWidth()));
  const int y = std::clamp(origin.y, 0, std::max(0, kRoomPixels - shownRoomHeight()));
  // Scroll stops where the picture would pass the room's edge, and Pan takes up the rest. With a
  // picture of 832 and 800 shown, x = 1000 gives 31 and 8; the largest x, 1248, gives 38 (64 - 26
  // blocks) and 32. Pan can thus exceed 31, but Pan + shown still fits in the picture.
  v.ScrollX = std::clamp(x / kBlock, 0, std::max(0, kRoomBlocks - v.ViewWidth / kBlock));
  v.ScrollY = std::clamp(y / kBlock, 0, std::max(0, kRoomBlocks - v.ViewHeight / kBlock));
  v.PanX = x - kBlock * v.ScrollX;
  v.PanY = y - kBlock * v.ScrollY;
}

// The old values tell a change of Pan alone, which needs only a repaint, from a new block origin,
// which needs rendering. Going from 1000 to 1010 changes Scroll 31, Pan 8 to Scroll 31, Pan 18:
// nothing is rendered.
void MapView::PanTo(RoomPoint origin) {
  if (!hasPicture()) return;
  ViewState& v = shared_.view;
  const int oldX = v.ScrollX, oldY = v.ScrollY, oldPanX = v.PanX, oldPanY = v.PanY;
  PlaceOrigin(origin);
  if (v.ScrollX != oldX || v.ScrollY != oldY) MovePicture(v.ScrollX - oldX, v.ScrollY - oldY);
  if (v.ScrollX != oldX || v.ScrollY != oldY || v.PanX != oldPanX || v.PanY != oldPanY) {
    PresentView();
    SyncScrollBars();
    RefreshPointerText();
  }
}

void MapView::MovePicture(int dx, int dy) {
  const int w = picture_.width(), h = picture_.height();
  const int sx = dx * kBlock, sy = dy * kBlock;  // picture pixels the content moves left and up
  if (std::abs(sx) >= w || std::abs(sy) >= h) {
    RenderAreaNow(0, 0, w, h);
    return;
  }
  const size_t stride = static_cast<size_t>(picture_.bytesPerLine() / 4);
  uint32_t* pixels = context().target.pixels;
  const int copyWidth = w - std::abs(sx);
  auto moveRow = [&](int to) {
    const int from = to + sy;
    // With sy at 0 a row is moved within itself, so source and target overlap and memmove is
    // required.
    std::memmove(pixels + to * stride + std::max(0, -sx), pixels + from * stride + std::max(0, sx),
                 static_cast<size_t>(copyWidth) * 4);
  };
  // Rows in the order that never overwrites a row still to be read.
  if (sy >= 0)
    for (int y = 0; y < h - sy; ++y) moveRow(y);
  else
    for (int y = h - 1; y >= -sy; --y) moveRow(y);
  // The uncovered strips: whole rows first, then the column strip beside the moved part.
  if (sy > 0) RenderAreaNow(0, h - sy, w, h);
  if (sy < 0) RenderAreaNow(0, 0, w, -sy);
  // The column strip leaves out the rows just rendered, so the corner is drawn once. For 832 x 832
  // with dx = dy = 1: rows 800 to 832 in full, then columns 800 to 832 of rows 0 to 800.
  const int top = std::max(0, -sy), bottom = std::min(h, h - sy);
  if (sx > 0) RenderAreaNow(w - sx, top, w, bottom);
  if (sx < 0) RenderAreaNow(0, top, -sx, bottom);
}

// Finds the room pixel under the anchor at the old scale, then the origin that puts it there at
// the new one. With origin 100 and anchor 200, from 1:1 to 2:1: room pixel 300, new origin 300 -
// 100 = 200. Near the room's edges the clamping in PlaceOrigin can shift it.
void MapView::SetZoom(int step, QPoint anchor) {
  step = std::clamp(step, 0, kZoomStepCount - 1);
  if (step == zoom_) return;
  const ScaleFactor from = scale(), to = kZoomSteps[step];
  const int roomX = originX() + FloorDiv(int64_t{anchor.x()} * from.den, from.num);
  const int roomY = originY() + FloorDiv(int64_t{anchor.y()} * from.den, from.num);
  // Set before Relayout, whose shown sizes come from scale().
  zoom_ = step;
  if (clientWidth_ > 0 && clientHeight_ > 0)
    Relayout({roomX - FloorDiv(int64_t{anchor.x()} * to.den, to.num), roomY - FloorDiv(int64_t{anchor.y()} * to.den, to.num)});
  // Needed here because Relayout asks for no repaint when it remakes the picture or the origin
  // stays the same.
  update();
  RefreshPointerText();
  if (afterZoom_) afterZoom_();
}

void MapView::AttachScrollBars(QScrollBar* horizontal, QScrollBar* vertical) {
  hbar_ = horizontal;
  vbar_ = vertical;
  for (QScrollBar* bar : {hbar_, vbar_}) {
    if (!bar) continue;
    bar->setSingleStep(kBlock);
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
      // Ignores changes made by SyncScrollBars, which would otherwise pan again while the bars are
      // half updated.
      if (syncingBars_) return;
      if (bar == hbar_)
        PanTo({value, originY()});
      else
        PanTo({originX(), value});
    });
  }
  SyncScrollBars();
}

// setRange can itself change the value and emit valueChanged, so the flag covers both calls. The
// maximum equals the largest origin PlaceOrigin allows: with 800 shown the range is 0 to 1248.
void MapView::SyncScrollBars() {
  syncingBars_ = true;
  auto sync = [](QScrollBar* bar, int shown, int value) {
    if (!bar) return;
    bar->setRange(0, std::max(0, kRoomPixels - shown));
    bar->setPageStep(std::min(shown, kRoomPixels));
    bar->setValue(value);
    bar->setEnabled(shown < kRoomPixels);
  };
  sync(hbar_, shownRoomWidth(), originX());
  sync(vbar_, shownRoomHeight(), originY());
  syncingBars_ = false;
}

void MapView::RenderViewNow() {
  if (!hasPicture()) return;
  RenderView(shared_.room, shared_.view, context(), status_);
  SyncScrollBars();  // a load may have moved the origin
}

void MapView::RenderAreaNow(int left, int top, int right, int bottom) {
  if (!hasPicture()) return;
  RenderArea(shared_.room, shared_.view, context(), left, top, right, bottom);
}

void MapView::PresentView() {
  if (shared_.room.RoomLoaded) update();
}

// Left and top round down, right and bottom up, to include each widget pixel touched: at 1:4 with
// no pan, view columns 5 up to but not including 10 become widget columns 1 and 2. QRect's
// two-point form takes inclusive corners, hence the - 1.
QRect MapView::WidgetRectOf(const Rect& r, bool clip) const {
  const ScaleFactor f = scale();
  const ViewState& v = shared_.view;
  const int left = FloorDiv(int64_t{r.left - v.PanX} * f.num, f.den);
  const int top = FloorDiv(int64_t{r.top - v.PanY} * f.num, f.den);
  const int right = CeilDiv(int64_t{r.right - v.PanX} * f.num, f.den);
  const int bottom = CeilDiv(int64_t{r.bottom - v.PanY} * f.num, f.den);
  const QRect shown(QPoint(left, top), QPoint(right - 1, bottom - 1));
  return clip ? shown.intersected(rect()) : shown;
}

void MapView::PresentRect(const Rect& r) {
  const QRect shown = WidgetRectOf(r);
  if (!shown.isEmpty()) update(shown);
}

void MapView::ClearWindowArea() { update(); }

// ViewWidth and ViewHeight stay, so a paint after this makes a picture of that size again.
void MapView::ReleasePicture() { picture_ = QImage(); }

void MapView::ScrollView(ScrollDirection direction) {
  switch (direction) {
    case ScrollDirection::Down: PanBy(0, kBlock); break;
    case ScrollDirection::Up: PanBy(0, -kBlock); break;
    case ScrollDirection::Right: PanBy(kBlock, 0); break;
    case ScrollDirection::Left: PanBy(-kBlock, 0); break;
  }
}

void MapView::paintEvent(QPaintEvent* event) {
  context_.chestsLoaded = true;
  if (!hasPicture()) {
    if (CreateWithFallback()) {
      // A picture first made here (no resize changed the size) still needs the label height.
      shared_.view.LabelTextHeight = QFontMetrics(labelFont_).height();
      // The fallback may have changed the picture's size, so the same origin is split into Scroll
      // and Pan anew before rendering.
      PlaceOrigin(origin());
      RenderViewNow();
      SyncScrollBars();
    } else {
      // The next paint starts from this size and works down, not from the small one that failed
      // last.
      shared_.view.ViewWidth = shared_.view.ViewHeight = kStartPicture;
      ReportOutOfMemoryLater();
    }
  }
  if (!hasPicture() || !shared_.room.RoomLoaded) return;
  // Remade only for a new widget size. Pixels outside the painted region may be old, but the loop
  // draws just the rectangles it has filled.
  if (screen_.size() != size()) screen_ = QImage(size(), QImage::Format_RGB32);
  if (screen_.isNull()) return;
  const ViewState& v = shared_.view;
  PixelImage picture{context().target.pixels, context().target.rowLength, picture_.width(), picture_.height()};
  PixelImage screen{reinterpret_cast<uint32_t*>(screen_.bits()), static_cast<int>(screen_.bytesPerLine() / 4),
                    screen_.width(), screen_.height()};
  // Picture pixels past the room's edge (a client larger than the zoomed room) are not shown.
  const int shownWidth = kRoomPixels - kBlock * v.ScrollX, shownHeight = kRoomPixels - kBlock * v.ScrollY;
  const uint32_t background = palette().color(QPalette::Button).rgb() & 0xFFFFFF;
  QPainter painter(this);
  for (const QRect& r : event->region()) {
    ScalePicture(picture, v.PanX, v.PanY, shownWidth, shownHeight, scale(), screen,
                 {r.left(), r.top(), r.right() + 1, r.bottom() + 1}, background);
    painter.drawImage(r, screen_, r);
  }
  if (tool_) {
    painter.setClipRegion(event->region());
    tool_->Paint(painter);
  }
}

void MapView::resizeEvent(QResizeEvent*) {
  if (window()->isMinimized()) return;  // a minimised window keeps its picture
  ResizeView(width(), height());
}

// Floored, not truncated, so that -0.5 counts as -1, outside the widget. With PanX 8 at 2:1,
// widget x 101 gives view pixel 8 + 50 = 58.
ViewPoint MapView::ViewPointAt(const QPointF& position) const {
  int x = static_cast<int>(std::floor(position.x()));
  int y = static_cast<int>(std::floor(position.y()));
  if (captured_) {
    x = std::clamp(x, 0, std::max(0, width() - 1));
    y = std::clamp(y, 0, std::max(0, height() - 1));
  }
  const ScaleFactor f = scale();
  const ViewState& v = shared_.view;
  x = v.PanX + FloorDiv(int64_t{x} * f.den, f.num);
  y = v.PanY + FloorDiv(int64_t{y} * f.den, f.num);
  return ClientPoint(x, y);  // view pixels as unsigned 16-bit values, as the mouse rules take them
}

void MapView::SetCapture(bool on) {
  if (on) {
    captured_ = true;
    return;
  }
  if (!captured_) return;
  // Cleared before CaptureLost, so that a further SetCapture(false) from there returns at once.
  captured_ = false;
  setCursor(Qt::ArrowCursor);
  if (mouse_) mouse_->CaptureLost();
}

void MapView::ShowPointerPosition(ViewPoint at) {
  if (!shared_.room.RoomLoaded) return;
  // View points are never negative (unsigned 16-bit values): the cell is the room pixel / 16.
  const RoomPoint p = ViewToRoom(shared_.view, at);
  if (p.x >= kRoomPixels || p.y >= kRoomPixels) return;
  status_.SetStatus(0, Format("X:%i Y:%i x:%i y:%i", p.x / 16, p.y / 16, p.x, p.y));
}

void MapView::RefreshPointerText() {
  if (!pointer_) return;
  ShowPointerPosition(ViewPointAt(*pointer_));
}

void MapView::leaveEvent(QEvent* event) {
  pointer_.reset();
  QWidget::leaveEvent(event);
}

// A press goes to the first taker: panning for the middle button, then the tool, then the Ctrl
// handler, then the map mouse. afterLeftPress_ follows only a press that got as far as the map
// mouse.
void MapView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    // Middle drag pans: the room stays under the pointer.
    panning_ = true;
    panStart_ = event->position().toPoint();
    panOrigin_ = origin();
    setCursor(Qt::ClosedHandCursor);
    return;
  }
  const ViewPoint p = ViewPointAt(event->position());
  if (tool_ && tool_->Press(event->button(), event->modifiers(), p)) return;
  if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) && ctrlClick_ && ctrlClick_(p))
    return;
  if (!mouse_) return;
  if (event->button() == Qt::LeftButton) {
    mouse_->LeftDown(p);
    if (afterLeftPress_) afterLeftPress_();
  }
  if (event->button() == Qt::RightButton) mouse_->RightDown(p, event->modifiers() & Qt::ShiftModifier);
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->position();
  if (panning_ && (event->buttons() & Qt::MiddleButton)) {
    // Measured from the press rather than the last move, so rounding does not add up over a drag.
    // At 2:1 a drag of 10 pixels to the right lowers the origin by 5.
    const ScaleFactor f = scale();
    const QPoint moved = event->position().toPoint() - panStart_;
    PanTo({panOrigin_.x - FloorDiv(int64_t{moved.x()} * f.den, f.num),
           panOrigin_.y - FloorDiv(int64_t{moved.y()} * f.den, f.num)});
  } else if (panning_) {
    panning_ = false;  // the release went elsewhere
    setCursor(Qt::ArrowCursor);
  }
  // Taken after the pan, so it refers to the moved view.
  const ViewPoint p = ViewPointAt(event->position());
  if (tool_ && !panning_ && tool_->Move(event->buttons(), p)) {
    ShowPointerPosition(p);
    return;
  }
  if (mouse_ && !panning_) {
    mouse_->Move(p, event->buttons() & Qt::LeftButton);
    if (event->buttons() & Qt::RightButton) mouse_->RightMove(p);
  }
  ShowPointerPosition(p);
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    panning_ = false;
    setCursor(Qt::ArrowCursor);
    return;
  }
  const ViewPoint p = ViewPointAt(event->position());
  if (tool_ && tool_->Release(event->button(), p)) return;
  if (event->button() == Qt::RightButton) {
    if (mouse_) mouse_->RightUp(p);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (mouse_) mouse_->LeftUp(p);
  // After LeftUp, so CaptureLost is called only if the capture is still on once the release has
  // been handled.
  SetCapture(false);
}

void MapView::wheelEvent(QWheelEvent* event) {
  event->accept();
  pointer_ = event->position();
  const QPoint angle = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    // Ctrl+wheel zooms around the pointer, a step per notch.
    zoomWheel_ += angle.y() != 0 ? angle.y() : angle.x();
    const int steps = zoomWheel_ / 120;
    // The remainder waits for later events: three of 50 add up to 150, one step with 30 left over.
    // Division truncates towards zero, so the other direction works alike.
    zoomWheel_ -= steps * 120;
    if (steps != 0) SetZoom(zoom_ + steps, event->position().toPoint());
    return;
  }
  // Touchpads give pixels; wheels give angles, a notch of 120 panning kWheelStep widget pixels.
  QPoint delta = event->pixelDelta();
  if (delta.isNull()) delta = QPoint(angle.x() * kWheelStep / 120, angle.y() * kWheelStep / 120);
  if (event->modifiers() & Qt::ShiftModifier) delta = QPoint(delta.x() != 0 ? delta.x() : delta.y(), 0);
  const ScaleFactor f = scale();
  // The content follows the wheel, so the origin moves the other way: a notch of 64 widget pixels
  // is 32 room pixels at 2:1 and 256 at 1:4.
  PanBy(-FloorDiv(int64_t{delta.x()} * f.den, f.num), -FloorDiv(int64_t{delta.y()} * f.den, f.num));
}

}  // namespace varnel::ui
