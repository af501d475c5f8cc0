/*
 * Shows the room's 16x16 tiles from an image kept at one pixel per tile pixel. Refresh renders
 * that image and decides how many tiles to show, while a zoom changes only the widget's size and
 * the scale used in painting. Clicks and tool tips both turn a position into a tile through
 * TileAt. The selection is read from the shared room at each paint, so a click just calls the
 * callback and repaints. The dock around the palette follows its width through the after-zoom
 * callback.
 */
#include "ui/tile_palette.h"

#include <QDockWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "editing/tile_sets.h"
#include "render/tile_usage.h"

namespace varnel::ui {

namespace {
constexpr int kTilesPerRow = 16;
// The masks with kTileCount16 - 1 below work because this count is a power of two.
constexpr int kTileCount16 = kMap16Capacity / 8;  // 1024 Map_16 tiles
constexpr int kSetTiles = 256;                    // one 256 x 256 set of the 16x16 editor
}  // namespace

TilePalette::TilePalette(EditorShared& shared, std::function<void(int)> picked, QWidget* parent)
    : QWidget(parent), shared_(shared), picked_(std::move(picked)) {
  setObjectName("TilePalette");
  // The image has room for all 1024 tiles and keeps its size; shownTiles_ only limits how much of
  // it the widget shows.
  tiles_ = QImage(kTilesPerRow * 16, kTileCount16 / kTilesPerRow * 16, QImage::Format_RGB32);
  tiles_.fill(Qt::black);
  shownTiles_ = kTileCount16;
  setFixedSize(sizeHint());
}

QSize TilePalette::sizeHint() const {
  // Rounds up to whole rows: 17 tiles need 2 rows, which at zoom 2 makes a widget of 512 x 64
  // pixels.
  const int rows = (shownTiles_ + kTilesPerRow - 1) / kTilesPerRow;
  return QSize(tiles_.width(), rows * 16) * zoom_;
}

namespace {
// One past the last Map_16 record with a non-zero byte (an edit may fill one past the loaded
// length); at least 1.
int LastUsedTile(const RoomData& room) {
  // Searches from the end and stops at the first non-zero byte: if that is byte 43, it belongs to
  // tile 5 and the result is 6.
  const DataBlock& map16 = room.map16;
  for (int t = kTileCount16 - 1; t >= 0; --t)
    for (int b = 0; b < 8; ++b)
      if (map16.ReadByte(static_cast<uint32_t>(t * 8 + b)) != 0) return t + 1;
  return 1;
}
}  // namespace

void TilePalette::Refresh() {
  tiles_.fill(Qt::black);
  int shown = kTileCount16;
  if (shared_.room.RoomLoaded) {
    const TileSelections& sel = shared_.room.selection;
    // A selected tile past the last used one must stay in view: with tile 99 the last used and
    // tile 200 selected, 201 tiles are shown.
    shown = std::max(LastUsedTile(shared_.room), sel.tile16x16Selected ? (sel.selected16x16 & (kTileCount16 - 1)) + 1 : 1);
  }
  if (shown != shownTiles_) {
    shownTiles_ = shown;
    setFixedSize(sizeHint());
  }
  if (shared_.room.RoomLoaded) {
    // The 16x16 editor's sets, one under the other.
    for (int set = 0; set < kTileCount16 / kSetTiles; ++set) {
      RenderTarget target{reinterpret_cast<uint32_t*>(tiles_.scanLine(set * 256)),
                          static_cast<int>(tiles_.bytesPerLine() / 4), 256};
      RenderSet16x16(shared_.room, set, target);
    }
  }
  update();
}

void TilePalette::SetZoom(int zoom) {
  // Zooming past either end stays at 1 or 4. The callback must come after setFixedSize, because
  // the dock reads the palette's new width.
  zoom_ = std::clamp(zoom, 1, 4);
  setFixedSize(sizeHint());
  update();
  if (afterZoom_) afterZoom_();
}

QString TilePalette::TipOf(int tile) const {
  return QString::asprintf("16x16 tile %X: %d cells", static_cast<unsigned>(tile), CountMap16Use(shared_.room, tile).cells);
}

bool TilePalette::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const int tile = shared_.room.RoomLoaded ? TileAt(help->pos()) : -1;
    if (tile < 0) {
      QToolTip::hideText();
      event->ignore();
      return true;
    }
    // The tip stays while the pointer is over the same tile.
    const int side = 16 * zoom_;
    const QRect cell((tile % kTilesPerRow) * side, (tile / kTilesPerRow) * side, side, side);
    QToolTip::showText(help->globalPos(), TipOf(tile), this, cell);
    return true;
  }
  return QWidget::event(event);
}

int TilePalette::TileAt(QPoint p) const {
  const int side = 16 * zoom_;
  // The right edge is tested because a column past 15 would otherwise count as a tile of the next
  // row. At zoom 2 a tile is 32 pixels wide, so (70, 40) is column 2 of row 1: tile 18.
  if (p.x() < 0 || p.y() < 0 || p.x() >= kTilesPerRow * side) return -1;
  const int tile = p.y() / side * kTilesPerRow + p.x() / side;
  return tile < shownTiles_ ? tile : -1;
}

void TilePalette::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect shown = event->rect();
  // Both divisions round down, and the 2 extra pixels make up for it. At zoom 3, an exposed strip
  // of pixels 5 and 6 gives source pixels 1 and 2, drawn over 3 to 8; one extra would stop at 5.
  const QRect source(shown.left() / zoom_, shown.top() / zoom_, shown.width() / zoom_ + 2, shown.height() / zoom_ + 2);
  painter.drawImage(QRect(source.topLeft() * zoom_, source.size() * zoom_), tiles_, source);
  const int side = 16 * zoom_;
  const TileUsage& usage = shared_.view.tileUsage;
  if (usage.show && usage.tile8 >= 0 && shared_.room.RoomLoaded) {
    // The 16x16 tiles that show the 8x8 editor's tile.
    for (int t = 0; t < shownTiles_; ++t)
      if (Map16ShowsTile8(shared_.room, t, usage.tile8))
        painter.fillRect((t % kTilesPerRow) * side, (t / kTilesPerRow) * side, side, side, QColor(0, 112, 112, 110));
  }
  const TileSelections& sel = shared_.room.selection;
  if (sel.tile16x16Selected) {
    const int t = sel.selected16x16 & (kTileCount16 - 1);
    // A one-pixel pen draws a rectangle one pixel larger than its size, so side - 1 keeps the
    // frame inside the tile. The white and black lines together show on both dark and light tiles.
    const QRect frame((t % kTilesPerRow) * side, (t / kTilesPerRow) * side, side - 1, side - 1);
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));
  }
}

void TilePalette::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !shared_.room.RoomLoaded) return;
  const int tile = TileAt(event->position().toPoint());
  if (tile < 0) return;
  if (picked_) picked_(tile);
  update();
}

void TilePalette::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    event->ignore();  // the scroll area scrolls
    return;
  }
  event->accept();
  SetZoom(zoom_ + (event->angleDelta().y() > 0 ? 1 : -1));
}

int TilePaletteDockWidth(const TilePalette* palette) {
  // QScrollArea puts its widget inside a viewport, so the scroll area is the palette's
  // grandparent. Without one, the palette's own width is the answer.
  const auto* scroll = qobject_cast<const QScrollArea*>(palette->parentWidget() ? palette->parentWidget()->parentWidget()
                                                                                 : nullptr);
  if (!scroll) return palette->width();
  const int bar = scroll->verticalScrollBar()->sizeHint().width();
  return palette->width() + bar + 2 * scroll->frameWidth();
}

QDockWidget* MakeTilePaletteDock(TilePalette* palette, QWidget* parent) {
  auto* dock = new QDockWidget("Tile Palette", parent);
  dock->setObjectName("TilePaletteDock");
  auto* scroll = new QScrollArea(dock);
  scroll->setObjectName("TilePaletteScroll");
  scroll->setWidget(palette);
  scroll->setWidgetResizable(false);
  scroll->setFocusPolicy(Qt::NoFocus);
  // The 16 tiles fill the width; below the last row the panel shows its own colour, not black.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setBackgroundRole(QPalette::Window);
  // The first fit must follow setWidget, since the width function finds the scroll area through
  // the palette's parents.
  auto fit = [scroll, palette] { scroll->setFixedWidth(TilePaletteDockWidth(palette)); };
  palette->SetAfterZoom(fit);
  fit();
  dock->setWidget(scroll);
  dock->setFocusPolicy(Qt::NoFocus);
  dock->hide();
  return dock;
}

}  // namespace varnel::ui
