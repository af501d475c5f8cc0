/*
 * Shows a report as a blocking box: the icon kind picks Qt's icon, CRLF line ends become plain
 * newlines, and the call returns once the box is closed.
 */
#include "ui/message_box_reporter.h"

#include <QMessageBox>

namespace varnel::ui {

void MessageBoxReporter::ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  QMessageBox::Icon shown = QMessageBox::NoIcon;
  if (icon == BoxIcon::Hand) shown = QMessageBox::Critical;
  if (icon == BoxIcon::Exclamation) shown = QMessageBox::Warning;
  QString body = QString::fromStdString(text);
  body.replace("\r\n", "\n");
  QMessageBox box(shown, QString::fromStdString(caption), body, QMessageBox::Ok, owner_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace varnel::ui
