// A new object kind is one registry row, one field table and one draw function. The test kind,
// warp points, is added to a copy of the editor's registry: with that copy the window gets its
// View item, key and toggle, its Add New item, its place in the overlay pass and in the press,
// hover and right-click order, its drag, its dialog and its step names, with nothing else
// changed; the editor's own registry, and a window built from it, know nothing of it.
//
// The header has no list to spare, so the warps read the chest list their own way: an area
// (x, y, width, height) followed by a destination room and entrance.

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "editing/map_commands.h"
#include "editing/object_drag.h"
#include "editing/object_fields.h"
#include "editing/standard_registry.h"
#include "editing/step_names.h"
#include "objects/object_kinds.h"
#include "objects/object_records.h"
#include "render/overlays.h"
#include "ui/main_window.h"
#include "ui/object_dialogs.h"
#include "unit/editing/object_fixture.h"

using namespace varnel;
using namespace varnel::ui;

// ---- the kind: its record and field table ----

struct WarpRecord {
  uint16_t x = 0, y = 0;
  uint8_t width = 0, height = 0;  // 16-pixel units minus one, as an area's
  uint16_t room = 0;
  uint8_t entrance = 0, spare = 0;
  uint16_t spare2 = 0;
};

namespace {
constexpr int kControlWarpX = 9201, kControlWarpY = 9202, kControlWarpRoom = 9203, kControlWarpEntrance = 9204;
}  // namespace

namespace varnel {
inline constexpr RecordField<WarpRecord> kWarpFields[] = {
    {"x", 0, &WarpRecord::x, nullptr, FieldForm::Decimal, "x", -1, kControlWarpX, false, true},
    {"y", 2, &WarpRecord::y, nullptr, FieldForm::Decimal, "y", -1, kControlWarpY},
    {"width", 4, nullptr, &WarpRecord::width, FieldForm::AreaSide, "width"},
    {"height", 5, nullptr, &WarpRecord::height, FieldForm::AreaSide, "height"},
    {"room", 6, &WarpRecord::room, nullptr, FieldForm::Hex, "room", -1, kControlWarpRoom},
    {"entrance", 8, nullptr, &WarpRecord::entrance, FieldForm::Decimal, "entrance", -1, kControlWarpEntrance},
    {"spare", 9, nullptr, &WarpRecord::spare},
    {"spare2", 10, &WarpRecord::spare2},
};
template <>
constexpr std::span<const RecordField<WarpRecord>> FieldsOf<WarpRecord>() {
  return kWarpFields;
}
static_assert(CoversRecord<WarpRecord>(ChestRecord::kSize));
}  // namespace varnel

namespace {

// ---- its row and draw function ----

constexpr auto kWarp = static_cast<ObjectKind>(kObjectKindCount);  // a kind the editor does not have
constexpr int kCmdViewWarps = 9150, kCmdAddWarp = 9151;
constexpr ObjectListLayout kWarpList{kWarp, ChestRecord::kField, ChestRecord::kSize, false, "warps"};
bool gWarpsShown = false;
int gWarpDraws = 0;

bool& WarpsShown(ViewSettings&) { return gWarpsShown; }
void DrawWarps(const RoomData&, RenderContext&, const Rect&, const ViewState&) { ++gWarpDraws; }
Rect WarpBox(const RoomData& room, int record) { return AreaRecord::Read(room, record).Box(); }
void NewWarp(RoomData& room, int record, int, RoomPoint at) {
  WarpRecord w;
  w.x = static_cast<uint16_t>(at.x);
  w.y = static_cast<uint16_t>(at.y);
  w.room = 0x12;
  WriteFields(w, room, record);
}
bool LoadWarpTexts(const RoomData& room, int index, FieldTexts& t) {
  return LoadTableTexts<WarpRecord>(room, ObjectRecords(room, kWarpList), index, t);
}
bool ApplyWarpTexts(RoomData& room, int index, const FieldTexts& t) {
  return ApplyTableTexts<WarpRecord>(room, ObjectRecords(room, kWarpList), index, t);
}

// Drawn last, hit right after the character starts (order 2, listed after them); in the View
// menu after the scroll limits, in the Add New menu after the event areas.
KindRow WarpRow() {
  return {.kind = kWarp,
          .list = kWarpList,
          .boxes = {{.view = {.setting = &WarpsShown, .command = kCmdViewWarps, .menuText = "&Warp Points\tF10",
                              .menuOrder = 13, .draw = &DrawWarps, .drawOrder = 8},
                     .box = &WarpBox, .hitOrder = 2, .drag = DragRule::Area, .resizable = true,
                     .opensDialog = true}},
          .addCommand = kCmdAddWarp,
          .stepName = "Warp Point",
          .writeDefaults = &NewWarp,
          .dialog = {"WARP_DIALOG", "Warp Point", 200, 80, 190, 60,
                     {{kControlWarpX, "Warp X", 9211, 8, 4, 48, 13},
                      {kControlWarpY, "Warp Y", 9212, 8, 22, 48, 13},
                      {kControlWarpRoom, "To Room # (in hex)", 9213, 108, 4, 48, 13},
                      {kControlWarpEntrance, "To Entrance #", 9214, 108, 22, 48, 13}}},
          .load = &LoadWarpTexts,
          .apply = &ApplyWarpTexts};
}

Registry WithWarps() {
  Registry r = StandardRegistry();
  r.kinds.push_back(WarpRow());
  return r;
}

WarpRecord WarpAt(const RoomData& room, int index) {
  return ReadFields<WarpRecord>(room, ObjectRecords(room, kWarpList).Record(index));
}

std::vector<QAction*> MenuOf(MainWindow& w, QAction* item) {
  for (QMenu* menu : w.findChildren<QMenu*>())
    if (menu->actions().contains(item)) {
      const QList<QAction*> all = menu->actions();
      return {all.begin(), all.end()};
    }
  return {};
}

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace

class ViewRegistryTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { gWarpsShown = false; }

  void theRegistryIsAValue() {
    const Registry standard = StandardRegistry();
    QVERIFY(standard.Faults().empty());
    QCOMPARE(standard.kinds.size(), size_t(kObjectKindCount));
    for (int k = 0; k < kObjectKindCount; ++k) QVERIFY(standard.Find(static_cast<ObjectKind>(k)));
    const Registry warps = WithWarps();
    QVERIFY(warps.Faults().empty());
    // The copy has the kind; the editor's own registry, fresh or shared, does not.
    QVERIFY(warps.Find(kWarp) && !standard.Find(kWarp) && !DefaultRegistry().Find(kWarp));
    QVERIFY(!StandardRegistry().FindView(kCmdViewWarps));
    // Rows that break the rules are named.
    Registry twice = warps;
    twice.kinds.push_back(WarpRow());
    QVERIFY(!twice.Faults().empty());
    Registry bare = warps;
    bare.kinds.back().load = nullptr;
    QCOMPARE(bare.Faults().size(), size_t(1));
  }

  void menuKeyAndToggleFollowTheRow() {
    MainWindow plain;
    QVERIFY(!plain.menuItem(kCmdViewWarps) && !plain.menuItem(kCmdAddWarp));

    MainWindow w(WithWarps());
    QAction* item = w.menuItem(kCmdViewWarps);
    QVERIFY(item);
    QCOMPARE(item->text(), QString("&Warp Points\tF10"));
    QVERIFY(item->isCheckable() && item->isEnabled() && !item->isChecked());
    // In the View menu after the original toggles, before "S&prites".
    std::vector<QAction*> view = MenuOf(w, item);
    auto at = std::find(view.begin(), view.end(), item);
    QVERIFY(at != view.begin() && at + 1 != view.end());
    QCOMPARE(at[-1], w.menuItem(CMD_VIEW_SCROLL_LIMITS));
    QCOMPARE(at[1], w.menuItem(CMD_VIEW_SPRITES));
    // Add New: the View text up to the tab, after the event areas, grayed until a room is open.
    QAction* add = w.menuItem(kCmdAddWarp);
    QVERIFY(add && !add->isEnabled());
    QCOMPARE(add->text(), QString("&Warp Points"));
    std::vector<QAction*> addMenu = MenuOf(w, add);
    auto addAt = std::find(addMenu.begin(), addMenu.end(), add);
    QVERIFY(addAt != addMenu.begin() && addAt + 1 != addMenu.end());
    QCOMPARE(addAt[-1], w.menuItem(CMD_ADD_EVENT));
    QCOMPARE(addAt[1], w.menuItem(CMD_ADD_SPRITE));

    QTest::keyClick(&w, Qt::Key_F10);
    Settle();
    QVERIFY(gWarpsShown);
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!gWarpsShown);
    QVERIFY(!item->isChecked());
  }

  void overlayPassHitOrderAndDragFollowTheRow() {
    const Registry registry = WithWarps();
    const std::vector<BoxRef> hit = registry.BoxesInHitOrder();
    QCOMPARE(hit[0].box->view.command, int(CMD_VIEW_EVENT_AREAS));
    QCOMPARE(hit[1].box->view.command, int(CMD_VIEW_CHARACTER_START));
    QCOMPARE(hit[2].box->view.command, kCmdViewWarps);
    QCOMPARE(hit[3].box->view.command, int(CMD_VIEW_EXIT_AREAS));
    QCOMPARE(registry.OverlaysInDrawOrder().back()->command, kCmdViewWarps);

    using namespace varnel::mousetest;
    // Warp 0 covers 144..192 x 16..64 (its area bytes: width and height units 2); the exit
    // covers 0..160 x 0..96, so the two overlap at x 144..160.
    WarpRecord warp;
    warp.x = 144;
    warp.y = 16;
    warp.width = warp.height = 2;
    RoomData room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 160, 96)}, .chests = {Chest(0, 0)}});
    WriteFields(warp, room, ObjectRecords(room, kWarpList).Record(0));
    ViewState view;
    view.settings.ShowExitAreas = true;
    view.settings.ShowChests = false;
    std::vector<uint32_t> pixels(416 * 416);
    RenderContext ctx{{pixels.data(), 416, 416}, nullptr, true, &registry};

    // Off: not drawn, not hit; the exit's right band resizes the exit.
    gWarpDraws = 0;
    DrawOverlays(room, view, ctx, {0, 0, 416, 416});
    QCOMPARE(gWarpDraws, 0);
    DragState drag;
    QVERIFY(BeginDrag(room, view, drag, {157, 40}, registry));
    QCOMPARE(drag.dragMode, DragMode::ExitWidth);

    // On: drawn, and its box wins over the exit's band where they overlap; its own right band
    // resizes it by the area rule.
    gWarpsShown = true;
    DrawOverlays(room, view, ctx, {0, 0, 416, 416});
    QCOMPARE(gWarpDraws, 1);
    QCOMPARE(HoverShape(room, view, {150, 40}, registry), PointerShape::SizeAll);
    QCOMPARE(HoverShape(room, view, {190, 40}, registry), PointerShape::SizeHorizontal);
    QVERIFY(BeginDrag(room, view, drag, {190, 40}, registry));
    QVERIFY(drag.dragMode == (DragMode{kCmdViewWarps, DragEdge::Right}));
    QCOMPARE(DragStepName(drag.dragMode, registry), std::string("Resize Warp Point"));
    QVERIFY(!DragStep(room, view, drag, {222, 40}, registry).empty());
    QCOMPARE(WarpAt(room, 0).width, uint8_t(4));  // 144..224: five 16-pixel units
    QCOMPARE(WarpAt(room, 0).room, uint16_t(0));  // the drag stores the area only
    auto right = RightClickHit(room, view, {150, 40}, registry);
    QVERIFY(right && right->kind == kWarp && right->index == 0);

    // The editor's own registry does not know the kind: the exit gets the press, the right
    // click and the name.
    QVERIFY(BeginDrag(room, view, drag, {150, 40}));
    QCOMPARE(drag.dragMode, DragMode::ExitMove);
    right = RightClickHit(room, view, {150, 40});
    QVERIFY(right && right->kind == ObjectKind::Exit);
    QCOMPARE(DragStepName({kCmdViewWarps, DragEdge::Right}), std::string());
  }

  void addNewAndTheDialogFollowTheRow() {
    const Registry registry = WithWarps();
    RoomDocument doc;
    doc.Adopt(mousetest::MakeRoom({.chests = {mousetest::Chest(0, 0)}}));
    ViewState view;
    view.ScrollX = 2;
    view.ScrollY = 1;
    // Add New: the defaults at the view's corner, then the kind's dialog on the new record.
    int shown = -1;
    QStringList texts;
    const int added = AddNewObjectWithDialog(
        doc, view, kWarp,
        [&](RoomData& room, ObjectKind kind, int index) {
          ObjectDialog dialog(nullptr, room, kind, index, registry);
          if (!dialog.recordFound()) return kDialogCancel;
          shown = index;
          texts = {dialog.objectName(), dialog.field(kControlWarpX)->text(), dialog.field(kControlWarpRoom)->text()};
          dialog.field(kControlWarpRoom)->setText("3A");
          dialog.field(kControlWarpEntrance)->setText("5");
          dialog.button(kDialogOk)->click();
          return dialog.result();
        },
        registry);
    QCOMPARE(added, 1);
    QCOMPARE(shown, 1);
    QCOMPARE(texts, QStringList({"WARP_DIALOG", "64", "12"}));
    const WarpRecord w = WarpAt(doc.room(), 1);
    QCOMPARE(w.x, uint16_t(64));
    QCOMPARE(w.y, uint16_t(32));
    QCOMPARE(w.room, uint16_t(0x3A));
    QCOMPARE(w.entrance, uint8_t(5));
    QCOMPARE(doc.history().undoCount(), size_t(1));
    QCOMPARE(doc.history().NextUndo()->name, std::string("Add Warp Point"));

    // Delete in its dialog takes the record out of its list: "Delete Warp Point".
    EditObject(
        doc, kWarp, 1,
        [&](RoomData& room, ObjectKind kind, int index) {
          ObjectDialog dialog(nullptr, room, kind, index, registry);
          dialog.button(dialog.deleteId())->click();
          return dialog.result();
        },
        registry);
    QCOMPARE(ObjectRecords(doc.room(), kWarpList).count, 1);
    QCOMPARE(doc.history().NextUndo()->name, std::string("Delete Warp Point"));

    // Without the row nothing is added, named or shown, and no step is recorded.
    const std::vector<uint8_t> before = mousetest::HeaderBytes(doc.room());
    bool asked = false;
    QCOMPARE(AddNewObjectWithDialog(doc, view, kWarp, [&](RoomData&, ObjectKind, int) { asked = true; return 1; }), -1);
    QVERIFY(!asked);
    QCOMPARE(mousetest::HeaderBytes(doc.room()), before);
    QCOMPARE(doc.history().undoCount(), size_t(2));
    QCOMPARE(ObjectStepName(ObjectStep::Add, kWarp), std::string());
    RoomData copy = doc.room();  // a dialog edits the room it is given: a copy to look only
    ObjectDialog none(nullptr, copy, kWarp, 0);
    QVERIFY(!none.recordFound());
  }
};

QTEST_MAIN(ViewRegistryTest)
#include "view_registry_test.moc"
