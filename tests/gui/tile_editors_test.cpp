// The tile editor windows and their dialogs as a user meets them, around a stand-in main window
// that records the redraw requests it and the editors' hooks receive.

#include <QColorDialog>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "editing/select16x16.h"
#include "gui/gui_fixtures.h"
#include "ui/attribute_dialogs.h"
#include "ui/palette_dialog.h"
#include "ui/tile_dialog_units.h"
#include "ui/tile_editor_window.h"
#include "ui/tile_editors.h"
#include "unit/editing/tile_fixture.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::WhenModal;
using varnel::ui::testing::Settle;

namespace {

using Log = std::vector<std::pair<std::string, int>>;

// Takes the commands meant for one window and notes them in a shared log.
class Recorder : public CommandWindow {
 public:
  // Keeps a reference to the log, so recorders built on one log leave a single sequence in order
  // of arrival across windows. The log must outlive them.
  Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  void HandleCommand(int id) override { log_.push_back({name_, id}); }

 private:
  std::string name_;
  Log& log_;
};

// Supplies what the editors ask of their surroundings: one shared state with the document, a
// render context, a reporter that keeps its message boxes for the tests, and the targets for
// redraw requests. The picture and mouse calls do nothing, since no map is drawn here.
class Hooks : public MapViewHooks {
 public:
  EditorShared state;
  RenderContext context;
  RecordingReporter boxes;
  NullStatus quiet;
  CommandWindow* main = nullptr;
  // Indexed like the `win` array: 0 is the 8x8 editor, 1 the 16x16 editor, 2 the background
  // editor. RouteToRecorders fills it, and the document listener reads it anew for each change.
  std::array<CommandWindow*, 3> editors{};  // where the hooks send the editors' redraws

  EditorShared& shared() override { return state; }
  RenderContext& renderContext() override { return context; }
  bool hasPicture() const override { return false; }
  void PresentRect(const Rect&) override {}
  void RedrawAll() override {}
  void SetPointerShape(Qt::CursorShape) override {}
  void CaptureMouse(bool) override {}
  StatusSink& status() override { return quiet; }
  Reporter& reporter() override { return boxes; }
  QWidget* owner() override { return main; }
  CommandWindow* editor8x8() override { return editors[0]; }
  CommandWindow* editor16x16() override { return editors[1]; }
  CommandWindow* editorBack() override { return editors[2]; }
};

// Sets the alpha byte that room colours lack, because pixel() on an opaque image returns it set:
// 0x1010F8 becomes 0xFF1010F8. Without it no comparison with a picture's pixel could match.
QRgb Rgb(uint32_t colour) { return 0xFF000000u | colour; }

}  // namespace

// Each test runs against fresh windows and a freshly adopted room from init, while `hooks` and
// `log` live as long as the test object and have to be emptied in between.
class TileEditorsTest : public QObject {
  Q_OBJECT

 private:
  // Filled by the recorders only; a real editor that receives a redraw leaves no entry here.
  Log log;
  Hooks hooks;
  Recorder* main = nullptr;
  std::array<Recorder*, 3> recorders{};
  std::array<TileEditorWindow*, 3> win{};
  int listener = 0;

  const RoomData& room() const { return hooks.state.room; }
  // The room as opened, changed by `change` (no edit, no notice).
  template <class Change>
  void Reopen(Change change) { documenttest::ReopenWith(hooks.state.document, change); }
  TileEditorState& state() { return win[0]->hub().state(); }
  // Redraw requests go to the recorders (true) or to the real editors (false).
  void RouteToRecorders(bool on) {
    // The cast gives both branches of the conditional a common type; Recorder and TileEditorWindow
    // pointers do not convert to each other.
    for (size_t i = 0; i < 3; ++i) hooks.editors[i] = on ? static_cast<CommandWindow*>(recorders[i]) : win[i];
  }
  // Waits for the window to be exposed and then lets pending events run, so that painting and
  // posted commands from showing it are done before the test goes on.
  void Show(TileEditorWindow* w) {
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    Settle();
  }
  // Takes what the widget paints, not its internal picture. RGB32 has no transparency, so the
  // pixels compare directly with the results of Rgb.
  QImage Screen(TileEditorWindow* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

 private slots:
  void init() {
    log.clear();
    // The room is adopted before the listener exists, so opening it cannot reach editor pointers
    // left from the previous test.
    hooks.state.document.Adopt(tiletest::MakeTileRoom());
    // As the main window does: the editors redraw from the document's changes.
    listener = hooks.state.document.AddListener([this](const DocumentChange& c) {
      // The targets are looked up when the change happens, not when the listener is added, so
      // RouteToRecorders takes effect without registering again.
      TileEditorsDocumentChanged({hooks.editors[0], hooks.editors[1], hooks.editors[2]}, c);
    });
    // Has to exist before the editors are created: they become its children, and deleting it in
    // cleanup deletes them too.
    main = new Recorder("main", log);
    hooks.main = main;
    // The digit is the array index, giving "editor0" to "editor2", the names the expected logs
    // use.
    for (size_t i = 0; i < 3; ++i) recorders[i] = new Recorder(std::string("editor") + char('0' + i), log);
    TileEditorWindows w = CreateTileEditorWindows(main, hooks);
    win = {static_cast<TileEditorWindow*>(w.editor8x8), static_cast<TileEditorWindow*>(w.editor16x16),
           static_cast<TileEditorWindow*>(w.editorBack)};
    // By default the tests count redraw requests instead of having the editors carry them out. A
    // test that needs real redraws switches the route itself.
    RouteToRecorders(true);
  }
  void cleanup() {
    // Comes before the deletes, so no document change can be sent to a destroyed window. It also
    // keeps listeners from piling up, since init adds one for every test.
    hooks.state.document.RemoveListener(listener);
    hooks.boxes.boxes.clear();
    delete main;
    // The recorders have no parent, so deleting the main window does not free them.
    for (Recorder* r : recorders) delete r;
  }

  void windowsAreHiddenToolWindowsOfTheMainWindow() {
    const struct { const char* title; const char* name; QSize size; } want[] = {
        {"8x8 Tile Editor", "Window8x8", {ScaledWidth(265), 458}},
        {"16x16 Virtual Tile Editor", "Window16x16", {ScaledWidth(265), 375}},
        {"Tiled Background Editor", "WindowBack", {ScaledWidth(265), 375}}};
    for (size_t i = 0; i < 3; ++i) {
      QCOMPARE(win[i]->windowTitle(), QString(want[i].title));
      QCOMPARE(win[i]->objectName(), QString(want[i].name));
      QCOMPARE(win[i]->size(), want[i].size);
      QCOMPARE(win[i]->parentWidget(), main);
      // Qt::Tool is made of several bits that other window types share, so the masked type is
      // compared as a whole; testing single bits would also accept a popup or a dialog.
      QVERIFY((win[i]->windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
      QVERIFY(!win[i]->isVisible());
      QVERIFY(!win[i]->hasBackBuffer());
    }
    auto* b16 = win[1]->findChild<QPushButton*>("edit16x16Attributes");
    auto* b8 = win[1]->findChild<QPushButton*>("edit8x8Attributes");
    // Two editors have a button of this name, so it is looked up from the window it belongs to.
    auto* bBack = win[2]->findChild<QPushButton*>("edit8x8Attributes");
    QVERIFY(b16 && b8 && bBack);
    QCOMPARE(b16->text(), QString("Edit 16x16 Attributes"));
    QCOMPARE(b16->geometry(), QRect(60, 261, 140, 25));
    QCOMPARE(b8->text(), QString("Edit 8x8 Attributes"));
    QCOMPARE(b8->geometry(), QRect(60, 298, 140, 25));
    QCOMPARE(bBack->geometry(), QRect(60, 261, 140, 25));
    // The 8x8 editor's only buttons are the tile sheet's, below the colour strip.
    const QList<QPushButton*> sheet = win[0]->findChildren<QPushButton*>();
    // The search goes through all descendants, so a count of two also rules out attribute buttons
    // in this editor.
    QCOMPARE(sheet.size(), 2);
    for (QPushButton* b : sheet) QVERIFY(b->geometry().top() > kColourStripRect.bottom);
    QCOMPARE(win[0]->findChild<QPushButton*>("exportSheet")->text(), QString("Export Sheet..."));
    QCOMPARE(win[0]->findChild<QPushButton*>("importSheet")->text(), QString("Import Sheet..."));
  }

  void pictureExistsFromFirstPaintUntilClose() {
    RouteToRecorders(false);
    win[1]->SendCommand(CMD_REDRAW);  // hidden: dropped
    QVERIFY(!win[1]->hasBackBuffer());
    Show(win[1]);
    QVERIFY(win[1]->hasBackBuffer());
    QCOMPARE(Screen(win[1]).pixel(3, 3), win[1]->setView().pixel(3, 3));
    int closes = 0;
    struct Filter : QObject {
      int& n;
      explicit Filter(int& c) : n(c) {}
      // Returning false lets the event through, so the filter counts the close without preventing
      // it.
      bool eventFilter(QObject*, QEvent* e) override { n += e->type() == QEvent::Close; return false; }
    } filter(closes);
    win[1]->installEventFilter(&filter);
    win[1]->close();
    QCOMPARE(closes, 1);  // the main window learns of it the same way
    QVERIFY(!win[1]->isVisible());
    QVERIFY(!win[1]->hasBackBuffer());
    // Data changed while hidden shows when the editor is shown again.
    Reopen([](RoomData& r) {
      // Entry 0 now names 8x8 tile 0 in palette row 0 without flips. With that tile's first pixel
      // set to 9, the view's pixel (0, 0) must take colour 0 * 16 + 9 = 9.
      r.map16.WriteWord(0, 0x0000);
      r.TilePixels[0] = 9;
    });
    Show(win[1]);
    QCOMPARE(win[1]->setView().pixel(0, 0), Rgb(room().PaletteColours[9]));
  }

  void aPictureThatCannotBeMadeClosesTheEditorWithOneMessage() {
    // A null image stands for a failed allocation. The maker is shared by all editor windows, so
    // it is put back below before the outcome is checked; the retry at the end needs the normal
    // one too.
    TileEditorWindow::SetPictureMaker([] { return QImage(); });
    win[2]->show();
    QVERIFY(QTest::qWaitForWindowExposed(win[2]));
    // Paints at once if the window is still visible. A second failed attempt that reported again
    // would show in the box count below.
    win[2]->repaint();
    Settle();
    TileEditorWindow::SetPictureMaker(nullptr);
    QVERIFY(!win[2]->isVisible());
    QVERIFY(!win[2]->hasBackBuffer());
    QCOMPARE(hooks.boxes.boxes.size(), size_t(1));
    QCOMPARE(hooks.boxes.boxes[0].caption, std::string("Out of Memory!!!"));
    QCOMPARE(hooks.boxes.boxes[0].text, std::string(""));
    Show(win[2]);  // showing it again retries
    QVERIFY(win[2]->hasBackBuffer());
    QCOMPARE(hooks.boxes.boxes.size(), size_t(1));
  }

  void withoutRoomOnlyTheBackgroundShows() {
    Reopen([](RoomData& r) { r.RoomLoaded = false; });
    Show(win[0]);
    QColor face = win[0]->palette().color(QPalette::Button);
    QCOMPARE(Screen(win[0]).pixelColor(100, 100), face);
    // A redraw request must not bring up a picture either while no room is loaded.
    win[0]->SendCommand(CMD_REDRAW);
    Settle();
    QCOMPARE(Screen(win[0]).pixelColor(100, 100), face);
  }

  void pagingReportsItsLimits() {
    Show(win[0]);
    Show(win[2]);
    QTest::keyClick(win[0], Qt::Key_Up);
    QCOMPARE(win[0]->statusText(), QString("Already at Start (0x0)."));
    // Three steps from set 0 reach set 3, the last one: 4 sets of 0x100 tiles.
    for (int i = 1; i <= 3; ++i) QTest::keyClick(win[0], Qt::Key_Down);
    QCOMPARE(win[0]->statusText(), QString("Viewing 8x8 Tile Set 0x3."));
    // Set 3 shows tile 0x300 in its first cell, in the 8x8 editor's row at 2x.
    QCOMPARE(win[0]->setView().pixel(1, 1), Rgb(room().RowColours[0x300 & 15]));
    QTest::keyClick(win[0], Qt::Key_Down);
    QCOMPARE(win[0]->statusText(), QString("Already at End (0x3)."));
    // The background editor still stands at set 0 although the 8x8 editor has moved to 3: each
    // window keeps its own page.
    QTest::keyClick(win[2], Qt::Key_Down);
    QCOMPARE(win[2]->statusText(), QString("Viewing Background Tile Set 0x1."));
    QTest::keyClick(win[2], Qt::Key_Down);
    QCOMPARE(win[2]->statusText(), QString("Already at End (0x1)."));
  }

  void hoverTextsArePosted() {
    Show(win[0]);
    Show(win[2]);
    // Cells are 16 pixels wide here, so 255 / 16 = 15 both ways gives tile 15 * 16 + 15 = 0xFF.
    // The address counts 16 bytes a tile: 0xFF0.
    QTest::mouseMove(win[0], QPoint(255, 255));
    QCOMPARE(win[0]->statusText(), QString(""));  // posted: shows once the event is handled
    Settle();
    QCOMPARE(win[0]->statusText(), QString("Tile 0xFF (Address 0xFF0)"));
    win[0]->close();  // the pointer reaches the window on top; both sit at one place
    // Cells are 8 pixels wide and 32 to a row here: 250 / 8 = 31 and 249 / 8 = 31 give 31 * 32 +
    // 31 = 0x3FF. Each entry is a two-byte word, hence address 0x7FE.
    QTest::mouseMove(win[2], QPoint(250, 249));
    Settle();
    QCOMPARE(win[2]->statusText(), QString("Tile 0x3FF (Address 0x7FE)"));
  }

  void editsRedrawTheWindowsThatShowWhatChanged() {
    for (TileEditorWindow* w : win) Show(w);
    // Drops whatever showing the windows has logged, so that only requests caused by edits remain.
    log.clear();
    const Log all{{"editor0", CMD_REDRAW}, {"editor1", CMD_REDRAW}, {"editor2", CMD_REDRAW}};
    // 8x8: selecting and painting stay in the editor; a paste changes GFX, which all three show.
    QTest::mouseClick(win[0], Qt::LeftButton, {}, QPoint(20, 20));
    // The first click selected cell (1, 1), tile 0x11. This one falls in the enlarged tile, which
    // starts at (64, 261), and paints its pixel (0, 0).
    QTest::mouseClick(win[0], Qt::LeftButton, {}, QPoint(70, 270));
    Settle();
    QVERIFY(log.empty());
    // 40 / 16 = 2 in both directions, so the paste goes over tile 0x22.
    QTest::mouseClick(win[0], Qt::RightButton, {}, QPoint(40, 40));
    QVERIFY(log.empty());  // posted
    Settle();
    QCOMPARE(win[0]->statusText(), QString("Pasted selected tile over tile 0x22."));
    QCOMPARE(log, all);
    log.clear();
    // Page Up sends the 8x8 editor its redraw at once.
    QTest::keyClick(win[0], Qt::Key_PageUp);
    // Checked without Settle: the request is sent, not posted. Only one entry is expected, because
    // the palette used for viewing belongs to this editor and changes no room data.
    QCOMPARE(log, (Log{{"editor0", CMD_REDRAW}}));
    QCOMPARE(win[0]->statusText(), QString("Rendered with palette 0x2."));
    log.clear();
    // F1 into tile 0x11.
    QTest::keyClick(win[0], Qt::Key_F1);
    Settle();
    QCOMPARE(log, all);
    log.clear();
    // 16x16: selection edits stay local; a set-view paste and F1 redraw the 16x16 editor.
    QTest::mouseClick(win[1], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(win[1], Qt::RightButton, {}, QPoint(30, 270));  // quadrant paste
    QTest::mouseClick(win[1], Qt::RightButton, {}, QPoint(22, 300));  // raw paste
    Settle();
    QVERIFY(log.empty());
    QTest::mouseClick(win[1], Qt::RightButton, {}, QPoint(100, 100));  // set-view paste
    Settle();
    QCOMPARE(log, (Log{{"editor1", CMD_REDRAW}}));
    log.clear();
    QTest::keyClick(win[1], Qt::Key_F1);
    Settle();
    QCOMPARE(log, (Log{{"editor1", CMD_REDRAW}}));
    log.clear();
    // Background: the same with its own window.
    QTest::mouseClick(win[2], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(win[2], Qt::RightButton, {}, QPoint(22, 271));
    Settle();
    QVERIFY(log.empty());
    QTest::mouseClick(win[2], Qt::RightButton, {}, QPoint(100, 100));
    QTest::keyClick(win[2], Qt::Key_F1);
    Settle();
    // Two edits before a single Settle give two entries: requests are not merged.
    QCOMPARE(log, (Log{{"editor2", CMD_REDRAW}, {"editor2", CMD_REDRAW}}));
    log.clear();
    // The palette dialog's OK without a change is no step; with one, all three redraw.
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    QCOMPARE(RunPaletteDialog(main, hooks), 1);
    Settle();
    QVERIFY(log.empty());
    WhenModal([](QWidget* modal) {
      auto* dialog = static_cast<PaletteDialog*>(modal);
      // Replaces the system colour dialog by a fixed answer. All three components are multiples of
      // 8, so rounding leaves them as they are.
      dialog->SetColourChooser([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0x10, 0x20, 0x30)); });
      QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(40, 40));
      dialog->accept();
    });
    QCOMPARE(RunPaletteDialog(main, hooks), 1);
    Settle();
    QCOMPARE(log, all);
    QCOMPARE(hooks.state.document.UndoName(), std::string("Edit Map Palette"));
  }

  void redrawLaterRendersOnTheFollowingPass() {
    RouteToRecorders(false);
    Show(win[2]);
    Reopen([](RoomData& r) { r.background.WriteWord(0, 0x0405); });  // row 1, tile 5: pixel (0, 0) is index 5
    // Reopen gives no notice, so this command is the only cause for a new picture. The first
    // delivery must leave the old pixel standing; Settle then runs the pass that renders.
    win[2]->PostCommand(CMD_REDRAW_LATER);
    QCoreApplication::sendPostedEvents();
    QVERIFY(win[2]->setView().pixel(0, 0) != Rgb(room().PaletteColours[16 + 5]));
    Settle();
    QCOMPARE(win[2]->setView().pixel(0, 0), Rgb(room().PaletteColours[16 + 5]));
  }

  void eightByEightEditAreaPaintsWithTheChosenColour() {
    Show(win[0]);
    // Lies inside the enlarged tile, whose hover text says that nothing has been selected yet.
    QTest::mouseMove(win[0], QPoint(100, 300));
    Settle();
    QCOMPARE(win[0]->statusText(), QString("No Tile Selected for editing."));
    QTest::mouseClick(win[0], Qt::LeftButton, {}, QPoint(16 * 5, 0));  // tile 5
    Settle();
    QCOMPARE(win[0]->statusText(), QString("Tile 0x5 selected for editing"));
    QTest::mouseClick(win[0], Qt::LeftButton, {}, QPoint(255, 400));  // colour 0xF
    Settle();
    QCOMPARE(win[0]->statusText(), QString("Color 0xF selected for editing."));
    // The edit area shows 8 by 8 pixels at 16 times their size, so it spans x 64 to 191 from y 261
    // down. This press paints pixel (0, 0).
    QTest::mousePress(win[0], Qt::LeftButton, {}, QPoint(64, 261));
    // Jumps straight to pixel (7, 7). Only pixels under a reported position are painted, so the
    // diagonal in between, with (3, 3) on it, stays as it was.
    QTest::mouseMove(win[0], QPoint(64 + 16 * 7 + 3, 261 + 16 * 7 + 3));
    QTest::mouseMove(win[0], QPoint(400, 261 + 16 * 3));  // outside: kept at the right edge
    QTest::mouseRelease(win[0], Qt::LeftButton, {}, QPoint(191, 261 + 16 * 3));
    QTest::mouseMove(win[0], QPoint(64 + 16 * 3, 261 + 16 * 3));  // released: no longer paints
    Settle();
    QImage screen = Screen(win[0]);
    QRgb fifteen = Rgb(room().RowColours[15]);
    // The added 8 aims at the middle of the enlarged pixel, away from its edges.
    QCOMPARE(screen.pixel(64 + 8, 261 + 8), fifteen);
    QCOMPARE(screen.pixel(64 + 16 * 7 + 8, 261 + 16 * 7 + 8), fifteen);
    QCOMPARE(screen.pixel(64 + 16 * 7 + 8, 261 + 16 * 3 + 8), fifteen);
    // Pixel (3, 3) of tile 5 starts as index (5 + 3 + 3) & 15 = 11. Index 15 here would mean that
    // the jump filled the diagonal or that the move after the release still painted.
    QVERIFY(screen.pixel(64 + 16 * 3 + 8, 261 + 16 * 3 + 8) != fifteen);
    QCOMPARE(screen.pixel(16 * 15 + 3, 394 + 3), Rgb(0xFFFF00));  // the X over colour 0xF
    QCOMPARE(win[0]->statusText(), QString("Tile 0x5 selected for editing."));
    // Not in GFX before F1: the set view still shows the old tile 5.
    QVERIFY(screen.pixel(16 * 5, 0) != fifteen);
  }

  void attributeButtonsOpenTheirDialogsOnTheSelection() {
    Show(win[1]);
    Reopen([](RoomData& r) {
      // 0x1C05 is tile 5 in palette row 7: the row sits in bits 10 to 12, and 0x1C00 >> 10 = 7.
      r.map16.WriteWord(Map16EntryOffset(2, 0), 0x1C05);
      // The high half of this byte is the exit kind, so 0x11 reads as kind 1, "Exit from Below",
      // with the lowest bit set as well.
      r.mapDir.WriteByte(MapDirRecordOffset(2) + 1, 0x11);
    });
    // The click comes after the room was changed, because it is what copies the tile's words and
    // attributes into the selection that the dialogs edit.
    QTest::mouseClick(win[1], Qt::LeftButton, {}, QPoint(40, 0));  // tile 2
    auto* b8 = win[1]->findChild<QPushButton*>("edit8x8Attributes");
    auto* b16 = win[1]->findChild<QPushButton*>("edit16x16Attributes");
    WhenModal([](QWidget* modal) {
      auto* d = qobject_cast<Attributes8x8Dialog*>(modal);
      QVERIFY(d);
      QCOMPARE(d->windowTitle(), QString("Adjust 8x8 Attributes"));
      QCOMPARE(d->palette->text(), QString("7"));
      d->reject();
    });
    QTest::mouseClick(b8, Qt::LeftButton);
    // Cancelling leaves the selected word as it was.
    QCOMPARE(room().selection.words16x16[0], 0x1C05);
    WhenModal([](QWidget* modal) {
      auto* d = qobject_cast<Attributes8x8Dialog*>(modal);
      d->flipX->setChecked(true);
      d->flipY->setChecked(true);
      d->accept();
    });
    QTest::mouseClick(b8, Qt::LeftButton);
    // The two flips add 0x4000 and 0x8000: 0x1C05 + 0xC000 = 0xDC05. Tile number and palette row
    // are kept.
    QCOMPARE(room().selection.words16x16[0], 0xDC05);
    Settle();
    // The preview now shows tile 5 turned by 180 degrees in row 7: pixel (0, 0) is its (7, 7).
    QCOMPARE(Screen(win[1]).pixel(20, 261), Rgb(room().PaletteColours[7 * 16 + ((5 + 14) & 15)]));
    WhenModal([](QWidget* modal) {
      auto* d = qobject_cast<Attributes16x16Dialog*>(modal);
      QVERIFY(d);
      QCOMPARE(d->exitKind->currentText(), QString("Exit from Below"));
      d->event->setChecked(true);
      d->accept();
    });
    QTest::mouseClick(b16, Qt::LeftButton);
    // The event box adds 0x10 to the first byte; the exit kind's byte comes back unchanged.
    QCOMPARE(room().selection.attributes16x16, (std::array<uint8_t, 4>{0x10, 0x11, 0, 0}));
    // The dialog changes the selection only. The room's own record stays at 0.
    QCOMPARE(room().mapDir.ReadByte(MapDirRecordOffset(2)), uint8_t(0));
  }

  void mapPickShowsInTheSixteenEditor() {
    Select16x16Tile(room(), hooks.state.document.selection(), 0x33);  // hidden: silent
    Tile16x16SelectionChanged(win[1]);
    Settle();
    QCOMPARE(win[1]->statusText(), QString(""));
    Show(win[1]);
    // Uses another number than the hidden pick, so a late text from that one could not pass for
    // this one.
    Select16x16Tile(room(), hooks.state.document.selection(), 0x34);
    Tile16x16SelectionChanged(win[1]);
    Settle();
    QCOMPARE(win[1]->statusText(), QString("Tile 0x34 selected for editing."));
    QTest::mouseMove(win[1], QPoint(25, 265));
    Settle();
    QCOMPARE(win[1]->statusText(), QString("16x16 tile 0x34 selected for editing."));
  }

  void paletteDialogRoundsChosenColoursAndStoresRowsOneToSeven() {
    std::vector<uint8_t> palette = room().palette.bytes;
    WhenModal([&](QWidget* modal) {
      auto* d = qobject_cast<PaletteDialog*>(modal);
      QVERIFY(d);
      QCOMPARE(d->windowTitle(), QString("Edit Map Palette"));
      // Components go to the nearest multiple of 8, halves upwards, and stop at 0xF8: 0x13 becomes
      // 0x10, 0x0C becomes 0x10 and 0xFF becomes 0xF8.
      d->SetColourChooser([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0x13, 0x0C, 0xFF)); });
      QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(16 * 3 + 2, 16 * 2 + 2));  // row 2, colour 3
      QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(16 * 1, 0));              // row 0, colour 1
      QTest::mouseMove(d, QPoint(16 * 3 + 15, 16 * 2 + 15));
      // The stored word has five bits a component with red lowest: 2 + (2 << 5) + (31 << 10) =
      // 0x7C42. The text gives its bytes in memory order, low byte first, hence 427C.
      QCOMPARE(d->statusText(), QString("Palette 2, Color 3 (RGB 1010F8, SNES 427C)"));
      // The colours take up 16 * 16 = 256 pixels across, so x = 256 is the first position past
      // them and clears the text.
      QTest::mouseMove(d, QPoint(256, 5));
      QCOMPARE(d->statusText(), QString(""));
      QTest::mouseClick(d->findChild<QPushButton*>("ok"), Qt::LeftButton);
    });
    QCOMPARE(RunPaletteDialog(main, hooks), 1);
    QCOMPARE(room().PaletteColours[35], 0x1010F8u);
    // Row 0 takes the new colour in the working colours, but the stored palette has no bytes for
    // it.
    QCOMPARE(room().PaletteColours[1], 0x1010F8u);
    QCOMPARE(room().RenderColours[1], 0x1010F8u);
    // Stored rows start at row 1, so colour 35 lies at word 35 - 16 = 19, byte offset 38.
    QCOMPARE(room().palette.ReadWord((35 - 16) * 2), uint16_t(0x7C42));
    palette[(35 - 16) * 2] = 0x42;
    palette[(35 - 16) * 2 + 1] = 0x7C;
    QCOMPARE(room().palette.bytes, palette);  // nothing else, row 0 least of all
  }

  void colourChooserStartsOnTheClickedColourAndCancelKeepsEverything() {
    PaletteWorkingCopy before = room().PaletteColours;
    uint32_t clicked = before[16 + 4];
    WhenModal([&](QWidget* modal) {
      auto* d = qobject_cast<PaletteDialog*>(modal);
      QVERIFY(d);
      // Armed inside the first handler, because the click below opens the chooser and does not
      // return until that is closed.
      WhenModal([&](QWidget* chooser) {
        auto* c = qobject_cast<QColorDialog*>(chooser);
        QVERIFY(c);
        QCOMPARE(QColorDialog::customColor(0).rgb(), Rgb(clicked));
        QCOMPARE(c->currentColor().rgb(), Rgb(clicked));
        c->setCurrentColor(QColor(0x7B, 0x7C, 0xF7));
        c->accept();
      });
      QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(16 * 4 + 1, 16 + 1));
      // 0x7B rounds down to 0x78, 0x7C up to 0x80 and 0xF7 up to 0xF8. The change is in the
      // dialog's working copy only, which the cancel then discards.
      QCOMPARE(d->working()[16 + 4], 0x7880F8u);
      d->reject();
    });
    // Cancel is reported as 2, OK as 1.
    QCOMPARE(RunPaletteDialog(main, hooks), 2);
    QCOMPARE(room().PaletteColours, before);
    Settle();
    QVERIFY(log.empty());
  }

  void attributeDialogsRoundTripTheirValues() {
    Attributes16x16Dialog d(nullptr, {0x00, 0x11, 0x00, 0x00});
    QCOMPARE(d.windowTitle(), QString("Adjust 16x16 Attributes (Map_Dir)"));
    QCOMPARE(d.exitKind->count(), 16);
    QStringList names;
    for (int i = 0; i < 16; ++i) names << d.exitKind->itemText(i);
    QCOMPARE(names.mid(0, 13), QStringList({"No Exit", "Exit from Below", "Exit from Above", "Exit from Right",
                                            "Exit from Left", "Fall", "Warp", "Warp from Below", "Warp from Above",
                                            "Warp from Right", "Warp from Left", "Exit", "Do Not Use!"}));
    QCOMPARE(d.exitKind->currentIndex(), 1);
    QVERIFY(!d.fromAbove->isChecked() && !d.fromLeft->isChecked() && !d.fromRight->isChecked() &&
            !d.fromBelow->isChecked());
    QVERIFY(d.rightBits[0]->isChecked() && !d.rightBits[1]->isChecked());
    QCOMPARE(d.rightBits[0]->text(), QString("Bit 1 (?)"));
    QCOMPARE(d.byte3->text(), QString("0"));
    d.accept();
    // Accepting without touching a control must give back the same four bytes.
    QCOMPARE(d.attributes(), (std::array<uint8_t, 4>{0x00, 0x11, 0x00, 0x00}));

    Attributes16x16Dialog e(nullptr, {0x00, 0x00, 0x00, 0x00});
    e.exitKind->setCurrentIndex(10);
    e.event->setChecked(true);
    e.fromAbove->setChecked(true);
    e.leftBits[0]->setChecked(true);
    e.byte4->setText("1FF");
    e.accept();
    // Kind 10 fills the high half of the second byte: 0xA0. Event gives 0x10 in the first byte and
    // the other two boxes 0x88 together, which makes 0x98. Of 0x1FF only the low byte 0xFF is
    // kept.
    QCOMPARE(e.attributes(), (std::array<uint8_t, 4>{0x98, 0xA0, 0x00, 0xFF}));

    Attributes8x8Dialog f(nullptr, 0x1C05);
    QVERIFY(!f.flipX->isChecked() && !f.flipY->isChecked() && !f.priority->isChecked());
    QTest::keyClicks(f.palette, "x");  // digits only
    QCOMPARE(f.palette->text(), QString("7"));
    // setText goes past the filter for typed characters, so the dialog itself has to deal with a
    // row above 7.
    f.palette->setText("9");
    f.priority->setChecked(true);
    f.accept();
    // Priority adds 0x2000 to 0x1C05, and the 9 is limited to 7. Masking it to three bits would
    // have given row 1 and 0x2405 instead.
    QCOMPARE(f.word(), uint16_t(0x3C05));
  }
};

QTEST_MAIN(TileEditorsTest)
#include "tile_editors_test.moc"
