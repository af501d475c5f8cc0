/*
 * Runs the tile editors as tool windows that turn mouse, key and button events into calls of the
 * editing functions, giving them a context from the shared hub. As a view, a window lends out its
 * back buffer and schedules repaints; paintEvent then copies the buffer and paints the previews
 * straight from the room and the hub's state. The hub must be given its windows with SetWindow
 * before it can pass requests to them. The buffer is made by the first paint and dropped on close.
 * A selection serial tells the 16x16 editor when the selection was changed elsewhere.
 */
#include "ui/tile_editor_window.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "editing/tile_sets.h"
#include "room/error_codes.h"
#include "ui/attribute_dialogs.h"
#include "ui/sheet_files.h"
#include "ui/tile_dialog_units.h"

namespace varnel::ui {

namespace {

constexpr const char* kTitles[3] = {"8x8 Tile Editor", "16x16 Virtual Tile Editor", "Tiled Background Editor"};
constexpr const char* kClassNames[3] = {"Window8x8", "Window16x16", "WindowBack"};
constexpr int kHeights[3] = {458, 375, 375};
constexpr int kWidth = 265;

QImage MakePicture() { return QImage(kSetViewSize, kSetViewSize, QImage::Format_RGB32); }
TileEditorWindow::PictureMaker gPictureMaker = MakePicture;

// Rect's right and bottom lie just outside the area, while QRect's own right() is the last column
// inside, so the size is passed, not the corners.
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// One TileWord at 1:1 as a picture, for the previews.
QImage TileWordImage(const RoomData& room, uint16_t word) {
  QImage image(8, 8, QImage::Format_RGB32);
  // The stride is counted in 32-bit pixels: 8 pixels take 32 bytes, so 32 / 4 = 8.
  RenderTarget target{reinterpret_cast<uint32_t*>(image.bits()), static_cast<int>(image.bytesPerLine() / 4), 8};
  DrawTileWord(room, target, 0, 0, word);
  return image;
}

}  // namespace

// ---- TileStatusBar ----

TileStatusBar::TileStatusBar(QWidget* parent) : QStatusBar(parent), label_(new QLabel(this)) {
  setObjectName("statusBar");
  setSizeGripEnabled(true);
  label_->setObjectName("statusText");
  addWidget(label_, 1);
}

void TileStatusBar::SetStatus(int, const std::string& text) { label_->setText(QString::fromStdString(text)); }

void TileStatusBar::PostStatus(int part, const std::string& text) {
  QPointer<TileStatusBar> self(this);
  QMetaObject::invokeMethod(
      this, [self, part, text] { if (self) self->SetStatus(part, text); }, Qt::QueuedConnection);
}

QString TileStatusBar::text() const { return label_->text(); }

// ---- TileEditorHub ----

TileEditorHub::TileEditorHub(CommandWindow* main, MapViewHooks& hooks) : QObject(main), main_(main), hooks_(hooks) {
  setObjectName("tileEditorHub");
}

// windows_ starts out null, so SetWindow must have been called for this editor before.
TileEditorView& TileEditorHub::view(TileEditor editor) { return *windows_[static_cast<size_t>(editor)]; }

CommandWindow* TileEditorHub::Target(TileWindow window) {
  CommandWindow* hooked = nullptr;
  switch (window) {
    case TileWindow::kMain: return main_;
    case TileWindow::k8x8: hooked = hooks_.editor8x8(); break;
    case TileWindow::k16x16: hooked = hooks_.editor16x16(); break;
    case TileWindow::kBack: hooked = hooks_.editorBack(); break;
  }
  // Both TileWindow and TileEditor values index windows_, so the two enums must number the editors
  // alike. The result is still null until SetWindow is called, which SendRedraw checks.
  return hooked ? hooked : windows_[static_cast<size_t>(window)];
}

void TileEditorHub::SendRedraw(TileWindow window) {
  if (CommandWindow* w = Target(window)) w->SendCommand(CMD_REDRAW);
}

void TileEditorHub::ConfinePointer(const Rect& area) { window(TileEditor::k8x8)->Confine(area); }

void TileEditorHub::ReleasePointer() { window(TileEditor::k8x8)->Release(); }

int TileEditorHub::RunAttributes8x8(TileEditor owner, uint16_t& word) {
  return RunAttributes8x8Dialog(window(owner), word);
}

int TileEditorHub::RunAttributes16x16(std::array<uint8_t, 4>& attributes) {
  return RunAttributes16x16Dialog(window(TileEditor::k16x16), attributes);
}

// ---- TileEditorWindow ----

TileEditorWindow::TileEditorWindow(TileEditor kind, TileEditorHub& hub, QWidget* owner)
    : CommandWindow(owner, Qt::Tool), kind_(kind), hub_(hub), status_(new TileStatusBar(this)) {
  size_t k = static_cast<size_t>(kind);
  setWindowTitle(kTitles[k]);
  setObjectName(kClassNames[k]);
  // Wider for a larger font, so the status texts fit; the editing areas keep their pixels.
  resize(ScaledWidth(kWidth), kHeights[k]);
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  if (kind == TileEditor::k16x16) {
    AddButton("Edit 8x8 Attributes", "edit8x8Attributes", kAttributes8x8ButtonOf16x16Rect, EditorButton::Attributes8x8);
    AddButton("Edit 16x16 Attributes", "edit16x16Attributes", kAttributes16x16ButtonRect,
              EditorButton::Attributes16x16);
  } else if (kind == TileEditor::kBack) {
    AddButton("Edit 8x8 Attributes", "edit8x8Attributes", kAttributes8x8ButtonOfBackRect, EditorButton::Attributes8x8);
  } else {
    AddSheetButtons();
  }
  // Takes the present selection as seen, so the first paint does not report it as a change.
  seenSerial16x16_ = hub.hooks().shared().room.selection.selectionSerial16x16;
}

QPushButton* TileEditorWindow::AddButton(const char* text, const char* name, const Rect& at, EditorButton button) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(name);
  // The usual place; wider when the running font needs it (the window is widened with it).
  QRect r = ToQRect(at);
  r.setWidth(std::max(r.width(), b->sizeHint().width()));
  b->setGeometry(r);
  b->setFocusPolicy(Qt::NoFocus);  // keys stay with the editor (paging, F1)
  connect(b, &QPushButton::clicked, this, [this, button] {
    TileEditorContext ctx = hub_.context();
    EditorButtonClicked(ctx, kind_, button);
  });
  return b;
}

void TileEditorWindow::AddSheetButtons() {
  // Below the colour strip, above the status bar (PlaceSheetButtons, again on every resize).
  const struct {
    const char* text;
    const char* name;
    bool import;
  } buttons[] = {{"Export Sheet...", "exportSheet", false}, {"Import Sheet...", "importSheet", true}};
  for (const auto& b : buttons) {
    auto* button = new QPushButton(b.text, this);
    button->setObjectName(b.name);
    button->setFocusPolicy(Qt::NoFocus);
    // Copied because `b` refers into the local array, which is gone when the button is clicked.
    const bool import = b.import;
    connect(button, &QPushButton::clicked, this, [this, import] {
      MapViewHooks& hooks = hub_.hooks();
      if (import) ImportTileSheetCommand(this, hooks, *status_);
      else ExportTileSheetCommand(this, hooks, *status_);
    });
    sheetButtons_[import ? 1 : 0] = button;
  }
  PlaceSheetButtons();
}

void TileEditorWindow::PlaceSheetButtons() {
  if (!sheetButtons_[0]) return;
  const int top = kColourStripRect.bottom + 3;
  const int room = height() - status_->sizeHint().height() - top - 2;
  // The usual height, cut to the space left but never under 16: with a hint of 24, a room of 20
  // gives 20 and a room of 10 gives 16.
  const int buttonHeight = std::max(16, std::min(sheetButtons_[0]->sizeHint().height(), room));
  // Half the set view's width each, wider when the running font needs it.
  int x = 0;
  for (QPushButton* b : sheetButtons_) {
    const int w = std::max((kSetViewSize - 8) / 2, b->sizeHint().width());
    b->setGeometry(x, top, w, buttonHeight);
    x += w + 8;
  }
}

void TileEditorWindow::HandleCommand(int id) {
  if (id == CMD_REDRAW) {
    Sync16x16Selection();
    TileEditorContext ctx = hub_.context();
    RedrawEditor(ctx, kind_);
  } else if (id == CMD_REDRAW_LATER) {
    PostCommand(CMD_REDRAW);
  }
}

RenderTarget TileEditorWindow::backBuffer() {
  if (buffer_.isNull()) return {};
  // The pitch equals the width because a 32-bit row has no padding, and CreateBackBuffer keeps no
  // other size or format. The pointer holds only until buffer_ is replaced or freed.
  return {reinterpret_cast<uint32_t*>(buffer_.bits()), kSetViewSize, kSetViewSize};
}

// update() only schedules a paint; several calls before it are merged into one.
void TileEditorWindow::PresentSetView() { update(ToQRect(kSetViewRect)); }

void TileEditorWindow::PresentCell(const Rect& cell) { update(ToQRect(cell)); }

// Must cover what PaintExtras draws for the same kind; anything outside would keep its old pixels
// after DrawExtras.
QRect TileEditorWindow::ExtrasRect() const {
  switch (kind_) {
    case TileEditor::k8x8: return ToQRect(kEditAreaRect).united(ToQRect(kColourStripRect));
    case TileEditor::k16x16: return ToQRect(kPreview16x16Rect).united(ToQRect(kPreview8x8Of16x16Rect));
    case TileEditor::kBack: return ToQRect(kPreviewBackRect);
  }
  return {};
}

void TileEditorWindow::DrawExtras() { update(ExtrasRect()); }

void TileEditorWindow::SetPictureMaker(PictureMaker maker) { gPictureMaker = maker ? maker : MakePicture; }

void TileEditorWindow::CreateBackBuffer() {
  buffer_ = gPictureMaker();
  if (buffer_.isNull() || buffer_.size() != QSize(kSetViewSize, kSetViewSize) ||
      buffer_.format() != QImage::Format_RGB32) {
    buffer_ = QImage();
    // More paints can come before the queued call below runs; the flag keeps them from queuing
    // another.
    if (pictureFailed_) return;
    pictureFailed_ = true;
    // Close the editor and say so once the paint is over; showing it again retries.
    QPointer<TileEditorWindow> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
          if (!self) return;
          self->close();
          // The flag is cleared only after closing, so a later showing can try, and report, again.
          self->pictureFailed_ = false;
          ReportError(self->hub_.hooks().reporter(), OutOfMemory, "");
        },
        Qt::QueuedConnection);
    return;
  }
  // buffer_ must be in place before the set is rendered, since backBuffer() returns an empty
  // target while it is null.
  buffer_.fill(0);
  TileEditorContext ctx = hub_.context();
  RenderEditorSet(ctx, kind_);
}

void TileEditorWindow::paintEvent(QPaintEvent*) {
  if (buffer_.isNull()) {
    CreateBackBuffer();
    if (buffer_.isNull()) return;
  }
  // Brought up to date before the painter opens, because the previews below read the same
  // selection.
  Sync16x16Selection();
  if (!hub_.hooks().shared().room.RoomLoaded) return;
  QPainter painter(this);
  painter.drawImage(0, 0, buffer_);
  PaintExtras(painter);
}

void TileEditorWindow::PaintExtras(QPainter& painter) {
  const RoomData& room = hub_.hooks().shared().room;
  const TileEditorState& state = hub_.state();
  if (kind_ == TileEditor::k8x8) {
    if (!state.tile8x8.selected) return;
    // Pixel i lies at column i % 8, row i / 8: i = 10 is column 2, row 1. The mask with 15 keeps
    // the colour index between 0 and 15.
    for (int i = 0; i < 64; ++i)
      painter.fillRect(ToQRect(EditorSquareRect(kEditAreaRect, kEditSquare, {i % 8, i / 8})),
                       QColor::fromRgb(room.RowColours[state.tile8x8.pixels[static_cast<size_t>(i)] & 15]));
    for (int i = 0; i < 16; ++i)
      painter.fillRect(ToQRect(EditorSquareRect(kColourStripRect, kEditSquare, {i, 0})),
                       QColor::fromRgb(room.RowColours[static_cast<size_t>(i)]));
    // A cross on the current colour.
    painter.setPen(QColor(255, 255, 0));
    const Rect current = EditorSquareRect(kColourStripRect, kEditSquare, {state.colour & 15, 0});
    // Each step sets one point on either diagonal; the -1 is there because right is just outside
    // the square.
    for (int i = 0; i < kEditSquare; ++i) {
      painter.drawPoint(current.left + i, current.top + i);
      painter.drawPoint(current.right - 1 - i, current.top + i);
    }
  } else if (kind_ == TileEditor::k16x16) {
    const TileSelections& sel = room.selection;
    if (!sel.tile16x16Selected) return;
    // q runs left to right, then down: 0 and 1 are the top row, 2 and 3 the bottom, so q = 2 gives
    // column 0, row 1.
    for (int q = 0; q < 4; ++q) {
      const Rect quadrant = EditorSquareRect(kPreview16x16Rect, kPreviewQuadrant, {q & 1, q / 2});
      painter.drawImage(quadrant.left, quadrant.top, TileWordImage(room, sel.words16x16[static_cast<size_t>(q)]));
    }
    painter.drawImage(kPreview8x8Of16x16Rect.left, kPreview8x8Of16x16Rect.top,
                      TileWordImage(room, sel.words16x16[static_cast<size_t>(sel.quadrant16x16 & 3)]));
  } else if (state.back.selected) {
    painter.drawImage(kPreviewBackRect.left, kPreviewBackRect.top, TileWordImage(room, state.back.entry));
  }
}

void TileEditorWindow::Sync16x16Selection() {
  if (kind_ != TileEditor::k16x16) return;
  uint32_t serial = hub_.hooks().shared().room.selection.selectionSerial16x16;
  if (serial == seenSerial16x16_) return;
  // Stored before the call, so a nested sync finds nothing new and does not show the selection
  // again.
  seenSerial16x16_ = serial;
  TileEditorContext ctx = hub_.context();
  Show16x16Selection(ctx);
}

void TileEditorWindow::closeEvent(QCloseEvent* event) {
  // A drag is ended first, while the back buffer still exists. The next paint makes and renders a
  // new one.
  Release();
  FreeBackBuffer();
  event->accept();  // hidden, not destroyed: the main window owns the editor
}

void TileEditorWindow::keyPressEvent(QKeyEvent* event) {
  EditorKey key;
  switch (event->key()) {
    case Qt::Key_Up: key = EditorKey::Up; break;
    case Qt::Key_Down: key = EditorKey::Down; break;
    case Qt::Key_PageUp: key = EditorKey::PageUp; break;
    case Qt::Key_PageDown: key = EditorKey::PageDown; break;
    case Qt::Key_F1: key = EditorKey::F1; break;
    default: CommandWindow::keyPressEvent(event); return;
  }
  // Paging belongs to the 8x8 editor; in the others the keys stop here and are not passed on.
  if (kind_ != TileEditor::k8x8 && (key == EditorKey::PageUp || key == EditorKey::PageDown)) return;
  Sync16x16Selection();
  TileEditorContext ctx = hub_.context();
  EditorKeyDown(ctx, kind_, key);
}

void TileEditorWindow::mousePressEvent(QMouseEvent* event) {
  EditorMouse action;
  if (event->button() == Qt::LeftButton) action = EditorMouse::LeftDown;
  else if (event->button() == Qt::RightButton) action = EditorMouse::RightDown;
  else return;
  Sync16x16Selection();
  QPoint p = event->position().toPoint();
  TileEditorContext ctx = hub_.context();
  EditorMouseEvent(ctx, kind_, action, EditorClientPoint(p.x(), p.y()));
  // A selection made by this click counts as seen, so the next paint does not show it a second
  // time.
  seenSerial16x16_ = hub_.hooks().shared().room.selection.selectionSerial16x16;
}

void TileEditorWindow::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  if (confining_) {
    // The pointer stays inside the edit area while the button is held.
    QPoint inside(std::clamp(p.x(), confineArea_.left, confineArea_.right - 1),
                  std::clamp(p.y(), confineArea_.top, confineArea_.bottom - 1));
    // right and bottom are outside the area: with left 10 and right 74, x = 80 becomes 73. The
    // pointer is moved back, and the editor gets the corrected point as well.
    if (inside != p) {
      QCursor::setPos(mapToGlobal(inside));
      p = inside;
    }
  }
  TileEditorContext ctx = hub_.context();
  EditorMouseEvent(ctx, kind_, EditorMouse::Move, EditorClientPoint(p.x(), p.y()));
}

void TileEditorWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (kind_ != TileEditor::k8x8 || event->button() != Qt::LeftButton) return;
  TileEditorContext ctx = hub_.context();
  Editor8x8LeftUp(ctx);
}

void TileEditorWindow::focusOutEvent(QFocusEvent* event) {
  Release();  // a capture ends when the window loses the input
  CommandWindow::focusOutEvent(event);
}

// `area` must be at least one pixel wide and high, because std::clamp needs its lower bound not
// above the upper. Nothing moves until the next mouse move.
void TileEditorWindow::Confine(const Rect& area) {
  confining_ = true;
  confineArea_ = area;
}

void TileEditorWindow::Release() {
  // Read before confining_ is cleared, or a confinement alone would be missed. The drawing flag is
  // shared through the hub, so the kind check keeps another editor's loss of focus from ending an
  // 8x8 stroke.
  bool wasDrawing = confining_ || hub_.state().drawing;
  confining_ = false;
  if (kind_ == TileEditor::k8x8 && wasDrawing) {
    TileEditorContext ctx = hub_.context();
    Editor8x8CaptureEnded(ctx);
  }
}

void TileEditorWindow::resizeEvent(QResizeEvent* event) {
  int h = status_->sizeHint().height();
  // No layout manages these children, so each resize places them by hand; the sheet buttons depend
  // on the status bar's height.
  status_->setGeometry(0, height() - h, width(), h);
  PlaceSheetButtons();
  CommandWindow::resizeEvent(event);
}

}  // namespace varnel::ui
