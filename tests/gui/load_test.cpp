// The main window with a real room from the sample ROM: loading through the menu, what the view
// then shows, scrolling that matches a full render, and the save and export commands.

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "ui/editor_settings.h"
#include "ui/main_window.h"
#include "ui/save_rom_dialog.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::WhenModal;
using varnel::ui::testing::Settle;

namespace {

// Sends commands to a real MainWindow and checks its shared state, menus, status line and picture
// afterwards. One demo ROM is written to a temporary folder for the whole run, while each slot
// gets a new window with an emptied reporter and chooser. A slot must script the chooser's answers
// before it sends a command, because the command uses them up before it returns. The same order
// holds for the real room dialog: this helper only queues the typing, and the lambda runs once the
// command has opened the dialog.
void TypeRoomAndConfirm(const char* typed) {
  WhenModal([typed](QWidget* d) {
    d->findChild<QLineEdit*>("roomNumber")->setText(typed);
    for (auto* b : d->findChildren<QPushButton*>())
      if (b->text() == "OK") b->click();
  });
}

// Looks at every third pixel in both directions, so the result is a lower bound. That is enough to
// tell a drawn room from a blank picture.
int DistinctColours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
  return int(seen.size());
}
}  // namespace

class LoadTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:

  // Leaving roomDialogResult unset makes the scripted chooser open the real dialog, so the typed
  // text goes through its parsing and clamping. The room is loaded, or has failed to load, by the
  // time this returns.
  void OpenRoom(const char* typed) {
    chooser.files = {rom};
    chooser.roomDialogResult = std::nullopt;
    TypeRoomAndConfirm(typed);
    w->SendCommand(CMD_OPEN_ROM);
  }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }

  void init() {
    QVERIFY(MakeWindow());
  }
  void cleanup() { w.reset(); }

  void openFromRomShowsTheRoom() {
    OpenRoom("1C0");  // clamped to the last room
    QVERIFY2(boxes.boxes.empty(), boxes.boxes.empty() ? "" : boxes.boxes[0].caption.c_str());
    const RoomData& room = w->shared().room;
    QVERIFY(room.RoomLoaded);
    QCOMPARE(room.source.roomNumber, 0x1BFu);
    QCOMPARE(w->shared().currentFileName, rom);
    for (int id : {CMD_SAVE_ROM, CMD_SAVE_MAP, CMD_SAVE_MAP_AS, CMD_EXPORT_BITMAP, CMD_EDITOR_8X8, CMD_EDITOR_16X16,
                   CMD_EDITOR_BACK, CMD_ADD_CHARACTER_START, CMD_ADD_EXIT, CMD_ADD_CHEST, CMD_ADD_EVENT,
                   CMD_MAP_PALETTE})
      QVERIFY(w->menuItem(id)->isEnabled());
    QCOMPARE(w->menuItem(CMD_EXPORT_BITMAP)->text(), QString("&Export as bitmap..."));
    QCOMPARE(w->menuItem(CMD_ADD_EXIT)->text(), QString("&Screen Exit Area"));
    QCOMPARE(w->statusLine()->text(0), QString(""));  // the render text is cleared after the render
    // The load text goes once the room is in; the room dialog's clamp is said instead.
    QCOMPARE(w->statusLine()->text(1), QString("Room 1C0 is past the last room: room 1BF opened."));
    const ViewState& v = w->shared().view;
    QVERIFY(v.ScrollX >= 0 && v.ScrollX + v.ViewWidth / 32 <= 64);
    QVERIFY(v.ScrollY >= 0 && v.ScrollY + v.ViewHeight / 32 <= 64);
    QVERIFY(DistinctColours(w->mapView()->picture()) > 4);

    // The screen shows the picture.
    const QImage shown = w->mapView()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& pic = w->mapView()->picture();
    int same = 0, total = 0;
    for (int y = 0; y < std::min(shown.height(), pic.height()); y += 7)
      for (int x = 0; x < std::min(shown.width(), pic.width()); x += 7, ++total)
        same += (shown.pixel(x, y) & 0xFFFFFF) == (pic.pixel(x, y) & 0xFFFFFF);
    QCOMPARE(same, total);
  }

  void overlaysChangeThePicture() {
    OpenRoom("0");
    // A deep copy is needed because the redraws below change the window's picture.
    const QImage plain = w->mapView()->picture().copy();
    QTest::keyClick(w.get(), Qt::Key_F9);  // grid
    // The key press only posts the redraw, so Settle has to deliver it before the picture is
    // compared.
    Settle();
    QVERIFY(w->mapView()->picture() != plain);
    QTest::keyClick(w.get(), Qt::Key_F9);
    Settle();
    QCOMPARE(w->mapView()->picture(), plain);
    QTest::keyClick(w.get(), Qt::Key_1);  // foreground off
    Settle();
    QVERIFY(w->mapView()->picture() != plain);
  }

  // After each arrow key the scrolled picture must equal the one a full redraw gives for the same
  // position. A strip left undrawn or shifted wrongly would show up as a difference.
  void scrollingMatchesAFullRender() {
    OpenRoom("0");
    w->shared().view.settings.ShowGrid = true;
    w->shared().view.settings.ShowExitAreas = true;
    // Starting at 10 leaves space in all four directions, so no key press is stopped at the room's
    // edge. The sequence nets two steps right and none down, hence 12 and 10 at the end.
    w->shared().view.ScrollX = w->shared().view.ScrollY = 10;
    w->SendCommand(CMD_REDRAW);
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Right}) {
      QTest::keyClick(w.get(), key);
      const QImage scrolled = w->mapView()->picture().copy();
      w->SendCommand(CMD_REDRAW);
      QCOMPARE(scrolled, w->mapView()->picture());
    }
    QCOMPARE(w->shared().view.ScrollX, 12);
    QCOMPARE(w->shared().view.ScrollY, 10);
  }

  void failedLoadAfterAGoodOne() {
    OpenRoom("2");
    w->SendCommand(CMD_EDITOR_8X8);
    QVERIFY(w->editor8x8()->isVisible());
    // An image of the right size whose room cannot be read: the load starts, then fails.
    chooser.files = {varnel::ui::testing::WriteUnreadableImage(Path("broken.smc"))};
    chooser.roomDialogResult = 1;
    w->SendCommand(CMD_OPEN_ROM);
    QVERIFY(!boxes.boxes.empty());
    QVERIFY(!w->shared().room.RoomLoaded);
    QVERIFY(!w->editor8x8()->isVisible());
    QVERIFY(!w->menuItem(CMD_EDITOR_8X8)->isEnabled());
    QVERIFY(!w->menuItem(CMD_EDITOR_8X8)->isChecked());
    QCOMPARE(w->statusLine()->text(0), QString("Failed..."));
    // Nothing of the old room is painted any more.
    const QImage shown = w->mapView()->grab().toImage();
    QCOMPARE(shown.pixel(5, 5), w->mapView()->palette().color(QPalette::Button).rgb());
  }

  void saveAndExportCommands() {
    OpenRoom("1");
    // Export as bitmap.
    chooser.files = {Path("room.bmp")};
    w->SendCommand(CMD_EXPORT_BITMAP);
    QCOMPARE(boxes.boxes.back().caption, std::string("Bitmap saved to file"));
    QVERIFY(QFile(dir.filePath("room.bmp")).size() > 2048 * 2048 * 4);

    // Save to Map asks once, then writes again under the same names.
    chooser.files = {Path("room.vnm")};
    w->SendCommand(CMD_SAVE_MAP);
    QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to file"));
    const size_t asked = chooser.asked.size();
    w->SendCommand(CMD_SAVE_MAP);
    QCOMPARE(chooser.asked.size(), asked);
    QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to file"));

    // Save to ROM into a copy, then open the room again from that copy.
    const std::string copy = Path("copy.smc");
    QVERIFY(QFile::copy(QString::fromStdString(rom), QString::fromStdString(copy)));
    chooser.files = {copy};
    chooser.saveDialogResult = 1;
    w->SendCommand(CMD_SAVE_ROM);
    QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to ROM"));
    QVERIFY(w->shared().saveOptions.insertAddress > 0x88000u);
    // The first save keeps copy.bak; later runs number their backups and keep the newest
    // keepBackups of those, never copy.bak.
    QVERIFY(QFile::exists(QString::fromStdString(Path("copy.bak"))));
    SetKeepBackups(1);
    for (int run = 2; run <= 3; ++run) {
      cleanup();  // the editor started again
      init();
      OpenRoom("1");
      chooser.files = {copy};
      chooser.saveDialogResult = 1;
      w->SendCommand(CMD_SAVE_ROM);
      QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to ROM"));
    }
    QVERIFY(QFile::exists(QString::fromStdString(Path("copy.bak"))));
    QVERIFY(!QFile::exists(QString::fromStdString(Path("copy.2.bak"))));
    QVERIFY(QFile::exists(QString::fromStdString(Path("copy.3.bak"))));
    SetKeepBackups(kDefaultKeepBackups);
    const size_t before = boxes.boxes.size();
    chooser.files = {copy};
    chooser.roomDialogResult = 1;
    w->SendCommand(CMD_OPEN_ROM);
    QCOMPARE(boxes.boxes.size(), before);
    QVERIFY(w->shared().room.RoomLoaded);
    QVERIFY(w->shared().room.source.headerAddress >= 0x88000u);  // the header now lives where it was inserted

    // Open from Map reads the definition back.
    chooser.files = {Path("room.vnm")};
    w->SendCommand(CMD_OPEN_MAP);
    QVERIFY(w->shared().room.RoomLoaded);
    QCOMPARE(w->shared().room.source.roomNumber, 1u);
  }

  // A save with "Insert Room/Map/Map32" unchecked leaves the painted map unsaved: the title keeps
  // its " *", opening another room asks first, and the next save starts with the box checked.
  void aSaveThatLeavesTheMapOutKeepsTheRoomModified() {
    OpenRoom("1");
    RoomDocument& doc = w->shared().document;
    doc.BeginEdit("Paste 16x16 tile");
    const uint16_t block = doc.room().map.ReadWord(MapEntryOffset(2, 2));
    doc.edited().map.WriteWord(MapEntryOffset(2, 2), block == 0 ? 1 : 0);
    doc.edited().background.WriteWord(0x10, 0xBEEF);
    QVERIFY(doc.CommitEdit());
    QVERIFY(w->windowTitle().endsWith(" *"));
    const std::string copy = Path("partial.smc");
    QFile::remove(QString::fromStdString(copy));
    QVERIFY(QFile::copy(QString::fromStdString(rom), QString::fromStdString(copy)));
    bool startedChecked = false;
    auto answer = [&](bool insertRoom) {
      WhenModal([&startedChecked, insertRoom](QWidget* modal) {
        auto* dialog = dynamic_cast<SaveRomDialog*>(modal);
        QVERIFY(dialog);
        startedChecked = dialog->insertRoom()->isChecked();
        dialog->insertRoom()->setChecked(insertRoom);
        dialog->okButton()->click();
      });
    };
    chooser.files = {copy};
    answer(false);
    w->SendCommand(CMD_SAVE_ROM);
    QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to ROM"));
    QVERIFY(startedChecked);
    QVERIFY(w->windowTitle().endsWith(" *"));
    QVERIFY(!doc.unsavedParts().Has(DocumentPart::Background));
    // Opening another room asks about the map; a cancel keeps the room.
    chooser.unsavedAnswers = {UnsavedAnswer::Cancel};
    chooser.files = {rom};
    chooser.roomDialogResult = 1;
    w->SendCommand(CMD_OPEN_ROM);
    QCOMPARE(chooser.unsavedAsked.size(), size_t{1});
    QVERIFY(doc.modified());
    // The next save starts with the box checked again, and saves the map.
    startedChecked = false;
    chooser.files = {copy};
    answer(true);
    w->SendCommand(CMD_SAVE_ROM);
    QVERIFY(startedChecked);
    QVERIFY(!w->windowTitle().endsWith(" *"));
  }

  void commandLineOpen() {
    w->OpenRom(rom, 3);
    QVERIFY(w->shared().room.RoomLoaded);
    QCOMPARE(w->shared().room.source.roomNumber, 3u);
    w->OpenRom(Path("nothing.smc"), 0);
    QCOMPARE(boxes.boxes.back().caption, std::string("Couldn't open file: "));
    QVERIFY(w->shared().room.RoomLoaded);  // refused before anything was read: the room stays
    QCOMPARE(w->shared().room.source.roomNumber, 3u);
  }
};

QTEST_MAIN(LoadTest)
#include "load_test.moc"
