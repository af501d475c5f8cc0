// File > "Export to Tiled..." and "Import from Tiled..." in the real main window: the map and its
// files written, an edited map imported as one undo step that the view shows, a refused map
// reported in one box with nothing changed.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <sstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "ui/main_window.h"
#include "ui/status_line.h"
#include "unit/editing/document_fixture.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::Settle;
using varnel::ui::testing::TileAt;

// Drives the menu items of a live window and checks the results through the room's data, the undo
// history, the reported boxes and the picture. One long slot exports room 0, edits the exported
// text in memory and feeds altered copies back through the scripted chooser. Its steps depend on
// their order: each import reuses the text and offsets left by the one before, and each result is
// compared with a single snapshot taken before the first import.
class TiledTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  // Binary mode keeps the bytes as exported, so the copies written back differ only where the test
  // edits them. A file that can't be opened gives an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private slots:
  // Qt Test runs this once before the test slots and skips them if it fails, so they can rely on
  // the ROM file.
  void initTestCase() {
    QVERIFY(WriteRom());
  }

  void exportEditInTiledAndImportAsOneUndoStep() {
    QVERIFY(ShowWindow());
    QVERIFY(!w->menuItem(CMD_EXPORT_TILED)->isEnabled());
    QVERIFY(!w->menuItem(CMD_IMPORT_TILED)->isEnabled());
    QVERIFY(w->OpenRom(rom, 0));
    w->shared().view.ScrollX = w->shared().view.ScrollY = 0;  // the top-left corner in view
    w->SendCommand(CMD_REDRAW);
    QCOMPARE(w->menuItem(CMD_EXPORT_TILED)->text(), QString("Export to &Tiled..."));
    QCOMPARE(w->menuItem(CMD_IMPORT_TILED)->text(), QString("&Import from Tiled..."));
    QVERIFY(w->menuItem(CMD_IMPORT_TILED)->isEnabled());

    const std::string map = Path("room0.tmx");
    chooser.files = {map};
    w->menuItem(CMD_EXPORT_TILED)->trigger();
    Settle(3);
    QCOMPARE(chooser.asked.size(), size_t{1});
    QVERIFY(chooser.asked[0].kind == FileKind::TiledMap && chooser.asked[0].save);
    QVERIFY(QFile::exists(dir.filePath("room0-background.png")));
    QVERIFY(QFile::exists(dir.filePath("tiles-M16-00-GFX-00-PAL-00.tsx")));
    QVERIFY(boxes.boxes.empty());

    // Tiled's pencil on the top-left cell: tile 0x21 there.
    std::string text = Read(map);
    // 21 is the length of the opening tag, so the offset points just past it.
    const size_t data = text.find("<data encoding=\"csv\">") + 21;
    const size_t first = text.find_first_of("0123456789", data);
    // Gids count from 1 here, so 34 stands for tile 0x21 (33 + 1).
    text.replace(first, text.find(',', first) - first, "34");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // import reads it.
    std::ofstream(Path("edited.tmx"), std::ios::binary) << text;
    const documenttest::DocumentState before = documenttest::Snapshot(room());
    // If the cell already held 0x21, the import would have nothing to change.
    QVERIFY(TileAt(room(), 0, 0) != 0x21);
    chooser.files = {Path("edited.tmx")};
    w->menuItem(CMD_IMPORT_TILED)->trigger();
    Settle(3);
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(TileAt(room(), 0, 0) & 0x3FF, 0x21);
    QCOMPARE(w->menuItem(CMD_UNDO)->text(), QString("&Undo Import from Tiled"));
    QCOMPARE(w->shared().document.history().undoCount(), size_t{1});
    const QImage shown = w->mapView()->picture().copy();  // the view followed the edit
    w->SendCommand(CMD_REDRAW);
    QVERIFY(shown == w->mapView()->picture());
    QVERIFY(w->windowTitle().endsWith(" *"));
    w->menuItem(CMD_UNDO)->trigger();
    Settle(3);
    QVERIFY(documenttest::Snapshot(room()) == before);

    // A refused map: one box, nothing changed, no step.
    text.replace(first, 2, "4000");
    std::ofstream(Path("bad.tmx"), std::ios::binary) << text;
    chooser.files = {Path("bad.tmx")};
    w->menuItem(CMD_IMPORT_TILED)->trigger();
    Settle(3);
    QCOMPARE(boxes.boxes.size(), size_t{1});
    QCOMPARE(QString::fromStdString(boxes.boxes[0].caption), QString("Couldn't import the Tiled map"));
    QVERIFY(boxes.boxes[0].text.find("cell (0, 0): gid 4000 is outside the Map_16 tileset") != std::string::npos);
    QVERIFY(documenttest::Snapshot(room()) == before);
    QVERIFY(!w->shared().document.CanUndo());

    // More different blocks than the table holds: the paste's box, with the count.
    std::string csv;
    // Block (bx, by) gets gids bx + 1 and by + 1 on top and 1, 1 below, so all 64 * 64 = 4096
    // blocks differ. Block (5, 9) is 6, 10 over 1, 1.
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) csv += std::to_string(y % 2 ? 1 : 1 + (x % 2 ? y / 2 : x / 2)) + (x < 127 || y < 127 ? "," : "");
    // The earlier replacements all lie after this offset, so it still holds; the whole cell list
    // goes, gid 4000 included.
    const size_t end = text.find("</data>", data);
    text.replace(data, end - data, csv);
    std::ofstream(Path("full.tmx"), std::ios::binary) << text;
    boxes.boxes.clear();
    chooser.files = {Path("full.tmx")};
    w->menuItem(CMD_IMPORT_TILED)->trigger();
    Settle(3);
    QCOMPARE(boxes.boxes.size(), size_t{1});
    QCOMPARE(QString::fromStdString(boxes.boxes[0].caption), QString("Error: Map_32 space exhausted!"));
    QVERIFY2(boxes.boxes[0].text.rfind("The map needs 4096 different 32x32 blocks", 0) == 0, boxes.boxes[0].text.c_str());
    QVERIFY(documenttest::Snapshot(room()) == before);
    w.reset();
  }
};

QTEST_MAIN(TiledTest)
#include "tiled_test.moc"
