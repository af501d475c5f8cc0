/*
 * Turns mouse and clipboard actions on the map into a selection, a floating stamp and document
 * edits. Press() starts a selection drag or a stamping stroke, Move() extends it and Release()
 * ends it; a floating stamp takes precedence over starting a selection or a fill. The position of
 * the stamp is not stored but derived by stampRect() from the last known pointer tile, so code
 * that changes the stamp or pointer repaints the old rectangle before the change and the new one
 * after it. Two images cache its look: picture_ at room resolution and scaled_ at the current
 * zoom.
 */
#include "ui/stamp_tool.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

#include "room/text_format.h"
#include "ui/stamp_json.h"

namespace varnel::ui {

namespace {
constexpr double kStampOpacity = 0.6;
constexpr TileRect kWholeRoom{0, 0, kRoomTiles, kRoomTiles};

// A frame seen on any map: black under white dashes.
void DrawDashedFrame(QPainter& painter, const QRect& r) {
  // drawRect with a one pixel pen covers one pixel more than the rectangle's size each way; taking
  // one off keeps the frame of a 16 pixel cell within its 16 pixels.
  const QRect frame = r.adjusted(0, 0, -1, -1);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(frame);
  QPen dashes(Qt::white, 1, Qt::CustomDashLine);
  dashes.setDashPattern({4, 4});
  painter.setPen(dashes);
  painter.drawRect(frame);
}
}  // namespace

StampTool::StampTool(MapViewHooks& hooks, MapView& view) : hooks_(hooks), view_(view) {
  // The callback captures this, so the destructor has to remove it, and the document must still
  // exist then.
  listener_ = hooks_.shared().document.AddListener([this](const DocumentChange& change) {
    // Map and Map_32 edits leave the stamp's tiles as they were; GFX, Map_16 and the palette
    // change how they look.
    const PartSet mapOnly{DocumentPart::Map, DocumentPart::Map32};
    // The union equals mapOnly only when nothing outside Map and Map32 changed: {Map} returns
    // here, while Map together with the palette goes on to redraw.
    if (!floating_ || !change.ChangesContent() || (change.parts | mapOnly) == mapOnly) return;
    picture_ = StampImage(hooks_.shared().room, stamp_);
    // Paint() compares only the zoom, so a new picture at the same zoom would keep showing the old
    // one unless this is cleared.
    scaled_ = QImage();
    Repaint(stampRect());
  });
}

StampTool::~StampTool() { hooks_.shared().document.RemoveListener(listener_); }

QRect StampTool::WidgetRect(const TileRect& r) const {
  return view_.WidgetRectOf(RoomToView(hooks_.shared().view, PixelsOf(r)), false);
}

void StampTool::Repaint(const TileRect& r) {
  // One extra pixel on each side covers the edges of the frame.
  if (!r.Empty()) view_.update(WidgetRect(r).adjusted(-1, -1, 1, 1));
}

uint16_t StampTool::PickedTile() const {
  const TileSelections& sel = hooks_.shared().room.selection;
  // Only the low 16 bits form the tile: 0x10012 gives 0x0012.
  return sel.tile16x16Selected ? static_cast<uint16_t>(sel.selected16x16 & 0xFFFF) : 0;
}

// ---- the selection ----

void StampTool::Select(TileRect r) {
  r = ClipToRoom(r);
  // A drag within one cell gives the same rectangle again and so causes no repaint and no status
  // text.
  if (r == selection_) return;
  Repaint(selection_);
  selection_ = r;
  Repaint(selection_);
  // RoomChanged() also clears the selection when no room is loaded; then no text is posted.
  if (!hooks_.shared().room.RoomLoaded) return;
  hooks_.status().PostStatus(
      1, r.Empty() ? std::string() : Format("Selection X:%i Y:%i, %ix%i cells", r.x, r.y, r.width, r.height));
}

void StampTool::SelectAll() {
  if (hooks_.shared().room.RoomLoaded) Select(kWholeRoom);
}

bool StampTool::Escape() {
  // One Escape undoes one thing: with both present, the first drops the stamp and the second
  // clears the selection.
  if (floating_) {
    Drop();
    return true;
  }
  if (selection_.Empty()) return false;
  Select({});
  return true;
}

// ---- copy, cut, paste ----

bool StampTool::Copy() {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded || selection_.Empty()) return false;
  copied_ = CopyTiles(s.room, selection_);
  QGuiApplication::clipboard()->setMimeData(StampMimeData(s.room, copied_));
  hooks_.status().PostStatus(1, Format("Copy %ix%i cells.", copied_.width, copied_.height));
  return true;
}

bool StampTool::Cut() {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded || selection_.Empty()) return false;
  // An open stroke is committed first, so its step is complete before the cut edits the document.
  EndStroke();
  StampView shown;
  const Stamp cut = CutTiles(s.document, selection_, PickedTile(), shown);
  Show(shown);
  // An empty result leaves the last copy and the clipboard alone; what CutTiles had to say was
  // shown above.
  if (cut.Empty()) return false;
  copied_ = cut;
  QGuiApplication::clipboard()->setMimeData(StampMimeData(s.room, copied_));
  return true;
}

bool StampTool::Paste() {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  // Foreign text takes the same path as no text: StampFromText() refuses it and the message below
  // appears.
  std::optional<Stamp> stamp = data && data->hasText() ? StampFromText(data->text()) : std::nullopt;
  if (!stamp) {
    hooks_.status().PostStatus(1, "The clipboard holds no stamp.");
    return false;
  }
  Float(*stamp);
  const uint32_t here = s.room.source.map16Number;
  if (stamp->map16Number != here)
    hooks_.status().PostStatus(1, Format("Paste %ix%i cells of Map_16 %X into Map_16 %X: tile numbers only.",
                                         stamp->width, stamp->height, stamp->map16Number, here));
  else
    hooks_.status().PostStatus(1, Format("Paste %ix%i cells: right click stamps, Escape drops.", stamp->width,
                                         stamp->height));
  return true;
}

void StampTool::Float(const Stamp& stamp) {
  if (stamp.Empty()) return;
  // This must run while stamp_ still has its old size, which stampRect() uses. With nothing
  // floating the rectangle is empty and nothing is repainted.
  Repaint(stampRect());
  EndStroke();
  stamp_ = stamp;
  floating_ = true;
  picture_ = StampImage(hooks_.shared().room, stamp_);
  scaled_ = QImage();
  Repaint(stampRect());
}

void StampTool::Drop() {
  if (!floating_) return;
  EndStroke();
  // Repainted before floating_ is cleared, because afterwards stampRect() is empty and the old
  // picture would stay on screen.
  Repaint(stampRect());
  floating_ = false;
  picture_ = scaled_ = QImage();
}

Stamp StampTool::StampToSave() const {
  if (floating_) return stamp_;
  if (!copied_.Empty()) return copied_;
  return CopyTiles(hooks_.shared().room, selection_);
}

// A floating stamp is passed to Float() again to redraw its picture, as a copy because Float()
// assigns to stamp_.
void StampTool::RoomChanged() {
  EndStroke();
  selecting_ = false;
  Select({});
  // The stamp's picture is drawn with the tiles and colours of the room it is shown over.
  if (floating_) Float(Stamp(stamp_));
}

TileRect StampTool::stampRect() const {
  // Until the pointer has been over a room tile, a pasted stamp has no place and is not drawn.
  if (!floating_ || !pointerKnown_) return {};
  const RoomTile o = StampOrigin(stamp_, pointer_);
  return {o.tx, o.ty, stamp_.width, stamp_.height};
}

// ---- the mouse ----

void StampTool::PointerAt(RoomTile t) {
  if (pointerKnown_ && t == pointer_) return;
  const TileRect before = stampRect();
  pointer_ = t;
  // The tile is recorded even with no stamp floating, so a paste can appear at once without
  // waiting for a mouse move.
  pointerKnown_ = true;
  if (!floating_) return;
  Repaint(before);
  Repaint(stampRect());
}

void StampTool::EndStroke() {
  // Does nothing without an open stroke, so callers need not check first.
  if (!stroke_.open()) return;
  stroke_.End(hooks_.shared().document);
  hooks_.CaptureMouse(false);
}

void StampTool::Show(const StampView& shown) {
  if (shown.tableFull) hooks_.reporter().ShowBox(kMap32FullCaption, kMap32FullText, BoxIcon::Hand);
  if (!shown.status.empty()) hooks_.status().PostStatus(1, shown.status);
}

bool StampTool::Press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, ViewPoint p) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded || button == Qt::MiddleButton) return false;
  RoomTile t;
  const bool inRoom = RoomTileAt(s.view, p, t);
  if (inRoom) PointerAt(t);
  if (floating_) {
    if (button == Qt::LeftButton) {
      Drop();
      return true;
    }
    if (button == Qt::RightButton && inRoom) {
      StampView shown;
      // The mouse is captured only when the stroke really began; EndStroke() gives it back.
      if (stroke_.Press(s.document, stamp_, t, shown)) hooks_.CaptureMouse(true);
      Show(shown);
    }
    // A right press outside the room stamps nothing but is still claimed while the stamp floats.
    return true;
  }
  if (button == Qt::LeftButton && (modifiers & Qt::ShiftModifier)) {
    if (!inRoom) return true;
    selecting_ = true;
    // The anchor stays fixed for the whole drag; Move() spans the rectangle from it to the current
    // tile, in whichever direction.
    anchor_ = t;
    hooks_.CaptureMouse(true);
    Select(TileRectBetween(t, t));
    return true;
  }
  // With no 16x16 tile picked, this press is not claimed and nothing is filled.
  if (button == Qt::RightButton && (modifiers & Qt::ControlModifier) && s.room.selection.tile16x16Selected) {
    if (!inRoom) return true;
    StampView shown;
    FloodFillAt(s.document, t, PickedTile(), shown);
    Show(shown);
    return true;
  }
  return false;
}

bool StampTool::Move(Qt::MouseButtons held, ViewPoint p) {
  EditorShared& s = hooks_.shared();
  if (!s.room.RoomLoaded) return false;
  RoomTile t;
  const bool inRoom = RoomTileAt(s.view, p, t);
  if (inRoom) PointerAt(t);
  if (selecting_) {
    if (!(held & Qt::LeftButton)) {
      selecting_ = false;  // the release went elsewhere
      return false;
    }
    // Outside the room the last rectangle stays, and the drag goes on.
    if (inRoom) Select(TileRectBetween(anchor_, t));
    return true;
  }
  if (stroke_.open()) {
    // The button is no longer held, so its release was missed; the stroke is committed now instead
    // of continuing without a button.
    if (!(held & Qt::RightButton)) {
      EndStroke();
    } else if (inRoom) {
      StampView shown;
      stroke_.Move(s.document, t, shown);
      Show(shown);
    }
    return true;
  }
  return floating_;
}

bool StampTool::Release(Qt::MouseButton button, ViewPoint) {
  if (button == Qt::LeftButton && selecting_) {
    selecting_ = false;
    hooks_.CaptureMouse(false);
    return true;
  }
  if (button == Qt::RightButton && stroke_.open()) {
    EndStroke();
    return true;
  }
  return floating_ && button != Qt::MiddleButton;
}

void StampTool::Paint(QPainter& painter) {
  if (!hooks_.shared().room.RoomLoaded) return;
  if (floating_ && pointerKnown_ && !picture_.isNull()) {
    const QRect r = WidgetRect(stampRect());
    const ScaleFactor f = view_.scale();
    // Every other reason to rescale clears scaled_, so the zoom is the only key to compare.
    if (scaled_.isNull() || !(scaledFor_ == f)) {
      // Scaled once per zoom, with the stamp's translucency in its alpha channel, so that a move
      // only blends it.
      scaled_ = picture_.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
      QPainter alpha(&scaled_);
      // DestinationIn keeps the picture's colours and multiplies its alpha by the fill's: 255 *
      // 0.6 gives 153, so opaque pixels end at 153 of 255. The conversion above is needed because
      // RGB32 has no alpha channel.
      alpha.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      alpha.fillRect(scaled_.rect(), QColor(0, 0, 0, static_cast<int>(255 * kStampOpacity)));
      scaledFor_ = f;
    }
    painter.drawImage(r.topLeft(), scaled_);
    DrawDashedFrame(painter, r);
  }
  // Drawn last, so the selection's frame stays visible over a floating stamp.
  if (!selection_.Empty()) DrawDashedFrame(painter, WidgetRect(selection_));
}

}  // namespace varnel::ui
