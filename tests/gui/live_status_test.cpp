// What the main window tells while a user works, on rooms of the sample ROM: the status bar
// after loads, scrolling, zooming and undo; a file refused before it is read; the tile palette's
// size, tips and frame; the exit kinds of the 16x16 attribute dialog at small and large fonts.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "render/tile_usage.h"
#include "ui/attribute_dialogs.h"
#include "ui/main_window.h"
#include "ui/tile_palette.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::Send;
using varnel::ui::testing::Settle;
using varnel::ui::testing::TileAt;

class LiveStatusTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  QString Status(int part) const { return w->statusLine()->text(part); }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }
  void init() {
    QVERIFY(MakeWindow());
    QVERIFY(w->OpenRom(rom, 2));
    QVERIFY(room().RoomLoaded);
  }
  void cleanup() { w.reset(); }

  void pointerTextFollowsTheViewUnderAStillPointer() {
    const QPoint at(100, 90);
    // What a fresh mouse move at the same spot would say.
    auto moved = [&] {
      Send(view(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
      return Status(0);
    };
    auto wheel = [&](Qt::KeyboardModifiers mods) {
      QWheelEvent e(QPointF(at), QPointF(view()->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton, mods,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(view(), &e);
    };
    const struct { const char* what; std::function<void()> act; } cases[] = {
        {"wheel", [&] { wheel(Qt::NoModifier); }},
        {"shift+wheel", [&] { wheel(Qt::ShiftModifier); }},
        {"arrow key", [&] { QTest::keyClick(w.get(), Qt::Key_Down); }},
        {"scroll bar", [&] { w->findChild<QScrollBar*>("MapScrollX")->setValue(700); }},
        {"middle drag", [&] {
           Send(view(), QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
           Send(view(), QEvent::MouseMove, at + QPoint(-40, -30), Qt::NoButton, Qt::MiddleButton);
           Send(view(), QEvent::MouseButtonRelease, at + QPoint(-40, -30), Qt::MiddleButton, Qt::NoButton);
           Send(view(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
         }},
        // Ctrl+wheel zooms around the pointer, which then stays on its room pixel; the keys zoom
        // around the view's centre.
        {"zoom key", [&] { QTest::keyClick(w.get(), Qt::Key_Equal, Qt::ControlModifier); }},
    };
    for (const auto& c : cases) {
      view()->PanTo({600, 600});
      const QString before = moved();
      c.act();
      const QString after = Status(0);
      QVERIFY2(after != before, c.what);
      QCOMPARE(after, moved());
    }
    // A pointer that left the view is not followed.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(), &leave);
    const QString left = Status(0);
    QTest::keyClick(w.get(), Qt::Key_Down);
    QCOMPARE(Status(0), left);
  }

  void usageCountFollowsUndoAndRedoInTheCopyTextsForm() {
    view()->PanTo({0, 0});
    QTest::keyClick(w.get(), Qt::Key_U);
    Settle();
    Send(view(), QEvent::MouseButtonPress, QPoint(8, 8), Qt::LeftButton, Qt::LeftButton);
    Send(view(), QEvent::MouseButtonRelease, QPoint(8, 8), Qt::LeftButton, Qt::NoButton);
    Settle();
    const int tile = room().selection.selected16x16;
    const int cells = CountMap16Use(room(), tile).cells;
    const QString counted = QString::asprintf("16x16 tile %X: %d cells", tile, cells);
    QCOMPARE(Status(1), counted);
    // Paint it over a cell that shows another tile: one cell more, one less after the undo.
    QPoint cell;  // room pixels
    for (int y = 8; y < 2048 && cell.isNull(); y += 16)
      for (int x = 8; x < 2048 && cell.isNull(); x += 16)
        if (TileAt(room(), x, y) != tile) cell = QPoint(x, y);
    QVERIFY(!cell.isNull());
    view()->PanTo({cell.x() - 40, cell.y() - 40});
    const QPoint target = cell - QPoint(view()->originX(), view()->originY());
    Send(view(), QEvent::MouseButtonPress, target, Qt::RightButton, Qt::RightButton);
    Send(view(), QEvent::MouseButtonRelease, target, Qt::RightButton, Qt::NoButton);
    Settle();
    QCOMPARE(CountMap16Use(room(), tile).cells, cells + 1);
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Status(1), counted);
    QTest::keyClick(w.get(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(Status(1), QString::asprintf("16x16 tile %X: %d cells", tile, cells + 1));
  }

  void aRefusedFileKeepsTheRoomAndItsHistory() {
    doc().BeginEdit("Paint");
    doc().edited().map.WriteWord(0, room().map.ReadWord(0) ^ 1);
    doc().CommitEdit();
    const QString title = w->windowTitle();
    QVERIFY(title.endsWith(" *"));
    const std::string small = Path("small.smc");
    std::ofstream(small, std::ios::binary).write("tiny", 4);
    QDir(dir.path()).mkdir("folder.smc");
    QDir(dir.path()).mkdir("folder.vnm");
    const struct { std::string path; bool map; const char* caption; } cases[] = {
        {small, false, "Not a ROM image of the game:"},
        {Path("folder.smc"), false, "Couldn't open file: "},
        {Path("gone.smc"), false, "Couldn't open file: "},
        {Path("folder.vnm"), true, "Couldn't open file: "},
        {Path("gone.vnm"), true, "Couldn't open file: "},
    };
    for (const auto& c : cases) {
      boxes = {};
      chooser.unsavedAnswers = {UnsavedAnswer::Discard};
      QVERIFY(c.map ? w->OpenMap(c.path) : w->OpenRom(c.path, 5));
      QCOMPARE(int(boxes.boxes.size()), 1);
      QCOMPARE(boxes.boxes[0].caption, std::string(c.caption));
      QVERIFY(room().RoomLoaded);
      QCOMPARE(room().source.roomNumber, 2u);
      QVERIFY(doc().CanUndo());
      QCOMPARE(w->windowTitle(), title);
      QCOMPARE(doc().path(), rom);
      QCOMPARE(w->shared().currentFileName, rom);
      QVERIFY(w->menuItem(CMD_SAVE)->isEnabled());
      QCOMPARE(Status(0), QString(""));  // no "Failed..."
      QCOMPARE(Status(1), QString(""));  // and no load text naming the refused file
    }
    // The undo still works on the kept room.
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!doc().modified());

    // A map that opens clears the last ROM load's text too.
    chooser.files = {Path("kept.vnm")};
    w->SendCommand(CMD_SAVE_MAP_AS);
    Settle();
    w->statusLine()->SetStatus(1, "Decompressing sample.smc...");
    QVERIFY(w->OpenMap(Path("kept.vnm")));
    QCOMPARE(Status(1), QString(""));
  }

  void tilePaletteFitsItsTilesAndTellsTheirUse() {
    w->SendCommand(CMD_VIEW_TILE_PALETTE);
    Settle();
    QDockWidget* dock = w->tilePaletteDock();
    TilePalette* palette = w->tilePalette();
    auto* scroll = qobject_cast<QScrollArea*>(dock->widget());
    QVERIFY(scroll);
    const int shown = palette->shownTiles();
    QVERIFY(shown > 16 && shown < 1024);  // the sample room's tiles end well before the table does
    // The last tile shown holds something; the palette stops at its row.
    bool holds = false;
    for (int b = 0; b < 8; ++b) holds = holds || room().map16.ReadByte(uint32_t((shown - 1) * 8 + b)) != 0;
    QVERIFY(holds);
    for (int zoom : {1, 2, 3}) {
      palette->SetZoom(zoom);
      Settle();
      QCOMPARE(palette->width(), 16 * 16 * zoom);
      QCOMPARE(palette->height(), (shown + 15) / 16 * 16 * zoom);
      QCOMPARE(scroll->width(), palette->width() + scroll->verticalScrollBar()->sizeHint().width() + 2 * scroll->frameWidth());
      QCOMPARE(palette->TileAt(QPoint(1, palette->height() + 1)), -1);
    }
    // Below the last row the panel shows its own colour, never black.
    palette->SetZoom(1);
    dock->resize(dock->width(), palette->height() + 200);
    Settle();
    const QImage area = scroll->viewport()->grab().toImage();
    QVERIFY(area.height() > palette->height() + 20);
    QCOMPARE(area.pixelColor(5, palette->height() + 10), scroll->viewport()->palette().color(QPalette::Window));

    // The tip names the tile as the copy texts do and counts its cells.
    const int tile = 0x12;
    const QPoint at((tile % 16) * 16 + 4, (tile / 16) * 16 + 4);
    QHelpEvent help(QEvent::ToolTip, at, palette->mapToGlobal(at));
    QApplication::sendEvent(palette, &help);
    QCOMPARE(QToolTip::text(), QString::asprintf("16x16 tile 12: %d cells", CountMap16Use(room(), tile).cells));
    QToolTip::hideText();

    // The picked tile is framed; the others are drawn as they are.
    Send(palette, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(room().selection.selected16x16, tile);
    const QImage drawn = palette->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto edgeDiffers = [&](int t) {
      int differ = 0;
      for (int i = 0; i < 16; ++i) {
        const int x = (t % 16) * 16 + i, y = (t / 16) * 16;
        differ += drawn.pixel(x, y) != palette->tiles().pixel(x, y);
      }
      return differ;
    };
    QVERIFY(edgeDiffers(tile) > 4);
    QCOMPARE(edgeDiffers(tile + 1), 0);
  }

  void exitKindsAllShowAtNineAndFourteenPoints() {
    const QFont original = QApplication::font();
    for (int points : {9, 14}) {
      QFont font = original;
      font.setPointSize(points);
      QApplication::setFont(font);
      Attributes16x16Dialog d(w.get(), {0x00, 0xF1, 0x00, 0x00});
      d.show();
      QVERIFY(QTest::qWaitForWindowExposed(&d));
      QComboBox* kinds = d.exitKind;
      QCOMPARE(kinds->count(), 16);
      QCOMPARE(kinds->currentIndex(), 15);
      // The drop-down sits in its group, clear of the bits beside it, wide enough for every kind.
      QVERIFY(d.findChild<QWidget*>("exitGroup")->geometry().contains(kinds->geometry()));
      QVERIFY(!kinds->geometry().intersects(d.rightBits[0]->geometry()));
      for (int i = 0; i < kinds->count(); ++i)
        QVERIFY(kinds->fontMetrics().horizontalAdvance(kinds->itemText(i)) < kinds->width() - 16);
      kinds->showPopup();
      QAbstractItemView* list = kinds->view();
      QTRY_VERIFY(list->isVisible());
      QVERIFY2(!list->verticalScrollBar()->isVisible(), qPrintable(QString::number(points)));
      for (int i = 0; i < kinds->count(); ++i) {
        const QRect row = list->visualRect(list->model()->index(i, 0));
        const QString where = QString("%1 pt, row %2").arg(points).arg(i);
        QVERIFY2(row.top() >= 0 && row.bottom() < list->viewport()->height(), qPrintable(where));
        QVERIFY2(list->fontMetrics().horizontalAdvance(kinds->itemText(i)) < list->viewport()->width(), qPrintable(where));
      }
      kinds->hidePopup();
      d.reject();
    }
    QApplication::setFont(original);
  }
};

QTEST_MAIN(LiveStatusTest)
#include "live_status_test.moc"
