#include "ui/status_line.h"

#include <QLabel>
#include <QPointer>

namespace varnel::ui {

namespace {
constexpr int kPart0Width = 150;
}

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
  setObjectName("StatusBar");
  part0_ = new QLabel(this);
  part1_ = new QLabel(this);
  for (QLabel* label : {part0_, part1_}) {
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  part0_->setFixedWidth(kPart0Width);
  addWidget(part0_);
  addWidget(part1_, 1);
}

void StatusLine::SetStatus(int part, const std::string& text) {
  if (part != 0 && part != 1) return;
  this->part(part)->setText(QString::fromStdString(text));
}

void StatusLine::PostStatus(int part, const std::string& text) {
  QPointer<StatusLine> self(this);
  QMetaObject::invokeMethod(
      this, [self, part, text] { if (self) self->SetStatus(part, text); }, Qt::QueuedConnection);
}

QString StatusLine::text(int part) const {
  return (part == 0 || part == 1) ? this->part(part)->text() : QString();
}

}  // namespace varnel::ui
