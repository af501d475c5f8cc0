// Tile sheets and palette files in the real main window on the sample ROM: the 8x8 editor's
// "Export Sheet..." and "Import Sheet..." (one step that Ctrl+Z takes back, every window
// redrawn), a refused sheet, and the palette dialog's "Export..." and "Import..." with Cancel
// and OK.

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "sheets/palette_file.h"
#include "room/tile_formats.h"
#include "sheets/sheet_edits.h"
#include "ui/main_window.h"
#include "ui/palette_dialog.h"
#include "ui/sheet_files.h"
#include "ui/tile_editor_window.h"
#include "unit/editing/document_fixture.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::Settle;
using varnel::ui::testing::WhenModal;

// Drives the exports and imports through their buttons and checks the room's data, the undo
// history and the drawn pictures. Each test calls Open first, puts the paths that the file dialogs
// will answer in chooser.files, then clicks. Snapshots of the room taken before an action show
// whether a refusal, a Cancel or an undo left it exactly as it was.
class SheetFilesTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  TileEditorWindow* e8() { return static_cast<TileEditorWindow*>(w->editor8x8()); }
  // Finds the button by object name, not by its label. A failed QVERIFY2 returns from this helper
  // alone, so the calling test runs on with the failure recorded.
  void Click(QWidget* parent, const char* button) {
    auto* b = parent->findChild<QPushButton*>(button);
    QVERIFY2(b, button);
    b->click();
    Settle(3);
  }
  // What the window shows equals a full render of the room as it is now.
  void ExpectPictureCurrent() {
    Settle(3);
    // The deep copy keeps the pixels as the edit left them; without it the redraw below could
    // change both sides of the comparison.
    const QImage shown = w->mapView()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY(shown == w->mapView()->picture());
  }

  void Open() {
    QVERIFY(MakeWindow());
    QVERIFY(w->OpenRom(rom, 0));
    w->SendCommand(CMD_EDITOR_8X8);
    QVERIFY(QTest::qWaitForWindowExposed(e8()));
    Settle(3);
  }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }

  void exportSheetWritesTheTilesInTheCurrentRow() {
    Open();
    // The editor must have the focus for its key. Row 2 makes the colour check below start at
    // entry 2 * 16 = 32.
    QTest::keyClick(e8(), Qt::Key_PageUp);  // row 2
    QCOMPARE(room().CurrentPaletteRow, 2);
    chooser.files = {Path("out.png")};
    Click(e8(), "exportSheet");
    QCOMPARE(chooser.asked.back().kind, FileKind::TileSheet);
    QVERIFY(chooser.asked.back().save);
    QImage sheet(dir.filePath("out.png"));
    QCOMPARE(sheet.size(), QSize(kSheetWidth, kSheetHeight));
    QCOMPARE(sheet.format(), QImage::Format_Indexed8);
    QCOMPARE(sheet.colorCount(), 16);
    // QImage colours carry an alpha byte that the room's colours lack, so it is masked off.
    for (int i = 0; i < 16; ++i) QCOMPARE(sheet.color(i) & 0xFFFFFF, room().PaletteColours[32 + i]);
    // Steps of 7 and 3 share no factor with the tile size of 8, so the samples reach each row and
    // column position within a tile without reading every pixel.
    for (int y = 0; y < kSheetHeight; y += 7)
      for (int x = 0; x < kSheetWidth; x += 3)
        QCOMPARE(sheet.pixelIndex(x, y), int(room().TilePixels[SheetPixelOffset(x, y)]));
    // Exporting only reads the room, so it must leave no undo step.
    QVERIFY(!doc().CanUndo());
    QVERIFY(boxes.boxes.empty());
  }

  void importSheetIsOneStepThatCtrlZTakesBack() {
    Open();
    const documenttest::DocumentState before = documenttest::Snapshot(room());
    const QImage setViewBefore = e8()->setView().copy();
    const QImage mapBefore = w->mapView()->picture().copy();
    // A sheet drawn in a pixel editor: every tile a new pattern, in row 1's colours.
    QImage sheet(kSheetWidth, kSheetHeight, QImage::Format_Indexed8);
    sheet.setColorCount(16);
    for (int i = 0; i < 16; ++i) sheet.setColor(i, 0xFF000000u | room().PaletteColours[16 + i]);
    // One byte per pixel, 64 to a tile. SheetPixelOffset turns a sheet position into the index in
    // this tile-ordered array.
    std::vector<uint8_t> expected(static_cast<size_t>(kTileCount) * 64);
    for (int y = 0; y < kSheetHeight; ++y)
      for (int x = 0; x < kSheetWidth; ++x) {
        // The remainder keeps each index inside the 16-colour table: x = 5, y = 7 gives 2 + 2 + 35
        // = 39, stored as 7.
        const int v = (x / 2 + y / 3 + x * y) % 16;
        sheet.setPixel(x, y, static_cast<uint>(v));
        expected[SheetPixelOffset(x, y)] = static_cast<uint8_t>(v);
      }
    QVERIFY(sheet.save(dir.filePath("drawn.png")));
    chooser.files = {Path("drawn.png")};
    Click(e8(), "importSheet");
    QCOMPARE(chooser.asked.back().kind, FileKind::TileSheet);
    QVERIFY(room().TilePixels == expected);
    QCOMPARE(doc().history().undoCount(), size_t{1});
    QCOMPARE(w->menuItem(CMD_UNDO)->text(), QString("&Undo ") + kStepImportSheet);
    // Every window that shows tiles redrew: the editor's set view and the map.
    QVERIFY(e8()->setView() != setViewBefore);
    QVERIFY(w->mapView()->picture() != mapBefore);
    ExpectPictureCurrent();

    // The import was clicked in the editor window, so the main window is made active before it
    // gets the shortcut.
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
    Settle(3);
    const documenttest::DocumentState after = documenttest::Snapshot(room());
    QVERIFY2(after == before, documenttest::Difference(after, before).c_str());
    QVERIFY(e8()->setView() == setViewBefore);
    QVERIFY(w->mapView()->picture() == mapBefore);
    QVERIFY(boxes.boxes.empty());
  }

  void aRefusedSheetSaysWhyAndChangesNothing() {
    Open();
    const documenttest::DocumentState before = documenttest::Snapshot(room());
    // The width is right and only the height is wrong, 256 instead of 512, so the message has to
    // come from the size check.
    QImage wrong(128, 256, QImage::Format_RGB32);
    wrong.fill(0);
    QVERIFY(wrong.save(dir.filePath("wrong.png")));
    chooser.files = {Path("wrong.png")};
    Click(e8(), "importSheet");
    QCOMPARE(boxes.boxes.size(), size_t{1});
    QCOMPARE(boxes.boxes[0].caption, std::string(kSheetImportCaption));
    QCOMPARE(boxes.boxes[0].text, Path("wrong.png") + ": the picture is 128 x 256 pixels; a tile sheet is 128 x 512");
    QVERIFY(documenttest::Snapshot(room()) == before);
    QVERIFY(!doc().CanUndo());
  }

  void paletteImportThenCancelChangesNothingAndOkAppliesIt() {
    Open();
    PaletteColourSet file{};
    // Adding i keeps entries with equal remainders apart: entry 1 is 0x0F0F10 and entry 18 is
    // 0x0F0F21.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint32_t>(0x0F0F0F * (i % 17) + i);
    const std::string text = WritePaletteFile(PaletteFileKind::Jasc, file, "");
    std::ofstream(Path("new.pal"), std::ios::binary) << text;
    const documenttest::DocumentState before = documenttest::Snapshot(room());
    // Worked out before either dialog runs, because OK replaces the room's colours. It serves both
    // runs, as Cancel leaves those colours alone.
    const PaletteColourSet expected = WithFileRows(room().PaletteColours, file);

    // Import fills the working colours; Cancel drops them.
    chooser.files = {Path("new.pal")};
    // A failed check inside the lambda leaves only the lambda. This flag tells the test that the
    // comparison of the working colours was reached and passed.
    bool checked = false;
    // Set up before RunPaletteDialog, which returns only once the dialog has closed; the lambda's
    // last click closes it.
    WhenModal([&](QWidget* modal) {
      auto* d = qobject_cast<PaletteDialog*>(modal);
      QVERIFY(d);
      Click(d, "importPalette");
      QVERIFY(d->working() == expected);
      checked = true;
      Click(d, "cancel");
    });
    // The dialog returns 2 for Cancel and 1 for OK.
    QCOMPARE(RunPaletteDialog(w.get(), *w), 2);
    QVERIFY(checked);
    QCOMPARE(chooser.asked.back().kind, FileKind::Palette);
    QVERIFY(documenttest::Snapshot(room()) == before);
    QVERIFY(!doc().CanUndo());

    // Import, then OK: one step; the dialog's Export then writes what it shows.
    chooser.files = {Path("new.pal"), Path("back.gpl")};
    // The file answers are used in order: new.pal for the import, back.gpl for the export. The
    // export comes before OK, so it must write the working colours, not the room's.
    WhenModal([&](QWidget* modal) {
      auto* d = qobject_cast<PaletteDialog*>(modal);
      Click(d, "importPalette");
      Click(d, "exportPalette");
      Click(d, "ok");
    });
    QCOMPARE(RunPaletteDialog(w.get(), *w), 1);
    QVERIFY(room().PaletteColours == expected);
    // The room's palette bytes begin with row 1, so byte 0 is the low byte of colour 16 in its
    // 15-bit form.
    QCOMPARE(room().palette.bytes[0], uint8_t(RgbToBgr555(expected[16]) & 0xFF));
    QCOMPARE(doc().history().undoCount(), size_t{1});
    PaletteColourSet written{};
    std::string error;
    // Reading the file back also covers a second format, since the import came from a JASC file
    // and this one is .gpl.
    QVERIFY(ReadPaletteFileAt(Path("back.gpl"), written, error));
    QVERIFY(written == expected);
    ExpectPictureCurrent();
    QVERIFY(boxes.boxes.empty());
  }
};

QTEST_MAIN(SheetFilesTest)
#include "sheet_files_test.moc"
