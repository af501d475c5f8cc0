// A user's editing session in the real main window on the sample ROM: pick a tile and paint it
// elsewhere, drag an exit and an event, change an entrance in its dialog, add a chest, save to a
// map definition and open it again with everything in place. After every edit the picture the
// window shows must be what a full render gives.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <fstream>

#include "demo/demo_rom.h"
#include "objects/object_kinds.h"
#include "gui/gui_fixtures.h"
#include "objects/object_records.h"
#include "ui/main_window.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::WhenModal;
using varnel::ui::testing::Send;
using varnel::ui::testing::TileAt;

namespace {

}  // namespace

class MouseEndToEndTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:

  // Scrolls so that room pixel (rx, ry) is well inside the view; returns its client position.
  QPoint Reveal(int rx, int ry) {
    ViewState& v = w->shared().view;
    v.ScrollX = std::clamp(rx / 32 - 3, 0, 64 - v.ViewWidth / 32);
    v.ScrollY = std::clamp(ry / 32 - 3, 0, 64 - v.ViewHeight / 32);
    w->SendCommand(CMD_REDRAW);
    return {rx - 32 * v.ScrollX, ry - 32 * v.ScrollY};
  }
  void LeftDrag(QPoint from, QPoint to) {
    Send(view(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(view(), QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Send(view(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Send(view(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  void RightClick(QPoint p) {
    Send(view(), QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    Send(view(), QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  }
  // What the window shows after the partial refreshes equals a full render.
  void ExpectPictureCurrent() {
    const QImage shown = view()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY(shown == view()->picture());
  }
  void Toggle(int id) { w->SendCommand(id); }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    const std::vector<uint8_t> image = demo::BuildDemoRom();
    QVERIFY(!image.empty());
    rom = Path("sample.smc");
    std::ofstream(rom, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  }

  void editSaveAndReopen() {
    QVERIFY(ShowWindow());
    w->OpenRom(rom, 0);
    QVERIFY(room().RoomLoaded);
    QVERIFY(boxes.boxes.empty());
    QVERIFY(ObjectCount(room(), ObjectKind::Entrance) > 0);
    QVERIFY(ObjectCount(room(), ObjectKind::Exit) > 0);
    QVERIFY(ObjectCount(room(), ObjectKind::Event) > 0);

    // Pick the tile under the first character start, paint it a few tiles to the right where the
    // map shows another one.
    EntranceRecord entrance = EntranceRecord::Read(room(), ObjectRecord(room(), ObjectKind::Entrance, 0));
    const int px = entrance.characterStartX + 4, py = entrance.characterStartY + 4;
    const int picked = TileAt(room(), px, py);
    int tx = -1;
    for (int dx = 16; dx <= 64 && tx < 0; dx += 16)
      if (px + dx < 2048 && TileAt(room(), px + dx, py) != picked) tx = px + dx;
    if (tx < 0)
      for (int dx = 16; dx <= 64 && tx < 0; dx += 16)
        if (px - dx >= 0 && TileAt(room(), px - dx, py) != picked) tx = px - dx;
    QVERIFY2(tx >= 0, "no other tile near the first entrance");
    const QPoint pick = Reveal(px, py);
    Send(view(), QEvent::MouseButtonPress, pick, Qt::LeftButton, Qt::LeftButton);
    Send(view(), QEvent::MouseButtonRelease, pick, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(room().selection.selected16x16, picked);
    Settle();
    QCOMPARE(w->statusLine()->text(1), QString::asprintf("Copy 16x16 tile %X.", picked));
    RightClick(pick + QPoint(tx - px, 0));
    QCOMPARE(TileAt(room(), tx, py), picked);
    Settle();
    QCOMPARE(w->statusLine()->text(1), QString::asprintf("Paste 16x16 tile %X.", picked));
    ExpectPictureCurrent();

    // Drag exit 0 by two tiles, away from the room's edges.
    Toggle(CMD_VIEW_EXIT_AREAS);
    const Rect exitBox = ExitRecord::Read(room(), ObjectRecord(room(), ObjectKind::Exit, 0)).Box();
    const int dx = exitBox.right + 32 <= 2048 ? 32 : -32, dy = exitBox.bottom + 32 <= 2048 ? 32 : -32;
    QPoint grab = Reveal(exitBox.left + 5, exitBox.top + 5);
    LeftDrag(grab, grab + QPoint(dx, dy));
    const Rect movedExit = ExitRecord::Read(room(), ObjectRecord(room(), ObjectKind::Exit, 0)).Box();
    QCOMPARE(movedExit, (Rect{exitBox.left + dx, exitBox.top + dy, exitBox.right + dx, exitBox.bottom + dy}));
    QCOMPARE(view()->cursor().shape(), Qt::ArrowCursor);  // the release ended the drag
    ExpectPictureCurrent();
    Toggle(CMD_VIEW_EXIT_AREAS);

    // Make event 0 taller by its bottom edge.
    Toggle(CMD_VIEW_EVENT_AREAS);
    const Rect eventBox = EventRecord::Read(room(), ObjectRecord(room(), ObjectKind::Event, 0)).Box();
    const int grow = eventBox.bottom + 32 <= 2048 ? 32 : -16;
    grab = Reveal(eventBox.left + 5, eventBox.bottom - 2);
    LeftDrag(grab, grab + QPoint(0, grow));
    const Rect tallerEvent = EventRecord::Read(room(), ObjectRecord(room(), ObjectKind::Event, 0)).Box();
    QCOMPARE(tallerEvent, (Rect{eventBox.left, eventBox.top, eventBox.right, eventBox.bottom + grow}));
    ExpectPictureCurrent();
    Toggle(CMD_VIEW_EVENT_AREAS);

    // Right-click the first character start and move it in the dialog.
    Toggle(CMD_VIEW_CHARACTER_START);
    const int newX = entrance.characterStartX >= 1024 ? entrance.characterStartX - 64 : entrance.characterStartX + 64;
    bool dialogSeen = false;
    WhenModal([&](QWidget* d) {
      dialogSeen = d->objectName() == "CHARACTER_START_DIALOG";
      d->findChild<QLineEdit*>("edit150")->setText(QString::number(newX + 7));  // snapped down to 16
      d->findChild<QPushButton*>("button1")->click();
    });
    RightClick(Reveal(entrance.characterStartX + 8, entrance.characterStartY + 8));
    QVERIFY(dialogSeen);
    entrance = EntranceRecord::Read(room(), ObjectRecord(room(), ObjectKind::Entrance, 0));
    QCOMPARE(int(entrance.characterStartX), newX);
    ExpectPictureCurrent();
    Toggle(CMD_VIEW_CHARACTER_START);

    // Add a chest and place it in its dialog.
    const int chests = ObjectCount(room(), ObjectKind::Chest);
    WhenModal([](QWidget* d) {
      d->findChild<QLineEdit*>("edit191")->setText("1000");
      d->findChild<QLineEdit*>("edit192")->setText("1500");
      d->findChild<QPushButton*>("button1")->click();
    });
    w->SendCommand(CMD_ADD_CHEST);
    QCOMPARE(ObjectCount(room(), ObjectKind::Chest), chests + 1);
    ChestRecord chest = ChestRecord::Read(room(), ObjectRecord(room(), ObjectKind::Chest, chests));
    QCOMPARE(chest.Box(), (Rect{992, 1488, 1008, 1504}));

    // Save to map, open another room, then the saved map again.
    chooser.files = {Path("edited.vnm")};
    w->SendCommand(CMD_SAVE_MAP);
    QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to file"));
    w->OpenRom(rom, 1);
    QCOMPARE(room().source.roomNumber, 1u);
    chooser.files = {Path("edited.vnm")};
    w->SendCommand(CMD_OPEN_MAP);
    QVERIFY(room().RoomLoaded);
    QCOMPARE(room().source.roomNumber, 0u);
    QCOMPARE(TileAt(room(), tx, py), picked);
    QCOMPARE(ExitRecord::Read(room(), ObjectRecord(room(), ObjectKind::Exit, 0)).Box(), movedExit);
    QCOMPARE(EventRecord::Read(room(), ObjectRecord(room(), ObjectKind::Event, 0)).Box(), tallerEvent);
    QCOMPARE(int(EntranceRecord::Read(room(), ObjectRecord(room(), ObjectKind::Entrance, 0)).characterStartX), newX);
    QCOMPARE(ObjectCount(room(), ObjectKind::Chest), chests + 1);
    QCOMPARE(ChestRecord::Read(room(), ObjectRecord(room(), ObjectKind::Chest, chests)).Box(), chest.Box());
    w.reset();
  }

 private:
  static void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
};

QTEST_MAIN(MouseEndToEndTest)
#include "mouse_end_to_end_test.moc"
