// The world in the real main window on the sample ROM: the "Rooms" panel (every room, its
// thumbnails, the filter, double-click through the unsaved-changes question), following an exit
// by Ctrl+click and by the exit dialog's "Go to Room", Back and Forward, a broken exit, and the
// world window. With VARNEL_WORLD_SHOTS set to a folder (and a real X display), screenshots of
// the panel and the world window are taken there with ImageMagick's import.

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "objects/object_lists.h"
#include "objects/object_records.h"
#include "room/text_format.h"
#include "ui/main_window.h"
#include "ui/room_browser.h"
#include "ui/world_state.h"
#include "ui/world_window.h"
#include "world/thumbnail.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::Send;
using varnel::ui::testing::Settle;
using varnel::ui::testing::WhenModal;

namespace {

void DoubleClickItem(QListWidget* list, QListWidgetItem* item) {
  Settle();  // the icon view lays its items out late
  list->scrollToItem(item, QAbstractItemView::PositionAtCenter);  // whole: a press scrolls nothing
  Settle();
  const QPoint at = list->visualItemRect(item).center();
  QVERIFY(list->viewport()->rect().contains(at));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);  // the first click of the two
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void Shot(const char* name) {
  const QByteArray folder = qgetenv("VARNEL_WORLD_SHOTS");
  if (folder.isEmpty()) return;
  QTest::qWait(300);
  QProcess::execute("import", {"-window", "root", QString::fromUtf8(folder) + "/" + name});
}

}  // namespace

class WorldTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  // The first exit of the open room.
  ExitRecord FirstExit() {
    const ListCursor exits = OpenObjectList(room(), kFieldExits, ExitRecord::kSize);
    return ExitRecord::Read(room(), RecordIndex(exits, 0, ExitRecord::kSize));
  }
  // Scrolls the exit into view and gives the widget point at its middle.
  QPoint ShowExit(const ExitRecord& e) {
    MapView* view = w->mapView();
    view->PanTo({e.x - 64, e.y - 64});
    const Rect box = e.Box();
    const int sx = room().RoomLoaded ? w->shared().view.ScrollX * 32 : 0, sy = w->shared().view.ScrollY * 32;
    const Rect inView{box.left - sx, box.top - sy, box.left - sx + 16, box.top - sy + 16};
    return view->WidgetRectOf(inView).center();
  }
  void LeadFirstExitPastTheLastRoom() {  // as the image had it: no edit
    documenttest::ReopenWith(doc(), [](RoomData& r) {
      const ListCursor exits = OpenObjectList(r, kFieldExits, ExitRecord::kSize);
      const int record = RecordIndex(exits, 0, ExitRecord::kSize);
      WriteWord(r, static_cast<uint32_t>(record + ExitRecord::kDestinationRoom), 0x1C5);
    });
  }
  void Modify() {
    w->shared().document.BeginEdit("test");
    w->shared().document.edited().map.WriteByte(0, room().map.ReadByte(0) ^ 1);
    w->shared().document.CommitEdit();
    QVERIFY(w->shared().document.modified());
  }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }

  void init() {
    QVERIFY(MakeWindow(QSize(900, 640)));
  }
  void cleanup() { w.reset(); }

  void browserListsEveryRoomAndOpensOneByDoubleClick() {
    QAction* item = w->menuItem(CMD_VIEW_ROOMS);
    QVERIFY(item && item->isEnabled() && !item->isChecked());
    QVERIFY(w->roomsDock()->isHidden());  // hidden at start
    QVERIFY(w->OpenRom(rom, 0));
    w->SendCommand(CMD_VIEW_ROOMS);
    QVERIFY(!w->roomsDock()->isHidden());
    QVERIFY(item->isChecked());
    RoomBrowser* browser = w->roomBrowser();
    QCOMPARE(browser->list()->count(), 448);
    QCOMPARE(browser->list()->currentItem(), browser->itemOf(0));
    QTRY_VERIFY_WITH_TIMEOUT(w->worldState().thumbnailsDone(), 10000);
    QCOMPARE(w->worldState().thumbnailsReady(), 448);
    QCOMPARE(w->worldState().thumbnail(0x1A).width(), kThumbnailSide);
    QVERIFY(browser->itemOf(3)->text().startsWith("0x3\n"));
    Shot("rooms-panel.png");

    // The filter: 1A, 11A and 1A0..1AF; not hexadecimal: none; cleared: all.
    struct Case {
      const char* typed;
      int shown;
    } cases[] = {{"1a", 18}, {"0x1A", 18}, {" 1BF ", 1}, {"zz", 0}, {"", 448}};
    for (const Case& c : cases) {
      browser->filter()->setText(c.typed);
      QCOMPARE(browser->shownCount(), c.shown);
    }
    QVERIFY(!browser->itemOf(0x1A0)->isHidden());

    DoubleClickItem(browser->list(), browser->itemOf(5));
    QCOMPARE(room().source.roomNumber, 5u);
    QVERIFY(chooser.unsavedAsked.empty());
    // With changes: the question comes first; Cancel keeps the room, Discard opens the other.
    Modify();
    chooser.unsavedAnswers = {UnsavedAnswer::Cancel};
    DoubleClickItem(browser->list(), browser->itemOf(6));
    QCOMPARE(chooser.unsavedAsked.size(), size_t(1));
    QCOMPARE(room().source.roomNumber, 5u);
    QVERIFY(w->shared().document.modified());
    chooser.unsavedAnswers = {UnsavedAnswer::Discard};
    DoubleClickItem(browser->list(), browser->itemOf(6));
    QCOMPARE(chooser.unsavedAsked.size(), size_t(2));
    QCOMPARE(room().source.roomNumber, 6u);
    QCOMPARE(browser->list()->currentItem(), browser->itemOf(6));
  }

  void ctrlClickFollowsAnExitAndBackComesBack() {
    QVERIFY(w->OpenRom(rom, 0));
    if (!w->shared().view.settings.ShowExitAreas) w->SendCommand(CMD_VIEW_EXIT_AREAS);
    w->shared().view.settings.ShowCharacterStart = false;
    const ExitRecord exit = FirstExit();
    const QPoint at = ShowExit(exit);
    const int leftX = w->mapView()->originX(), leftY = w->mapView()->originY();
    QVERIFY(!w->menuItem(CMD_GO_BACK)->isEnabled());

    // A plain left press picks a tile; with Ctrl it follows the exit.
    Send(w->mapView(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Send(w->mapView(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QCOMPARE(room().source.roomNumber, uint32_t(exit.destinationRoom));
    const EntranceExtent entrances = GetEntranceExtent(room());
    QVERIFY(entrances.Has(exit.destinationEntrance));
    const EntranceRecord e = EntranceRecord::Read(room(), entrances.RecordIndex(exit.destinationEntrance));
    // The screen start at the view's corner (as far as the room's edge lets it).
    QCOMPARE(w->mapView()->originX(), std::min<int>(e.screenStartX, 2048 - w->mapView()->shownRoomWidth()));
    QCOMPARE(w->mapView()->originY(), std::min<int>(e.screenStartY, 2048 - w->mapView()->shownRoomHeight()));
    QVERIFY(w->shared().view.settings.ShowCharacterStart);
    QVERIFY(w->menuItem(CMD_VIEW_CHARACTER_START)->isChecked());
    QVERIFY(w->menuItem(CMD_GO_BACK)->isEnabled());
    QVERIFY(!w->menuItem(CMD_GO_FORWARD)->isEnabled());
    const int thereX = w->mapView()->originX(), thereY = w->mapView()->originY();

    // Alt+Left: the exact room and view; Alt+Right: forward again.
    QTest::keyClick(w->mapView(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(room().source.roomNumber, 0u);
    QCOMPARE(w->mapView()->originX(), leftX);
    QCOMPARE(w->mapView()->originY(), leftY);
    QVERIFY(w->menuItem(CMD_GO_FORWARD)->isEnabled());
    QTest::keyClick(w->mapView(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(room().source.roomNumber, uint32_t(exit.destinationRoom));
    QCOMPARE(w->mapView()->originX(), thereX);
    QCOMPARE(w->mapView()->originY(), thereY);
    // Back through the unsaved-changes question: Cancel stays.
    Modify();
    chooser.unsavedAnswers = {UnsavedAnswer::Cancel};
    w->SendCommand(CMD_GO_BACK);
    QCOMPARE(chooser.unsavedAsked.size(), size_t(1));
    QCOMPARE(room().source.roomNumber, uint32_t(exit.destinationRoom));
    chooser.unsavedAnswers = {UnsavedAnswer::Discard};
    w->SendCommand(CMD_GO_BACK);
    QCOMPARE(room().source.roomNumber, 0u);
  }

  void backFromAMapDefinitionReturnsToTheLastRoom() {
    QVERIFY(w->OpenRom(rom, 1));
    QVERIFY(w->OpenRom(rom, 2));
    w->mapView()->PanTo({320, 256});
    const int x = w->mapView()->originX(), y = w->mapView()->originY();
    const std::string definition = QFile::encodeName(dir.filePath("two.vnm")).toStdString();
    chooser.files = {definition};
    w->SendCommand(CMD_SAVE_MAP);
    chooser.files = {definition};
    w->SendCommand(CMD_OPEN_MAP);
    QCOMPARE(w->shared().document.path(), definition);
    QVERIFY(w->menuItem(CMD_GO_BACK)->isEnabled());
    w->SendCommand(CMD_GO_BACK);  // to room 2 of the image, as it was left
    QCOMPARE(w->shared().document.path(), rom);
    QCOMPARE(room().source.roomNumber, 2u);
    QCOMPARE(w->mapView()->originX(), x);
    QCOMPARE(w->mapView()->originY(), y);
    w->SendCommand(CMD_GO_BACK);
    QCOMPARE(room().source.roomNumber, 1u);
    QVERIFY(!w->menuItem(CMD_GO_BACK)->isEnabled());
  }

  void aBrokenExitSaysWhyAndOpensNothing() {
    QVERIFY(w->OpenRom(rom, 0));
    if (!w->shared().view.settings.ShowExitAreas) w->SendCommand(CMD_VIEW_EXIT_AREAS);
    LeadFirstExitPastTheLastRoom();
    const QPoint at = ShowExit(FirstExit());
    Send(w->mapView(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(room().source.roomNumber, 0u);
    QCOMPARE(w->statusLine()->text(1), QString("Exit 0 leads nowhere: room 0x1C5 is past 0x1BF"));
    QVERIFY(chooser.unsavedAsked.empty());
    // Without the exit areas shown, Ctrl+click is a plain click.
    w->SendCommand(CMD_VIEW_EXIT_AREAS);
    QVERIFY(!w->shared().view.settings.ShowExitAreas);
    w->statusLine()->SetStatus(1, "");
    Send(w->mapView(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Send(w->mapView(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    QVERIFY(!w->statusLine()->text(1).contains("leads nowhere"));
  }

  void exitDialogGoesToTheRoom() {
    QVERIFY(w->OpenRom(rom, 0));
    if (!w->shared().view.settings.ShowExitAreas) w->SendCommand(CMD_VIEW_EXIT_AREAS);
    const ExitRecord exit = FirstExit();
    const QPoint at = ShowExit(exit);
    bool clicked = false;
    WhenModal([&](QWidget* d) {
      if (auto* go = d->findChild<QPushButton*>("buttonGoToRoom")) {
        clicked = true;
        go->click();
      }
    });
    Send(w->mapView(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    QVERIFY(clicked);
    QTRY_COMPARE(room().source.roomNumber, uint32_t(exit.destinationRoom));
    QVERIFY(w->history().canGoBack());
  }

  void worldWindowOpensAndADoubleClickOpensARoom() {
    QVERIFY(w->OpenRom(rom, 0));
    w->SendCommand(CMD_VIEW_ROOMS);
    w->SendCommand(CMD_VIEW_WORLD);
    WorldWindow* world = w->worldWindow();
    QVERIFY(world && world->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(world->laidOut(), 20000);
    QCOMPARE(world->currentRoom(), 0);  // framed, and the graph centred on it
    QVERIFY(world->currentRoomFramed());
    const World* scanned = w->worldState().world();
    int exits = 0;
    for (const WorldRoom& r : scanned->rooms) exits += int(r.exits.size());
    QCOMPARE(world->edgeCount(), exits);
    QCOMPARE(world->brokenEdgeCount(), 0);
    QCOMPARE(world->unreachedList()->count(), int(scanned->Unreached().size()));
    QTRY_VERIFY_WITH_TIMEOUT(w->worldState().thumbnailsDone(), 10000);
    Shot("world-overview.png");
    world->view()->SetZoom(0.5);
    world->view()->centerOn(world->RoomCentre(0));
    Shot("world-window.png");

    const QPointF centre = world->RoomCentre(7);
    QVERIFY(!centre.isNull());
    world->view()->centerOn(centre);
    QTest::mouseDClick(world->view()->viewport(), Qt::LeftButton, Qt::NoModifier, world->view()->mapFromScene(centre));
    QCOMPARE(room().source.roomNumber, 7u);
    QCOMPARE(world->currentRoom(), 7);
    // Zoom keys of the graph.
    const double zoom = world->view()->zoom();
    QTest::keyClick(world->view(), Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(world->view()->zoom() < zoom);
  }

  void aSaveIntoTheImageScansItAgain() {
    QVERIFY(w->OpenRom(rom, 0));
    QCOMPARE(w->worldState().world()->rooms[0].brokenExits(), 0);
    LeadFirstExitPastTheLastRoom();
    const std::string copy = QFile::encodeName(dir.filePath("copy.smc")).toStdString();
    QVERIFY(QFile::copy(QString::fromStdString(rom), QString::fromStdString(copy)));
    chooser.files = {copy};
    chooser.saveDialogResult = 1;
    w->SendCommand(CMD_SAVE_ROM);
    QCOMPARE(w->worldState().path(), copy);
    QCOMPARE(w->worldState().world()->rooms[0].brokenExits(), 1);
    QVERIFY(w->roomBrowser()->itemOf(0)->text().endsWith(", 1 broken"));
    QVERIFY(w->roomBrowser()->itemOf(0)->toolTip().contains("broken: room 0x1C5 is past 0x1BF"));
    // The world window draws it red, with a grey box for the room past the last.
    w->SendCommand(CMD_VIEW_WORLD);
    QTRY_VERIFY_WITH_TIMEOUT(w->worldWindow()->laidOut(), 20000);
    QCOMPARE(w->worldWindow()->brokenEdgeCount(), 1);
    QVERIFY(!w->worldWindow()->RoomCentre(0x1C5).isNull());
    w->worldWindow()->view()->SetZoom(0.5);
    w->worldWindow()->view()->centerOn(w->worldWindow()->RoomCentre(0x1C5));
    Shot("world-broken.png");
    QFile::remove(QString::fromStdString(copy));
  }

  void aWindowWithItsPanelsShownGoesCleanly() {
    QVERIFY(w->OpenRom(rom, 0));
    w->SendCommand(CMD_VIEW_ROOMS);
    w->SendCommand(CMD_VIEW_TILE_PALETTE);
    w->SendCommand(CMD_VIEW_WORLD);
    QVERIFY(!w->roomsDock()->isHidden() && !w->tilePaletteDock()->isHidden());
    w.reset();  // the thumbnails and the layout may still be on their way
    Settle();
  }

  void roomsPanelKeepsItsPlace() {
    auto* panels = qobject_cast<QMainWindow*>(w->roomsDock()->parentWidget());
    QVERIFY(panels);
    w->SendCommand(CMD_VIEW_ROOMS);
    panels->addDockWidget(Qt::RightDockWidgetArea, w->roomsDock());
    w->close();
    w = std::make_unique<MainWindow>();
    panels = qobject_cast<QMainWindow*>(w->roomsDock()->parentWidget());
    QCOMPARE(panels->dockWidgetArea(w->roomsDock()), Qt::RightDockWidgetArea);
    QVERIFY(w->roomsDock()->isHidden());  // hidden at start all the same
    QVERIFY(!w->menuItem(CMD_VIEW_ROOMS)->isChecked());
  }
};

QTEST_MAIN(WorldTest)
#include "world_test.moc"
