// The selection, copy, cut, paste, stamps, flood fill and the Stamps panel in the real main
// window on the sample ROM: driven with the mouse and the keys, each step undone and redone, the
// picture equal to a full render every time, the clipboard holding the text and the picture.

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "editing/map_stamp.h"
#include "editing/stamp_commands.h"
#include "gui/gui_fixtures.h"
#include "render/tile_usage.h"
#include "ui/main_window.h"
#include "ui/stamp_json.h"
#include "ui/stamp_tool.h"
#include "ui/stamps_panel.h"
#include "ui/tile_search_panel.h"
#include "unit/editing/document_fixture.h"
#include "world/tile_search.h"
#include "world/world.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::Send;
using varnel::ui::testing::Settle;

class StampsTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  StampTool* tool() { return w->stampTool(); }
  QString Status() { return w->statusLine()->text(1); }

  void Open(uint32_t number = 0) {
    QVERIFY(MakeWindow());
    QVERIFY(w->OpenRom(rom, number));
    QVERIFY(room().RoomLoaded);
    Settle(3);
  }
  // The map view's widget pixel over the centre of room tile (tx, ty), at 1:1 and no pan.
  QPoint At(int tx, int ty) {
    const ViewState& v = w->shared().view;
    return {tx * 16 + 8 - 32 * v.ScrollX - v.PanX, ty * 16 + 8 - 32 * v.ScrollY - v.PanY};
  }
  RoomTile TopLeftTile() {
    const ViewState& v = w->shared().view;
    return {(32 * v.ScrollX + v.PanX + 15) / 16, (32 * v.ScrollY + v.PanY + 15) / 16};
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), key, modifiers);
    Settle(3);
  }
  void Click(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(view(), QEvent::MouseButtonPress, p, button, button, modifiers);
    Send(view(), QEvent::MouseButtonRelease, p, button, Qt::NoButton, modifiers);
    Settle(3);
  }
  void MoveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    Send(view(), QEvent::MouseMove, p, Qt::NoButton, held);
    Settle(1);
  }
  // What the window shows equals a full render of the room as it is now.
  void ExpectPictureCurrent() {
    Settle(3);
    const QImage shown = view()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY(shown == view()->picture());
  }
  // Undo and redo of the last step with the keys, the room byte for byte each time.
  void ExpectUndoRedo(const documenttest::DocumentState& before, const char* name) {
    const documenttest::DocumentState after = documenttest::Snapshot(room());
    QVERIFY(!(after == before));
    QCOMPARE(w->menuItem(CMD_UNDO)->text(), QString("&Undo ") + name);
    ExpectPictureCurrent();
    Keys(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(documenttest::Snapshot(room()) == before);
    ExpectPictureCurrent();
    Keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(documenttest::Snapshot(room()) == after);
    ExpectPictureCurrent();
  }
  std::vector<int> Tiles(TileRect r) {
    std::vector<int> t;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) t.push_back(Map16TileAt(room(), x, y));
    return t;
  }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }
  void cleanup() { w.reset(); }

  void selectCopyPasteStampWithTheMouseAndKeys() {
    Open();
    const RoomTile o = TopLeftTile();
    // Shift+left drag frames 3 x 2 cells; the status bar says where and how large.
    Send(view(), QEvent::MouseButtonPress, At(o.tx + 1, o.ty + 1), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    MoveTo(At(o.tx + 2, o.ty + 2), Qt::LeftButton);
    MoveTo(At(o.tx + 3, o.ty + 2), Qt::LeftButton);
    Send(view(), QEvent::MouseButtonRelease, At(o.tx + 3, o.ty + 2), Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    const TileRect selected{o.tx + 1, o.ty + 1, 3, 2};
    QCOMPARE(tool()->selection(), selected);
    QCOMPARE(Status(), QString("Selection X:%1 Y:%2, 3x2 cells").arg(o.tx + 1).arg(o.ty + 1));
    QVERIFY(!doc().CanUndo());
    ExpectPictureCurrent();  // the frame is drawn over the picture, not into it

    // Ctrl+C: the clipboard holds the stamp as text and as a picture.
    Keys(Qt::Key_C, Qt::ControlModifier);
    const Stamp copied = CopyTiles(room(), selected);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data && data->hasText() && data->hasImage());
    QVERIFY(data->hasFormat("image/png"));
    QVERIFY(data->text().contains("\"format\":\"varnel-stamp\""));
    QCOMPARE(StampFromText(data->text()).value(), copied);
    QCOMPARE(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32), StampImage(room(), copied));
    QImage png;
    QVERIFY(png.loadFromData(data->data("image/png"), "PNG"));
    QCOMPARE(png.convertToFormat(QImage::Format_RGB32), StampImage(room(), copied));

    // Ctrl+V: the stamp follows the pointer, snapped to cells; a right click stamps it.
    Keys(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(tool()->floating());
    MoveTo(At(o.tx + 10, o.ty + 8) + QPoint(5, -3));
    const TileRect placed{o.tx + 10 - 1, o.ty + 8 - 1, 3, 2};  // centred on the pointer's cell
    QCOMPARE(tool()->stampRect(), placed);
    const auto before = documenttest::Snapshot(room());
    Click(At(o.tx + 10, o.ty + 8), Qt::RightButton);
    QCOMPARE(Tiles(placed), std::vector<int>(copied.tiles.begin(), copied.tiles.end()));
    QCOMPARE(doc().history().undoCount(), size_t{1});
    ExpectUndoRedo(before, kStepStamp);

    // A right drag stamps at each step of the stamp's size, as one step.
    const auto beforeDrag = documenttest::Snapshot(room());
    Send(view(), QEvent::MouseButtonPress, At(o.tx + 2, o.ty + 14), Qt::RightButton, Qt::RightButton);
    for (int x = 3; x <= 8; ++x) MoveTo(At(o.tx + x, o.ty + 14), Qt::RightButton);
    Send(view(), QEvent::MouseButtonRelease, At(o.tx + 8, o.ty + 14), Qt::RightButton, Qt::NoButton);
    Settle(3);
    for (int k = 0; k < 3; ++k)
      QCOMPARE(Tiles({o.tx + 1 + 3 * k, o.ty + 13, 3, 2}), std::vector<int>(copied.tiles.begin(), copied.tiles.end()));
    QCOMPARE(doc().history().undoCount(), size_t{2});
    ExpectUndoRedo(beforeDrag, kStepStamp);

    // Escape drops the stamp, then clears the selection; a left click drops it too.
    Keys(Qt::Key_Escape);
    QVERIFY(!tool()->floating());
    QVERIFY(!tool()->selection().Empty());
    Keys(Qt::Key_Escape);
    QVERIFY(tool()->selection().Empty());
    Keys(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(tool()->floating());
    Click(At(o.tx + 4, o.ty + 4), Qt::LeftButton);
    QVERIFY(!tool()->floating());
    QCOMPARE(doc().history().undoCount(), size_t{2});

    // Ctrl+A selects the whole room.
    Keys(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(tool()->selection(), (TileRect{0, 0, 128, 128}));
  }

  void theSelectionsFrameShowsAtEveryZoom() {
    Open();
    for (int zoom = 0; zoom < kZoomStepCount; ++zoom) {
      view()->SetZoom(zoom);
      Settle(3);
      const RoomTile o = TopLeftTile();
      tool()->Select({o.tx + 1, o.ty + 1, 2, 2});
      const ScaleFactor f = view()->scale();
      const ViewState& v = w->shared().view;
      // The frame's top-left corner, in widget pixels: black under white dashes.
      const int x = ((o.tx + 1) * 16 - 32 * v.ScrollX - v.PanX) * f.num / f.den;
      const int y = ((o.ty + 1) * 16 - 32 * v.ScrollY - v.PanY) * f.num / f.den;
      const QImage shown = view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QRgb corner = shown.pixel(x, y) & 0xFFFFFF, across = shown.pixel(x + 2, y) & 0xFFFFFF;
      QVERIFY2(corner == 0xFFFFFF || corner == 0, qPrintable(QString::number(zoom)));
      QVERIFY2(across == 0xFFFFFF || across == 0, qPrintable(QString::number(zoom)));
      ExpectPictureCurrent();
    }
  }

  void cutFillsWithThePickedTileAndFloodFillIsOneStep() {
    Open();
    const RoomTile o = TopLeftTile();
    // Pick a tile, select 4 x 3 cells elsewhere, cut.
    Click(At(o.tx + 1, o.ty + 1), Qt::LeftButton);
    const int picked = Map16TileAt(room(), o.tx + 1, o.ty + 1);
    const TileRect r{o.tx + 5, o.ty + 4, 4, 3};
    tool()->Select(r);
    const std::vector<int> was = Tiles(r);
    const auto before = documenttest::Snapshot(room());
    Keys(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(Tiles(r), std::vector<int>(12, picked));
    QCOMPARE(StampFromText(QGuiApplication::clipboard()->text())->tiles, std::vector<uint16_t>(was.begin(), was.end()));
    ExpectUndoRedo(before, kStepCut);

    // Ctrl+right click fills the connected cells showing the clicked tile.
    Keys(Qt::Key_Escape);
    int other = 0;
    RoomTile start = o;
    for (int dx = 0; dx < 20 && !other; ++dx)
      if (Map16TileAt(room(), o.tx + dx, o.ty + 8) != picked) {
        start = {o.tx + dx, o.ty + 8};
        other = 1;
      }
    QVERIFY(other);
    const std::vector<RoomTile> area = FloodArea(room(), start);
    const auto beforeFlood = documenttest::Snapshot(room());
    Click(At(start.tx, start.ty), Qt::RightButton, Qt::ControlModifier);
    for (const RoomTile& t : area) QCOMPARE(Map16TileAt(room(), t.tx, t.ty), picked);
    ExpectUndoRedo(beforeFlood, kStepFloodFill);
  }

  void pastingFromOtherRoomsAndOtherPrograms() {
    Open();
    // Text of another program is no stamp: nothing floats, the status says so.
    QGuiApplication::clipboard()->setText("{\"format\": \"something else\"}");
    Keys(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!tool()->floating());
    QCOMPARE(Status(), QString("The clipboard holds no stamp."));
    // A stamp of another Map_16 number pastes its tile numbers, with a warning.
    const uint32_t here = room().source.map16Number;
    Stamp foreign{2, 1, {3, 4}, here + 1};
    QGuiApplication::clipboard()->setText(StampToText(foreign));
    Keys(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(tool()->floating());
    QCOMPARE(tool()->stamp().tiles, foreign.tiles);
    QVERIFY(Status().contains("tile numbers only"));
    // A stamp of the same number pastes without one.
    foreign.map16Number = here;
    QGuiApplication::clipboard()->setText(StampToText(foreign));
    Keys(Qt::Key_V, Qt::ControlModifier);
    QVERIFY(!Status().contains("tile numbers only"));
  }

  void stampTextFromOutsideIsRefusedWhole() {
    const Stamp s{2, 1, {17, 0xFFFF}, 3};
    QCOMPARE(StampFromText(StampToText(s)).value(), s);
    const QString good = R"({"format":"varnel-stamp","version":1,"map16":3,"width":2,"height":1,"tiles":[17,18]})";
    QVERIFY(StampFromText(good));
    const char* refused[] = {
        "", "[1,2]", "not json", R"({"format":"varnel-stamp"})",
        R"({"format":"other","version":1,"map16":3,"width":2,"height":1,"tiles":[17,18]})",
        R"({"format":"varnel-stamp","version":2,"map16":3,"width":2,"height":1,"tiles":[17,18]})",
        R"({"format":"varnel-stamp","version":1,"map16":256,"width":2,"height":1,"tiles":[17,18]})",
        R"({"format":"varnel-stamp","version":1,"map16":3,"width":0,"height":1,"tiles":[]})",
        R"({"format":"varnel-stamp","version":1,"map16":3,"width":129,"height":1,"tiles":[17,18]})",
        R"({"format":"varnel-stamp","version":1,"map16":3,"width":2,"height":1,"tiles":[17]})",
        R"({"format":"varnel-stamp","version":1,"map16":3,"width":2,"height":1,"tiles":[17,65536]})",
        R"({"format":"varnel-stamp","version":1,"map16":3,"width":2,"height":1,"tiles":[17,1.5]})",
        R"({"format":"varnel-stamp","version":1,"map16":3,"width":2,"height":1,"tiles":[17,"18"]})",
        R"({"format":"varnel-stamp","version":1,"map16":3,"width":2.5,"height":1,"tiles":[17,18]})",
    };
    for (const char* text : refused) QVERIFY2(!StampFromText(text), text);
    // Text past the limit is not even parsed.
    QVERIFY(!StampFromText(good + QString(kStampTextLimit, ' ')));
  }

  void findInAllRoomsListsTheRoomsAndOpensTheFirstUse() {
    Open();
    // A tile of room 0 that another room of its Map_16 number uses too, from the world's counts.
    RomImage image;
    QCOMPARE(image.OpenImage(rom), ImageCheck::Ok);
    WorldScanOptions options;
    options.countMap16Use = true;
    const World world = ScanWorld(image, nullptr, options);
    const uint32_t map16 = room().source.map16Number;
    int tile = -1;
    uint32_t other = 0;
    for (int t = 1; t < 1024 && tile < 0; ++t) {
      if (world.rooms[0].map16Use[static_cast<size_t>(t)] == 0) continue;
      for (const TileUseInRoom& f : FindTileInRooms(world, map16, t))
        if (f.room != 0 && tile < 0) {
          tile = t;
          other = f.room;
        }
    }
    QVERIFY2(tile >= 0, "the sample ROM shares no tile between rooms");

    // Picked on the map, then searched for.
    const RoomTile first = FirstTileUse(room(), tile).value();
    view()->PanTo({first.tx * 16 - 64, first.ty * 16 - 64});
    Settle(3);
    Click(At(first.tx, first.ty), Qt::LeftButton);
    QCOMPARE(room().selection.selected16x16, tile);
    w->SendCommand(CMD_FIND_IN_ALL_ROOMS);
    QVERIFY(!w->tileSearchDock()->isHidden());
    TileSearchPanel* panel = w->tileSearchPanel();
    const std::vector<TileUseInRoom> expected = FindTileInRooms(world, map16, tile);
    QCOMPARE(panel->found().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(panel->found()[i].room, expected[i].room);
      QCOMPARE(panel->found()[i].cells, expected[i].cells);
      QCOMPARE(panel->list()->item(int(i))->text(), QString::asprintf("Room 0x%02X: %d cells", expected[i].room, expected[i].cells));
    }

    // The open room has unsaved changes: the question comes first, and Cancel keeps the room.
    tool()->Select({0, 0, 1, 1});
    Keys(Qt::Key_X, Qt::ControlModifier);
    QVERIFY(doc().modified());
    const int row = panel->RowOf(other);
    QVERIFY(row >= 0);
    QListWidget* list = panel->list();
    chooser.unsavedAnswers = {UnsavedAnswer::Cancel};
    // (offscreen, QTest's double click does not reach the item view's double-click signal)
    emit list->itemDoubleClicked(list->item(row));
    Settle(3);
    QCOMPARE(chooser.unsavedAsked.size(), size_t{1});
    QCOMPARE(room().source.roomNumber, 0u);
    // Discard: the room opens with the tile picked and its first use in the middle of the view.
    chooser.unsavedAnswers = {UnsavedAnswer::Discard};
    emit list->itemDoubleClicked(list->item(row));
    Settle(3);
    QCOMPARE(room().source.roomNumber, other);
    QCOMPARE(room().selection.selected16x16, tile);
    const RoomTile there = FirstTileUse(room(), tile).value();
    QCOMPARE(Map16TileAt(room(), there.tx, there.ty), tile);
    const PickedTile& frame = w->shared().view.pickedTile;
    QVERIFY(frame.shown && frame.left == there.tx * 16 && frame.top == there.ty * 16);
    const int cx = view()->originX() + view()->shownRoomWidth() / 2, cy = view()->originY() + view()->shownRoomHeight() / 2;
    const int maxX = 2048 - view()->shownRoomWidth(), maxY = 2048 - view()->shownRoomHeight();
    // Centred, unless the view stopped at the room's edge.
    if (view()->originX() > 0 && view()->originX() < maxX) QVERIFY(std::abs(there.tx * 16 + 8 - cx) <= 1);
    if (view()->originY() > 0 && view()->originY() < maxY) QVERIFY(std::abs(there.ty * 16 + 8 - cy) <= 1);
    QVERIFY(there.tx * 16 >= view()->originX() && there.tx * 16 + 16 <= view()->originX() + view()->shownRoomWidth());
    QVERIFY(there.ty * 16 >= view()->originY() && there.ty * 16 + 16 <= view()->originY() + view()->shownRoomHeight());
    ExpectPictureCurrent();
  }

  void savedStampsAppearInTheStampsPanel() {
    Open();
    QFile::remove(StampsFile(room().source.map16Number));
    const RoomTile o = TopLeftTile();
    tool()->Select({o.tx, o.ty, 2, 2});
    Keys(Qt::Key_C, Qt::ControlModifier);
    w->SetStampNameAsker([] { return std::optional<QString>("house"); });
    w->SendCommand(CMD_SAVE_STAMP);
    QVERIFY(!w->stampsDock()->isHidden());
    QListWidget* list = w->stampsPanel()->list();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QString("house"));
    QVERIFY(!list->item(0)->icon().isNull());
    const auto saved = LoadStamps(room().source.map16Number);
    QVERIFY(saved && saved->size() == 1);
    QCOMPARE(saved->front().stamp.tiles, CopyTiles(room(), {o.tx, o.ty, 2, 2}).tiles);
    // A click on it makes it the stamp under the pointer.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QVERIFY(tool()->floating());
    QCOMPARE(tool()->stamp().tiles, saved->front().stamp.tiles);

    // A file that cannot be read is never written over.
    QFile file(StampsFile(room().source.map16Number));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ not json");
    file.close();
    w->SendCommand(CMD_SAVE_STAMP);
    QCOMPARE(boxes.boxes.size(), size_t{1});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{ not json"));
  }
};

QTEST_MAIN(StampsTest)
#include "stamps_test.moc"
