// Every dialog text fits at the running font: labels, check boxes, buttons and list entries are
// as wide as their text needs, inside their dialog and not covered by another control, at the
// usual 9-point font and at 14 points; the main window's and the tile editors' status texts too.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "objects/object_records.h"
#include "render/command_ids.h"
#include "ui/attribute_dialogs.h"
#include "ui/main_window.h"
#include "ui/object_dialogs.h"
#include "ui/palette_dialog.h"
#include "ui/status_line.h"
#include "unit/editing/object_fixture.h"

using namespace varnel;
using namespace varnel::ui;

namespace {

// What of a text control is not shown: "" when it all fits, else a description.
QString Cut(QWidget* dialog, QWidget* w, const QString& text) {
  const QFontMetrics fm(w->font());
  int need = fm.horizontalAdvance(QString(text).remove('&'));
  if (qobject_cast<QPushButton*>(w)) need += 8;  // the button's frame
  if (auto* c = qobject_cast<QCheckBox*>(w)) need = c->sizeHint().width();  // with its box
  if (qobject_cast<QLabel*>(w)) need += 2 * static_cast<QLabel*>(w)->margin();
  const QRect r = w->geometry();
  if (r.width() < need) return QString("%1 is %2 wide, needs %3").arg(text).arg(r.width()).arg(need);
  if (!dialog->rect().contains(r)) return text + " reaches out of the dialog";
  // Covered: a control that starts right of this one's left edge, on its text line, before the
  // text ends (the group box framing them does not count).
  const int line = r.center().y();
  for (QWidget* other : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect o = other->geometry();
    if (other == w || !other->isVisibleTo(dialog) || qobject_cast<QGroupBox*>(other)) continue;
    if (o.left() > r.left() && o.left() < r.left() + need && line >= o.top() && line <= o.bottom())
      return text + " is covered by " + other->objectName();
  }
  return {};
}

QStringList CutTexts(QWidget* dialog) {
  QStringList cut;
  for (QWidget* w : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap()) text = l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    if (!text.isEmpty())
      if (QString c = Cut(dialog, w, text); !c.isEmpty()) cut << c;
    if (auto* list = qobject_cast<QListWidget*>(w)) {
      const int room = list->viewport()->width() - 2 * list->spacing();
      for (int i = 0; i < list->count(); ++i)
        if (list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 4 > room)
          cut << list->item(i)->text() + " does not fit its list";
    }
  }
  return cut;
}

}  // namespace

class TextFitTest : public QObject {
  Q_OBJECT

  QFont original_;

 private slots:
  void initTestCase() { original_ = QApplication::font(); }
  void cleanup() { QApplication::setFont(original_); }

  void textsFit_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("9 pt") << 9;
    QTest::newRow("14 pt") << 14;
  }
  void textsFit() {
    QFETCH(int, points);
    QFont font = original_;
    font.setPointSize(points);
    QApplication::setFont(font);

    using namespace varnel::mousetest;
    RoomData room = MakeRoom({.entrances = {Entrance(0, 0, 0, 0, 0, 0, 0, 0)},
                              .exits = {MakeArea<ExitRecord>(0, 0, 16, 16)},
                              .events = {MakeArea<EventRecord>(0, 0, 16, 16)},
                              .chests = {Chest(0, 0)}});
    for (ObjectKind kind : {ObjectKind::Entrance, ObjectKind::Exit, ObjectKind::Event, ObjectKind::Chest}) {
      ObjectDialog d(nullptr, room, kind, 0);
      QVERIFY2(CutTexts(&d).isEmpty(), qPrintable(CutTexts(&d).join("; ")));
    }
    Attributes8x8Dialog a8(nullptr, 0);
    QVERIFY2(CutTexts(&a8).isEmpty(), qPrintable(CutTexts(&a8).join("; ")));
    Attributes16x16Dialog a16(nullptr, {0, 0, 0, 0});
    QVERIFY2(CutTexts(&a16).isEmpty(), qPrintable(CutTexts(&a16).join("; ")));
    PaletteDialog palette(nullptr, room);
    QVERIFY2(CutTexts(&palette).isEmpty(), qPrintable(CutTexts(&palette).join("; ")));

    // Status texts: part 0's widest position, the 16x16 editor's longest message.
    MainWindow w;
    QLabel* part0 = w.statusLine()->part(0);
    const QString position = "X:63 Y:63 x:2047 y:2047";
    QVERIFY2(part0->contentsRect().width() >= part0->fontMetrics().horizontalAdvance(position),
             qPrintable(QString::number(part0->width())));
    const QString pasted = "Pasted selected raw 8x8 tile over tile 0x3FF.";
    QWidget* editor = w.editor16x16();
    QVERIFY2(editor->width() - 24 >= editor->fontMetrics().horizontalAdvance(pasted),
             qPrintable(QString::number(editor->width())));
    // The tile editors' buttons (the 8x8 editor's are the tile sheet's).
    for (QWidget* e : {w.editor8x8(), w.editor16x16(), w.editorBack()})
      for (QPushButton* b : e->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        QVERIFY2(Cut(e, b, b->text()).isEmpty(), qPrintable(Cut(e, b, b->text())));
  }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
