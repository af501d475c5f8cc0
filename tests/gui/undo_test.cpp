// Undo, redo, the title and the unsaved-changes question in the real main window on the sample
// ROM: each kind of edit undone and redone with the keys, the picture equal to a full render
// every time, and each answer of the question doing what it says.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <fstream>

#include "demo/demo_rom.h"
#include "objects/object_kinds.h"
#include "gui/gui_fixtures.h"
#include "objects/object_records.h"
#include "ui/main_window.h"
#include "ui/palette_dialog.h"
#include "ui/tile_editor_window.h"
#include "unit/editing/document_fixture.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::WhenModal;
using varnel::ui::testing::Settle;
using varnel::ui::testing::Send;
using varnel::ui::testing::TileAt;

namespace {

using Saved = documenttest::DocumentState;
using documenttest::Snapshot;

}  // namespace

class UndoTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:

  void Open() {
    QVERIFY(MakeWindow());
    QVERIFY(w->OpenRom(rom, 0));
    QVERIFY(room().RoomLoaded);
  }
  // Scrolls so that room pixel (rx, ry) is well inside the view; returns its client position.
  QPoint Reveal(int rx, int ry) {
    ViewState& v = w->shared().view;
    v.ScrollX = std::clamp(rx / 32 - 3, 0, 64 - v.ViewWidth / 32);
    v.ScrollY = std::clamp(ry / 32 - 3, 0, 64 - v.ViewHeight / 32);
    w->SendCommand(CMD_REDRAW);
    return {rx - 32 * v.ScrollX, ry - 32 * v.ScrollY};
  }
  // The keys, in the window that has the input.
  void Keys(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, key, modifiers);
    Settle(3);
  }
  void Undo(QWidget* window) { Keys(window, Qt::Key_Z, Qt::ControlModifier); }
  // Ctrl+Shift+Z and Ctrl+Y, taking turns.
  void Redo(QWidget* window) {
    static bool shifted = false;
    shifted = !shifted;
    if (shifted)
      Keys(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    else
      Keys(window, Qt::Key_Y, Qt::ControlModifier);
  }
  // What the window shows equals a full render of the room as it is now.
  void ExpectPictureCurrent() {
    Settle(3);
    const QImage shown = view()->picture().copy();
    w->SendCommand(CMD_REDRAW);
    QVERIFY(shown == view()->picture());
  }
  QString UndoText() const { return w->menuItem(CMD_UNDO)->text(); }
  bool Starred() const { return w->windowTitle().endsWith(" *"); }

  // One edit made by `edit`: it is one step named `name`; undo (Ctrl+Z in `keys`) restores the
  // room byte for byte, redo restores the edit; the picture follows each time.
  void CheckStep(const char* name, QWidget* keys, const std::function<void()>& edit) {
    const Saved before = Snapshot(room());
    const size_t steps = doc().history().undoCount();
    edit();
    Settle(3);
    const Saved after = Snapshot(room());
    QVERIFY2(!(after == before), name);
    QCOMPARE(doc().history().undoCount(), steps + 1);
    QCOMPARE(UndoText(), QString("&Undo ") + name);
    QVERIFY(w->menuItem(CMD_UNDO)->isEnabled());
    QVERIFY(!w->menuItem(CMD_REDO)->isEnabled());
    QVERIFY(doc().MatchesHistory());
    ExpectPictureCurrent();
    Undo(keys);
    QVERIFY2(Snapshot(room()) == before, (std::string(name) + ": " + documenttest::Difference(Snapshot(room()), before)).c_str());
    QCOMPARE(w->menuItem(CMD_REDO)->text(), QString("&Redo ") + name);
    ExpectPictureCurrent();
    Redo(keys);
    QVERIFY2(Snapshot(room()) == after, name);
    ExpectPictureCurrent();
  }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }
  void cleanup() { w.reset(); }

  void everyKindOfEditUndoesAndRedoesWithTheKeys() {
    Open();
    const Saved opened = Snapshot(room());
    QVERIFY(!w->menuItem(CMD_UNDO)->isEnabled());
    QCOMPARE(UndoText(), QString("&Undo"));

    // Paint: pick the tile under the first character start, paste it a tile to the right.
    const EntranceRecord entrance = EntranceRecord::Read(room(), ObjectRecord(room(), ObjectKind::Entrance, 0));
    const int px = entrance.characterStartX + 4, py = entrance.characterStartY + 4;
    const QPoint pick = Reveal(px, py);
    Send(view(), QEvent::MouseButtonPress, pick, Qt::LeftButton, Qt::LeftButton);
    Send(view(), QEvent::MouseButtonRelease, pick, Qt::LeftButton, Qt::NoButton);
    int tx = px + 16;
    while (tx < px + 200 && TileAt(room(), tx, py) == TileAt(room(), px, py)) tx += 16;
    CheckStep("Paste 16x16 tile", w.get(), [&] {
      // A right click: the press pastes, the release ends the stroke it could have begun.
      Send(view(), QEvent::MouseButtonPress, pick + QPoint(tx - px, 0), Qt::RightButton, Qt::RightButton);
      Send(view(), QEvent::MouseButtonRelease, pick + QPoint(tx - px, 0), Qt::RightButton, Qt::NoButton);
    });

    // A drag from press to release: exit 0 moved by one block, in two moves.
    w->SendCommand(CMD_VIEW_EXIT_AREAS);
    const Rect exitBox = ExitRecord::Read(room(), ObjectRecord(room(), ObjectKind::Exit, 0)).Box();
    const int dx = exitBox.right + 32 <= 2048 ? 32 : -32;
    const QPoint grab = Reveal(exitBox.left + 5, exitBox.top + 5);
    CheckStep("Move Exit Area", w.get(), [&] {
      Send(view(), QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
      Send(view(), QEvent::MouseMove, grab + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
      Send(view(), QEvent::MouseMove, grab + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
      Send(view(), QEvent::MouseButtonRelease, grab + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    });
    w->SendCommand(CMD_VIEW_EXIT_AREAS);

    // A dialog's OK: chest 0 moved in its dialog.
    const ChestRecord chest = ChestRecord::Read(room(), ObjectRecord(room(), ObjectKind::Chest, 0));
    const QPoint chestAt = Reveal(chest.x + 4, chest.y + 4);
    CheckStep("Edit Treasure Chest", w.get(), [&] {
      WhenModal([&](QWidget* d) {
        d->findChild<QLineEdit*>("edit191")->setText(QString::number(chest.x >= 64 ? chest.x - 48 : chest.x + 48));
        d->findChild<QPushButton*>("button1")->click();
      });
      Send(view(), QEvent::MouseButtonPress, chestAt, Qt::RightButton, Qt::RightButton);
    });

    // An 8x8 tile painted and written back with F1; the keys pressed in the 8x8 editor.
    auto* e8 = static_cast<TileEditorWindow*>(w->editor8x8());
    w->SendCommand(CMD_EDITOR_8X8);
    QVERIFY(QTest::qWaitForWindowExposed(e8));
    Settle(3);
    QTest::mouseClick(e8, Qt::LeftButton, {}, QPoint(3 * 16 + 2, 2));  // tile 3
    const uint8_t old = e8->hub().state().tile8x8.pixels[0];
    QTest::mouseClick(e8, Qt::LeftButton, {}, QPoint(16 * ((old + 1) & 15) + 2, 400));  // another colour
    QTest::mouseClick(e8, Qt::LeftButton, {}, QPoint(64 + 2, 261 + 2));               // pixel (0, 0)
    CheckStep("Write 8x8 tile", e8, [&] { Keys(e8, Qt::Key_F1, Qt::NoModifier); });
    QCOMPARE(room().TilePixels[3 * 64], uint8_t((old + 1) & 15));

    // The palette dialog's OK: one colour of row 1.
    CheckStep("Edit Map Palette", w.get(), [&] {
      WhenModal([](QWidget* modal) {
        auto* dialog = static_cast<PaletteDialog*>(modal);
        dialog->SetColourChooser([](QWidget*, const QColor&) { return std::optional<QColor>(QColor(0xF8, 0x10, 0x80)); });
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5 * 16 + 3, 16 + 3));
        dialog->accept();
      });
      w->SendCommand(CMD_MAP_PALETTE);
    });

    // Undoing everything gives back the room as opened and clears the star.
    QVERIFY(Starred());
    while (doc().CanUndo()) Undo(w.get());
    QVERIFY(Snapshot(room()) == opened);
    QVERIFY(!Starred());
    QVERIFY(!w->menuItem(CMD_UNDO)->isEnabled());
    ExpectPictureCurrent();
    QVERIFY(boxes.boxes.empty());
  }

  void theViewKeysKeepTheirMeaning() {
    Open();
    const int scroll = w->shared().view.ScrollX;
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_Left);
    QTest::keyClick(w.get(), Qt::Key_F2);  // treasure chests off
    Settle(3);
    QCOMPARE(w->shared().view.ScrollX, scroll > 0 ? scroll - 1 : 0);
    QVERIFY(!w->shared().view.settings.ShowChests);
    QVERIFY(!doc().CanUndo());  // view changes are no steps
  }

  void theTitleNamesFileAndRoomAndStarsUnsavedChanges() {
    Open();
    QCOMPARE(w->windowTitle(), QString("Varnel RPG Map Editor - sample.smc, room 0x00"));
    doc().BeginEdit("Write background tile");
    doc().edited().background.WriteWord(0, room().background.ReadWord(0) ^ 0x0400);
    doc().CommitEdit();
    QCOMPARE(w->windowTitle(), QString("Varnel RPG Map Editor - sample.smc, room 0x00 *"));
    Undo(w.get());
    QCOMPARE(w->windowTitle(), QString("Varnel RPG Map Editor - sample.smc, room 0x00"));
    Redo(w.get());
    QVERIFY(Starred());
    // Saved to a map definition: the title names it and the star goes.
    chooser.files = {Path("saved.vnm")};
    w->SendCommand(CMD_SAVE_MAP);
    QCOMPARE(w->windowTitle(), QString("Varnel RPG Map Editor - saved.vnm, room 0x00"));
    QVERIFY(w->OpenRom(rom, 0x1B));
    QCOMPARE(w->windowTitle(), QString("Varnel RPG Map Editor - sample.smc, room 0x1B"));
    // A failed load leaves no room to name.
    QVERIFY(w->OpenRom(varnel::ui::testing::WriteUnreadableImage(rom + ".broken"), 2));
    QCOMPARE(w->windowTitle(), QString("Varnel RPG Map Editor"));
    QVERIFY(!w->menuItem(CMD_UNDO)->isEnabled());
  }

  void theQuestionsFourAnswersDoWhatTheySay() {
    Open();
    auto change = [&] {
      doc().BeginEdit("Write background tile");
      doc().edited().background.WriteWord(2, room().background.ReadWord(2) + 1);
      doc().CommitEdit();
    };
    // No question while nothing changed.
    QVERIFY(w->OpenRom(rom, 0));
    QVERIFY(chooser.unsavedAsked.empty());

    // Cancel: the room, its changes and its history stay, whatever asked.
    change();
    const Saved edited = Snapshot(room());
    chooser.unsavedAnswers = {UnsavedAnswer::Cancel, UnsavedAnswer::Cancel, UnsavedAnswer::Cancel};
    chooser.files = {Path("other.vnm")};
    QVERIFY(!w->OpenRom(rom, 1));
    w->SendCommand(CMD_OPEN_MAP);
    QVERIFY(w->close() == false);
    QVERIFY(w->isVisible());
    QCOMPARE(int(chooser.unsavedAsked.size()), 3);
    QCOMPARE(chooser.unsavedAsked[0], std::string("Room 0x00 has changes that are not saved.\nSave them before the room is closed?"));
    QCOMPARE(room().source.roomNumber, 0u);
    // "&Open from ROM..." with room 5 typed, then Cancel: the open room keeps its own number.
    chooser.unsavedAnswers = {UnsavedAnswer::Cancel};
    chooser.files = {rom};
    chooser.roomDialogResult = 1;
    chooser.roomNumberTyped = 5;
    w->SendCommand(CMD_OPEN_ROM);
    QCOMPARE(int(chooser.unsavedAsked.size()), 4);
    QCOMPARE(room().source.roomNumber, 0u);
    QVERIFY(w->windowTitle().contains("room 0x00"));
    QVERIFY(Snapshot(room()) == edited);
    QVERIFY(doc().CanUndo());
    QVERIFY(Starred());

    // Save to Map: asks for the definition (the room came from the ROM), writes it, then opens.
    chooser.unsavedAnswers = {UnsavedAnswer::SaveToMap};
    chooser.files = {Path("room0.vnm")};
    QVERIFY(w->OpenRom(rom, 1));
    QCOMPARE(room().source.roomNumber, 1u);
    QVERIFY(QFile::exists(dir.filePath("room0.vnm")));
    {
      RoomDocument reread;
      ViewState v;
      MapDefinition def;
      NullStatus quiet;
      QCOMPARE(reread.OpenFromMap(v, def, Path("room0.vnm"), boxes, quiet), 1);
      QVERIFY(reread.room().background.bytes == edited.bytes[4]);
    }
    boxes = {};

    // Save to ROM...: the file and option dialogs, the save, then the open.
    QVERIFY(QFile::copy(dir.filePath("sample.smc"), dir.filePath("copy.smc")));
    change();
    const std::vector<uint8_t> background = room().background.bytes;
    chooser.unsavedAnswers = {UnsavedAnswer::SaveToRom};
    chooser.files = {Path("copy.smc")};
    chooser.saveDialogResult = 1;
    QVERIFY(w->OpenRom(rom, 2));
    QCOMPARE(room().source.roomNumber, 2u);
    {
      RoomDocument reread;
      ViewState v;
      NullStatus quiet;
      QCOMPARE(reread.OpenFromRom(v, Path("copy.smc"), 1, boxes, quiet), 1);
      QVERIFY(reread.room().background.bytes == background);
    }
    // A save that does not happen (its file dialog cancelled) keeps the room, as Cancel does.
    change();
    chooser.unsavedAnswers = {UnsavedAnswer::SaveToRom};
    chooser.files = {std::nullopt};
    QVERIFY(!w->OpenRom(rom, 3));
    QCOMPARE(room().source.roomNumber, 2u);
    QVERIFY(Starred());

    // Discard: the changes go; so does the window on close, and on Exit.
    chooser.unsavedAnswers = {UnsavedAnswer::Discard};
    QVERIFY(w->OpenRom(rom, 3));
    QCOMPARE(room().source.roomNumber, 3u);
    QVERIFY(!Starred());
    change();
    chooser.unsavedAnswers = {UnsavedAnswer::Cancel};
    w->SendCommand(CMD_EXIT);
    Settle(3);
    QVERIFY(w->isVisible());
    QVERIFY(room().RoomLoaded);
    chooser.unsavedAnswers = {UnsavedAnswer::Discard};
    w->SendCommand(CMD_EXIT);
    Settle(3);
    QVERIFY(!w->isVisible());
  }
};

QTEST_MAIN(UndoTest)
#include "undo_test.moc"
