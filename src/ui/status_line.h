#pragma once
// The main window's two-part status bar: part 0 is 150 pixels wide (pointer position, render
// progress, "Failed..."), part 1 takes the rest (file progress, copy and paste texts).

#include <QWidget>

#include "room/reporter.h"

class QLabel;
class QTimer;

namespace varnel::ui {

class StatusLine : public QWidget, public StatusSink {
 public:
  explicit StatusLine(QWidget* parent);
  void SetStatus(int part, const std::string& text) override;
  void PostStatus(int part, const std::string& text) override;
  // Shows a text for `milliseconds`, then clears the part unless another text came since;
  // `tip` is the part's tool tip meanwhile (a full path, say).
  void ShowForAWhile(int part, const QString& text, int milliseconds, const QString& tip = {});
  QString text(int part) const;
  QLabel* part(int index) const { return index == 0 ? part0_ : part1_; }

 private:
  QLabel* part0_;
  QLabel* part1_;
  QTimer* clear_[2];
};

}  // namespace varnel::ui
