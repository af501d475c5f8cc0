#pragma once
// The GUI's Reporter: a modal message box with the caption as title and the text as body.

#include <QPointer>
#include <QWidget>

#include "room/reporter.h"

namespace varnel::ui {

class MessageBoxReporter : public Reporter {
 public:
  explicit MessageBoxReporter(QWidget* owner) : owner_(owner) {}
  using Reporter::ShowBox;
  // OK only; no icon unless asked for (Hand: the critical icon, Exclamation: the warning icon).
  void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace varnel::ui
