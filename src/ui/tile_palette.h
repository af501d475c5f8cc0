#pragma once
// The tile palette: the room's Map_16 tiles by number, 16 per row, in a dockable panel. A click
// picks the tile to paint, as a left click on the map does; Ctrl+wheel (or the panel's own
// zoom) shows the tiles larger. The picked tile is framed; with the tile-usage view on, the tiles
// that show the 8x8 editor's tile are tinted. A tile's tool tip gives its number and how many
// cells of the map show it.

#include <QImage>
#include <QWidget>
#include <functional>

#include "ui/editor_shared.h"

class QDockWidget;

namespace varnel::ui {

class TilePalette : public QWidget {
 public:
  TilePalette(EditorShared& shared, std::function<void(int)> picked, QWidget* parent);
  // Draws every tile again from the room (after a load or a tile edit).
  void Refresh();
  // Screen pixels per tile pixel: 1 to 4.
  void SetZoom(int zoom);
  int zoom() const { return zoom_; }
  // Tiles shown: up to the last Map_16 record that holds anything (and the picked tile), in whole
  // rows of 16; the empty records after it would only show as black.
  int shownTiles() const { return shownTiles_; }
  // The Map_16 number under a widget position, or -1.
  int TileAt(QPoint position) const;
  // "16x16 tile 94: 12 cells", the tool tip of a tile.
  QString TipOf(int tile) const;
  // Runs after every zoom change (the dock follows the palette's width).
  void SetAfterZoom(std::function<void()> after) { afterZoom_ = std::move(after); }
  const QImage& tiles() const { return tiles_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  std::function<void()> afterZoom_;
  EditorShared& shared_;
  std::function<void(int)> picked_;
  QImage tiles_;  // 256 x 1024: tile t at ((t % 16) x 16, (t / 16) x 16)
  int zoom_ = 2;
  int shownTiles_;
};

// The dock that holds a palette in a scroll area; hidden at start. The dock is as wide as the
// palette's 16 tiles and the scroll bar beside them, at every zoom of the palette.
QDockWidget* MakeTilePaletteDock(TilePalette* palette, QWidget* parent);
// The width of a palette's dock content: the tiles, the vertical scroll bar and the frame.
int TilePaletteDockWidth(const TilePalette* palette);

}  // namespace varnel::ui
