// Saving as a user does it day to day, on the real main window with rooms of the sample ROM:
// File > Save into the file the room came from, Save to ROM... with both of its dialogs, the
// insertion addresses of each image, where the file dialogs start, and how a save is confirmed.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <iterator>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "ui/editor_settings.h"
#include "ui/main_window.h"
#include "ui/preferences_dialog.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::Settle;
using varnel::ui::testing::WhenModal;

namespace {

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Click(QWidget* dialog, const char* text) {
  for (auto* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b->click();
}

}  // namespace

class QuickSaveTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  std::vector<uint8_t> image;

  std::string Image(const char* name) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return path;
  }
  // One edit of the room that is saved with it (a Map cell's block number).
  void Edit() {
    doc().BeginEdit("Paint");
    doc().edited().map.WriteWord(0, room().map.ReadWord(0) ^ 1);
    doc().CommitEdit();
    QVERIFY(doc().modified());
  }
  void NewWindow() { QVERIFY(ShowWindow(QSize())); }

 private slots:
  void initTestCase() {
    QVERIFY(dir.isValid());
    image = demo::BuildDemoRom();
    QVERIFY(!image.empty());
  }
  void init() {
    ClearSavedImageAddresses();
    SetConfirmSaves(true);
    boxes = {};
    chooser = {};
    NewWindow();
  }
  void cleanup() { w.reset(); }

  void saveWritesIntoTheOpenedImageAndAsksOnlyOnce() {
    const std::string rom = Image("quick.smc");
    QVERIFY(w->OpenRom(rom, 2));
    QCOMPARE(w->saveTarget(), MainWindow::SaveTarget::Rom);
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    // The first Ctrl+S of the run: the options, never the file dialog.
    Edit();
    chooser.saveDialogResult = 1;
    std::vector<char> before = Bytes(rom);
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(chooser.asked.empty());
    QCOMPARE(chooser.saveDialogs, 1);
    QVERIFY(!doc().modified());
    QVERIFY(Bytes(rom) != before);
    QVERIFY(w->imageOptions(rom));
    const uint32_t movedOn = w->imageOptions(rom)->insertAddress;
    QVERIFY(movedOn != SaveOptions{}.insertAddress);  // the save moved the address on

    // The second: no dialog at all, the image's own options, from where the last save ended.
    Edit();
    before = Bytes(rom);
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(chooser.asked.empty());
    QCOMPARE(chooser.saveDialogs, 1);
    QVERIFY(!doc().modified());
    QVERIFY(Bytes(rom) != before);
    QVERIFY(w->imageOptions(rom)->insertAddress > movedOn);
    QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to ROM"));

    // "Save to ROM..." keeps both of its dialogs (Ctrl+Alt+S), the file dialog on this image.
    Edit();
    chooser.files = {rom};
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    QCOMPARE(int(chooser.asked.size()), 1);
    QCOMPARE(chooser.asked[0].kind, FileKind::Rom);
    QVERIFY(chooser.asked[0].save);
    QCOMPARE(chooser.asked[0].start, rom);
    QCOMPARE(chooser.saveDialogs, 2);
    QVERIFY(!doc().modified());

    // A cancelled options dialog on the first Save of another image saves nothing.
    const std::string other = Image("quick-other.smc");
    QVERIFY(w->OpenRom(other, 2));
    Edit();
    chooser.saveDialogResult = 2;
    before = Bytes(other);
    w->SendCommand(CMD_SAVE);
    QCOMPARE(chooser.saveDialogs, 3);
    QVERIFY(doc().modified());
    QVERIFY(Bytes(other) == before);
    QVERIFY(!w->imageOptions(other));
  }

  void saveWritesTheMapDefinitionItCameFrom() {
    const std::string rom = Image("map-source.smc");
    QVERIFY(w->OpenRom(rom, 1));
    chooser.files = {Path("quick.vnm")};
    w->SendCommand(CMD_SAVE_MAP_AS);
    Settle();
    QVERIFY(QFileInfo::exists(dir.filePath("quick.vnm")));
    QVERIFY(w->OpenMap(Path("quick.vnm")));
    QCOMPARE(w->saveTarget(), MainWindow::SaveTarget::MapDefinition);
    Edit();
    chooser.asked.clear();
    const std::string mapFile = w->shared().mapDefinition.folder + w->shared().mapDefinition.names[kFileMap];
    const std::vector<char> before = Bytes(mapFile);
    w->SendCommand(CMD_SAVE);
    QVERIFY(chooser.asked.empty());
    QCOMPARE(chooser.saveDialogs, 0);
    QVERIFY(!doc().modified());
    QVERIFY(Bytes(mapFile) != before);
    QCOMPARE(boxes.boxes.back().caption, std::string("Map saved to file"));
    // Save to Map as starts on the definition; Open from ROM on nothing of its own kind here.
    chooser.files = {std::nullopt, std::nullopt};
    w->SendCommand(CMD_SAVE_MAP_AS);
    Settle();
    w->SendCommand(CMD_OPEN_ROM);
    QCOMPARE(int(chooser.asked.size()), 2);
    QCOMPARE(chooser.asked[0].start, Path("quick.vnm"));
    QCOMPARE(chooser.asked[1].start, std::string());
  }

  void addressesAreKeptPerImage() {
    const std::string a = Image("addr-a.smc"), b = Image("addr-b.smc");
    QVERIFY(w->OpenRom(a, 2));
    QStringList shown;
    auto answer = [&shown] {
      WhenModal([&shown](QWidget* d) {
        shown << d->findChild<QLineEdit*>("insertAddress")->text() + " " +
                     d->findChild<QLineEdit*>("continueAddress")->text();
        Click(d, "OK");
      });
    };
    chooser.files = {a};
    answer();
    w->SendCommand(CMD_SAVE_ROM);
    const SaveOptions afterA = *w->imageOptions(a);
    // Another image starts at the defaults, not where the save into the first ended.
    chooser.files = {b};
    answer();
    w->SendCommand(CMD_SAVE_ROM);
    QCOMPARE(shown, QStringList({"88000 90200", "88000 90200"}));
    // After a restart each image goes on where its own last save ended.
    NewWindow();
    QVERIFY(w->OpenRom(a, 2));
    chooser.files = {a};
    answer();
    w->SendCommand(CMD_SAVE_ROM);
    QCOMPARE(shown.back(), QString::asprintf("%X %X", afterA.insertAddress, afterA.continueAddress));
    QCOMPARE(SavedImageAddressCount(), 2);
    QVERIFY(boxes.boxes.size() >= 3);
    for (const ShownBox& box : boxes.boxes) QVERIFY(box.caption != "Error saving to ROM:");
  }

  void fileDialogsStartOnTheCurrentFile() {
    const std::string rom = Image("start.smc");
    QVERIFY(w->OpenRom(rom, 0));
    chooser.files = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    for (int id : {CMD_OPEN_ROM, CMD_SAVE_ROM, CMD_EXPORT_BITMAP, CMD_SAVE_MAP_AS}) {
      w->SendCommand(id);
      Settle();
    }
    QCOMPARE(int(chooser.asked.size()), 4);
    QCOMPARE(chooser.asked[0].start, rom);
    QCOMPARE(chooser.asked[1].start, rom);
    QCOMPARE(chooser.asked[2].start, Path("start.bmp"));  // no export folder yet: beside the image
    QCOMPARE(chooser.asked[3].start, std::string());      // a map starts where maps were last saved
    QVERIFY(w->shared().room.RoomLoaded);                 // every dialog was cancelled
  }

  void confirmationsFollowThePreference() {
    const std::string rom = Image("confirm.smc");
    QVERIFY(w->OpenRom(rom, 2));
    chooser.saveDialogResult = 1;
    // On (the default): the real box, captioned and worded as ever.
    w->SetReporter(nullptr);
    QString caption, text;
    WhenModal([&](QWidget* d) {
      auto* box = qobject_cast<QMessageBox*>(d);
      QVERIFY(box);
      caption = box->windowTitle();
      text = box->text();
      box->accept();
    });
    w->SendCommand(CMD_SAVE);
    QCOMPARE(caption, QString("Map saved to ROM"));
    QCOMPARE(text, QString::fromStdString(rom));

    // Off: the status bar names the file, with the path as its tip; no box.
    w->SetReporter(&boxes);
    SetConfirmSaves(false);
    w->SendCommand(CMD_SAVE);
    // This save skips to the continue address: that warning keeps its box, the success has none.
    QCOMPARE(int(boxes.boxes.size()), 1);
    QCOMPARE(boxes.boxes[0].caption, std::string("Warning....!"));
    QCOMPARE(w->statusLine()->text(1), QString("Map saved to ROM: confirm.smc"));
    QCOMPARE(w->statusLine()->part(1)->toolTip(), QString::fromStdString(rom));
    boxes = {};
    chooser.files = {Path("confirm.bmp")};
    w->SendCommand(CMD_EXPORT_BITMAP);
    QVERIFY(boxes.boxes.empty());
    QCOMPARE(w->statusLine()->text(1), QString("Bitmap saved to file: confirm.bmp"));
    // Errors keep their boxes.
    chooser.files = {Path("missing/none.smc")};
    w->SendCommand(CMD_SAVE_ROM);
    QCOMPARE(int(boxes.boxes.size()), 1);
    QCOMPARE(boxes.boxes[0].caption, std::string("Couldn't open file: "));

    // The text goes after a while, unless another came meanwhile.
    StatusLine* line = w->statusLine();
    line->ShowForAWhile(1, "Map saved to file: a.vnm", 30, "/a.vnm");
    QTRY_COMPARE_WITH_TIMEOUT(line->text(1), QString(""), 2000);
    QCOMPARE(line->part(1)->toolTip(), QString());
    line->ShowForAWhile(1, "Map saved to file: a.vnm", 30);
    line->SetStatus(1, "Copy 16x16 tile 94.");
    QTest::qWait(80);
    QCOMPARE(line->text(1), QString("Copy 16x16 tile 94."));
  }

  void preferencesDialogStoresOnlyAtOk() {
    ClearRecentEntries();
    AddRecentEntry({RecentEntry::Kind::Rom, dir.filePath("x.smc"), 3});
    SetSavedImageAddresses(dir.filePath("x.smc"), {0x100000, 0x110200});
    w->recentMenu()->Refresh();
    QVERIFY(w->menuItem(CMD_PREFERENCES)->isEnabled());
    // Cancel keeps everything, whatever was changed in the dialog.
    WhenModal([](QWidget* d) {
      auto* p = dynamic_cast<PreferencesDialog*>(d);
      QVERIFY(p);
      QVERIFY(p->confirmSaves()->isChecked());
      QCOMPARE(p->confirmSaves()->text(), QString("Confirm saves with a message box"));
      QCOMPARE(p->keepBackups()->value(), kDefaultKeepBackups);
      p->confirmSaves()->setChecked(false);
      p->clearRecent()->click();
      p->reject();
    });
    w->SendCommand(CMD_PREFERENCES);
    QVERIFY(ConfirmSaves());
    QCOMPARE(RecentEntries().size(), 1);
    // OK stores the choices and forgets what was asked to be forgotten.
    WhenModal([](QWidget* d) {
      auto* p = dynamic_cast<PreferencesDialog*>(d);
      p->confirmSaves()->setChecked(false);
      p->keepBackups()->setValue(4);
      p->clearRecent()->click();
      p->forgetAddresses()->click();
      p->accept();
    });
    w->SendCommand(CMD_PREFERENCES);
    QVERIFY(!ConfirmSaves());
    QCOMPARE(KeepBackups(), 4);
    QVERIFY(RecentEntries().isEmpty());
    QCOMPARE(SavedImageAddressCount(), 0);
    QVERIFY(!w->recentMenu()->menu()->isEnabled());
    SetKeepBackups(0);  // out of range: the nearest count
    QCOMPARE(KeepBackups(), 1);
  }
};

QTEST_MAIN(QuickSaveTest)
#include "quick_save_test.moc"
