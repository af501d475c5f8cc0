// The two option dialogs of the file commands: what they show, how they read their fields, and
// that Cancel changes nothing. Also the command line of the editor.

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <QFileDialog>
#include <QMessageBox>

#include "ui/about_dialog.h"
#include "ui/chooser.h"
#include "editing/field_text.h"
#include "ui/map_view.h"
#include "ui/message_box_reporter.h"
#include "ui/room_number_dialog.h"
#include "ui/run_editor.h"
#include "ui/save_rom_dialog.h"

using namespace varnel;
using namespace varnel::ui;

// Checks the editor's dialogs, label drawing, hex parsing and argument parsing on their own,
// without a main window or a ROM. Qt Test runs each private slot as a separate test; the class has
// no fields, so no test depends on what another left behind. Dialogs built directly are driven by
// setting fields and clicking buttons from code. Calls that block in a modal loop need their
// answer scheduled first with a single-shot timer, which fires inside that loop, acts on the
// active modal widget and lets the call return. Most checks are tables of cases walked by a loop.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Parsing is lenient: leading blanks, a sign and an 0x prefix are accepted, reading stops at the
  // first character that is no hex digit, and text without digits gives 0. So "12zz" is 0x12, and
  // "-1" wraps to 0xFFFFFFFF. The last case has eighteen zeros before its 1, so the 1 is the
  // nineteenth character and is dropped.
  void hexFieldsReadLikeHexScanning() {
    const struct { const char* text; uint32_t value; } cases[] = {
        {"1BF", 0x1BF},       {"  3a", 0x3A},          {"0x1C0", 0x1C0},  {"0X10", 0x10},
        {"12zz", 0x12},       {"zz", 0},               {"", 0},           {"0x", 0},
        {"-1", 0xFFFFFFFFu},  {"+20", 0x20},           {"FFFFFFFF", 0xFFFFFFFFu},
        {"123456789", 0x23456789u},  // past 32 bits: the low 32 bits, as every hex field
        {"0000000000000000001", 0},  // only the first 18 characters are read
    };
    for (const auto& c : cases) QCOMPARE(ReadHexField32(c.text), c.value);
  }

  // OK accepts whatever was typed and brings it into range instead of refusing it. "1C0" is one
  // past the limit and becomes 1BF; "-5" wraps to a huge unsigned number and so also ends at 1BF,
  // not at 0; "hello" has no hex digits and gives 0.
  void roomNumberDialog() {
    const struct { const char* typed; uint32_t room; } cases[] = {
        {"1BF", 0x1BF}, {"1C0", 0x1BF}, {"FFFF", 0x1BF}, {"-5", 0x1BF}, {"hello", 0}, {"0", 0}, {"12", 0x12}};
    for (const auto& c : cases) {
      uint32_t room = 0x44;
      // The dialog writes its result back into the caller's variable, so that variable is declared
      // first and outlives the dialog.
      RoomNumberDialog dialog(nullptr, room);
      QCOMPARE(dialog.windowTitle(), QString("Enter Room Number"));
      QCOMPARE(dialog.edit()->text(), QString("44"));
      QVERIFY(dialog.findChild<QLabel*>()->text() == "Must be between 0 and 1BF");
      dialog.edit()->setText(c.typed);
      // click() runs the button's handlers before it returns, even on a dialog that was never
      // shown, so the result can be read on the next line.
      dialog.okButton()->click();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(room, c.room);
    }
    // 100 is a valid room, so only Cancel can explain the number staying at 0x21.
    uint32_t room = 0x21;
    RoomNumberDialog dialog(nullptr, room);
    dialog.edit()->setText("100");
    dialog.cancelButton()->click();
    QCOMPARE(room, 0x21u);
  }

  // Goes through the real modal call and real key presses, where the test above sets the field
  // directly. The timer has to be started before the call, because the call does not return until
  // the dialog closes.
  void roomNumberDialogRunsModally() {
    uint32_t room = 7;
    QTimer::singleShot(20, [] {
      auto* d = dynamic_cast<RoomNumberDialog*>(QApplication::activeModalWidget());
      QVERIFY(d);
      QTest::keyClicks(d->edit(), "1F");  // typed after the selected "7", which it replaces
      QTest::keyClick(d->edit(), Qt::Key_Return);
    });
    // The function returns 1 for a confirmed dialog and 2 for a cancelled one. These are not
    // QDialog's own codes, where a rejected dialog is 0.
    QCOMPARE(RunRoomNumberDialog(nullptr, room), 1);
    QCOMPARE(room, 0x1Fu);
    QTimer::singleShot(20, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    QCOMPARE(RunRoomNumberDialog(nullptr, room), 2);
    QCOMPARE(room, 0x1Fu);
  }

  void saveDialogShowsAndStoresOptions() {
    SaveOptions options;
    SaveRomDialog dialog(nullptr, options);
    QCOMPARE(dialog.windowTitle(), QString("Insertion to ROM options"));
    QCOMPARE(dialog.insertEdit()->text(), QString("88000"));
    QCOMPARE(dialog.continueEdit()->text(), QString("90200"));
    // Each row pairs a box with its label and the state that a default SaveOptions gives it, so a
    // changed default or label has to be changed here too.
    const struct { QCheckBox* box; const char* text; bool on; } boxes[] = {
        {dialog.insertRoom(), "Insert Room/Map/Map32", true},
        {dialog.insertLinkedRoom(), "Insert Linked Room", false},
        {dialog.insertBackground(), "Insert Background", true},
        {dialog.insertGfx(), "Insert GFX", true},
        {dialog.insertMap16(), "Insert Map_16/Map_Dir", true},
        {dialog.insertPalette(), "Insert Palette", true},
        {dialog.insertScratchpad(), "Insert Scratchpad 8x8 Tileset 0x3", false},
        {dialog.optimalCompression(), "Optimal compression (smaller, slower)", false},
        {dialog.keepBackup(), "Keep a backup before the first save", true},
        {dialog.fixChecksum(), "Update the ROM checksum", false},
    };
    for (const auto& b : boxes) {
      QCOMPARE(b.box->text(), QString(b.text));
      QCOMPARE(b.box->isChecked(), b.on);
    }
    // Disabled only stops the user: setChecked still works on this box, which is why the loop
    // below can switch it on and see it stored.
    QVERIFY(!dialog.insertLinkedRoom()->isEnabled());
    // The new box sits below the other options.
    dialog.layout()->activate();
    // Positions are only meaningful once the layout has been activated, since this dialog is never
    // shown.
    QVERIFY(dialog.optimalCompression()->y() > dialog.insertScratchpad()->y());
    QVERIFY(dialog.keepBackup()->y() > dialog.optimalCompression()->y());
    QVERIFY(dialog.fixChecksum()->y() > dialog.keepBackup()->y());

    // Every box is turned to the opposite of its default, so an option that OK fails to store
    // keeps its default and is noticed below.
    for (const auto& b : boxes) b.box->setChecked(!b.on);
    dialog.insertEdit()->setText("a0000");
    dialog.continueEdit()->setText("b0200");
    dialog.okButton()->click();
    QVERIFY(!options.insertRoom && options.insertLinkedRoom && !options.insertBackground && !options.insertGfx &&
            !options.insertMap16 && !options.insertPalette && options.insertScratchpad && options.optimalCompression &&
            !options.keepBackup && options.fixChecksum);
    QCOMPARE(options.insertAddress, 0xA0000u);
    QCOMPARE(options.continueAddress, 0xB0200u);
  }

  // Both addresses take the tool's forms only and must lie past the copier header and bank C0's
  // internal header, inside the ROM: a bad one is said in the dialog, which stays open with the
  // options as they were.
  void saveDialogValidatesAddresses() {
    // Plain hex is a file offset and is stored as it is. An SNES address has C0 taken from its
    // bank and 0x200 added for the copier header: C9:0000 is 9 * 0x10000 + 0x200 = 0x90200, and
    // ff:ffff is 0x3FFFFF + 0x200 = 0x4001FF, the highest offset allowed. 0x10200 is the lowest,
    // the same place as C1:0000.
    const struct { const char* typed; uint32_t stored; } good[] = {
        {"3FFFFF", 0x3FFFFF}, {"4001FF", 0x4001FF}, {"0x10200", 0x10200}, {" a0000 ", 0xA0000},
        {"C9:0000", 0x90200},  {"$C20000", 0x20200}, {"$C2:0000", 0x20200}, {"ff:ffff", 0x4001FF}};
    for (const auto& c : good) {
      SaveOptions options;
      SaveRomDialog dialog(nullptr, options);
      dialog.insertEdit()->setText(c.typed);
      dialog.continueEdit()->setText(c.typed);
      dialog.okButton()->click();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(options.insertAddress, c.stored);
      QCOMPARE(options.continueAddress, c.stored);
    }
    // Both reasons start with the quote that closes the typed text; the full message is put
    // together below from the field's name, the text and the reason.
    const QString notAddress = "' is not an address: a hexadecimal file offset, or an SNES address as C2:0000 or $C20000";
    const QString outside = "' is not inside the ROM past its copier header and internal header: file offsets 10200 "
                            "to 4001FF, SNES C1:0000 to FF:FFFF";
    // Text in no accepted form gets the first reason, a readable address outside the range the
    // second. C0:FFB0 is 0xFFB0 + 0x200 = 0x101B0, the same place as the plain offset in the list,
    // and 400200 is one past the end. Unlike ReadHexField32, this check refuses "-1" and nine
    // digits instead of wrapping them.
    const struct { const char* typed; QString why; } bad[] = {
        {"zz", notAddress},     {"", notAddress},      {"-1", notAddress},    {"C9:00", notAddress},
        {"BF:0000", notAddress}, {"100", outside},      {"1FF", outside},      {"101B0", outside},
        {"C0:FFB0", outside},    {"400200", outside},   {"7FFFFFFF", outside}, {"123456789", notAddress}};
    for (bool continueField : {false, true}) {
      for (const auto& c : bad) {
        SaveOptions options;
        // Starts opposite to the box ticked below, so the test can tell that a refused OK stores
        // nothing at all, not even the options that were fine.
        options.insertRoom = false;
        SaveRomDialog dialog(nullptr, options);
        // Shown for real, because the visibility and geometry checks below mean nothing on a
        // hidden dialog.
        dialog.show();
        QLineEdit* edit = continueField ? dialog.continueEdit() : dialog.insertEdit();
        edit->setText(c.typed);
        dialog.insertRoom()->setChecked(true);
        dialog.okButton()->click();
        QVERIFY2(dialog.isVisible(), c.typed);
        // Rejected is also the value a dialog starts with, so this says that it was not accepted;
        // the visibility check is what proves it is still open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(dialog.addressProblem()->isVisible());
        const QString which = continueField ? "Address to continue: '" : "Address to insert: '";
        QCOMPARE(dialog.addressProblem()->text(), which + c.typed + c.why);
        QVERIFY(dialog.addressProblem()->geometry().bottom() <= dialog.height());  // shown whole
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(edit));
        // The whole bad text is selected, so the next thing typed replaces it.
        QCOMPARE(edit->selectedText(), edit->text());
        QVERIFY(!options.insertRoom);
        QCOMPARE(options.insertAddress, 0x88000u);
        QCOMPARE(options.continueAddress, 0x90200u);
        // Mended, it is taken.
        edit->setText("a0000");
        dialog.okButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(options.insertRoom);
      }
    }
  }

  // 200 lies below the lowest allowed offset, so OK would refuse it. Cancel must leave the options
  // alone whatever the fields hold.
  void saveDialogCancelChangesNothing() {
    SaveOptions options;
    options.insertAddress = 0x123400;
    SaveRomDialog dialog(nullptr, options);
    dialog.insertEdit()->setText("200");
    dialog.insertRoom()->setChecked(false);
    dialog.optimalCompression()->setChecked(true);
    dialog.cancelButton()->click();
    QCOMPARE(options.insertAddress, 0x123400u);
    QVERIFY(options.insertRoom);
    QVERIFY(!options.optimalCompression);
  }

  void fileDialogsCarryTheirFilters() {
    const struct { FileKind kind; bool save; QStringList filters; const char* suffix; } cases[] = {
        // Open dialogs append no extension: any existing file opens as typed.
        {FileKind::Rom, false, {"SNES ROM Image Files (*.smc *.sfc)", "All Files (*)"}, ""},
        {FileKind::Rom, true, {"SNES ROM Image Files (*.smc *.sfc)", "All Files (*)"}, "smc"},
        {FileKind::MapDefinition, false, {"Varnel Map Definition Files (*.vnm)", "All Files (*)"}, ""},
        {FileKind::MapDefinition, true, {"Varnel Map Definition Files (*.vnm)", "All Files (*)"}, "vnm"},
        {FileKind::Bitmap, true, {"Bitmap File (*.bmp)", "PNG Image (*.png)", "All Files (*)"}, "bmp"},
    };
    DialogChooser chooser;
    for (const auto& c : cases) {
      QStringList filters;
      QString suffix;
      // The starting values differ from what is expected wherever they can: confirms begins true
      // and must end false, so a callback that never ran cannot pass.
      bool saveMode = false, confirms = true;
      // Capturing by reference is fine here: the file dialog call below blocks until this callback
      // has rejected the dialog, so the locals are still alive.
      QTimer::singleShot(20, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        filters = d->nameFilters();
        suffix = d->defaultSuffix();
        saveMode = d->acceptMode() == QFileDialog::AcceptSave;
        confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
        d->reject();
      });
      const auto chosen = c.save ? chooser.SaveFile(nullptr, c.kind) : chooser.OpenFile(nullptr, c.kind);
      QVERIFY(!chosen);  // cancelled
      QCOMPARE(filters, c.filters);
      QCOMPARE(suffix, QString(c.suffix));
      QCOMPARE(saveMode, c.save);
      QVERIFY(!confirms);  // existing files are overwritten without asking
    }
  }

  // The text of the second case has a CR LF line break, which must reach the box as a plain LF.
  void messageBoxesShowCaptionAndTextWithOkOnly() {
    MessageBoxReporter reporter(nullptr);
    const struct { BoxIcon icon; QMessageBox::Icon shown; const char* text; const char* body; } cases[] = {
        {BoxIcon::None, QMessageBox::NoIcon, "Map Data", "Map Data"},
        {BoxIcon::Hand, QMessageBox::Critical, "one\r\ntwo", "one\ntwo"},
    };
    for (const auto& c : cases) {
      QString title, body;
      // Information is expected by neither case, so an icon that was never read from the box fails
      // the comparison.
      QMessageBox::Icon icon = QMessageBox::Information;
      QMessageBox::StandardButtons buttons;
      QTimer::singleShot(20, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        body = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        // Return presses the box's only button, which closes it and lets ShowBox return.
        QTest::keyClick(box, Qt::Key_Return);
      });
      reporter.ShowBox("Structure too large, will be truncated", c.text, c.icon);
      QCOMPARE(title, QString("Structure too large, will be truncated"));
      QCOMPARE(body, QString(c.body));
      QCOMPARE(icon, c.shown);
      QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
  }

  void labelsFillTheirCellsAndDrawTheText() {
    QImage picture(128, 64, QImage::Format_RGB32);
    picture.fill(0x123456);
    QFont font;
    font.setPixelSize(12);
    PictureTextDrawer drawer(picture, font);
    // The arguments are the top left corner, the text, its colour, the cell colour and the clip.
    // The clip is left, top, right and bottom with the last two exclusive, not a width and a
    // height, as the check of {32, 0, 64, 32} further down shows.
    drawer.DrawText(10, 20, "Exit 3", 0xFFFFFF, 0xFF0000, {0, 0, 128, 64});
    const QFontMetrics m(font);
    int background = 0, text = 0;
    for (int y = 20; y < 20 + m.height(); ++y)
      for (int x = 10; x < 10 + m.horizontalAdvance("Exit 3"); ++x) {
        // The mask drops the alpha byte, which is 0xFF in an RGB32 picture, so the plain colour
        // numbers can be compared.
        const QRgb p = picture.pixel(x, y) & 0xFFFFFF;
        background += p == 0xFF0000;
        text += p == 0xFFFFFF;
      }
    QVERIFY(background > 0 && text > 0);
    QCOMPARE(picture.pixel(9, 20) & 0xFFFFFF, 0x123456u);  // nothing outside the cells
    QCOMPARE(picture.pixel(10, 19) & 0xFFFFFF, 0x123456u);
    // Starting at (120, 60) in a 128 by 64 picture leaves only 8 by 4 pixels for the label; the
    // loop looks for the cell colour in that corner.
    drawer.DrawText(120, 60, "clipped at the edge", 0, 0xFFFF00, {0, 0, 128, 64});  // not past the picture
    bool filled = false;
    for (int y = 60; y < 64; ++y)
      for (int x = 120; x < 128; ++x) filled |= (picture.pixel(x, y) & 0xFFFFFF) == 0xFFFF00u;
    QVERIFY(filled);

    // Only the part inside the clip is written: the rest of the label keeps what was there.
    QImage clipped(128, 64, QImage::Format_RGB32), whole(128, 64, QImage::Format_RGB32);
    clipped.fill(0x123456);
    whole.fill(0x123456);
    // The same label is drawn with the full clip as the reference for what should appear inside
    // the small one.
    PictureTextDrawer(whole, font).DrawText(4, 4, "Screen Start 0", 0xFFFFFF, 0x0000FF, {0, 0, 128, 64});
    PictureTextDrawer(clipped, font).DrawText(4, 4, "Screen Start 0", 0xFFFFFF, 0x0000FF, {32, 0, 64, 32});
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 128; ++x) {
        const bool inside = x >= 32 && x < 64 && y < 32;
        // Inside the clip the pixels must equal the full drawing, so clipping cuts the label and
        // does not shift it. Both sides carry full alpha, so no mask is needed.
        QCOMPARE(clipped.pixel(x, y), inside ? whole.pixel(x, y) : QColor(0x123456).rgb());
      }
  }

  // The room is hexadecimal and is checked strictly: 1C0 and "room" are errors here, whereas the
  // room dialog turns them into 1BF and 0. A room number after a map definition is refused, and
  // "--" ends the options so that a file name may begin with dashes.
  void commandLine() {
    const struct { QStringList args; bool ok; bool help; const char* rom; uint32_t room; } cases[] = {
        {{"varnel-editor"}, true, false, "", 0},
        {{"varnel-editor", "a.smc"}, true, false, "a.smc", 0},
        {{"varnel-editor", "a.smc", "1b"}, true, false, "a.smc", 0x1B},
        {{"varnel-editor", "a.smc", "0x1BF"}, true, false, "a.smc", 0x1BF},
        {{"varnel-editor", "a.smc", "1C0"}, false, false, "a.smc", 0},
        {{"varnel-editor", "a.smc", "room"}, false, false, "a.smc", 0},
        {{"varnel-editor", "a.smc", "1", "2"}, false, false, "", 0},
        {{"varnel-editor", "--help"}, true, true, "", 0},
        {{"varnel-editor", "-h", "a.smc"}, true, true, "", 0},
        {{"varnel-editor", "--bogus"}, false, false, "", 0},
        {{"varnel-editor", "room.vnm", "3"}, false, false, "", 0},
        {{"varnel-editor", "--", "--odd.smc"}, true, false, "--odd.smc", 0},
    };
    for (const auto& c : cases) {
      const EditorArguments a = ParseEditorArguments(c.args);
      QCOMPARE(a.ok, c.ok);
      QCOMPARE(a.help, c.help);
      QVERIFY(!a.version);
      // A refused command line and a request for help both carry the usage text. The rom and room
      // columns are not compared for those rows.
      if (!c.ok || c.help) {
        QVERIFY(a.message.find("Usage: varnel-editor [options] [ROM [ROOM]]") != std::string::npos);
        continue;
      }
      QCOMPARE(a.rom, std::string(c.rom));
      QCOMPARE(a.room, c.room);
    }
    // The version is CMake's, as in the About box; Qt's own options do not hide it.
    for (const QStringList& args : {QStringList{"varnel-editor", "--version"},
                                    QStringList{"varnel-editor", "-platform", "offscreen", "-v"}}) {
      const EditorArguments a = ParseEditorArguments(args);
      QVERIFY(a.ok && a.version);
      // The message is built from kProgramVersion without its first eight characters, so the
      // length of that prefix must not change without changing this line.
      QCOMPARE(a.message, "varnel-editor " + std::string(kProgramVersion).substr(8) + "\n");
    }
    // A map definition opens in place of a ROM.
    const EditorArguments map = ParseEditorArguments({"varnel-editor", "maps/Room2.VNM"});
    // The extension is matched without regard to case, and the path goes into mapDefinition as
    // typed while rom stays empty.
    QVERIFY(map.ok && map.rom.empty());
    QCOMPARE(map.mapDefinition, std::string("maps/Room2.VNM"));
  }
};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
