#pragma once
// The reporter the main window hands to every file operation. Error, warning and header boxes go
// to the message boxes (or a test's reporter) unchanged; the confirmation of a save or an export
// is a box too while "Confirm saves with a message box" is on, and otherwise a status bar text
// for a few seconds that names the file written.

#include <functional>

#include "room/reporter.h"

namespace varnel::ui {

class StatusLine;

inline constexpr int kSavedTextMilliseconds = 6000;

class SaveFeedback : public Reporter {
 public:
  SaveFeedback(std::function<Reporter&()> boxes, StatusLine* status) : boxes_(std::move(boxes)), status_(status) {}
  using Reporter::ShowBox;
  void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) override;
  void ShowSuccess(const std::string& caption, const std::string& path) override;

  // The status text that stands for a success box: "Map saved to ROM: game.smc".
  static std::string SavedText(const std::string& caption, const std::string& path);

 private:
  std::function<Reporter&()> boxes_;
  StatusLine* status_;
};

}  // namespace varnel::ui
