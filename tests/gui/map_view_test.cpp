// The map view on the sample room: zoom, panning by pixels, the room's last column and row, and
// the rule that however the view got where it is (scroll steps, wheel, scroll bars, middle
// drags, zooms, object drags), the picture equals a full render with every overlay on.

#include <QFile>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "editing/map_brush.h"
#include "editing/map_paint.h"
#include "objects/object_kinds.h"
#include "editing/select16x16.h"
#include "ui/tile_palette.h"
#include <QDockWidget>
#include "gui/gui_fixtures.h"
#include "objects/object_records.h"
#include "editing/tile_sets.h"
#include "ui/main_window.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::Settle;
using varnel::ui::testing::Send;
using varnel::ui::testing::TileAt;

namespace {

// Sends one wheel event straight to the widget; sendEvent() delivers it before returning. Mouse
// notches go in angle, 120 units each, while pixels stays null unless a test plays a touchpad.
void Wheel(QWidget* target, QPoint p, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           QPoint pixels = {}) {
  QWheelEvent e(QPointF(p), QPointF(target->mapToGlobal(p)), pixels, angle, Qt::NoButton, modifiers,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
}

}  // namespace

// QtTest runs the private slots in the order declared, with init() before and cleanup() after each
// test, so every test starts on a new window with the ROM freshly opened. The helpers above the
// slots are plain methods, so that they don't run as tests. Most tests send input to the window or
// the view, let it settle, and compare the view's state and picture with values worked out here.
class MapViewTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  ViewState& state() { return w->shared().view; }

  // Meant for the fresh window of init(), once per test: each command is sent a single time, with
  // no look at whether its overlay is already on.
  void AllOverlaysOn() {
    for (int id : {CMD_VIEW_EVENT_AREAS, CMD_VIEW_EVENT_TILES, CMD_VIEW_CHARACTER_START, CMD_VIEW_DIRECTION_TILES,
                   CMD_VIEW_EXIT_AREAS, CMD_VIEW_EXIT_TILES, CMD_VIEW_GRID, CMD_VIEW_SCREEN_START,
                   CMD_VIEW_SCROLL_LIMITS})
      w->SendCommand(id);
    // The picked tile's frame has no command in the list, so it is written into the state. 96 and
    // 112 are multiples of 16, as the corner of a clicked tile would be.
    state().pickedTile = {true, 96, 112};
  }
  // The picture as it is equals a full render; and the screen shows it at the zoom.
  void ExpectCurrent(const char* what) {
    // The copy has to be taken before the redraw. It holds what the partial updates left on the
    // picture, and compared afterwards it would only be the full render against itself.
    const QImage shown = view()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY2(shown == view()->picture(), what);
    ExpectScreenShowsPicture(what);
  }
  // Checks that the widget draws the picture at the right place and scale, by asking the view
  // which picture pixel belongs under a screen pixel. A failed check leaves only this helper, so
  // the text in what is needed to tell which step it was.
  void ExpectScreenShowsPicture(const char* what) {
    const QImage screen = view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& pic = view()->picture();
    // A sample of the pixels keeps this quick enough to run after every step. 11 and 13 share no
    // factor with the scales 2, 3 and 4, so the samples fall on every part of an enlarged pixel:
    // at 4x, x = 0, 11, 22, 33 leave 0, 3, 2, 1.
    for (int y = 0; y < screen.height(); y += 13)
      for (int x = 0; x < screen.width(); x += 11) {
        // The half aims at the middle of the screen pixel, away from the edge between two picture
        // pixels. The result counts from the picture's corner, so the scroll, in blocks of 32
        // pixels, is added to find the room's end: with ScrollX 60, x = 130 is block 4 + 60 = 64,
        // the first one outside.
        const ViewPoint p = view()->ViewPointAt(QPointF(x + 0.5, y + 0.5));
        if (p.x >= pic.width() || p.y >= pic.height() || p.x / 32 + state().ScrollX >= 64 ||
            p.y / 32 + state().ScrollY >= 64)
          continue;  // beyond the room
        // The mask compares red, green and blue only and ignores the top byte.
        QVERIFY2((screen.pixel(x, y) & 0xFFFFFF) == (pic.pixel(p.x, p.y) & 0xFFFFFF), what);
      }
  }

 private slots:
  // Runs once before the first test. The tests share this ROM file, and none of them sends a
  // command to save.
  void initTestCase() {
    QVERIFY(WriteRom());
  }

  // The reporter is set before the ROM is opened, so that messages from opening it land in boxes
  // too. The window must be exposed before the tests rely on its size and drawing.
  void init() {
    boxes = {};
    w = std::make_unique<MainWindow>();
    w->SetReporter(&boxes);
    w->resize(700, 560);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->OpenRom(rom, 0);
    QVERIFY(room().RoomLoaded);
    Settle();
  }
  // Runs after a failed test as well. The window goes while boxes, which it was given a pointer
  // to, still exists.
  void cleanup() { w.reset(); }

  void everyWayOfMovingMatchesAFullRender() {
    AllOverlaysOn();
    // The fixed seed gives the same sequence on every run, so a failure named "step 37" can be
    // repeated.
    QRandomGenerator random(16);
    QScrollBar* hbar = w->findChild<QScrollBar*>("MapScrollX");
    QScrollBar* vbar = w->findChild<QScrollBar*>("MapScrollY");
    QVERIFY(hbar && vbar);
    // Starts away from the room's top left corner, so that the first steps can move either way on
    // both axes.
    view()->PanTo({300, 200});
    for (int step = 0; step < 60; ++step) {
      const QPoint at(random.bounded(view()->width()), random.bounded(view()->height()));
      switch (random.bounded(7)) {
        // Qt numbers the keys Left, Up, Right, Down in a row, so adding 0 to 3 reaches all four.
        case 0: QTest::keyClick(w.get(), Qt::Key(Qt::Key_Left + random.bounded(4))); break;
        // The upper bound of bounded() is left out, hence 361. The range is three notches either
        // way, mostly with fractions of a notch, so odd pixel distances are covered.
        case 1: Wheel(view(), at, QPoint(0, random.bounded(-360, 361))); break;
        case 2: Wheel(view(), at, QPoint(0, random.bounded(-240, 241)), Qt::ShiftModifier); break;
        case 3: {
          // The end may lie outside the widget, as it can when a real drag leaves the window with
          // the button held.
          const QPoint to = at + QPoint(random.bounded(-150, 151), random.bounded(-150, 151));
          Send(view(), QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
          // Two moves rather than one, so the second pan builds on the result of the first. A move
          // carries no button of its own, just the one held.
          Send(view(), QEvent::MouseMove, (at + to) / 2, Qt::NoButton, Qt::MiddleButton);
          Send(view(), QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
          Send(view(), QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
          break;
        }
        // The + 1 makes the maximum itself reachable, and keeps the bound above zero when there is
        // nothing to scroll.
        case 4: hbar->setValue(random.bounded(hbar->maximum() + 1)); break;
        case 5: vbar->setValue(random.bounded(vbar->maximum() + 1)); break;
        case 6: Wheel(view(), at, QPoint(0, random.bounded(2) ? 120 : -120), Qt::ControlModifier); break;
      }
      Settle();
      // The room is 64 blocks of 32 pixels each way, and the view must not reach past it,
      // whichever step was taken. The bars have to follow moves they did not start, in the same
      // room pixels as the origin.
      QVERIFY(state().ScrollX + state().ViewWidth / 32 <= 64 && state().ScrollY + state().ViewHeight / 32 <= 64);
      QCOMPARE(hbar->value(), view()->originX());
      QCOMPARE(vbar->value(), view()->originY());
      ExpectCurrent(qPrintable(QString("step %1").arg(step)));
    }
  }

  void objectDragsMatchAFullRenderAtEveryZoom() {
    AllOverlaysOn();
    for (int zoom : {kZoomOneToOne, 3, 1, 5}) {
      view()->SetZoom(zoom);
      // Read again for every zoom, because the drag of the pass before has moved the start.
      const EntranceRecord e = EntranceRecord::Read(room(), ObjectRecord(room(), ObjectKind::Entrance, 0));
      view()->PanTo({e.characterStartX - 40, e.characterStartY - 40});
      // The character start's box in widget pixels: find its centre by converting back.
      const ScaleFactor f = view()->scale();
      // Multiplies before dividing, so that scales below one keep their precision: 48 room pixels
      // from the origin give 48 * 1 / 2 = 24 at 1/2 and 48 * 2 / 1 = 96 at 2x.
      auto widgetOf = [&](int rx, int ry) {
        return QPoint((rx - view()->originX()) * f.num / f.den, (ry - view()->originY()) * f.num / f.den);
      };
      const QPoint from = widgetOf(e.characterStartX + 8, e.characterStartY + 8);
      const std::vector<uint8_t> header = room().header.bytes;
      Send(view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
      // Offsets in widget pixels from the press, not from the move before. The last one goes back
      // to the left, so the picture must also be restored where the object had just been.
      for (const QPoint& d : {QPoint(20, 0), QPoint(40, 30), QPoint(70, 55), QPoint(35, 90)}) {
        Send(view(), QEvent::MouseMove, from + d, Qt::NoButton, Qt::LeftButton);
        ExpectCurrent(qPrintable(QString("zoom %1, drag to %2,%3").arg(zoom).arg(d.x()).arg(d.y())));
      }
      Send(view(), QEvent::MouseButtonRelease, from + QPoint(35, 90), Qt::LeftButton, Qt::NoButton);
      QVERIFY(header != room().header.bytes);  // something moved
    }
  }

  void pointerTextAndHitsAtEveryZoom() {
    view()->ResizeView(640, 480);
    view()->PanTo({100, 200});
    // The text follows from the pointer at (40, 17). At 1/2 it is 100 + 40 * 2 = 180 and 200 + 17
    // * 2 = 234, in tile 180 / 16 = 11, 234 / 16 = 14. At 1/4 a height of 480 shows 1920 room
    // pixels, so the origin can go no lower than 2048 - 1920 = 128, and x stays 0 since 2560 is
    // wider than the room.
    const struct {
      int zoom;
      QPoint origin;  // where the view settles for a 640 x 480 client
      const char* text;
    } cases[] = {
        {0, {0, 128}, "X:10 Y:12 x:160 y:196"},      // 1/4: the whole room fits across
        {1, {100, 200}, "X:11 Y:14 x:180 y:234"},     // 1/2
        {2, {100, 200}, "X:8 Y:13 x:140 y:217"},      // 1:1
        {3, {100, 200}, "X:7 Y:13 x:120 y:208"},      // 2
        {4, {100, 200}, "X:7 Y:12 x:113 y:205"},      // 3
        {5, {100, 200}, "X:6 Y:12 x:110 y:204"},      // 4
    };
    for (const auto& c : cases) {
      view()->SetZoom(c.zoom);
      view()->ResizeView(640, 480);
      view()->PanTo({100, 200});
      QCOMPARE(QPoint(view()->originX(), view()->originY()), c.origin);
      // Coming from the neighbouring pixel makes the next move a real change of position, so the
      // text read belongs to this zoom.
      Send(view(), QEvent::MouseMove, QPoint(41, 17), Qt::NoButton, Qt::NoButton);
      Send(view(), QEvent::MouseMove, QPoint(40, 17), Qt::NoButton, Qt::NoButton);
      QCOMPARE(w->statusLine()->text(0), QString(c.text));
      // A left click picks the tile under the pointer and frames it.
      const QStringList parts = QString(c.text).split(' ');
      // Takes the room pixel from the expected text, "x:113" giving 113, so the click is checked
      // against the same numbers. The frame's corner is that pixel rounded down to a tile: 113 /
      // 16 * 16 = 112.
      const int rx = parts[2].mid(2).toInt(), ry = parts[3].mid(2).toInt();
      Send(view(), QEvent::MouseButtonPress, QPoint(40, 17), Qt::LeftButton, Qt::LeftButton);
      Send(view(), QEvent::MouseButtonRelease, QPoint(40, 17), Qt::LeftButton, Qt::NoButton);
      QCOMPARE(room().selection.selected16x16, TileAt(room(), rx, ry));
      QCOMPARE(QPoint(state().pickedTile.left, state().pickedTile.top), QPoint(rx / 16 * 16, ry / 16 * 16));
    }

    // Object hits follow the zoom too: dragging exit 0 by 32 room pixels, whatever that is on
    // the screen, moves it by 32.
    w->SendCommand(CMD_VIEW_EXIT_AREAS);
    const int exit = ObjectRecord(room(), ObjectKind::Exit, 0);
    for (int zoom = 0; zoom < kZoomStepCount; ++zoom) {
      const Rect box = ExitRecord::Read(room(), exit).Box();
      // Moves towards the middle of the room, so the exit isn't stopped by an edge however often
      // the loop drags it. 32 is a whole number of screen pixels at every scale, 8 at 1/4 and 96
      // at 3x.
      const int dx = box.left < 1024 ? 32 : -32;
      view()->SetZoom(zoom);
      view()->PanTo({box.left - 40, box.top - 40});
      const ScaleFactor f = view()->scale();
      const QPoint at(((box.left + box.right) / 2 - view()->originX()) * f.num / f.den,
                      ((box.top + box.bottom) / 2 - view()->originY()) * f.num / f.den);
      Send(view(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      Send(view(), QEvent::MouseMove, at + QPoint(dx * f.num / f.den, 0), Qt::NoButton, Qt::LeftButton);
      Send(view(), QEvent::MouseButtonRelease, at + QPoint(dx * f.num / f.den, 0), Qt::LeftButton, Qt::NoButton);
      QCOMPARE(int(ExitRecord::Read(room(), exit).x), box.left + dx);
    }
  }

  void lastColumnAndRowAreReachable() {
    // Clients smaller and larger than the room, very narrow or flat, and with sizes that don't
    // divide evenly by the scales.
    const struct {
      int w, h;
    } sizes[] = {{684, 500}, {100, 70}, {640, 480}, {97, 2017}, {2100, 900}, {1000, 1000}, {700, 64}};
    for (const auto& s : sizes)
      for (int zoom = 0; zoom < kZoomStepCount; ++zoom) {
        const QString what = QString("%1 x %2 at zoom step %3").arg(s.w).arg(s.h).arg(zoom);
        view()->SetZoom(zoom);
        view()->ResizeView(s.w, s.h);
        view()->PanTo({0, 0});
        // Far more steps than the room should need; those left over push against the edge and must
        // not carry the origin past it.
        for (int i = 0; i < 300; ++i) view()->ScrollView(ScrollDirection::Right);
        for (int i = 0; i < 300; ++i) view()->ScrollView(ScrollDirection::Down);
        const ScaleFactor f = view()->scale();
        // Rounds up, so a room pixel shown in part counts as shown: 100 screen pixels at 3x are
        // (100 + 2) / 3 = 34 room pixels, and the origin must end at 2048 - 34 = 2014.
        const int shownW = (s.w * f.den + f.num - 1) / f.num, shownH = (s.h * f.den + f.num - 1) / f.num;
        // The client's last pixel shows the room's last, unless the whole room fits.
        QCOMPARE(view()->originX(), std::max(0, 2048 - shownW));
        QCOMPARE(view()->originY(), std::max(0, 2048 - shownH));
        if (shownW >= 2048 || shownH >= 2048) continue;
        const ViewPoint last = view()->ViewPointAt(QPointF(s.w - 1, s.h - 1));
        QVERIFY2(last.x < state().ViewWidth && last.y < state().ViewHeight, qPrintable(what));
        // Zoomed out, a screen pixel stands for den room pixels: the last one's include 2047.
        QCOMPARE(last.x + 32 * state().ScrollX, 2048 - f.den);
        QCOMPARE(last.y + 32 * state().ScrollY, 2048 - f.den);
        QVERIFY2(state().ScrollX + state().ViewWidth / 32 <= 64, qPrintable(what));
        QVERIFY2(state().ScrollY + state().ViewHeight / 32 <= 64, qPrintable(what));
      }
  }

  void brushStrokesAndFillsPaintWhatTheyCrossAtEveryZoom() {
    AllOverlaysOn();
    // Raised before each stroke and each fill, so they paint 2 to 7 in turn. The same places are
    // painted at every zoom, and a repeated number could pass on what an earlier pass left there.
    int tile = 1;
    for (int zoom : {kZoomOneToOne, 3, 1}) {
      view()->SetZoom(zoom);
      view()->PanTo({512, 512});
      ++tile;
      Select16x16Tile(room(), selection(), tile);
      const ScaleFactor f = view()->scale();
      auto widgetOf = [&](int rx, int ry) {
        return QPoint((rx - view()->originX()) * f.num / f.den, (ry - view()->originY()) * f.num / f.den);
      };
      // A right drag over a diagonal: every tile between the two ends, edge to edge.
      const RoomTile from{34, 35}, to{40, 38};
      const QPoint a = widgetOf(from.tx * 16 + 8, from.ty * 16 + 8), b = widgetOf(to.tx * 16 + 8, to.ty * 16 + 8);
      // A map entry names a Map_32 entry, which holds the four 16x16 tiles of a block. Painting
      // one tile can touch both tables, so undo is checked on both.
      const std::vector<uint8_t> mapBefore = room().map.bytes, map32Before = room().map32.bytes;
      Send(view(), QEvent::MouseButtonPress, a, Qt::RightButton, Qt::RightButton);
      Send(view(), QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::RightButton);
      Send(view(), QEvent::MouseMove, b, Qt::NoButton, Qt::RightButton);
      Send(view(), QEvent::MouseButtonRelease, b, Qt::RightButton, Qt::NoButton);
      // The path is the two straight pieces between the pointer's positions.
      RoomTile mid;
      // The middle is found in widget pixels, as the event was, and not by averaging tiles. Here
      // it is room pixel (600, 592), tile (37, 37), although the rows 35 and 38 average 36.5.
      QVERIFY(RoomTileAt(state(), view()->ViewPointAt((a + b) / 2), mid));
      std::vector<RoomTile> path = TilesAlong(from, mid);
      for (RoomTile t : TilesAlong(mid, to)) path.push_back(t);
      for (RoomTile t : path)
        QVERIFY2(TileAt(room(), t.tx * 16, t.ty * 16) == tile, qPrintable(QString("zoom %1").arg(zoom)));
      ExpectCurrent("after a stroke");
      // The stroke is one step: one undo puts every tile back, and redo paints them again.
      QCOMPARE(w->shared().document.UndoName(), std::string("Paint 16x16 tiles"));
      const std::vector<uint8_t> mapAfter = room().map.bytes;
      QVERIFY(w->shared().document.Undo());
      QVERIFY(room().map.bytes == mapBefore && room().map32.bytes == map32Before);
      ExpectCurrent("after undoing a stroke");
      QVERIFY(w->shared().document.Redo());
      QVERIFY(room().map.bytes == mapAfter);

      // Shift+right drag: the rectangle, framed while dragging, filled at the release.
      ++tile;
      Select16x16Tile(room(), selection(), tile);
      const RoomTile c0{33, 40}, c1{37, 43};
      // Four pixels into the tiles instead of their centres: the frame has to snap outwards to
      // whole tiles, both corner tiles included, which makes 33 to 37 five columns and 40 to 43
      // four rows.
      const QPoint p0 = widgetOf(c0.tx * 16 + 4, c0.ty * 16 + 4), p1 = widgetOf(c1.tx * 16 + 4, c1.ty * 16 + 4);
      Send(view(), QEvent::MouseButtonPress, p0, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
      Send(view(), QEvent::MouseMove, p1, Qt::NoButton, Qt::RightButton, Qt::ShiftModifier);
      QVERIFY(state().fillPreview.shown);
      QCOMPARE(QRect(state().fillPreview.left, state().fillPreview.top,
                     state().fillPreview.right - state().fillPreview.left,
                     state().fillPreview.bottom - state().fillPreview.top),
               QRect(c0.tx * 16, c0.ty * 16, 5 * 16, 4 * 16));
      ExpectCurrent("while framing a fill");
      // The bottom left corner tile is on neither the earlier stroke nor the line from p0 to p1,
      // so it tells a fill from a stroke.
      QCOMPARE(TileAt(room(), c0.tx * 16, c1.ty * 16) == tile, false);  // nothing filled yet
      // No Shift is passed here, so the press decides that the drag is a fill, and letting go of
      // the key first doesn't change it.
      Send(view(), QEvent::MouseButtonRelease, p1, Qt::RightButton, Qt::NoButton);
      QVERIFY(!state().fillPreview.shown);
      for (int ty = c0.ty; ty <= c1.ty; ++ty)
        for (int tx = c0.tx; tx <= c1.tx; ++tx) QCOMPARE(TileAt(room(), tx * 16, ty * 16), tile);
      ExpectCurrent("after a fill");
      QCOMPARE(w->shared().document.UndoName(), std::string("Fill 16x16 tiles"));
      Settle();
      QCOMPARE(w->statusLine()->text(1), QString::asprintf("Fill 16x16 tile %X.", tile));
    }
    QVERIFY(boxes.boxes.empty());
  }

  void tileUsageTintsAndCountsTheCellsOfThePickedTile() {
    view()->PanTo({0, 0});
    // Pick the tile under view pixel (40, 40) by a left click.
    Send(view(), QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
    Send(view(), QEvent::MouseButtonRelease, QPoint(40, 40), Qt::LeftButton, Qt::NoButton);
    const int tile = room().selection.selected16x16;
    // The count over the map, cell by cell through Map and Map_32.
    int cells = 0;
    // Counts from the tables instead of asking the program: 64 x 64 blocks with four quarters
    // each, 16384 cells in all.
    for (int by = 0; by < 64; ++by)
      for (int bx = 0; bx < 64; ++bx)
        for (int q = 0; q < 4; ++q)
          cells += room().map32.ReadWord(Map32EntryOffset(room().map.ReadWord(MapEntryOffset(bx, by)), q)) == tile;
    QVERIFY(cells > 0);
    // Kept from before the tint, for finding the tinted cells below and for the check at the end
    // that nothing of the tint remains.
    const QImage plain = view()->picture().copy();
    QTest::keyClick(w.get(), Qt::Key_U);
    Settle();
    QVERIFY(w->menuItem(CMD_VIEW_TILE_USAGE)->isChecked());
    QCOMPARE(w->statusLine()->text(1), QString::asprintf("16x16 tile %X: %d cells", tile, cells));
    // Every cell of the picture showing the tile is tinted, no other.
    const QImage& tinted = view()->picture();
    for (int ty = 0; ty < tinted.height() / 16; ++ty)
      for (int tx = 0; tx < tinted.width() / 16; ++tx) {
        // The picture begins on a block of 32 pixels, so its 16-pixel cells line up with the
        // room's tiles and one pixel near a cell's middle is enough to see the tint.
        const int rx = tx * 16 + 32 * state().ScrollX, ry = ty * 16 + 32 * state().ScrollY;
        if (rx >= 2048 || ry >= 2048) continue;
        const bool uses = TileAt(room(), rx, ry) == tile;
        QCOMPARE(tinted.pixel(tx * 16 + 7, ty * 16 + 7) != plain.pixel(tx * 16 + 7, ty * 16 + 7), uses);
      }
    ExpectCurrent("with the usage tint");

    // With the 8x8 editor open, the cells whose 16x16 tile shows its tile count too.
    w->SendCommand(CMD_EDITOR_8X8);
    // The low ten bits of a Map16 word are the 8x8 tile's number. Taking it from the picked tile
    // makes sure that at least one 16x16 tile shows it.
    const int tile8 = room().map16.ReadWord(Map16EntryOffset(uint32_t(tile), 0)) & 0x3FF;
    // Written directly, so the click that follows is what makes the view count again with the new
    // number.
    selection().selected8x8 = tile8;
    Send(view(), QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
    Send(view(), QEvent::MouseButtonRelease, QPoint(40, 40), Qt::LeftButton, Qt::NoButton);
    Settle();
    int tiles16 = 0, cells8 = 0;
    std::vector<bool> shows(1024, false);
    for (int t = 0; t < 1024; ++t) {
      // A 16x16 tile showing the 8x8 tile in several quarters counts once, and so does each of its
      // cells in the room.
      for (int q = 0; q < 4; ++q) shows[t] = shows[t] || (room().map16.ReadWord(Map16EntryOffset(uint32_t(t), q)) & 0x3FF) == tile8;
      tiles16 += shows[t];
    }
    for (int ry = 0; ry < 2048; ry += 16)
      for (int rx = 0; rx < 2048; rx += 16) cells8 += shows[TileAt(room(), rx, ry) & 1023];
    QCOMPARE(w->statusLine()->text(1), QString::asprintf("16x16 tile %X: %d cells; 8x8 tile %X: %d cells, %d 16x16 tiles",
                                                         tile, cells, tile8, cells8, tiles16));
    // The same command and the same key again turn the editor and the tint off.
    w->SendCommand(CMD_EDITOR_8X8);
    QTest::keyClick(w.get(), Qt::Key_U);
    Settle();
    QVERIFY(!w->menuItem(CMD_VIEW_TILE_USAGE)->isChecked());
    QCOMPARE(view()->picture(), plain);
  }

  void tilePalettePicksTheTileToPaint() {
    QDockWidget* dock = w->tilePaletteDock();
    QVERIFY(dock->isHidden());  // the original window set at start
    w->SendCommand(CMD_VIEW_TILE_PALETTE);
    QVERIFY(!dock->isHidden());
    QVERIFY(w->menuItem(CMD_VIEW_TILE_PALETTE)->isChecked());
    TilePalette* palette = w->tilePalette();
    // Tile 0x23 sits in row 2, column 3, at every zoom.
    for (int zoom : {1, 2, 4}) {
      palette->SetZoom(zoom);
      // 0x23 is 35 = 2 * 16 + 3 with 16 tiles to a row. At zoom 2 the point is (106, 82), which
      // divided by 2 and then 16 gives column 3, row 2 again.
      const QPoint at((3 * 16 + 5) * zoom, (2 * 16 + 9) * zoom);
      QCOMPARE(palette->TileAt(at), 0x23);
      Send(palette, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
      QCOMPARE(room().selection.selected16x16, 0x23);
      QVERIFY(room().selection.tile16x16Selected);
      // Cleared so that the next zoom can't pass on the value this one picked.
      selection().selected16x16 = 0;
    }
    Settle();
    QCOMPARE(w->statusLine()->text(1), QString("Copy 16x16 tile 23."));
    // The palette shows the tiles as the 16x16 editor draws them.
    QImage set(256, 256, QImage::Format_RGB32);
    RenderTarget target{reinterpret_cast<uint32_t*>(set.bits()), 256, 256};
    RenderSet16x16(room(), 0, target);
    QCOMPARE(palette->tiles().copy(0, 0, 256, 256), set);
    // A right click on the map paints the palette's tile.
    palette->SetZoom(1);
    Send(palette, QEvent::MouseButtonPress, QPoint(7 * 16 + 1, 1), Qt::LeftButton, Qt::LeftButton);  // tile 7
    // With the origin at the room's corner and a scale of 1:1, widget pixel (100, 100) is also
    // room pixel (100, 100).
    view()->PanTo({0, 0});
    Send(view(), QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::RightButton);
    Send(view(), QEvent::MouseButtonRelease, QPoint(100, 100), Qt::RightButton, Qt::NoButton);
    QCOMPARE(TileAt(room(), 100, 100), 7);
    w->SendCommand(CMD_VIEW_TILE_PALETTE);
    QVERIFY(dock->isHidden());
  }

  void zoomKeysMenuAndWheelKeepThePointedRoomPixel() {
    QCOMPARE(view()->zoom(), kZoomOneToOne);
    QTest::keyClick(w.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(view()->zoom(), 3);
    QVERIFY(w->menuItem(CMD_ZOOM_STEP_FIRST + 3)->isChecked());
    QVERIFY(!w->menuItem(CMD_ZOOM_STEP_FIRST + 2)->isChecked());
    QTest::keyClick(w.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view()->zoom(), 1);
    QTest::keyClick(w.get(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view()->zoom(), kZoomOneToOne);
    w->menuItem(CMD_ZOOM_STEP_FIRST + 5)->trigger();
    QCOMPARE(view()->zoom(), 5);
    QVERIFY(w->menuItem(CMD_ZOOM_STEP_FIRST + 5)->isChecked());
    // Triggering a checked menu item would normally clear its mark, so the window has to set it
    // again even though the zoom doesn't change.
    w->menuItem(CMD_ZOOM_STEP_FIRST + 5)->trigger();  // choosing the shown step keeps its mark
    QVERIFY(w->menuItem(CMD_ZOOM_STEP_FIRST + 5)->isChecked());
    for (int i = 0; i < 8; ++i) QTest::keyClick(w.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(view()->zoom(), kZoomStepCount - 1);  // stops at the last step

    // Ctrl+wheel at a point: the room pixel under it stays under it.
    w->SendCommand(CMD_ZOOM_ACTUAL);
    view()->PanTo({600, 500});
    const QPoint at(200, 150);
    // At 1:1 this is room pixel (600 + 200, 500 + 150) = (800, 650). At 2x only half the distance
    // fits left of and above the pointer, so the origin has to move to (700, 575).
    const ViewPoint before = view()->ViewPointAt(at);
    const QPoint roomBefore(before.x + 32 * state().ScrollX, before.y + 32 * state().ScrollY);
    Wheel(view(), at, QPoint(0, 120), Qt::ControlModifier);
    QCOMPARE(view()->zoom(), 3);
    const ViewPoint after = view()->ViewPointAt(at);
    QCOMPARE(QPoint(after.x + 32 * state().ScrollX, after.y + 32 * state().ScrollY), roomBefore);
    Wheel(view(), at, QPoint(0, -240), Qt::ControlModifier);
    QCOMPARE(view()->zoom(), 1);

    // Plain wheel pans down, Shift+wheel across, by pixels at the zoom.
    w->SendCommand(CMD_ZOOM_ACTUAL);
    view()->PanTo({600, 500});
    // A notch is 64 screen pixels, and turning down moves the origin down: 500 + 64 = 564. The
    // half notch up with Shift goes 32 to the left, 600 - 32 = 568.
    Wheel(view(), at, QPoint(0, -120));
    QCOMPARE(QPoint(view()->originX(), view()->originY()), QPoint(600, 564));
    Wheel(view(), at, QPoint(0, 60), Qt::ShiftModifier);
    QCOMPARE(QPoint(view()->originX(), view()->originY()), QPoint(568, 564));
    // Pixel distances are used as they are, with the sign turned: 568 + 5 = 573 and 564 + 7 = 571.
    Wheel(view(), at, {}, Qt::NoModifier, QPoint(-5, -7));  // a touchpad's pixels
    QCOMPARE(QPoint(view()->originX(), view()->originY()), QPoint(573, 571));
    w->SendCommand(CMD_ZOOM_STEP_FIRST + 3);
    view()->PanTo({600, 500});
    Wheel(view(), at, QPoint(0, -120));
    QCOMPARE(view()->originY(), 532);  // 64 screen pixels are 32 room pixels at 2x
  }
};

QTEST_MAIN(MapViewTest)
#include "map_view_test.moc"
