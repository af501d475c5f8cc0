/*
 * Reports the outcome of file operations: boxes go to the reporter that boxes_() returns at that
 * moment, while a success becomes a timed text in status part 1 when save confirmation is off and
 * a status line was given.
 */
#include "ui/save_feedback.h"

#include <QFile>
#include <QFileInfo>

#include "ui/editor_settings.h"
#include "ui/status_line.h"

namespace varnel::ui {

void SaveFeedback::ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  boxes_().ShowBox(caption, text, icon);
}

std::string SaveFeedback::SavedText(const std::string& caption, const std::string& path) {
  const QString name = QFileInfo(QFile::decodeName(path.c_str())).fileName();
  return caption + ": " + name.toStdString();
}

void SaveFeedback::ShowSuccess(const std::string& caption, const std::string& path) {
  // A null status_ falls back to the box, so a success is still reported.
  if (ConfirmSaves() || !status_) {
    boxes_().ShowSuccess(caption, path);
    return;
  }
  status_->ShowForAWhile(1, QString::fromStdString(SavedText(caption, path)), kSavedTextMilliseconds,
                         QFile::decodeName(path.c_str()));
}

}  // namespace varnel::ui
