// A new overlay kind is one registry row and one draw function: registered before the window is
// built, it gets its View menu item, its key, its toggle, its place in the overlay pass and in
// the press, hover and right-click order, with nothing else changed.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>
#include <memory>

#include "editing/object_drag.h"
#include "editing/step_names.h"
#include "objects/object_kinds.h"
#include "objects/object_records.h"
#include "render/overlays.h"
#include "render/view_items.h"
#include "ui/main_window.h"
#include "unit/editing/object_fixture.h"

using namespace varnel;
using namespace varnel::ui;

namespace {

constexpr int kCmdViewWarps = 9150;
bool gWarpsShown = false;
int gWarpDraws = 0;

bool& WarpsShown(ViewSettings&) { return gWarpsShown; }
void DrawWarps(const RoomData&, RenderContext&, const Rect&, const ViewState&) { ++gWarpDraws; }
// A wider box round every chest: 16 pixels on each side.
Rect WarpBox(const RoomData& room, int record) {
  Rect b = ChestRecord::Read(room, record).Box();
  return {b.left - 16, b.top - 16, b.right + 16, b.bottom + 16};
}

void Settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

}  // namespace

class ViewRegistryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Drawn last, hit right after the character starts (order 2, registered after them).
    RegisterViewItem({.setting = &WarpsShown, .command = kCmdViewWarps, .menuText = "&Warp Points\tF10",
                      .draw = &DrawWarps, .drawOrder = 8, .list = ObjectKind::Chest, .box = &WarpBox, .hitOrder = 2,
                      .drag = DragRule::ChestPosition, .opensDialog = true});
  }
  void cleanupTestCase() { UnregisterViewItem(kCmdViewWarps); }

  void menuKeyAndToggleFollowTheRow() {
    MainWindow w;
    QAction* item = w.menuItem(kCmdViewWarps);
    QVERIFY(item);
    QCOMPARE(item->text(), QString("&Warp Points\tF10"));
    QVERIFY(item->isCheckable() && item->isEnabled() && !item->isChecked());
    // In the View menu after the original toggles, before "S&prites".
    QList<QAction*> view;
    for (QMenu* menu : w.findChildren<QMenu*>())
      if (menu->actions().contains(item)) view = menu->actions();
    const int at = view.indexOf(item);
    QVERIFY(at > 0);
    QCOMPARE(view[at - 1], w.menuItem(CMD_VIEW_SCROLL_LIMITS));
    QCOMPARE(view[at + 1], w.menuItem(CMD_VIEW_SPRITES));

    QTest::keyClick(&w, Qt::Key_F10);
    Settle();
    QVERIFY(gWarpsShown);
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!gWarpsShown);
    QVERIFY(!item->isChecked());
  }

  void overlayPassAndHitOrderFollowTheRow() {
    const std::vector<const ViewItem*>& draw = OverlaysInDrawOrder();
    QCOMPARE(draw.back()->command, kCmdViewWarps);
    const std::vector<const ViewItem*>& hit = ObjectsInHitOrder();
    QCOMPARE(hit[0]->command, int(CMD_VIEW_EVENT_AREAS));
    QCOMPARE(hit[1]->command, int(CMD_VIEW_CHARACTER_START));
    QCOMPARE(hit[2]->command, kCmdViewWarps);
    QCOMPARE(hit[3]->command, int(CMD_VIEW_EXIT_AREAS));

    using namespace varnel::mousetest;
    RoomData room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 96, 96)}, .chests = {Chest(160, 32)}});
    ViewState view;
    view.settings.ShowExitAreas = true;
    view.settings.ShowChests = false;
    std::vector<uint32_t> pixels(416 * 416);
    RenderContext ctx{{pixels.data(), 416, 416}};

    // Off: nothing of it is drawn or hit; the exit's right band resizes the exit.
    gWarpsShown = false;
    gWarpDraws = 0;
    DrawOverlays(room, view, ctx, {0, 0, 416, 416});
    QCOMPARE(gWarpDraws, 0);
    DragState drag;
    QVERIFY(BeginDrag(room, view, drag, {93, 40}));
    QCOMPARE(drag.dragMode, DragMode::ExitWidth);

    // On: drawn, and its box (144..192) wins over the exit's band (92..96) where they overlap.
    gWarpsShown = true;
    DrawOverlays(room, view, ctx, {0, 0, 416, 416});
    QCOMPARE(gWarpDraws, 1);
    room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 160, 96)}, .chests = {Chest(160, 32)}});
    QVERIFY(BeginDrag(room, view, drag, {156, 40}));
    QVERIFY(drag.dragMode == (DragMode{kCmdViewWarps, DragEdge::Move}));  // its own box, the chest's rule
    QCOMPARE(DragStepName(drag.dragMode), std::string("Move Treasure Chest"));
    QVERIFY(!DragStep(room, view, drag, {200, 80}).empty());
    QCOMPARE(ChestRecord::Read(room, ObjectRecord(room, ObjectKind::Chest, 0)).x, uint16_t(192));
    drag.dragMode = {};
    room = MakeRoom({.exits = {MakeArea<ExitRecord>(0, 0, 160, 96)}, .chests = {Chest(160, 32)}});
    QCOMPARE(HoverShape(room, view, {156, 40}), PointerShape::SizeAll);
    auto right = RightClickHit(room, view, {156, 40});
    QVERIFY(right && right->kind == ObjectKind::Chest && right->index == 0);
    gWarpsShown = false;
    QCOMPARE(HoverShape(room, view, {156, 40}), PointerShape::SizeHorizontal);
  }
};

QTEST_MAIN(ViewRegistryTest)
#include "view_registry_test.moc"
