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
#include "editing/object_access.h"
#include "gui/gui_fixtures.h"
#include "objects/object_records.h"
#include "ui/main_window.h"

using namespace varnel;
using namespace varnel::ui;

namespace {

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void Send(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, held, modifiers);
  QApplication::sendEvent(target, &e);
}

void Wheel(QWidget* target, QPoint p, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           QPoint pixels = {}) {
  QWheelEvent e(QPointF(p), QPointF(target->mapToGlobal(p)), pixels, angle, Qt::NoButton, modifiers,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
}

int TileAt(const RoomData& room, int rx, int ry) {
  const uint16_t block = room.map.ReadWord(MapEntryOffset(rx / 32, ry / 32));
  return room.map32.ReadWord(Map32EntryOffset(block, (ry % 32) / 16 * 2 + (rx % 32) / 16));
}

}  // namespace

class MapViewTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir;
  std::string rom;
  std::unique_ptr<MainWindow> w;
  RecordingReporter boxes;

  MapView* view() { return w->mapView(); }
  ViewState& state() { return w->shared().view; }
  RoomData& room() { return w->shared().room; }

  void AllOverlaysOn() {
    for (int id : {CMD_VIEW_EVENT_AREAS, CMD_VIEW_EVENT_TILES, CMD_VIEW_CHARACTER_START, CMD_VIEW_DIRECTION_TILES,
                   CMD_VIEW_EXIT_AREAS, CMD_VIEW_EXIT_TILES, CMD_VIEW_GRID, CMD_VIEW_SCREEN_START,
                   CMD_VIEW_SCROLL_LIMITS})
      w->SendCommand(id);
    state().pickedTile = {true, 96, 112};
  }
  // The picture as it is equals a full render; and the screen shows it at the zoom.
  void ExpectCurrent(const char* what) {
    const QImage shown = view()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY2(shown == view()->picture(), what);
    ExpectScreenShowsPicture(what);
  }
  void ExpectScreenShowsPicture(const char* what) {
    const QImage screen = view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& pic = view()->picture();
    for (int y = 0; y < screen.height(); y += 13)
      for (int x = 0; x < screen.width(); x += 11) {
        const QPoint p = view()->ViewPointAt(QPointF(x + 0.5, y + 0.5));
        if (p.x() >= pic.width() || p.y() >= pic.height() || p.x() / 32 + state().ScrollX >= 64 ||
            p.y() / 32 + state().ScrollY >= 64)
          continue;  // beyond the room
        QVERIFY2((screen.pixel(x, y) & 0xFFFFFF) == (pic.pixel(p) & 0xFFFFFF), what);
      }
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    const std::vector<uint8_t> image = demo::BuildDemoRom();
    rom = QFile::encodeName(dir.filePath("sample.smc")).toStdString();
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  }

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
  void cleanup() { w.reset(); }

  void everyWayOfMovingMatchesAFullRender() {
    AllOverlaysOn();
    QRandomGenerator random(16);
    QScrollBar* hbar = w->findChild<QScrollBar*>("MapScrollX");
    QScrollBar* vbar = w->findChild<QScrollBar*>("MapScrollY");
    QVERIFY(hbar && vbar);
    view()->PanTo(300, 200);
    for (int step = 0; step < 60; ++step) {
      const QPoint at(random.bounded(view()->width()), random.bounded(view()->height()));
      switch (random.bounded(7)) {
        case 0: QTest::keyClick(w.get(), Qt::Key(Qt::Key_Left + random.bounded(4))); break;
        case 1: Wheel(view(), at, QPoint(0, random.bounded(-360, 361))); break;
        case 2: Wheel(view(), at, QPoint(0, random.bounded(-240, 241)), Qt::ShiftModifier); break;
        case 3: {
          const QPoint to = at + QPoint(random.bounded(-150, 151), random.bounded(-150, 151));
          Send(view(), QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
          Send(view(), QEvent::MouseMove, (at + to) / 2, Qt::NoButton, Qt::MiddleButton);
          Send(view(), QEvent::MouseMove, to, Qt::NoButton, Qt::MiddleButton);
          Send(view(), QEvent::MouseButtonRelease, to, Qt::MiddleButton, Qt::NoButton);
          break;
        }
        case 4: hbar->setValue(random.bounded(hbar->maximum() + 1)); break;
        case 5: vbar->setValue(random.bounded(vbar->maximum() + 1)); break;
        case 6: Wheel(view(), at, QPoint(0, random.bounded(2) ? 120 : -120), Qt::ControlModifier); break;
      }
      Settle();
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
      const EntranceRecord e = EntranceRecord::Read(room(), ObjectRecord(room(), ObjectKind::Entrance, 0));
      view()->PanTo(e.characterStartX - 40, e.characterStartY - 40);
      // The character start's box in widget pixels: find its centre by converting back.
      const ScaleFactor f = view()->scale();
      auto widgetOf = [&](int rx, int ry) {
        return QPoint((rx - view()->originX()) * f.num / f.den, (ry - view()->originY()) * f.num / f.den);
      };
      const QPoint from = widgetOf(e.characterStartX + 8, e.characterStartY + 8);
      const std::vector<uint8_t> header = room().header.bytes;
      Send(view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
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
    view()->PanTo(100, 200);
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
      view()->PanTo(100, 200);
      QCOMPARE(QPoint(view()->originX(), view()->originY()), c.origin);
      Send(view(), QEvent::MouseMove, QPoint(41, 17), Qt::NoButton, Qt::NoButton);
      Send(view(), QEvent::MouseMove, QPoint(40, 17), Qt::NoButton, Qt::NoButton);
      QCOMPARE(w->statusLine()->text(0), QString(c.text));
      // A left click picks the tile under the pointer and frames it.
      const QStringList parts = QString(c.text).split(' ');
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
      const int dx = box.left < 1024 ? 32 : -32;
      view()->SetZoom(zoom);
      view()->PanTo(box.left - 40, box.top - 40);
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
    const struct {
      int w, h;
    } sizes[] = {{684, 500}, {100, 70}, {640, 480}, {97, 2017}, {2100, 900}, {1000, 1000}, {700, 64}};
    for (const auto& s : sizes)
      for (int zoom = 0; zoom < kZoomStepCount; ++zoom) {
        const QString what = QString("%1 x %2 at zoom step %3").arg(s.w).arg(s.h).arg(zoom);
        view()->SetZoom(zoom);
        view()->ResizeView(s.w, s.h);
        view()->PanTo(0, 0);
        for (int i = 0; i < 300; ++i) view()->ScrollView(ScrollDirection::Right);
        for (int i = 0; i < 300; ++i) view()->ScrollView(ScrollDirection::Down);
        const ScaleFactor f = view()->scale();
        const int shownW = (s.w * f.den + f.num - 1) / f.num, shownH = (s.h * f.den + f.num - 1) / f.num;
        // The client's last pixel shows the room's last, unless the whole room fits.
        QCOMPARE(view()->originX(), std::max(0, 2048 - shownW));
        QCOMPARE(view()->originY(), std::max(0, 2048 - shownH));
        if (shownW >= 2048 || shownH >= 2048) continue;
        const QPoint last = view()->ViewPointAt(QPointF(s.w - 1, s.h - 1));
        QVERIFY2(last.x() < state().ViewWidth && last.y() < state().ViewHeight, qPrintable(what));
        // Zoomed out, a screen pixel stands for den room pixels: the last one's include 2047.
        QCOMPARE(last.x() + 32 * state().ScrollX, 2048 - f.den);
        QCOMPARE(last.y() + 32 * state().ScrollY, 2048 - f.den);
        QVERIFY2(state().ScrollX + state().ViewWidth / 32 <= 64, qPrintable(what));
        QVERIFY2(state().ScrollY + state().ViewHeight / 32 <= 64, qPrintable(what));
      }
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
    w->menuItem(CMD_ZOOM_STEP_FIRST + 5)->trigger();  // choosing the shown step keeps its mark
    QVERIFY(w->menuItem(CMD_ZOOM_STEP_FIRST + 5)->isChecked());
    for (int i = 0; i < 8; ++i) QTest::keyClick(w.get(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(view()->zoom(), kZoomStepCount - 1);  // stops at the last step

    // Ctrl+wheel at a point: the room pixel under it stays under it.
    w->SendCommand(CMD_ZOOM_ACTUAL);
    view()->PanTo(600, 500);
    const QPoint at(200, 150);
    const QPoint before = view()->ViewPointAt(at);
    const QPoint roomBefore(before.x() + 32 * state().ScrollX, before.y() + 32 * state().ScrollY);
    Wheel(view(), at, QPoint(0, 120), Qt::ControlModifier);
    QCOMPARE(view()->zoom(), 3);
    const QPoint after = view()->ViewPointAt(at);
    QCOMPARE(QPoint(after.x() + 32 * state().ScrollX, after.y() + 32 * state().ScrollY), roomBefore);
    Wheel(view(), at, QPoint(0, -240), Qt::ControlModifier);
    QCOMPARE(view()->zoom(), 1);

    // Plain wheel pans down, Shift+wheel across, by pixels at the zoom.
    w->SendCommand(CMD_ZOOM_ACTUAL);
    view()->PanTo(600, 500);
    Wheel(view(), at, QPoint(0, -120));
    QCOMPARE(QPoint(view()->originX(), view()->originY()), QPoint(600, 564));
    Wheel(view(), at, QPoint(0, 60), Qt::ShiftModifier);
    QCOMPARE(QPoint(view()->originX(), view()->originY()), QPoint(568, 564));
    Wheel(view(), at, {}, Qt::NoModifier, QPoint(-5, -7));  // a touchpad's pixels
    QCOMPARE(QPoint(view()->originX(), view()->originY()), QPoint(573, 571));
    w->SendCommand(CMD_ZOOM_STEP_FIRST + 3);
    view()->PanTo(600, 500);
    Wheel(view(), at, QPoint(0, -120));
    QCOMPARE(view()->originY(), 532);  // 64 screen pixels are 32 room pixels at 2x
  }
};

QTEST_MAIN(MapViewTest)
#include "map_view_test.moc"
