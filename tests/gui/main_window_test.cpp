// The main window as a user meets it: menus and their states, keys and toggles, the status bar,
// the map view's picture, scrolling and resizing, and the file commands' cancel paths.

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "objects/object_kinds.h"
#include "gui/gui_fixtures.h"
#include "objects/object_records.h"
#include "room/reporter.h"
#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/tile_dialog_units.h"
#include "unit/editing/object_fixture.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::ui::testing::FakeLoadedRoom;
using varnel::ui::testing::WhenModal;
using varnel::ui::testing::Settle;

namespace {

// Drives a real main window through its commands, keys, mouse events and resizes, then checks what
// its menus, status bar, picture and shared state show. Tables of menu items hold the expected
// texts and states, and one helper compares a row with the live action, so the start, loaded and
// failed-load checks share it. Each test gets a new window from init; a scripted chooser answers
// its file, room and save questions, and message boxes are collected in a list. Answers must be
// set before the command that asks for them. Some commands and keys only post their work, so those
// tests call Settle before they look at the result.
struct ItemState {
  // The command id, which menuItem takes to find the action and which the action itself carries as
  // its data.
  int id;
  // Compared whole, with the & mnemonic and any key hint after the tab, so "&Grid 16x16\tF9" must
  // match to the last character.
  const char* text;
  // Read for the start tables only. The load test passes ExpectItem its own value, so one
  // kRoomItems row serves both the loaded and the grayed state.
  bool enabled;
  bool checked;
};

// Every item at start, in menu order.
const ItemState kStartItems[] = {
    {CMD_OPEN_ROM, "&Open from ROM...", true, false},
    {CMD_OPEN_MAP, "Open from &Map...", true, false},
    {CMD_SAVE, "&Save", false, false},
    {CMD_SAVE_ROM, "&Save to ROM...", false, false},
    {CMD_SAVE_MAP, "Sa&ve to Map", false, false},
    {CMD_SAVE_MAP_AS, "Save to Map &as...", false, false},
    {CMD_EXPORT_BITMAP, "Export as bitmap...", false, false},
    {CMD_CREATE_PATCH, "Create &Patch...", true, false},
    {CMD_EXIT, "E&xit", true, false},
    {CMD_UNDO, "&Undo", false, false},
    {CMD_REDO, "&Redo", false, false},
    {CMD_PREFERENCES, "&Preferences...", true, false},
    {CMD_VIEW_FOREGROUND, "&Foreground\t1", true, true},
    {CMD_VIEW_BACKGROUND, "&Background\t2", true, true},
    {CMD_VIEW_CHESTS, "&Treasure Chests\tF2", true, true},
    {CMD_VIEW_EVENT_AREAS, "E&vent Area\tF3", true, false},
    {CMD_VIEW_EVENT_TILES, "Event &Tiles\tF4", true, false},
    {CMD_VIEW_CHARACTER_START, "&Character Start\tF5", true, false},
    {CMD_VIEW_DIRECTION_TILES, "&Direction Tiles\tF6", true, false},
    {CMD_VIEW_EXIT_AREAS, "Screen &Exit Area\tF7", true, false},
    {CMD_VIEW_EXIT_TILES, "Screen E&xit Tiles\tF8", true, false},
    {CMD_VIEW_GRID, "&Grid 16x16\tF9", true, false},
    {CMD_VIEW_SCREEN_START, "Screen &Start\tF11", true, false},
    {CMD_VIEW_SCROLL_LIMITS, "Scroll &Limits\tF12", true, false},
    {CMD_VIEW_SPRITES, "S&prites", false, false},
    {CMD_EDITOR_8X8, "&8x8 Tile Editor", false, false},
    {CMD_EDITOR_16X16, "&16x16 Virtual Tile Editor", false, false},
    {CMD_EDITOR_BACK, "&Background Virtual Tile Editor", false, false},
    {CMD_ADD_CHARACTER_START, "&Character Start", false, false},
    {CMD_ADD_EXIT, "Screen &Exit Area", false, false},
    {CMD_ADD_CHEST, "&Treasure Chests", false, false},
    {CMD_ADD_EVENT, "E&vent Area", false, false},
    {CMD_ADD_SPRITE, "S&prites", false, false},
    {CMD_MAP_PALETTE, "&Map Palette", false, false},
    {CMD_ABOUT, "&About", true, false},
};
// Items this editor adds after the original ones (the View menu's Zoom submenu).
const ItemState kAddedItems[] = {
    {CMD_ZOOM_IN, "Zoom &In\tCtrl+=", true, false},      {CMD_ZOOM_OUT, "Zoom &Out\tCtrl+-", true, false},
    {CMD_ZOOM_ACTUAL, "&Actual Size\tCtrl+0", true, false}, {CMD_ZOOM_STEP_FIRST, "25%", true, false},
    {CMD_ZOOM_STEP_FIRST + 1, "50%", true, false},          {CMD_ZOOM_STEP_FIRST + 2, "100%", true, true},
    {CMD_ZOOM_STEP_FIRST + 3, "200%", true, false},         {CMD_ZOOM_STEP_FIRST + 4, "300%", true, false},
    {CMD_ZOOM_STEP_FIRST + 5, "400%", true, false},
    {CMD_VIEW_TILE_USAGE, "Tile &Usage\tU", true, false}, {CMD_VIEW_TILE_PALETTE, "Tile &Palette", true, false},
    {CMD_EXPORT_TILED, "Export to Tiled...", false, false}, {CMD_IMPORT_TILED, "Import from Tiled...", false, false},
    {CMD_CUT, "Cu&t", false, false},                       {CMD_COPY, "&Copy", false, false},
    {CMD_PASTE, "&Paste", false, false},                   {CMD_SELECT_ALL, "Select &All", false, false},
    {CMD_SAVE_STAMP, "Save &Stamp...", false, false},      {CMD_FIND_IN_ALL_ROOMS, "Find &in All Rooms", false, false},
    {CMD_VIEW_STAMPS, "S&tamps", true, false},
    {CMD_VIEW_ROOMS, "&Rooms", true, false},               {CMD_VIEW_WORLD, "&World...", true, false},
    {CMD_GO_BACK, "&Back", false, false},                  {CMD_GO_FORWARD, "&Forward", false, false},
};

// Items whose state a load changes, with their texts afterwards.
const ItemState kRoomItems[] = {
    {CMD_SAVE, "&Save", true, false},                   {CMD_SAVE_ROM, "&Save to ROM...", true, false},     {CMD_SAVE_MAP, "Sa&ve to Map", true, false},
    {CMD_SAVE_MAP_AS, "Save to Map &as...", true, false}, {CMD_EXPORT_BITMAP, "&Export as bitmap...", true, false},
    {CMD_EXPORT_TILED, "Export to &Tiled...", true, false}, {CMD_IMPORT_TILED, "&Import from Tiled...", true, false},
    {CMD_ADD_CHARACTER_START, "&Character Start", true, false}, {CMD_ADD_EXIT, "&Screen Exit Area", true, false},
    {CMD_ADD_CHEST, "&Treasure Chests", true, false},   {CMD_ADD_EVENT, "E&vent Area", true, false},
    {CMD_MAP_PALETTE, "&Map Palette", true, false},     {CMD_EDITOR_8X8, "&8x8 Tile Editor", true, false},
    {CMD_EDITOR_16X16, "&16x16 Virtual Tile Editor", true, false},
    {CMD_EDITOR_BACK, "&Background Virtual Tile Editor", true, false},
};

// Takes the wanted enabled state apart from the row, and expects a check mark only where the item
// is also enabled. A failing check returns from this helper alone: the test is marked as failed,
// but the caller's loop goes on to the next row. The null check comes first because the lines
// after it use the action.
void ExpectItem(MainWindow& w, const ItemState& s, bool enabled) {
  QAction* a = w.menuItem(s.id);
  QVERIFY2(a, qPrintable(QString::number(s.id)));
  QCOMPARE(a->text(), QString(s.text));
  QCOMPARE(a->isEnabled(), enabled);
  QCOMPARE(a->isChecked(), s.checked && enabled);
}

}  // namespace

// QtTest runs the private slots in the order they are declared, all on one object of this class.
// Members therefore live through the whole run, while the window is replaced around each slot.
class MainWindowTest : public QObject, varnel::ui::testing::SampleRomWindow {
  Q_OBJECT

 private:
  // Shared by all the tests and removed with the test object, so each test that writes here uses a
  // file name of its own: none.smc, room.smc, other.smc.
  QTemporaryDir scratch;

  // The fixtures and the window take paths as std::string, so the name goes through encodeName,
  // which gives the bytes the platform's file calls expect.
  std::string Scratch(const char* name) const { return QFile::encodeName(scratch.filePath(name)).toStdString(); }

  // Puts a room into the document without any file command, then lets the window take it up. The
  // document has to be filled first, since OnRoomLoaded is what brings menus and editors in line
  // with it. No file name is set on this path; cancelledDialogsLeaveTheRoom relies on
  // currentFileName being empty.
  void LoadFake() {
    FakeLoadedRoom(w->shared().document);
    w->OnRoomLoaded();
  }

 private slots:
  // Runs before each test; if the window can't be made, QtTest skips the test's body. The tests
  // that look at sizes start from what an invalid QSize gives, which windowSetAtStart expects to
  // be 400 x 400.
  void init() {
    QVERIFY(MakeWindow(QSize()));
  }
  // Runs after each test, failed ones too, so no room, capture or open editor reaches the next
  // one.
  void cleanup() { w.reset(); }

  void windowSetAtStart() {
    QCOMPARE(w->windowTitle(), QString("Varnel RPG Map Editor"));
    QCOMPARE(w->objectName(), QString("VNRPGEditor"));
    QCOMPARE(w->size(), QSize(400, 400));
    const struct { CommandWindow* win; const char* title; const char* name; } tools[] = {
        {w->editor8x8(), "8x8 Tile Editor", "Window8x8"},
        {w->editor16x16(), "16x16 Virtual Tile Editor", "Window16x16"},
        {w->editorBack(), "Tiled Background Editor", "WindowBack"}};
    for (const auto& t : tools) {
      QVERIFY(t.win);
      QCOMPARE(t.win->windowTitle(), QString(t.title));
      QCOMPARE(t.win->objectName(), QString(t.name));
      QVERIFY(!t.win->isVisible());
      QCOMPARE(t.win->parentWidget(), w.get());
      // The type has to be masked out and compared as a whole. Qt::Tool is made of the bits of
      // Popup and Dialog, so a plain bit test would also accept a dialog.
      QVERIFY((t.win->windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
    }
  }

  // Checks the menus from both sides. The tables are looked up in the window first; then the menus
  // are walked and their items counted, which finds an item that no table lists. A new command
  // therefore needs a row in one of the tables, and an entry in the shortcut list if it has a key.
  void menuAtStart() {
    for (const ItemState& s : kStartItems) ExpectItem(*w, s, s.enabled);
    for (const ItemState& s : kAddedItems) ExpectItem(*w, s, s.enabled);
    // Ids are the actions' data; the key hints are text only, never shortcuts. The file
    // commands carry the platform's usual keys, as do undo and redo, and File holds Open Recent
    // after the opens.
    const QHash<int, QString> shortcuts = {{CMD_OPEN_ROM, "Ctrl+O"},      {CMD_OPEN_MAP, "Ctrl+Shift+O"},
                                           {CMD_SAVE, "Ctrl+S"},          {CMD_SAVE_ROM, "Ctrl+Alt+S"},
                                           {CMD_SAVE_MAP_AS, "Ctrl+Shift+S"},
                                           {CMD_EXPORT_BITMAP, "Ctrl+E"}, {CMD_EXIT, "Ctrl+Q"},
                                           {CMD_UNDO, "Ctrl+Z"},          {CMD_REDO, "Ctrl+Shift+Z"},
                                           {CMD_CUT, "Ctrl+X"},           {CMD_COPY, "Ctrl+C"},
                                           {CMD_PASTE, "Ctrl+V"},         {CMD_SELECT_ALL, "Ctrl+A"},
                                           {CMD_GO_BACK, "Alt+Left"},     {CMD_GO_FORWARD, "Alt+Right"}};
    const QList<QAction*> popups = w->findChild<QMenuBar*>()->actions();
    QCOMPARE(popups.size(), 7);
    QStringList titles;
    int items = 0;
    // A std::function rather than auto, because the lambda calls itself for submenus. A check that
    // fails inside returns from the current call only, so the count at the end may then be short
    // as well.
    std::function<void(QMenu*)> walk = [&](QMenu* menu) {
      for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu() && a->text() == "Open &Recent") {
          // Index 2 is the place right after the two open commands. The submenu's own entries are
          // neither walked nor counted.
          QCOMPARE(menu->actions().indexOf(a), 2);
          continue;
        }
        if (a->menu()) {
          walk(a->menu());  // the added submenus, behind the original items
          continue;
        }
        // value() gives an empty string for an id that isn't in the hash, so an unlisted item must
        // have no shortcut at all: Zoom In shows "Ctrl+=" in its text, yet its action must carry
        // no key.
        QCOMPARE(a->shortcut().toString(), shortcuts.value(a->data().toInt()));
        // The lookup must lead back to this very action. Two menu entries with the same id would
        // fail here, since menuItem can return only one of them.
        QCOMPARE(w->menuItem(a->data().toInt()), a);
        ++items;
      }
    };
    for (QAction* p : popups) {
      titles << p->text();
      walk(p->menu());
    }
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&Tile Editors", "&Add New", "&Palette", "&Help"}));
    // Only the leaves count, not the actions that open a submenu: 35 start items and 24 added ones
    // make 59.
    QCOMPARE(items, int(std::size(kStartItems) + std::size(kAddedItems)));
  }

  // Walks the room items through both changes: enabled by a load, grayed by a load that fails. The
  // sprite items stay gray even with a room loaded.
  void loadEnablesAndFailedLoadGrays() {
    LoadFake();
    for (const ItemState& s : kRoomItems) ExpectItem(*w, s, true);
    QVERIFY(!w->menuItem(CMD_VIEW_SPRITES)->isEnabled());
    QVERIFY(!w->menuItem(CMD_ADD_SPRITE)->isEnabled());

    // Open an editor, then fail a load: it closes, and the room items gray with the new texts.
    w->SendCommand(CMD_EDITOR_16X16);
    QVERIFY(w->editor16x16()->isVisible());
    // The image has to get past the first checks on a file. One that is refused before it is read
    // would leave the old room loaded and the items enabled, and nothing here would turn gray.
    const std::string broken = varnel::ui::testing::WriteUnreadableImage(Scratch("none.smc"));
    chooser.files = {broken};
    chooser.roomDialogResult = 1;
    w->SendCommand(CMD_OPEN_ROM);
    QVERIFY(!w->shared().room.RoomLoaded);
    QCOMPARE(w->statusLine()->text(0), QString("Failed..."));
    QVERIFY(!w->editor16x16()->isVisible());
    QVERIFY(!w->editorShown(CMD_EDITOR_16X16));
    // The same rows with the state turned round: the texts set by the first load stay, only the
    // enabled state goes back.
    for (const ItemState& s : kRoomItems) ExpectItem(*w, s, false);
    // View toggles and the open commands don't depend on a room, so a failed load leaves them
    // usable.
    for (int id : {CMD_VIEW_FOREGROUND, CMD_VIEW_CHESTS, CMD_VIEW_GRID, CMD_VIEW_SCROLL_LIMITS})
      QVERIFY(w->menuItem(id)->isEnabled());
    QVERIFY(w->menuItem(CMD_OPEN_ROM)->isEnabled());
    QVERIFY(w->menuItem(CMD_OPEN_MAP)->isEnabled());
    // The load had begun, so the window already names the new file although its room failed.
    QCOMPARE(w->shared().currentFileName, broken);
    QVERIFY(!boxes.boxes.empty());
  }

  // Each case stops a command at its first or second dialog. An empty file answer cancels the file
  // dialog; a dialog result of 1 stands for OK and 2 for Cancel.
  void cancelledDialogsLeaveTheRoom() {
    LoadFake();
    const struct { int command; std::optional<std::string> file; int dialogResult; } cases[] = {
        {CMD_OPEN_ROM, std::nullopt, 1},                      // file dialog cancelled
        {CMD_OPEN_ROM, std::string("/tmp/some.smc"), 2},      // room number cancelled
        {CMD_OPEN_MAP, std::nullopt, 1},
        {CMD_SAVE_ROM, std::nullopt, 1},
        {CMD_SAVE_ROM, std::string("/tmp/some.smc"), 2},      // options cancelled: nothing saved
        {CMD_EXPORT_BITMAP, std::nullopt, 1},
    };
    // Gives the room a number of its own, so the check after the loop can tell it from one that a
    // cancelled command put in its place.
    documenttest::ReopenWith(w->shared().document, [](RoomData& r) { r.source.roomNumber = 0x12; });
    for (const auto& c : cases) {
      chooser.files = {c.file};
      chooser.roomDialogResult = c.dialogResult;
      chooser.saveDialogResult = c.dialogResult;
      w->SendCommand(c.command);
      QVERIFY(w->shared().room.RoomLoaded);
      QVERIFY(w->shared().room.map.present());
      QVERIFY(w->shared().currentFileName.empty());
      QVERIFY(w->menuItem(CMD_SAVE_ROM)->isEnabled());
    }
    QCOMPARE(w->shared().room.source.roomNumber, 0x12u);
    QVERIFY(boxes.boxes.empty());
    // Each case asks for exactly one file, so the list of questions runs parallel to the cases: 0
    // is the ROM to open, 2 the map, 3 the ROM to save to and 5 the bitmap. Adding a case in the
    // middle moves these indices.
    QCOMPARE(chooser.asked[0].kind, FileKind::Rom);
    QCOMPARE(chooser.asked[2].kind, FileKind::MapDefinition);
    QVERIFY(chooser.asked[3].save);
    QCOMPARE(chooser.asked[5].kind, FileKind::Bitmap);
  }

  // The image's room can't be read, but the number is in the room's source before the load fails,
  // so the dialog's result can be checked without a full ROM.
  void roomDialogClampsThroughTheMenu() {
    // The real dialog, typed into: 1C0 opens room 0x1BF; text without digits opens room 0.
    const struct { const char* typed; uint32_t room; } cases[] = {{"1C0", 0x1BF}, {"zz", 0}, {"-1", 0x1BF}, {"3a", 0x3A}};
    const std::string broken = varnel::ui::testing::WriteUnreadableImage(Scratch("room.smc"));
    for (const auto& c : cases) {
      chooser.files = {broken};
      chooser.roomDialogResult = std::nullopt;
      QString shown;
      // Has to be set up before the command is sent: SendCommand doesn't return while the modal
      // dialog is open, so nothing after it could type or click.
      WhenModal([&shown, typed = c.typed](QWidget* d) {
        auto* edit = d->findChild<QLineEdit*>("roomNumber");
        shown = edit->text();
        edit->setText(typed);
        for (auto* b : d->findChildren<QPushButton*>())
          if (b->text() == "OK") b->click();
      });
      w->SendCommand(CMD_OPEN_ROM);
      QCOMPARE(w->shared().room.source.roomNumber, c.room);
    }
  }

  void saveToMapAsAsksForAName() {
    LoadFake();
    // Cleared first, so that finding it set after the command shows that Save to Map as asked for
    // a new name by itself.
    w->shared().document.SetMapFileNameNeeded(false);
    w->SendCommand(CMD_SAVE_MAP_AS);
    // The command has only set the flag so far. The question for the name comes once Settle has
    // let the posted save run.
    QVERIFY(chooser.asked.empty());  // posted: the save runs after the command returns
    QVERIFY(w->shared().room.MapFileNameNeeded);
    Settle();
    QCOMPARE(int(chooser.asked.size()), 1);
    QCOMPARE(chooser.asked[0].kind, FileKind::MapDefinition);
    QVERIFY(chooser.asked[0].save);
  }

  void saveOptionsAreKeptAndChecked() {
    LoadFake();
    // An address past the ROM is refused in the dialog, which stays open; mended, the options
    // are kept, and the next dialog shows what was stored.
    chooser.files = {std::string("/nonexistent/save.smc"), std::string("/nonexistent/save.smc")};
    QString shownSecond, problem;
    // Both start at the value that fails the checks below, so the test also fails if the dialog
    // never appeared.
    bool optimalAtStart = true, stayedOpen = false;
    WhenModal([&](QWidget* d) {
      optimalAtStart = d->findChild<QCheckBox*>("optimalCompression")->isChecked();
      // Read as a hexadecimal file offset. The last one allowed is 4001FF, so this is the first
      // byte past the end.
      d->findChild<QLineEdit*>("insertAddress")->setText("400200");
      // An SNES address this time. C1:0000 lies at offset 10200, so C9:0000 is 80000 further on,
      // at 90200, which is the number expected in continueAddress below.
      d->findChild<QLineEdit*>("continueAddress")->setText("C9:0000");
      d->findChild<QCheckBox*>("insertGfx")->setChecked(false);
      d->findChild<QCheckBox*>("optimalCompression")->setChecked(true);
      auto ok = [d] {
        for (auto* b : d->findChildren<QPushButton*>())
          if (b->text() == "OK") b->click();
      };
      ok();
      stayedOpen = d->isVisible();
      // Read before the address is mended, while the dialog still shows why it refused the first
      // one.
      problem = d->findChild<QLabel*>("addressProblem")->text();
      d->findChild<QLineEdit*>("insertAddress")->setText("3F0200");
      ok();
    });
    w->SendCommand(CMD_SAVE_ROM);
    // The dialog's findings are checked out here, after the command has returned. A failed check
    // inside the callback would leave only the callback, with the dialog still waiting for a
    // click.
    QVERIFY(stayedOpen);
    QCOMPARE(problem, QString("Address to insert: '400200' is not inside the ROM past its copier header and internal "
                              "header: file offsets 10200 to 4001FF, SNES C1:0000 to FF:FFFF"));
    QVERIFY(!optimalAtStart);
    // A reference to the window's own options, not a copy, so the checks see what the command left
    // there.
    const SaveOptions& o = w->shared().saveOptions;
    QCOMPARE(o.continueAddress, 0x90200u);
    QVERIFY(!o.insertGfx);
    QVERIFY(o.optimalCompression);
    // The folder doesn't exist, so the save fails after the dialog was accepted. The options must
    // be kept all the same.
    QCOMPARE(boxes.boxes.front().caption, std::string("Couldn't open file: "));
    QCOMPARE(o.insertAddress, 0x3F0200u);  // a failed open writes nothing and moves nothing

    WhenModal([&shownSecond](QWidget* d) {
      shownSecond = d->findChild<QLineEdit*>("insertAddress")->text();
      QVERIFY(d->findChild<QCheckBox*>("optimalCompression")->isChecked());
      for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == "Cancel") b->click();
    });
    w->SendCommand(CMD_SAVE_ROM);
    QCOMPARE(shownSecond, QString("3F0200"));
  }

  // Switches each setting twice, once by its key and once by its menu item, so the settings end as
  // they began and the later checks can compare with the start table.
  void viewTogglesFromKeysAndMenu() {
    // The pointer to member lets one loop read and compare a different ViewSettings flag for each
    // row.
    struct Toggle { int key; int id; bool ViewSettings::*setting; };
    const Toggle toggles[] = {
        {Qt::Key_1, CMD_VIEW_FOREGROUND, &ViewSettings::ShowForeground},
        {Qt::Key_2, CMD_VIEW_BACKGROUND, &ViewSettings::ShowBackground},
        {Qt::Key_F2, CMD_VIEW_CHESTS, &ViewSettings::ShowChests},
        {Qt::Key_F3, CMD_VIEW_EVENT_AREAS, &ViewSettings::ShowEventAreas},
        {Qt::Key_F4, CMD_VIEW_EVENT_TILES, &ViewSettings::ShowEventTiles},
        {Qt::Key_F5, CMD_VIEW_CHARACTER_START, &ViewSettings::ShowCharacterStart},
        {Qt::Key_F6, CMD_VIEW_DIRECTION_TILES, &ViewSettings::ShowDirectionTiles},
        {Qt::Key_F7, CMD_VIEW_EXIT_AREAS, &ViewSettings::ShowExitAreas},
        {Qt::Key_F8, CMD_VIEW_EXIT_TILES, &ViewSettings::ShowExitTiles},
        {Qt::Key_F9, CMD_VIEW_GRID, &ViewSettings::ShowGrid},
        {Qt::Key_F11, CMD_VIEW_SCREEN_START, &ViewSettings::ShowScreenStart},
        {Qt::Key_F12, CMD_VIEW_SCROLL_LIMITS, &ViewSettings::ShowScrollLimits},
    };
    ViewSettings& s = w->shared().view.settings;
    for (const Toggle& t : toggles) {
      const bool before = s.*t.setting;
      QTest::keyClick(w.get(), Qt::Key(t.key));
      QCOMPARE(s.*t.setting, before);  // posted: runs after the key handler
      Settle();
      QCOMPARE(s.*t.setting, !before);
      QCOMPARE(w->menuItem(t.id)->isChecked(), !before);
      QVERIFY(w->menuItem(t.id)->isEnabled());
      // Unlike the key, the menu item acts before trigger() returns, so no Settle is needed before
      // the next check.
      w->menuItem(t.id)->trigger();  // the menu item switches it back
      QCOMPARE(s.*t.setting, before);
      QCOMPARE(w->menuItem(t.id)->isChecked(), before);
    }
    QVERIFY(!w->menuItem(CMD_VIEW_SPRITES)->isEnabled());
    QVERIFY(!w->menuItem(CMD_VIEW_SPRITES)->isChecked());
    QCOMPARE(w->statusLine()->text(0), QString(""));  // the render text is cleared after it

    // 3 switches the priority view at once, with no menu change; keypad digits and F10 do nothing.
    const ViewSettings copy = s;
    QTest::keyClick(w.get(), Qt::Key_3);
    QVERIFY(s.PriorityView);
    QTest::keyClick(w.get(), Qt::Key_3);
    QVERIFY(!s.PriorityView);
    QTest::keyClick(w.get(), Qt::Key_1, Qt::KeypadModifier);
    QTest::keyClick(w.get(), Qt::Key_3, Qt::KeypadModifier);
    QTest::keyClick(w.get(), Qt::Key_F10);
    Settle();
    QCOMPARE(s.ShowForeground, copy.ShowForeground);
    QCOMPARE(s.PriorityView, copy.PriorityView);
    for (const ItemState& item : kStartItems)
      if (item.id >= CMD_VIEW_FOREGROUND && item.id <= CMD_VIEW_SPRITES && item.id != CMD_EXPORT_BITMAP)
        QCOMPARE(w->menuItem(item.id)->isChecked(), item.checked);
  }

  // One command both shows and hides its editor, whether sent directly or triggered from the menu,
  // and the check mark has to follow the window in each case.
  void editorItemsShowAndHideTheTools() {
    LoadFake();
    w->SendCommand(CMD_EDITOR_8X8);
    QVERIFY(w->editor8x8()->isVisible());
    QVERIFY(w->menuItem(CMD_EDITOR_8X8)->isChecked());
    w->menuItem(CMD_EDITOR_BACK)->trigger();
    QVERIFY(w->editorBack()->isVisible());
    QVERIFY(w->menuItem(CMD_EDITOR_BACK)->isChecked());
    w->SendCommand(CMD_EDITOR_8X8);
    QVERIFY(!w->editor8x8()->isVisible());
    QVERIFY(!w->menuItem(CMD_EDITOR_8X8)->isChecked());
    // The close box clears the check mark too.
    w->editorBack()->close();
    QVERIFY(!w->editorShown(CMD_EDITOR_BACK));
    QVERIFY(!w->menuItem(CMD_EDITOR_BACK)->isChecked());
    QVERIFY(w->menuItem(CMD_EDITOR_BACK)->isEnabled());
    // An editor open while another room loads keeps its check mark.
    w->SendCommand(CMD_EDITOR_16X16);
    // A second load that succeeds must leave the open editor alone; only a failed one closes it,
    // as loadEnablesAndFailedLoadGrays shows.
    LoadFake();
    QVERIFY(w->menuItem(CMD_EDITOR_16X16)->isChecked());
    QVERIFY(w->editor16x16()->isVisible());
  }

  // A drag remembers an object of the room it began in. If the capture outlived that room, the
  // next mouse move would shift an object of the new one.
  void aDragDoesNotOutliveItsRoom() {
    // A room with one chest at (64, 64); chests are shown from the start.
    auto loadRoomWithChest = [this] {
      ChestRecord chest;
      chest.x = 64;
      chest.y = 64;
      RoomData room = mousetest::MakeRoom({.chests = {chest}});
      room.TilePixels.assign(0x10000, 0);
      w->shared().document.Adopt(room);
      w->OnRoomLoaded();
    };
    auto chestPosition = [this] {
      const RoomData& room = w->shared().room;
      // Read from the room's records at each call, so the result is the stored position and not
      // something the view keeps for its drag.
      ChestRecord c = ChestRecord::Read(room, ObjectRecord(room, ObjectKind::Chest, 0));
      return QPoint(c.x, c.y);
    };
    MapView* view = w->mapView();
    loadRoomWithChest();
    // The point is 6 pixels right of and below the chest's corner, so the press takes hold of the
    // chest and captures the mouse.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(70, 70));
    // Lets the button go however the test ends, an early return from a failed check included.
    // Otherwise QtTest's mouse would still hold it down in the tests that follow.
    auto release = qScopeGuard([view] { QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200)); });
    QVERIFY(view->captured());

    // The button is still down while another room is opened (and fails), then one is loaded.
    w->OpenRom(varnel::ui::testing::WriteUnreadableImage(Scratch("other.smc")), 0);
    QVERIFY(!w->shared().room.RoomLoaded);
    // The capture must go with the failed load itself, not only once another room arrives.
    QVERIFY(!view->captured());
    loadRoomWithChest();
    // Built by hand to say that the left button is still down, as it would be for a user who never
    // let go. A drag still alive would now carry the new room's chest away from (64, 64).
    QMouseEvent drag(QEvent::MouseMove, QPointF(200, 200), view->mapToGlobal(QPointF(200, 200)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &drag);
    QCOMPARE(chestPosition(), QPoint(64, 64));
    QCOMPARE(view->cursor().shape(), Qt::ArrowCursor);
  }

  void statusBarParts() {
    StatusLine* bar = w->statusLine();
    QCOMPARE(bar->part(0)->width(), ScaledWidth(150));  // 150 at the 8-point layout font
    QVERIFY(bar->part(1)->width() > 100);
    QVERIFY(bar->part(1)->x() > bar->part(0)->geometry().right());  // side by side, not stacked
    bar->SetStatus(1, "Decompressing x.smc...");
    QCOMPARE(bar->text(1), QString("Decompressing x.smc..."));
    // SetStatus shows its text at once, while PostStatus waits for the event loop: the part is
    // still empty on the next line and filled after Settle.
    bar->PostStatus(0, "Copy 16x16 tile 1F.");
    QCOMPARE(bar->text(0), QString(""));
    Settle();
    QCOMPARE(bar->text(0), QString("Copy 16x16 tile 1F."));
  }

  void pointerPositionText() {
    MapView* view = w->mapView();
    QTest::mouseMove(view, QPoint(40, 17));
    QCOMPARE(w->statusLine()->text(0), QString(""));  // no room: not updated
    LoadFake();
    w->shared().view.ScrollX = 3;
    w->shared().view.ScrollY = 1;
    // The pointer already stands at (40, 17) from the move above. Going to 41 first makes the next
    // move a real change of place.
    QTest::mouseMove(view, QPoint(41, 17));
    QTest::mouseMove(view, QPoint(40, 17));
    // Scroll counts blocks of 32 pixels, so the origin is (96, 32) and the pointer is at 96 + 40 =
    // 136 and 32 + 17 = 49. The capitals are the same place in 16-pixel tiles: 136 / 16 = 8 and 49
    // / 16 = 3.
    QCOMPARE(w->statusLine()->text(0), QString("X:8 Y:3 x:136 y:49"));

    // While captured, positions outside the client area are kept at its edge.
    view->SetCapture(true);
    QMouseEvent outside(QEvent::MouseMove, QPointF(-20, 10), view->mapToGlobal(QPointF(-20, 10)), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &outside);
    // The point (-20, 10) is pulled to (0, 10), which gives x = 96 + 0 and y = 32 + 10, so tile 6,
    // 2.
    QCOMPARE(w->statusLine()->text(0), QString("X:6 Y:2 x:96 y:42"));
    view->SetCapture(false);
    QMouseEvent uncaptured(QEvent::MouseMove, QPointF(-20, 10), view->mapToGlobal(QPointF(-20, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &uncaptured);
    QCOMPARE(w->statusLine()->text(0), QString("X:6 Y:2 x:96 y:42"));  // beyond the room: kept
  }

  void resizeRoundsUpToBlocks() {
    MapView* view = w->mapView();
    ViewState& v = w->shared().view;
    // The client's width plus 31 (the view may start anywhere inside a block), rounded up to
    // whole blocks, at most the room.
    const struct { int w, h, pw, ph; } cases[] = {
        {100, 70, 160, 128}, {2100, 900, 2048, 960}, {64, 64, 96, 96}, {65, 2048, 96, 2048}, {97, 2017, 128, 2048}};
    for (const auto& c : cases) {
      // For 100 x 70 the sums are 131 and 101, rounded up to 160 and 128. A width of 65 gives
      // exactly 96 and stays there, while 97 gives 128. 2100 would pass the room's 2048 and is cut
      // to it.
      view->ResizeView(c.w, c.h);
      QCOMPARE(QSize(v.ViewWidth, v.ViewHeight), QSize(c.pw, c.ph));
      QCOMPARE(view->picture().size(), QSize(c.pw, c.ph));
      QCOMPARE(view->picture().format(), QImage::Format_RGB32);
      // Rows start on cache lines, so the renderer's wide stores are never split.
      QCOMPARE(reinterpret_cast<uintptr_t>(view->picture().constBits()) % 64, uintptr_t{0});
      QCOMPARE(view->picture().bytesPerLine() % 64, qsizetype{0});
    }
    view->ResizeView(32, 500);  // rounds to 32, below the smallest picture: the old one stays
    // This is the size left by the last case of the loop, 97 x 2017.
    QCOMPARE(view->picture().size(), QSize(128, 2048));
    QCOMPARE(v.LabelTextHeight, QFontMetrics(view->labelFont()).height());
    QVERIFY(v.LabelTextHeight > 0);

    // The window's own resize follows its client area.
    w->resize(700, 500);
    // Adding 62 is the 31 spare pixels plus 31 for rounding up. The check is retried because the
    // view gets its new size from the window's layout, not straight from resize().
    QTRY_COMPARE(view->picture().width(), (view->width() + 62) / 32 * 32);
    QCOMPARE(view->picture().height(), (view->height() + 62) / 32 * 32);

    // Enlarging while scrolled to the right edge pulls the origin back: the room's last
    // column and row stay the client's last.
    view->ResizeView(320, 320);
    view->PanTo({2048, 2048});
    QCOMPARE(QPoint(view->originX(), view->originY()), QPoint(2048 - 320, 2048 - 320));
    view->ResizeView(640, 480);
    QCOMPARE(QPoint(view->originX(), view->originY()), QPoint(2048 - 640, 2048 - 480));
    // The origin is now 1408, the start of block 44, but the picture is 672 wide, which is 21
    // blocks, and 44 + 21 would end past the room's 64. ScrollX must therefore lie below the block
    // the origin is in, so code can't take originX to be ScrollX * 32.
    QVERIFY(v.ScrollX + v.ViewWidth / 32 <= 64 && v.ScrollY + v.ViewHeight / 32 <= 64);
  }

  void pictureFallbackAndOutOfMemory() {
    MapView* view = w->mapView();
    ViewState& v = w->shared().view;
    // Stands in for a system short of memory: a null QImage is how a failed allocation shows.
    view->SetPictureAllocator([](int pw, int ph) {
      return pw <= 256 && ph <= 256 ? QImage(pw, ph, QImage::Format_RGB32) : QImage();
    });
    view->ResizeView(400, 300);  // 416 x 320 first, then smaller by 32 on both sides until one is made
    // Both sides shrink together, so the width decides here: 256 is the first width the allocator
    // accepts, and the height has come down to 160 by then, although 256 would have been allowed.
    QCOMPARE(view->picture().size(), QSize(256, 160));
    QCOMPARE(QSize(v.ViewWidth, v.ViewHeight), view->picture().size());
    QVERIFY(boxes.boxes.empty());

    view->SetPictureAllocator([](int, int) { return QImage(); });
    view->ResizeView(500, 500);
    QVERIFY(!view->hasPicture());
    // The view keeps the size it asked for, 500 + 31 rounded up to 544, even though there is no
    // picture of that size. Code that draws has to ask hasPicture() and can't go by the view's
    // size.
    QCOMPARE(QSize(v.ViewWidth, v.ViewHeight), QSize(544, 544));
    view->ScrollView(ScrollDirection::Down);  // no picture: nothing happens
    QCOMPARE(v.ScrollY, 0);
    Settle();
    QCOMPARE(int(boxes.boxes.size()), 1);
    QCOMPARE(boxes.boxes[0].caption, std::string("Out of Memory!!!"));
    QCOMPARE(boxes.boxes[0].text, std::string(""));
  }

  void scrollingMovesThePictureAndStopsAtEdges() {
    MapView* view = w->mapView();
    ViewState& v = w->shared().view;
    view->ResizeView(320, 256);
    // Mark every pixel with its position: a scroll must move the pixels, not redraw them.
    QImage& pic = const_cast<QImage&>(view->picture());
    // Row and column each fit into 12 bits at this size, so every pixel gets a value of its own
    // that tells where it was before a scroll.
    for (int y = 0; y < pic.height(); ++y)
      for (int x = 0; x < pic.width(); ++x) pic.setPixel(x, y, 0xFF000000u | uint32_t(y << 12 | x));
    QTest::keyClick(w.get(), Qt::Key_Right);
    QCOMPARE(v.ScrollX, 1);
    // One step moves the picture by a block of 32 pixels: column 0 now holds what was at column
    // 32, and column 287 what was at 319.
    QCOMPARE(pic.pixel(0, 5) & 0xFFFFFF, uint32_t(5 << 12 | 32));
    QCOMPARE(pic.pixel(287, 9) & 0xFFFFFF, uint32_t(9 << 12 | 319));
    QTest::keyClick(w.get(), Qt::Key_Down);
    QCOMPARE(v.ScrollY, 1);
    QCOMPARE(pic.pixel(3, 0) & 0xFFFFFF, uint32_t(32 << 12 | 35));
    QTest::keyClick(w.get(), Qt::Key_Left);
    QTest::keyClick(w.get(), Qt::Key_Up);
    // Looked at beyond 32 on purpose. The first 32 rows and columns left the picture on the way
    // and had to be drawn anew, so only pixels further in still carry their marks.
    QCOMPARE(pic.pixel(40, 40) & 0xFFFFFF, uint32_t(40 << 12 | 40));

    // Scrolling stops once the room's last column or row is the client's last.
    for (int i = 0; i < 80; ++i) QTest::keyClick(w.get(), Qt::Key_Right, Qt::NoModifier);
    QCOMPARE(view->originX(), 2048 - 320);
    // With a picture 352 wide, 11 blocks, ScrollX stops at 53, while the origin goes on to 1728,
    // the start of block 54.
    QCOMPARE(v.ScrollX + v.ViewWidth / 32, 64);
    for (int i = 0; i < 80; ++i) QTest::keyClick(w.get(), Qt::Key_Down);
    QCOMPARE(view->originY(), 2048 - 256);
    for (int i = 0; i < 80; ++i) QTest::keyClick(w.get(), Qt::Key_Left);
    QCOMPARE(v.ScrollX, 0);
    for (int i = 0; i < 80; ++i) QTest::keyClick(w.get(), Qt::Key_Up);
    QCOMPARE(v.ScrollY, 0);
  }

  void firstPaintMakesThePictureAndTakesTheChests() {
    // A second window, not the fixture's, so the test sees the state before anything was painted.
    MainWindow fresh;
    QVERIFY(!fresh.renderContext().chestsLoaded);
    // A client that rounds to the start-up size makes no picture on resize; the first paint does.
    fresh.mapView()->setFixedSize(380, 370);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QTRY_VERIFY(fresh.renderContext().chestsLoaded);
    QVERIFY(fresh.hasPicture());
    // 380 and 370 plus 31 both round up to 416.
    QCOMPARE(fresh.mapView()->picture().size(), QSize(416, 416));
    QCOMPARE(fresh.shared().view.LabelTextHeight, QFontMetrics(fresh.mapView()->labelFont()).height());
  }

  // Closes the box in both ways, by Escape through the menu command and by OK through the direct
  // call, whose result of 1 means OK.
  void aboutBox() {
    QStringList texts;
    QString title;
    WhenModal([&](QWidget* d) {
      title = d->windowTitle();
      for (auto* l : d->findChildren<QLabel*>()) texts << l->text();
      QTest::keyClick(d, Qt::Key_Escape);
    });
    w->SendCommand(CMD_ABOUT);
    QCOMPARE(title, QString("About Varnel Map Editor"));
    QVERIFY(texts.contains("Version 0.81 ALPHA"));
    QVERIFY(texts.contains("Main Version"));
    bool okClosed = false;
    WhenModal([&](QWidget* d) {
      for (auto* b : d->findChildren<QPushButton*>())
        if (b->text() == "OK") b->click();
      okClosed = true;
    });
    QCOMPARE(RunAboutDialog(w.get()), 1);
    QVERIFY(okClosed);
  }

  // The exit is posted, so the window is still there when SendCommand returns. Once the queue has
  // run, the main window and its open editor are hidden and the room is unloaded.
  void exitClosesEverything() {
    LoadFake();
    w->SendCommand(CMD_EDITOR_8X8);
    w->SendCommand(CMD_EXIT);
    QVERIFY(w->isVisible());  // posted
    Settle();
    QVERIFY(!w->isVisible());
    QVERIFY(!w->editor8x8()->isVisible());
    QVERIFY(!w->shared().room.RoomLoaded);
  }
};

// Supplies main() with a QApplication around the test object. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
