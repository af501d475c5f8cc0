/*
 * Shows two status texts side by side, each cleared by its own timer when it was set for a limited
 * time. SetStatus replaces a text at once and stops that part's timer; ShowForAWhile starts it.
 * PostStatus leaves the work to the event loop and ends in SetStatus.
 */
#include "ui/status_line.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSizeGrip>
#include <QTimer>

#include "ui/tile_dialog_units.h"

namespace varnel::ui {

namespace {
constexpr int kPart0Width = 150;
}

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  setObjectName("StatusBar");
  part0_ = new QLabel(this);
  part1_ = new QLabel(this);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(2);
  for (QLabel* label : {part0_, part1_}) {
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(0);
    // The width hint is ignored, so a long text is cut off instead of widening the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label->setFixedHeight(label->fontMetrics().height() + 6);
    label->setContentsMargins(3, 0, 3, 0);
  }
  part0_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  part0_->setFixedWidth(ScaledWidth(kPart0Width));  // "X:63 Y:63 x:2047 y:2047" in the running font
  layout->addWidget(part0_);
  layout->addWidget(part1_, 1);
  layout->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
  for (int i : {0, 1}) {
    clear_[i] = new QTimer(this);
    clear_[i]->setSingleShot(true);
    connect(clear_[i], &QTimer::timeout, this, [this, i] {
      this->part(i)->clear();
      this->part(i)->setToolTip({});
    });
  }
}

void StatusLine::SetStatus(int part, const std::string& text) {
  // Needed because part() maps every index but 0 to part1_, and clear_ has two entries.
  if (part != 0 && part != 1) return;
  // A new text ends a timed one: it stays.
  clear_[part]->stop();
  this->part(part)->setToolTip({});
  this->part(part)->setText(QString::fromStdString(text));
}

void StatusLine::ShowForAWhile(int part, const QString& text, int milliseconds, const QString& tip) {
  if (part != 0 && part != 1) return;
  this->part(part)->setText(text);
  this->part(part)->setToolTip(tip);
  // Starting a running timer restarts it, so a newer text gets its full time.
  clear_[part]->start(milliseconds);
}

void StatusLine::PostStatus(int part, const std::string& text) {
  // The text is set later from the event loop, so it is captured by value; the QPointer turns null
  // if the object is destroyed first.
  QPointer<StatusLine> self(this);
  QMetaObject::invokeMethod(
      this, [self, part, text] { if (self) self->SetStatus(part, text); }, Qt::QueuedConnection);
}

QString StatusLine::text(int part) const {
  return (part == 0 || part == 1) ? this->part(part)->text() : QString();
}

}  // namespace varnel::ui
