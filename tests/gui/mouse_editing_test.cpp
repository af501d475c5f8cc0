// Mouse editing and the object dialogs as the main window drives them: MapMouse over a fake map
// view that records what it is asked to show, and the four dialogs clicked like a user would.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <vector>

#include "objects/object_kinds.h"
#include "editing/select16x16.h"
#include "gui/gui_fixtures.h"
#include "objects/object_lists.h"
#include "ui/map_mouse.h"
#include "ui/object_dialogs.h"
#include "unit/editing/object_fixture.h"

using namespace varnel;
using namespace varnel::ui;
using varnel::mousetest::Chest;
using varnel::mousetest::Entrance;
using varnel::mousetest::HeaderBytes;
using varnel::mousetest::MakeArea;
using varnel::mousetest::MakeRoom;
using varnel::ui::testing::Settle;

namespace {

// Drives MapMouse and the object dialogs without a main window. FakeView stands in for the map
// view: it owns the document and a pixel buffer, and keeps each request for a repaint, pointer
// shape or mouse capture for the checks to read. Start builds a new view, room and MapMouse and
// swaps the dialog for a stub, so a test sends presses and moves and then compares room bytes,
// undo names and records. Later tests build ObjectDialog straight on a RoomData, and the last one
// puts the real dialog back behind a right click.
class RecordingWindow : public CommandWindow {
 public:
  void HandleCommand(int id) override { commands.push_back(id); }
  std::vector<int> commands;
};

// A map view without a window: a picture in memory, and a record of every request.
class FakeView : public MapViewHooks {
 public:
  EditorShared s;
  std::vector<uint32_t> pixels;
  // Holds a pointer into s, so s has to stay declared above it. The constructor fills in the
  // target once the pixel buffer has its size.
  RenderContext ctx{{}, nullptr, true, &s.registry};
  std::vector<Rect> presented;
  int redraws = 0;
  std::vector<Qt::CursorShape> shapes;
  bool captured = false;
  RecordingStatus statusLog;
  RecordingReporter boxes;
  QWidget ownerWidget;
  RecordingWindow editor;

  // The render target keeps a raw pointer into pixels, so the buffer is sized first and must not
  // be resized afterwards. The listener captures this, so the view has to stay at one address;
  // Start keeps it on the heap.
  FakeView() {
    pixels.assign(static_cast<size_t>(s.view.ViewWidth) * s.view.ViewHeight, 0);
    ctx.target = {pixels.data(), s.view.ViewWidth, s.view.ViewHeight};
    ctx.chestsLoaded = false;
    // As the main window does: the map redraws from the document's changes.
    s.document.AddListener([this](const DocumentChange& c) { RedrawMapForChange(*this, c); });
  }
  EditorShared& shared() override { return s; }
  RenderContext& renderContext() override { return ctx; }
  bool hasPicture() const override { return true; }
  void PresentRect(const Rect& r) override { presented.push_back(r); }
  void RedrawAll() override { ++redraws; }
  void SetPointerShape(Qt::CursorShape shape) override { shapes.push_back(shape); }
  void CaptureMouse(bool on) override { captured = on; }
  StatusSink& status() override { return statusLog; }
  Reporter& reporter() override { return boxes; }
  QWidget* owner() override { return &ownerWidget; }
  CommandWindow* editor8x8() override { return nullptr; }
  // The only editor this view offers; the other two are null, so commands recorded here come from
  // the 16x16 path alone.
  CommandWindow* editor16x16() override { return &editor; }
  CommandWindow* editorBack() override { return nullptr; }
};

struct DialogCall {
  ObjectKind kind;
  int index;
};

}  // namespace

// Qt Test runs the private slots one after another on a single object, so members outlive a test.
// Each test that needs a view calls Start first.
class MouseEditingTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<FakeView> view;
  std::unique_ptr<MapMouse> mouse;
  std::vector<DialogCall> calls;
  // What the stub dialog returns: 1 for OK, 2 for Cancel. Start does not reset it, so a test sets
  // it before the clicks that depend on it.
  int dialogResult = 2;
  bool dialogChanges = false;  // OK also changes the record (byte 2 of its X)

  void Start(const mousetest::Lists& lists = {}) {
    view = std::make_unique<FakeView>();
    view->s.document.Adopt(MakeRoom(lists));
    mouse = std::make_unique<MapMouse>(*view);
    calls.clear();
    mouse->SetDialogRunner([this](QWidget* owner, RoomData& room, ObjectKind kind, int index) {
      // QVERIFY cannot be used in a lambda that returns int. A wrong owner or room is therefore
      // left out of calls and answered with -1, and the test's later check on calls fails.
      if (owner != &view->ownerWidget || &room != &view->s.room) return -1;
      calls.push_back({kind, index});
      // Only an OK can write, and only when asked to, which lets a test tell an OK that changed
      // nothing from one that did.
      if (dialogResult == 1 && dialogChanges) room.header.WriteByte(ObjectRecord(room, kind, index) + 1, 0x07);
      return dialogResult;
    });
  }
  const RoomData& room() const { return view->s.room; }
  // The room as opened, changed by `change` (no edit).
  template <class Change>
  void Reopen(Change change) { documenttest::ReopenWith(view->s.document, change); }

 private slots:
  void pickThenPaste() {
    Start();
    Reopen([](RoomData& r) {
      // A 16x16 tile takes eight bytes, so this is the first word of tile 0x21. The pick below
      // must bring it into the selection's words.
      r.map16.WriteWord(0x21 * 8, 0x1234);
      r.map32.WriteWord(8 + 6, 0x21);  // block 1, bottom-right quarter: tile 0x21
      // Sixteen bytes are two blocks of eight, so blocks 0 and 1 are in use and the next new block
      // is number 2.
      r.map32.length = 16;
      r.map.WriteWord(MapEntryOffset(2, 1), 1);
    });
    // Only a visible editor is told to redraw after a pick; the end of the test hides it and
    // expects no command.
    view->editor.show();

    // Pixel (84, 52) is in block (2, 1), 20 pixels in on both axes. That is past the middle at 16,
    // so the bottom-right quarter is picked.
    mouse->LeftDown({2 * 32 + 20, 32 + 20});
    QVERIFY(view->captured);
    QCOMPARE(view->statusLog.Last(1), std::string("Copy 16x16 tile 21."));
    QVERIFY(view->statusLog.entries.back().posted);
    QCOMPARE(room().selection.words16x16[0], uint16_t(0x1234));
    QVERIFY(!view->presented.empty());  // the frame
    // The redraw command is checked only once pending events have been run.
    Settle();
    QCOMPARE(view->editor.commands, std::vector<int>{CMD_REDRAW});
    mouse->LeftUp({0, 0});
    QVERIFY(!view->captured);

    view->presented.clear();
    mouse->RightDown({5 * 32 + 3, 3 * 32 + 3});  // quarter 0 of block (5, 3)
    // The whole 32-pixel block is repainted, not just the quarter that changed: 5 * 32 = 160 and 3
    // * 32 = 96.
    QCOMPARE(view->presented, std::vector<Rect>{(Rect{160, 96, 192, 128})});
    QCOMPARE(view->statusLog.Last(1), std::string("Paste 16x16 tile 21."));
    const uint16_t block = room().map.ReadWord(MapEntryOffset(5, 3));
    // No existing block has tile 0x21 in its first quarter, so the paste appends block 2 and
    // points the map entry at it.
    QCOMPARE(block, uint16_t(2));
    QCOMPARE(room().map32.ReadWord(block * 8), uint16_t(0x21));

    // A hidden 16x16 editor is left alone.
    view->editor.hide();
    view->editor.commands.clear();
    mouse->LeftDown({10, 10});
    Settle();
    QVERIFY(view->editor.commands.empty());
  }

  void aFullTableShowsTheBox() {
    Start();
    Reopen([](RoomData& r) {
      // Fills all 2048 blocks, 2048 * 8 = 0x4000 bytes. Each block from 1 up starts with its own
      // number and is named by a map entry, so there is no duplicate to share and no unused block
      // to take.
      for (int b = 1; b < 2048; ++b) {
        r.map32.WriteWord(b * 8, uint16_t(b));
        r.map.WriteWord(b * 2, uint16_t(b));
      }
      r.map32.length = 0x4000;
    });
    mouse->LeftDown({0, 0});  // picks tile 0 from block 0
    mouse->LeftUp({0, 0});
    view->presented.clear();
    // Quarter 1 of block (1, 0), block 1 = {1, 0, 0, 0}, gets tile 0: the block it already names.
    mouse->RightDown({32 + 20, 0});
    QVERIFY(view->boxes.boxes.empty());
    // With tile 0x3FF the block would have to become {1, 0x3FF, 0, 0}. No block holds that and
    // there is no room to add it, so this time the paste must fail.
    Select16x16Tile(room(), view->s.document.selection(), 0x3FF);
    mouse->RightDown({32 + 20, 0});
    QCOMPARE(int(view->boxes.boxes.size()), 1);
    QCOMPARE(view->boxes.boxes[0].caption, std::string("Error: Map_32 space exhausted!"));
    QCOMPARE(view->boxes.boxes[0].icon, BoxIcon::Hand);
    QVERIFY(view->presented.empty());  // neither changed anything: nothing is drawn
    // The failed paste leaves the map entry on its old block.
    QCOMPARE(room().map.ReadWord(MapEntryOffset(1, 0)), uint16_t(1));
  }

  void dragAnExitWithTheRightShapes() {
    // The arguments are x, y, width and height, so the exit covers 64 to 128 across and 64 to 96
    // down.
    Start({.exits = {MakeArea<ExitRecord>(64, 64, 64, 32)}});
    view->s.view.settings.ShowExitAreas = true;
    // Six pixels in from the left and top counts as the inside, which moves the area. The next two
    // points are two pixels from the right edge (128) and from the bottom edge (96), which resize
    // it.
    mouse->Move({70, 70}, false);
    QCOMPARE(view->shapes.back(), Qt::SizeAllCursor);
    mouse->Move({126, 70}, false);
    QCOMPARE(view->shapes.back(), Qt::SizeHorCursor);
    mouse->Move({70, 94}, false);
    QCOMPARE(view->shapes.back(), Qt::SizeVerCursor);
    mouse->Move({300, 300}, false);
    QCOMPARE(view->shapes.back(), Qt::ArrowCursor);

    mouse->LeftDown({70, 70});
    QVERIFY(view->captured);
    QCOMPARE(mouse->drag().dragMode, DragMode::ExitMove);
    view->presented.clear();
    // The pointer has gone 64 right and 32 down since the press, so the box shifts by the same
    // amount and keeps its size.
    mouse->Move({134, 102}, true);
    ExitRecord exit = ExitRecord::Read(room(), ObjectRecord(room(), ObjectKind::Exit, 0));
    QCOMPARE(exit.Box(), (Rect{128, 96, 192, 128}));
    QCOMPARE(view->shapes.back(), Qt::SizeAllCursor);
    QVERIFY(!view->presented.empty());
    for (const Rect& r : view->presented) {  // whole blocks inside the picture
      QVERIFY(r.left % 32 == 0 && r.top % 32 == 0 && r.right % 32 == 0 && r.bottom % 32 == 0);
      QVERIFY(r.right <= view->s.view.ViewWidth && r.bottom <= view->s.view.ViewHeight);
    }
    mouse->LeftUp({0, 0});
    // The fake's CaptureMouse only stores a flag, so the test reports the lost capture itself.
    mouse->CaptureLost();
    QCOMPARE(mouse->drag().dragMode, DragMode::None);
    QCOMPARE(view->shapes.back(), Qt::ArrowCursor);
    // After the drag, moves only hover.
    const auto before = HeaderBytes(room());
    mouse->Move({300, 300}, false);
    QCOMPARE(HeaderBytes(room()), before);
    // A move without the button after a press whose release never arrived ends the drag.
    mouse->LeftDown({140, 100});
    QVERIFY(view->captured);
    // The false means that the left button is up. The press at (140, 100) hit the exit at its new
    // place, so a drag was running, and it must end without moving the record.
    mouse->Move({300, 300}, false);
    QCOMPARE(mouse->drag().dragMode, DragMode::None);
    QVERIFY(!view->captured);
    QCOMPARE(HeaderBytes(room()), before);
  }

  void rightClicksOpenDialogs() {
    // The event covers both chests, and (40, 40) lies in the event and in chest 1, which spans 32
    // to 48. Which dialog opens thus depends on whether event areas are shown.
    Start({.events = {MakeArea<EventRecord>(0, 0, 64, 64)}, .chests = {Chest(16, 16), Chest(32, 32)}});
    view->s.view.settings.ShowEventAreas = true;
    dialogResult = 1;
    mouse->RightDown({40, 40});
    QCOMPARE(int(calls.size()), 1);
    QCOMPARE(calls[0].kind, ObjectKind::Event);
    QCOMPARE(view->redraws, 0);  // OK without a change: no step, nothing to draw
    QVERIFY(!view->s.document.CanUndo());
    dialogChanges = true;
    mouse->RightDown({40, 40});
    // The redraw comes through the document listener, so it shows that the dialog's write was
    // recorded as a change.
    QCOMPARE(view->redraws, 1);
    QCOMPARE(view->s.document.UndoName(), std::string("Edit Event Area"));
    QCOMPARE(mouse->drag().selectedObject, 0);

    view->s.view.settings.ShowEventAreas = false;
    dialogResult = 2;
    mouse->RightDown({40, 40});
    QCOMPARE(calls.back().kind, ObjectKind::Chest);
    QCOMPARE(calls.back().index, 1);
    // The click selects the chest even though its dialog was cancelled.
    QCOMPARE(mouse->drag().selectedObject, 1);
    QCOMPARE(view->redraws, 1);  // Cancel redraws nothing

    // A right click during a drag ends the drag before the dialog edits its record.
    mouse->LeftDown({20, 20});
    QCOMPARE(mouse->drag().dragMode, DragMode::ChestMove);
    mouse->RightDown({40, 40});
    QCOMPARE(mouse->drag().dragMode, DragMode::None);
    QVERIFY(!view->captured);

    // Nothing under the pointer and nothing selected: no dialog, no paste.
    mouse->RightDown({300, 300});
    // Three clicks at (40, 40) and the one during the drag make four; the click on empty ground
    // adds none.
    QCOMPARE(int(calls.size()), 4);
  }

  void addNewRemovesTheRecordUnlessOk() {
    Start({.exits = {MakeArea<ExitRecord>(0, 0, 16, 16)}});
    // New objects are placed relative to the scrolled view: two blocks of 32 pixels give the x of
    // 64 checked below.
    view->s.view.ScrollX = 2;
    const auto before = HeaderBytes(room());
    const int commands[] = {CMD_ADD_CHARACTER_START, CMD_ADD_EXIT, CMD_ADD_CHEST, CMD_ADD_EVENT};
    // Runs parallel to commands, so both arrays must keep the same order.
    const ObjectKind kinds[] = {ObjectKind::Entrance, ObjectKind::Exit, ObjectKind::Chest, ObjectKind::Event};
    for (int i = 0; i < 4; ++i) {
      dialogResult = 2;
      mouse->AddNew(commands[i]);
      QCOMPARE(calls.back().kind, kinds[i]);
      // The record already exists while its dialog is open. The room starts with one exit, so the
      // new exit is index 1, while the other lists start empty and give index 0.
      QCOMPARE(calls.back().index, kinds[i] == ObjectKind::Exit ? 1 : 0);
      // Cancel has to take the new record out again and leave the header bytes exactly as they
      // were.
      QCOMPARE(HeaderBytes(room()), before);
    }
    QCOMPARE(view->redraws, 0);
    QVERIFY(!view->s.document.CanUndo());  // cancelled: no step

    dialogResult = 1;
    mouse->AddNew(CMD_ADD_CHEST);
    QCOMPARE(view->s.document.UndoName(), std::string("Add Treasure Chest"));
    QCOMPARE(ObjectCount(room(), ObjectKind::Chest), 1);
    QCOMPARE(ChestRecord::Read(room(), ObjectRecord(room(), ObjectKind::Chest, 0)).x, uint16_t(64));
    QCOMPARE(view->redraws, 1);

    mouse->AddNew(CMD_ADD_SPRITE);  // not an Add New of this editor
    QCOMPARE(int(calls.size()), 5);
  }

  void nothingWithoutARoom() {
    Start({.exits = {MakeArea<ExitRecord>(0, 0, 64, 64)}});
    view->s.view.settings.ShowExitAreas = true;
    // The exit under the pointer and the selected tile give each click something to act on, so the
    // missing room is the only thing that holds it back.
    Reopen([](RoomData& r) {
      r.RoomLoaded = false;
      Select16x16Tile(r, 5);
    });
    const auto header = HeaderBytes(room());
    const auto map = room().map.bytes;
    mouse->LeftDown({10, 10});
    mouse->RightDown({10, 10});
    mouse->Move({10, 10}, false);
    mouse->AddNew(CMD_ADD_EXIT);
    QVERIFY(!view->captured);
    QVERIFY(calls.empty());
    // The move must still set a shape without a room; reading the last entry relies on there being
    // one.
    QCOMPARE(view->shapes.back(), Qt::ArrowCursor);
    QCOMPARE(HeaderBytes(room()), header);
    QCOMPARE(room().map.bytes, map);
  }

  // The dialogs themselves.

  void dialogLayouts() {
    // The entrance's last four numbers, 0, 256, 16 and 400, appear in fields 154 to 157 as 0, 16,
    // 512 and 608. The scroll width and height shown are therefore worked out, not the raw
    // numbers.
    RoomData r = MakeRoom({.entrances = {Entrance(32, 48, 64, 80, 0, 256, 16, 400)},
                           .exits = {MakeArea<ExitRecord>(16, 32, 48, 64)},
                           .events = {MakeArea<EventRecord>(0, 16, 32, 16)},
                           .chests = {Chest(96, 112)}});
    struct Field {
      int id;
      const char* text;
    };
    // Ids are unique only within one dialog: 117 is the Direction label of the exit dialog but the
    // Delete button of the event dialog, and 114 labels a different field in three of them.
    struct Layout {
      ObjectKind kind;
      const char* name;
      const char* title;
      int deleteId;
      std::vector<std::pair<int, const char*>> labels;
      std::vector<Field> fields;
    };
    const Layout layouts[] = {
        {ObjectKind::Entrance, "CHARACTER_START_DIALOG", "Character Start Attributes", 166,
         {{158, "Character Start X"}, {159, "Character Start Y"}, {160, "Screen Start X"}, {161, "Screen Start Y"},
          {162, "Scroll Limit X"}, {163, "Scroll Limit Y"}, {164, "Scroll Width"}, {165, "Scroll Height"}},
         {{150, "64"}, {151, "80"}, {152, "32"}, {153, "48"}, {154, "0"}, {155, "16"}, {156, "512"}, {157, "608"}}},
        {ObjectKind::Exit, "EXIT_DIALOG", "Exit Attributes", 190,
         {{185, "Exit X"}, {186, "Exit Y"}, {187, "Exit Width"}, {114, "Exit Height"}, {188, "To Room # (in hex)"},
          {189, "To Entrance #"}, {117, "Direction"}},
         {{178, "16"}, {179, "32"}, {180, "48"}, {181, "64"}, {182, "0"}, {183, "0"}, {184, "0"}}},
        {ObjectKind::Event, "EVENT_DIALOG", "Edit Event Properties", 117,
         {{211, "Event X"}, {212, "Event Y"}, {213, "Event Width"}, {214, "Event Height"},
          {114, "Ok to run (in hex)"}, {215, "ID # (in hex)"}},
         {{205, "0"}, {206, "16"}, {207, "32"}, {208, "16"}, {209, "0"}, {210, "0"}}},
        {ObjectKind::Chest, "CHEST_DIALOG", "Edit Treasure Chest", 203,
         {{197, "Chest X"}, {198, "Chest Y"}, {114, "Unique ID (hex)"}, {201, "Text Pointer (hex)"},
          {202, "Text Pointer 2 (hex)"}},
         {{191, "96"}, {192, "112"}, {194, "0"}, {195, "50C00"}, {196, "50C00"}}},
    };
    for (const Layout& l : layouts) {
      ObjectDialog d(nullptr, r, l.kind, 0);
      QVERIFY(d.recordFound());
      QCOMPARE(d.objectName(), QString(l.name));
      QCOMPARE(d.windowTitle(), QString(l.title));
      QCOMPARE(d.deleteId(), l.deleteId);
      QCOMPARE(d.button(1)->text(), QString("OK"));
      QCOMPARE(d.button(l.deleteId)->text(), QString("Delete"));
      QCOMPARE(d.button(2)->text(), QString("Cancel"));
      for (const auto& [id, text] : l.labels) {
        auto* label = d.findChild<QLabel*>(QString("label%1").arg(id));
        QVERIFY2(label, text);
        QCOMPARE(label->text(), QString(text));
        QVERIFY(label->buddy());
        // The dialog is never shown here, so its controls must have their positions as soon as it
        // is constructed.
        QVERIFY(label->geometry().left() > label->buddy()->geometry().right());  // right of its field
      }
      for (const Field& f : l.fields) {
        QVERIFY(d.field(f.id));
        QCOMPARE(d.field(f.id)->text(), QString(f.text));
      }
    }
    ObjectDialog chest(nullptr, r, ObjectKind::Chest, 0);
    QCOMPARE(chest.visibleBox()->text(), QString("Chest is Visible"));
    QVERIFY(chest.visibleBox()->isChecked());
    QVERIFY(!ObjectDialog(nullptr, r, ObjectKind::Exit, 1).recordFound());
    // The room has one exit, so index 1 has no record. The call must return 2, the same as Cancel,
    // without waiting for a user, since nothing here would close a dialog.
    QCOMPARE(RunObjectDialog(nullptr, r, ObjectKind::Exit, 1), 2);
  }

  void dialogButtonsAndResults() {
    // Two exits, so that the deletion at the end can show the second one moving down to index 0.
    RoomData r = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 32, 16), MakeArea<ExitRecord>(64, 0, 16, 16)},
                           .chests = {Chest(0, 0)}});
    const auto before = HeaderBytes(r);
    // Cancel, Escape and the close box end with 2 and write nothing.
    for (int way = 0; way < 3; ++way) {
      ObjectDialog d(nullptr, r, ObjectKind::Exit, 0);
      d.show();
      // Leaves an unsaved entry in the field, so the unchanged header proves that typing alone
      // writes nothing.
      d.field(178)->setText("400");
      if (way == 0) QTest::mouseClick(d.button(2), Qt::LeftButton);
      if (way == 1) QTest::keyClick(&d, Qt::Key_Escape);
      if (way == 2) d.close();
      QCOMPARE(d.result(), 2);
      QCOMPARE(HeaderBytes(r), before);
    }
    {
      ObjectDialog d(nullptr, r, ObjectKind::Exit, 0);
      d.show();
      d.field(178)->setText("40");      // rounds up to 48
      d.field(182)->setText("1a2");     // hexadecimal
      d.field(184)->setText("300");     // cut to 8 bits
      QTest::mouseClick(d.button(1), Qt::LeftButton);
      QCOMPARE(d.result(), 1);
      ExitRecord e = ExitRecord::Read(r, ObjectRecord(r, ObjectKind::Exit, 0));
      // Only the left edge was typed. The width of 32 is kept, so the right edge follows to 48 +
      // 32 = 80.
      QCOMPARE(e.Box(), (Rect{48, 0, 80, 16}));
      QCOMPARE(e.destinationRoom, uint16_t(0x1A2));
      // Unlike the room number, this field is decimal: 300 is 0x12C, and its low byte is 0x2C, or
      // 44.
      QCOMPARE(e.direction, uint8_t(300 & 0xFF));
    }
    {
      ObjectDialog d(nullptr, r, ObjectKind::Chest, 0);
      d.show();
      d.visibleBox()->setChecked(false);
      // An empty field is accepted and ends up as text index 0.
      d.field(195)->clear();
      QTest::keyClick(d.field(191), Qt::Key_Return);  // Enter is OK
      QCOMPARE(d.result(), 1);
      ChestRecord c = ChestRecord::Read(r, ObjectRecord(r, ObjectKind::Chest, 0));
      QCOMPARE(c.visibility, ChestRecord::kChestHidden);
      QCOMPARE(c.textIndex, uint16_t(0));
    }
    {
      ObjectDialog d(nullptr, r, ObjectKind::Exit, 0);
      d.show();
      QTest::mouseClick(d.button(d.deleteId()), Qt::LeftButton);
      // Delete ends with 1 just as OK does, so a caller cannot tell the two apart by the result
      // alone.
      QCOMPARE(d.result(), 1);
      QCOMPARE(ObjectCount(r, ObjectKind::Exit), 1);
      QCOMPARE(ExitRecord::Read(r, ObjectRecord(r, ObjectKind::Exit, 0)).x, uint16_t(64));
    }
  }

  void theRealDialogRunsModally() {
    Start({.chests = {Chest(32, 32)}});
    // A null runner brings back the real dialog in place of the stub set by Start.
    mouse->SetDialogRunner(nullptr);
    // Has to be set up before the right click, because that call does not return until the modal
    // dialog closes.
    testing::WhenModal([](QWidget* modal) {
      auto* d = qobject_cast<QDialog*>(modal);
      QVERIFY(d);
      QCOMPARE(d->objectName(), QString("CHEST_DIALOG"));
      d->findChild<QLineEdit*>("edit191")->setText("200");
      QTest::mouseClick(d->findChild<QPushButton*>("button1"), Qt::LeftButton);
    });
    mouse->RightDown({40, 40});
    // The typed 200 is snapped down to a multiple of 16: 12 * 16 = 192. The exit dialog's X rounds
    // up instead, 40 becoming 48.
    QCOMPARE(ChestRecord::Read(room(), ObjectRecord(room(), ObjectKind::Chest, 0)).x, uint16_t(192));
    QCOMPARE(view->redraws, 1);
  }
};

// Supplies main and the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(MouseEditingTest)
#include "mouse_editing_test.moc"
