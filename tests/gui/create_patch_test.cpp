// File > Create Patch... in the real main window: the first time it asks for the original, then
// remembers it for the image; the patch holds the image as last saved, in the format its name
// says, and applied to the original gives the saved image back.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "demo/demo_rom.h"
#include "gui/gui_fixtures.h"
#include "patch/patch_files.h"
#include "sheets/sheet_edits.h"
#include "ui/main_window.h"
#include "ui/patch_command.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::ScriptedChooser;
using varnel::ui::testing::Settle;

class CreatePatchTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir;
  std::string Path(const char* name) const { return QFile::encodeName(dir.filePath(name)).toStdString(); }

  static PatchBytes Read(const std::string& path) {
    PatchImage image;
    std::string error;
    if (!ReadPatchImage(path, image, error)) qWarning("%s", error.c_str());
    return InFormOf(image, image.rom);
  }
  static PatchBytes Raw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return PatchBytes(std::istreambuf_iterator<char>(in), {});
  }

 private slots:
  void askedOnceThenRemembered() {
    const std::vector<uint8_t> image = demo::BuildDemoRom();
    for (const char* name : {"orig.smc", "game.smc"})
      std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    RecordingReporter boxes;
    ScriptedChooser chooser;
    MainWindow w;
    w.SetReporter(&boxes);
    w.SetChooser(&chooser);
    w.show();
    QVERIFY(w.OpenRom(Path("game.smc"), 0));
    PaletteColourSet colours{};
    colours.fill(0x102030);
    ImportPaletteFile(w.shared().document, colours);
    chooser.files = {Path("game.smc")};
    chooser.saveDialogResult = 1;
    w.SendCommand(CMD_SAVE_ROM);
    Settle(3);
    QVERIFY(!w.shared().document.modified());
    boxes.boxes.clear();

    // First time: the original, then the patch's name.
    QVERIFY(w.menuItem(CMD_CREATE_PATCH)->isEnabled());
    QCOMPARE(w.menuItem(CMD_CREATE_PATCH)->text(), QString("Create &Patch..."));
    chooser.asked.clear();
    chooser.files = {Path("orig.smc"), Path("hack.bps")};
    w.SendCommand(CMD_CREATE_PATCH);
    QCOMPARE(chooser.asked.size(), size_t{2});
    QCOMPARE(chooser.asked[0].kind, FileKind::Rom);
    QVERIFY(!chooser.asked[0].save);
    QCOMPARE(chooser.asked[1].kind, FileKind::Patch);
    QVERIFY(chooser.asked[1].save);
    const PatchImage original = SplitCopierHeader(Read(Path("orig.smc")));
    const PatchBytes saved = Read(Path("game.smc"));
    PatchBytes patch, rom;
    std::string error;
    patch = Raw(Path("hack.bps"));
    PatchFormat format{};
    QVERIFY(DetectPatchFormat(patch, format) && format == PatchFormat::Bps);
    QVERIFY2(ApplyPatch(patch, original.rom, rom, error), error.c_str());
    QVERIFY(InFormOf(original, rom) == saved);
    QVERIFY(w.statusLine()->text(1).startsWith("BPS patch of "));

    // Then only the patch's name: the original is remembered for this image.
    chooser.asked.clear();
    chooser.files = {Path("hack.ips")};
    w.SendCommand(CMD_CREATE_PATCH);
    QCOMPARE(chooser.asked.size(), size_t{1});
    QCOMPARE(chooser.asked[0].kind, FileKind::Patch);
    patch = Raw(Path("hack.ips"));
    QVERIFY(DetectPatchFormat(patch, format) && format == PatchFormat::Ips);
    QVERIFY2(ApplyPatch(patch, original.rom, rom, error), error.c_str());
    QVERIFY(InFormOf(original, rom) == saved);

    // The image itself as the patch's name is refused, and nothing is written.
    chooser.files = {Path("game.smc")};
    w.SendCommand(CMD_CREATE_PATCH);
    QCOMPARE(boxes.boxes.size(), size_t{1});
    QCOMPARE(boxes.boxes[0].caption, std::string(kPatchErrorCaption));
    QVERIFY(Read(Path("game.smc")) == saved);
  }
};

QTEST_MAIN(CreatePatchTest)
#include "create_patch_test.moc"
