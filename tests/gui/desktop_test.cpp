// The editor on a desktop: file dialogs that open any existing file and remember their folder,
// the file commands' keys, File > Open Recent across restarts, drag and drop, window geometry
// and custom colours kept in the settings, unreadable settings, and the PNG export beside
// `varnel export`.

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "ui/editor_settings.h"
#include "ui/main_window.h"
#include "ui/tile_dialog_units.h"
#include "ui/palette_dialog.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::FakeLoadedRoom;
using varnel::ui::testing::WhenModal;
using varnel::ui::testing::Settle;

namespace {

QString SettingsFile() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, "varnel", "varnel-editor").fileName();
}

void ForgetSettings() {
  QSettings(QSettings::NativeFormat, QSettings::UserScope, "varnel", "varnel-editor").clear();
}

// Types `typed` into the file dialog that opens next and confirms it, optionally after choosing
// the filter at `filterIndex` as a user would in its list.
void AnswerFileDialog(const QString& typed, int filterIndex = -1, QString* folderShown = nullptr) {
  WhenModal([=](QWidget* modal) {
    auto* d = qobject_cast<QFileDialog*>(modal);
    QVERIFY(d);
    if (folderShown) *folderShown = d->directory().absolutePath();
    if (filterIndex >= 0) {
      auto* combo = d->findChild<QComboBox*>("fileTypeCombo");
      QVERIFY(combo);
      combo->setCurrentIndex(filterIndex);
      emit combo->activated(filterIndex);  // what a choice in the list sends
      emit combo->textActivated(combo->currentText());
    }
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
  });
}

QStringList RecentTexts(MainWindow& w) {
  QStringList texts;
  for (QAction* a : w.recentMenu()->menu()->actions())
    if (!a->isSeparator()) texts << a->text();
  return texts;
}

QAction* RecentItem(MainWindow& w, int index) { return w.recentMenu()->menu()->actions().value(index); }
}  // namespace

class DesktopTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  // Names as the desktop hands them over: the sample ROM's, and one in the folder.
  QString RomName() const { return QFile::decodeName(rom.c_str()); }
  QString Name(const QString& name) const { return dir.filePath(name); }
  static std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

  void NewWindow() {
    w.reset();
    QVERIFY(ShowWindow(QSize()));
  }

 private slots:
  void initTestCase() {
    QVERIFY(WriteRom());
  }

  void init() {
    ForgetSettings();
    boxes = {};
    chooser = {};
    NewWindow();
  }
  void cleanup() { w.reset(); }

  void openDialogsTakeAnyExistingFileAndRememberTheirFolder() {
    // A ROM dump without an extension, chosen with the ROM filter still selected.
    QDir(dir.path()).mkdir("dumps");
    const QString plain = Name("dumps/game");
    QFile::copy(RomName(), plain);
    DialogChooser real;
    AnswerFileDialog(plain);
    QCOMPARE(real.OpenFile(nullptr, FileKind::Rom), std::optional<std::string>(Local(plain)));
    // The next open dialog starts there; the map definition dialog keeps its own folder.
    QString shown;
    AnswerFileDialog(plain, -1, &shown);
    QVERIFY(real.OpenFile(nullptr, FileKind::Rom));
    QCOMPARE(shown, QFileInfo(plain).absolutePath());
    QCOMPARE(LastFolder(DialogName(FileKind::MapDefinition, false)), QString());

    // A dialog given the current file starts in its folder with its name filled in, wherever
    // the last dialog of its kind was confirmed.
    QString startFolder, startName;
    WhenModal([&](QWidget* modal) {
      auto* d = qobject_cast<QFileDialog*>(modal);
      startFolder = d->directory().absolutePath();
      startName = d->findChild<QLineEdit*>("fileNameEdit")->text();
      d->reject();
    });
    QVERIFY(!real.SaveFile(nullptr, FileKind::Rom, rom));
    QCOMPARE(startFolder, QFileInfo(RomName()).absolutePath());
    QCOMPARE(startName, QFileInfo(RomName()).fileName());

    // Save dialogs append the extension of the chosen filter: BMP, PNG, and BMP for all files.
    const struct { int filter; const char* expected; } cases[] = {{0, "room.bmp"}, {1, "room.png"}, {2, "room.bmp"}};
    for (const auto& c : cases) {
      AnswerFileDialog(Name("dumps/room"), c.filter);
      QCOMPARE(QString::fromStdString(real.SaveFile(nullptr, FileKind::Bitmap).value_or("")), Name("dumps/") + c.expected);
    }
  }

  void fileKeysRunTheirCommands() {
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    FakeLoadedRoom(w->shared().document);
    w->OnRoomLoaded();
    const struct { Qt::KeyboardModifiers mods; Qt::Key key; FileKind kind; bool save; } cases[] = {
        {Qt::ControlModifier, Qt::Key_O, FileKind::Rom, false},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_O, FileKind::MapDefinition, false},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_S, FileKind::Rom, true},  // Save to ROM...
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S, FileKind::MapDefinition, true},  // Save to Map as
        {Qt::ControlModifier, Qt::Key_E, FileKind::Bitmap, true},
    };
    for (const auto& c : cases) {
      chooser.asked.clear();
      QTest::keyClick(w.get(), c.key, c.mods);
      Settle(3);
      QCOMPARE(chooser.asked.size(), size_t(1));
      QCOMPARE(chooser.asked[0].kind, c.kind);
      QCOMPARE(chooser.asked[0].save, c.save);
    }
    // From a tile editor window as well.
    w->SendCommand(CMD_EDITOR_16X16);
    QApplication::setActiveWindow(w->editor16x16());
    QVERIFY(QTest::qWaitForWindowActive(w->editor16x16()));
    chooser.asked.clear();
    QTest::keyClick(w->editor16x16(), Qt::Key_O, Qt::ControlModifier);
    Settle(3);
    QCOMPARE(chooser.asked.size(), size_t(1));
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    chooser.asked.clear();
    // The view's own keys still toggle (a digit is no shortcut).
    QTest::keyClick(w.get(), Qt::Key_1);
    Settle(3);
    QVERIFY(!w->shared().view.settings.ShowForeground);
    QVERIFY(chooser.asked.empty());
    // Not while a modal dialog is up.
    WhenModal([](QWidget* d) {
      QTest::keyClick(d, Qt::Key_Q, Qt::ControlModifier);
      QTest::keyClick(d, Qt::Key_O, Qt::ControlModifier);
      Settle(3);
      d->close();
    });
    w->SendCommand(CMD_ABOUT);
    Settle(3);
    QVERIFY(w->isVisible());
    QVERIFY(chooser.asked.empty());
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::ControlModifier);
    Settle(3);
    QVERIFY(!w->isVisible());
  }

  void recentEntriesSurviveARestart() {
    w->OpenRom(rom, 0x1A);
    QVERIFY(w->shared().room.RoomLoaded);
    // A map definition saved through "Save to Map &as..." joins the list too.
    chooser.files = {Local(Name("room1a.vnm"))};
    w->SendCommand(CMD_SAVE_MAP_AS);
    Settle(3);
    QVERIFY(QFileInfo::exists(Name("room1a.vnm")));
    w->OpenRom(rom, 3);
    QCOMPARE(RecentTexts(*w), QStringList({"&1 sample.smc, room 0x03", "&2 room1a.vnm", "&3 sample.smc, room 0x1A",
                                           "&Clear Menu"}));
    QCOMPARE(RecentItem(*w, 0)->toolTip(), RomName());

    NewWindow();  // a restart
    QCOMPARE(RecentTexts(*w).size(), 4);
    RecentItem(*w, 2)->trigger();
    Settle(3);
    QVERIFY(w->shared().room.RoomLoaded);
    QCOMPARE(w->shared().room.source.roomNumber, 0x1Au);
    QCOMPARE(RecentTexts(*w).first(), QString("&1 sample.smc, room 0x1A"));  // moved up, not repeated
    RecentItem(*w, 2)->trigger();
    Settle(3);
    QCOMPARE(w->shared().currentFileName, Local(Name("room1a.vnm")));
    QVERIFY(w->shared().room.RoomLoaded);

    // At most ten, newest first; an entry whose file is gone fails once and leaves the menu.
    for (uint32_t room = 0x20; room < 0x2B; ++room) AddRecentEntry({RecentEntry::Kind::Rom, RomName(), room});
    w->recentMenu()->Refresh();
    QCOMPARE(RecentTexts(*w).size(), 11);
    QCOMPARE(RecentTexts(*w)[9], QString("1&0 sample.smc, room 0x21"));
    AddRecentEntry({RecentEntry::Kind::MapDefinition, Name("gone.vnm"), 0});
    w->recentMenu()->Refresh();
    RecentItem(*w, 0)->trigger();
    Settle(3);
    QVERIFY(w->shared().room.RoomLoaded);  // refused before anything was read: the room stays
    QVERIFY(!boxes.boxes.empty());
    QCOMPARE(RecentTexts(*w).first(), QString("&1 sample.smc, room 0x2A"));

    w->recentMenu()->menu()->findChild<QAction*>("clearRecent")->trigger();
    Settle(3);
    QVERIFY(RecentEntries().isEmpty());
    QVERIFY(!w->recentMenu()->menu()->isEnabled());
  }

  void dropOpensTheFile() {
    const std::string definition = Local(Name("dropped.vnm"));
    w->OpenRom(rom, 4);
    chooser.files = {definition};
    w->SendCommand(CMD_SAVE_MAP_AS);
    Settle(3);
    w->OnLoadFailed();

    auto drop = [&](const QString& path) {
      QMimeData data;
      data.setUrls({QUrl::fromLocalFile(path)});
      QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w.get(), &enter);
      if (!enter.isAccepted()) return false;
      QDropEvent dropped(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w.get(), &dropped);
      Settle(3);
      return true;
    };
    // A ROM asks for the room, as Open from ROM does; cancelling it keeps things as they were.
    chooser.roomDialogResult = 2;
    QVERIFY(drop(RomName()));
    QCOMPARE(chooser.roomDialogs, 1);
    QVERIFY(!w->shared().room.RoomLoaded);
    chooser.roomDialogResult = 1;
    documenttest::ReopenWith(w->shared().document, [](RoomData& r) { r.source.roomNumber = 5; });
    QVERIFY(drop(RomName()));
    QVERIFY(w->shared().room.RoomLoaded);
    QCOMPARE(w->shared().room.source.roomNumber, 5u);
    QCOMPARE(w->shared().currentFileName, rom);
    // A map definition opens at once; other files are refused at the door.
    QVERIFY(drop(QString::fromStdString(definition)));
    QCOMPARE(chooser.roomDialogs, 2);
    QCOMPARE(w->shared().currentFileName, definition);
    QVERIFY(w->shared().room.RoomLoaded);
    QVERIFY(!drop(Name("notes.txt")));
  }

  void pngExportEqualsTheTool() {
    w->OpenRom(rom, 1);
    QVERIFY(w->shared().room.RoomLoaded);
    w->SendCommand(CMD_VIEW_DIRECTION_TILES);
    w->SendCommand(CMD_VIEW_BACKGROUND);
    chooser.files = {Local(Name("editor.png"))};
    w->SendCommand(CMD_EXPORT_BITMAP);
    QCOMPARE(boxes.boxes.back().caption, std::string("Bitmap saved to file"));

    QProcess tool;
    tool.start(VARNEL_BIN_DIR "/varnel", {"export", RomName(), "--room", "1", "-o", Name("tool.png"), "--direction-tiles",
                                          "--no-background"});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QFile a(Name("editor.png")), b(Name("tool.png"));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray editor = a.readAll();
    QVERIFY(editor.startsWith("\x89PNG"));
    QVERIFY(editor == b.readAll());
    // Any other name stays the classic 32-bit BMP.
    chooser.files = {Local(Name("editor.bmp"))};
    w->SendCommand(CMD_EXPORT_BITMAP);
    QCOMPARE(QFileInfo(Name("editor.bmp")).size(), qint64(16777270));
  }

  void geometryAndCustomColoursAreKept() {
    w->resize(640, 480);
    FakeLoadedRoom(w->shared().document);
    w->OnRoomLoaded();
    w->SendCommand(CMD_EDITOR_16X16);
    w->editor16x16()->resize(300, 420);
    w->close();
    NewWindow();
    QCOMPARE(w->size(), QSize(640, 480));
    QCOMPARE(w->editor16x16()->size(), QSize(300, 420));
    QCOMPARE(w->editor8x8()->size(), QSize(ScaledWidth(265), 458));  // never shown: its default

    // Custom colour 0 takes the clicked colour; the others keep what the user stored.
    WhenModal([](QWidget* d) {
      QColorDialog::setCustomColor(5, QColor(0x10, 0x20, 0x30));
      qobject_cast<QDialog*>(d)->reject();
    });
    QVERIFY(!ChooseColourWithCustomColours(nullptr, QColor(0xF8, 0, 0)));
    QColor five, zero;
    QColorDialog::setCustomColor(5, Qt::black);  // as a new run starts
    WhenModal([&](QWidget* d) {
      five = QColorDialog::customColor(5);
      zero = QColorDialog::customColor(0);
      qobject_cast<QDialog*>(d)->reject();
    });
    ChooseColourWithCustomColours(nullptr, QColor(0, 0xF8, 0));
    QCOMPARE(five, QColor(0x10, 0x20, 0x30));
    QCOMPARE(zero, QColor(0, 0xF8, 0));
  }

  void unreadableSettingsAreIgnored() {
    w.reset();
    QFile file(SettingsFile());
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[recent]\nsize=7\n1\\kind=rom\n1\\path=relative.smc\n1\\room=1\n2\\kind=rom\n2\\path=/a.smc\n"
               "2\\room=1C0\n3\\kind=disk\n3\\path=/b.smc\n4\\kind=map\n4\\path=/ok.vnm\n5\\kind=rom\n"
               "5\\path=/c.smc\n5\\room=zz\n[geometry]\nVNRPGEditor=not geometry\nWindow8x8=@ByteArray(\\x1\\x2)\n"
               "[palette]\ncustomColours=#zz0000, 12, #102030\n[folders]\nopenRom=/nonexistent/folder\n"
               "\xff\xfe\x00garbage\n");
    file.close();
    NewWindow();
    QCOMPARE(w->size(), QSize(400, 400));
    QCOMPARE(w->editor8x8()->size(), QSize(ScaledWidth(265), 458));
    QCOMPARE(RecentTexts(*w), QStringList({"&1 ok.vnm", "&Clear Menu"}));
    const std::array<QRgb, 16> colours = CustomColours();
    QCOMPARE(colours[0], QRgb(0));
    QCOMPARE(colours[2], QRgb(0x102030));
    QCOMPARE(LastFolder("openRom"), QString());
  }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
