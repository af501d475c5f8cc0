// A user's session with the tile editors in the real main window on the sample ROM: edit the
// pixels of an 8x8 tile and write it back with F1, recompose a 16x16 tile and paint the map with
// it, change a background entry, change a colour. After each the map shows the change.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "ui/attribute_dialogs.h"
#include "ui/main_window.h"
#include "ui/palette_dialog.h"
#include "ui/tile_editor_window.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::WhenModal;
using varnel::ui::testing::Settle;

namespace {

// The foreground TileWord at a room pixel, and the pixel's place in its 8x8 tile.
struct Spot {
  uint16_t word;
  int map16;
  int sourceRow, sourceColumn;
};

Spot SpotAt(const RoomData& room, int rx, int ry) {
  uint16_t block = room.map.ReadWord(MapEntryOffset(rx / 32, ry / 32));
  int map16 = room.map32.ReadWord(Map32EntryOffset(block, (ry % 32) / 16 * 2 + (rx % 32) / 16));
  uint16_t word = room.map16.ReadWord(Map16EntryOffset(static_cast<uint32_t>(map16), (ry % 16) / 8 * 2 + (rx % 16) / 8));
  int r = ry % 8, c = rx % 8;
  return {word, map16, (word & kTileFlipY) ? 7 - r : r, (word & kTileFlipX) ? 7 - c : c};
}

uint8_t PixelIndex(const RoomData& room, int tile, int r, int c) {
  return room.TilePixels[static_cast<size_t>(tile) * 64 + r * 8 + c] & 15;
}

}  // namespace

class TileEndToEndTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  TileEditorWindow* editor(CommandWindow* c) { return static_cast<TileEditorWindow*>(c); }
  QRgb Shown(int x, int y) { return w->mapView()->picture().pixel(x, y) & 0xFFFFFF; }
  void Click(QWidget* target, QPoint p, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(target->mapToGlobal(p)), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(target->mapToGlobal(p)), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }
  void Key(QWidget* target, Qt::Key key) { QTest::keyClick(target, key); }
  void ShowEditor(int commandId, CommandWindow* window) {
    w->SendCommand(commandId);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    Settle(3);
    QVERIFY(w->menuItem(commandId)->isChecked());
  }
  // Pages the editor to `set` from wherever it is.
  void GoToSet(TileEditorWindow* e, int set) {
    for (int i = 0; i < 4; ++i) Key(e, Qt::Key_Up);
    for (int i = 0; i < set; ++i) Key(e, Qt::Key_Down);
  }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }

  void editTilesAndColoursAndSeeTheMapChange() {
    w = std::make_unique<MainWindow>();
    w->SetReporter(&boxes);
    w->resize(640, 480);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->OpenRom(rom, 0);
    QVERIFY(room().RoomLoaded);
    // The view is placed on the first entrance, where the map has some variety.
    const int ox = 32 * w->shared().view.ScrollX, oy = 32 * w->shared().view.ScrollY;
    w->SendCommand(CMD_VIEW_BACKGROUND);  // foreground only: every pixel is its tile's colour
    w->SendCommand(CMD_VIEW_CHESTS);
    Settle(3);
    TileEditorWindow* e8 = editor(w->editor8x8());
    TileEditorWindow* e16 = editor(w->editor16x16());
    TileEditorWindow* eBack = editor(w->editorBack());
    ShowEditor(CMD_EDITOR_8X8, e8);
    ShowEditor(CMD_EDITOR_16X16, e16);
    ShowEditor(CMD_EDITOR_BACK, eBack);

    // 1. Repaint one pixel of the 8x8 tile under view pixel (x, y) and write it back.
    int x = 40, y = 40;
    Spot spot = SpotAt(room(), ox + x, oy + y);
    int tile = spot.word & kTileNumberMask, row = TilePaletteRow(spot.word);
    uint8_t old = PixelIndex(room(), tile, spot.sourceRow, spot.sourceColumn);
    int colour = 1;
    while (colour < 15 && (colour == old || room().RenderColours[row * 16 + colour] == Shown(x, y))) ++colour;
    QCOMPARE(Shown(x, y), room().RenderColours[row * 16 + old]);
    GoToSet(e8, tile / 256);
    Click(e8, QPoint((tile % 16) * 16, (tile % 256) / 16 * 16), Qt::LeftButton);
    QCOMPARE(room().selection.selected8x8, tile);
    Click(e8, QPoint(16 * colour + 4, 400), Qt::LeftButton);
    Click(e8, QPoint(64 + 16 * spot.sourceColumn + 4, 261 + 16 * spot.sourceRow + 4), Qt::LeftButton);
    Settle(3);
    QCOMPARE(Shown(x, y), room().RenderColours[row * 16 + old]);  // not before F1
    Key(e8, Qt::Key_F1);
    Settle(3);
    QCOMPARE(PixelIndex(room(), tile, spot.sourceRow, spot.sourceColumn), uint8_t(colour));
    QCOMPARE(Shown(x, y), room().RenderColours[row * 16 + colour]);

    // 2. Recompose the 16x16 tile under (x, y): its quadrant takes the 8x8 tile 0x3 raw, keeping
    //    flips and palette; F1; then paint it at another place of the map.
    int quadrant = (y % 16) / 8 * 2 + (x % 16) / 8;
    GoToSet(e16, spot.map16 / 256);
    Click(e16, QPoint((spot.map16 % 16) * 16, (spot.map16 % 256) / 16 * 16), Qt::LeftButton);
    Settle(3);
    QCOMPARE(room().selection.selected16x16, spot.map16);
    QCOMPARE(e16->statusText(), QString::asprintf("Tile 0x%X selected for editing.", spot.map16));
    Click(e16, QPoint(20 + 8 * (quadrant & 1), 261 + 8 * (quadrant / 2)), Qt::LeftButton);
    GoToSet(e8, 0);
    Click(e8, QPoint(3 * 16, 0), Qt::LeftButton);  // 8x8 tile 3
    Click(e16, QPoint(22, 300), Qt::RightButton);   // raw paste into the quadrant
    uint16_t recomposed = room().selection.words16x16[static_cast<size_t>(quadrant)];
    QCOMPARE(recomposed, uint16_t((spot.word & 0xFC00) | 3));
    Key(e16, Qt::Key_F1);
    Settle(3);
    QCOMPARE(room().map16.ReadWord(Map16EntryOffset(static_cast<uint32_t>(spot.map16), quadrant)), recomposed);
    Spot after = SpotAt(room(), ox + x, oy + y);
    QCOMPARE(Shown(x, y), room().RenderColours[row * 16 + PixelIndex(room(), 3, after.sourceRow, after.sourceColumn)]);
    // The 16x16 selection is the brush: paint it into a cell of another tile.
    int px = -1, py = -1;
    for (int i = 0; i < 25 * 25 && px < 0; ++i)
      if (SpotAt(room(), ox + 8 + 16 * (i % 25), oy + 8 + 16 * (i / 25)).map16 != spot.map16)
        px = 8 + 16 * (i % 25), py = 8 + 16 * (i / 25);
    QVERIFY2(px >= 0, "the view shows one 16x16 tile only");
    Click(w->mapView(), QPoint(px, py), Qt::RightButton);
    Settle(3);
    QCOMPARE(SpotAt(room(), ox + px, oy + py).map16, spot.map16);
    QImage painted = w->mapView()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY(painted == w->mapView()->picture());

    // 3. Background only: give the page-0 entry under the view's top-left corner another palette
    //    row and flip it.
    w->SendCommand(CMD_VIEW_FOREGROUND);
    w->SendCommand(CMD_VIEW_BACKGROUND);
    Settle(3);
    const int tx = (ox / 8) % 32, ty = (oy / 8) % 32;
    const uint32_t at = static_cast<uint32_t>(ty * 32 + tx) * 2;
    GoToSet(eBack, 0);
    Click(eBack, QPoint(tx * 8 + 1, ty * 8 + 1), Qt::LeftButton);
    QCOMPARE(eBack->hub().state().back.offset, at);
    uint16_t entry = room().background.ReadWord(at);
    int newRow = (TilePaletteRow(entry) % 7) + 1;
    WhenModal([newRow](QWidget* modal) {
      auto* d = qobject_cast<Attributes8x8Dialog*>(modal);
      QVERIFY(d);
      d->palette->setText(QString::number(newRow));
      d->flipX->setChecked(!d->flipX->isChecked());
      d->accept();
    });
    Click(eBack->findChild<QPushButton*>("edit8x8Attributes"), QPoint(5, 5), Qt::LeftButton);
    QCOMPARE(room().background.ReadWord(at), entry);  // the selection only, until F1
    Key(eBack, Qt::Key_F1);
    Settle(3);
    uint16_t stored = room().background.ReadWord(at);
    QCOMPARE(stored, uint16_t((entry & ~0x5C00) | (newRow << 10) | ((entry ^ kTileFlipX) & kTileFlipX)));
    for (int c = 0; c < 8; ++c) {
      int sc = (stored & kTileFlipX) ? 7 - c : c, sr = (stored & kTileFlipY) ? 7 : 0;
      QCOMPARE(Shown(c, 0), room().RenderColours[newRow * 16 + PixelIndex(room(), stored & 0x3FF, sr, sc)]);
    }

    // 4. A colour: one that a pixel of that entry shows (colour 0 shows black on the map).
    int vx = -1, vy = -1, index = 0;
    for (int i = 0; i < 64 && vx < 0; ++i) {
      int r = i / 8, c = i % 8;
      index = PixelIndex(room(), stored & 0x3FF, (stored & kTileFlipY) ? 7 - r : r, (stored & kTileFlipX) ? 7 - c : c);
      if (index != 0) vx = c, vy = r;
    }
    QVERIFY2(vx >= 0, "the background entry at the top-left is empty");
    int square = newRow * 16 + index;
    WhenModal([square](QWidget* modal) {
      auto* d = qobject_cast<PaletteDialog*>(modal);
      QVERIFY(d);
      d->SetColourChooser([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0x13, 0x0C, 0xFF)); });
      QTest::mouseClick(d, Qt::LeftButton, {}, QPoint((square % 16) * 16 + 8, (square / 16) * 16 + 8));
      d->accept();
    });
    w->SendCommand(CMD_MAP_PALETTE);
    Settle(3);
    QCOMPARE(room().PaletteColours[static_cast<size_t>(square)], 0x1010F8u);
    QCOMPARE(room().palette.ReadWord(static_cast<uint32_t>(square - 16) * 2), uint16_t(0x7C42));
    QCOMPARE(Shown(vx, vy), 0x1010F8u);
    QImage now = w->mapView()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY(now == w->mapView()->picture());
    QVERIFY(boxes.boxes.empty());

    // Closing an editor by its close box removes its check mark; the menu shows it again, freshly
    // rendered in the new colours.
    e8->close();
    QVERIFY(!e8->isVisible());
    QVERIFY(!e8->hasBackBuffer());
    QVERIFY(!w->menuItem(CMD_EDITOR_8X8)->isChecked());
    ShowEditor(CMD_EDITOR_8X8, e8);
    QVERIFY(e8->hasBackBuffer());
  }

  // Edits left in the editors when the next room is opened belong to the old room: F1 in the new
  // one writes back what the new room holds, and the 8x8 edit area shows the new tile 0.
  void theCopiesSurviveGoodAndFailedLoads() {
    w = std::make_unique<MainWindow>();
    w->SetReporter(&boxes);
    testing::ScriptedChooser chooser;  // the unsaved-changes question: Discard
    w->SetChooser(&chooser);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->OpenRom(rom, 0);
    QVERIFY(room().RoomLoaded);
    TileEditorWindow* e8 = editor(w->editor8x8());
    TileEditorWindow* e16 = editor(w->editor16x16());
    TileEditorWindow* eBack = editor(w->editorBack());
    ShowEditor(CMD_EDITOR_8X8, e8);
    ShowEditor(CMD_EDITOR_16X16, e16);
    ShowEditor(CMD_EDITOR_BACK, eBack);
    Click(e8, QPoint(5 * 16, 0), Qt::LeftButton);        // tile 5
    Click(e8, QPoint(16 * 15 + 4, 400), Qt::LeftButton);  // colour 0xF
    Click(e8, QPoint(64 + 4, 261 + 4), Qt::LeftButton);   // pixel (0, 0)
    Click(e16, QPoint(3 * 16, 0), Qt::LeftButton);        // 16x16 tile 3
    Click(e16, QPoint(22, 300), Qt::RightButton);         // quadrant 0 takes 8x8 tile 5
    Click(eBack, QPoint(8 * 9, 8 * 2), Qt::LeftButton);   // entry 0x49
    Click(eBack, QPoint(22, 271), Qt::RightButton);       // takes 8x8 tile 5
    Settle(3);
    const auto pixels = e8->hub().state().tile8x8.pixels;
    const auto words = room().selection.words16x16;
    const BackTileSelection back = eBack->hub().state().back;
    auto expectCopiesKept = [&] {
      QCOMPARE(e8->hub().state().tile8x8.pixels, pixels);
      QCOMPARE(room().selection.words16x16, words);
      QCOMPARE(eBack->hub().state().back.entry, back.entry);
      QCOMPARE(eBack->hub().state().back.offset, back.offset);
    };

    // A failed load changes none of the copies.
    w->OpenRom(varnel::ui::testing::WriteUnreadableImage(rom + ".broken"), 1);
    QVERIFY(!room().RoomLoaded);
    expectCopiesKept();
    boxes.boxes.clear();

    w->OpenRom(rom, 1);
    Settle(3);
    QVERIFY(room().RoomLoaded);
    expectCopiesKept();
    const std::vector<uint8_t> gfx = room().gfx.bytes, map16 = room().map16.bytes, background = room().background.bytes;
    QVERIFY(!std::equal(pixels.begin(), pixels.end(), room().TilePixels.begin() + 0x20 * 64));
    // The 8x8 paste carries the old pixels, the 16x16 F1 writes the old words to tile 0, the
    // background F1 the old entry to the old offset.
    Click(e8, QPoint(0, 2 * 16), Qt::RightButton);  // over tile 0x20
    Key(e16, Qt::Key_F1);
    Key(eBack, Qt::Key_F1);
    Settle(3);
    QVERIFY(std::equal(pixels.begin(), pixels.end(), room().TilePixels.begin() + 0x20 * 64));
    for (int q = 0; q < 4; ++q) QCOMPARE(room().map16.ReadWord(Map16EntryOffset(0, q)), words[q]);
    QCOMPARE(room().background.ReadWord(back.offset), back.entry);
    QVERIFY(w->windowTitle().endsWith(" *"));
    // Each of them is one Ctrl+Z away.
    QCOMPARE(int(w->shared().document.history().undoCount()), 3);
    QApplication::setActiveWindow(w.get());
    for (int i = 0; i < 3; ++i) QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(int(w->shared().document.history().undoCount()), 0);
    Settle(3);
    QCOMPARE(room().gfx.bytes, gfx);
    QCOMPARE(room().map16.bytes, map16);
    QCOMPARE(room().background.bytes, background);
    QVERIFY(!w->windowTitle().endsWith(" *"));
    QVERIFY(boxes.boxes.empty());
  }
};

QTEST_MAIN(TileEndToEndTest)
#include "tile_end_to_end_test.moc"
