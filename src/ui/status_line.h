#pragma once
// The main window's two-part status bar: part 0 is 150 pixels wide (pointer position, render
// progress, "Failed..."), part 1 takes the rest (file progress, copy and paste texts).

#include <QWidget>

#include "room/reporter.h"

class QLabel;

namespace varnel::ui {

class StatusLine : public QWidget, public StatusSink {
 public:
  explicit StatusLine(QWidget* parent);
  void SetStatus(int part, const std::string& text) override;
  void PostStatus(int part, const std::string& text) override;
  QString text(int part) const;
  QLabel* part(int index) const { return index == 0 ? part0_ : part1_; }

 private:
  QLabel* part0_;
  QLabel* part1_;
};

}  // namespace varnel::ui
