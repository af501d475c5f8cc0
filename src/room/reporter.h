#pragma once
// How the core talks to the user. The core never shows anything itself: the caller supplies
// a Reporter (message boxes) and a StatusSink (status bar texts). The GUI implements them with
// message boxes and its status bar, the command-line tool prints them, tests record them.

#include <string>
#include <vector>

namespace varnel {

enum class BoxIcon { None, Hand, Exclamation };

class Reporter {
 public:
  virtual ~Reporter() = default;
  // A modal box with one OK button: caption as title, text as body.
  virtual void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) = 0;
  void ShowBox(const std::string& caption, const std::string& text) { ShowBox(caption, text, BoxIcon::None); }
  // The confirmation of a save or an export (caption of the success kind, the path written): a
  // box like any other unless the reporter shows successes some other way.
  virtual void ShowSuccess(const std::string& caption, const std::string& path) { ShowBox(caption, path); }

  // Set when the first room header problem of a load has been shown; cleared at the start of
  // every load from the ROM.
  bool headerProblemReported = false;
};

class StatusSink {
 public:
  virtual ~StatusSink() = default;
  // Sets the text of a status bar part now (part 0: position and progress, part 1: files).
  virtual void SetStatus(int part, const std::string& text) = 0;
  // Posts the text: it shows once the current handler has returned. Texts that answer the
  // mouse are posted.
  virtual void PostStatus(int part, const std::string& text) { SetStatus(part, text); }
};

// Shows the box of an ErrorCode: caption = the code's message, text = subject.
// Codes outside -9..0 show nothing.
void ReportError(Reporter& reporter, int code, const std::string& subject);
// Shows the box of a success kind (1 to 3) with the path as text; other kinds show nothing.
void ReportSuccess(Reporter& reporter, int kind, const std::string& path);
// Shows "Room Header Corrupt!" for the first problem of a load only.
void ReportHeaderProblem(Reporter& reporter, const std::string& problem);

// The caption of an ErrorCode, or nullptr for codes outside -9..0.
const char* ErrorCaption(int code);

// Reporter and status sink that record what they were asked to show (tests, tools).
struct ShownBox {
  std::string caption;
  std::string text;
  BoxIcon icon = BoxIcon::None;
};

class RecordingReporter : public Reporter {
 public:
  using Reporter::ShowBox;
  void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) override {
    boxes.push_back({caption, text, icon});
  }
  std::vector<ShownBox> boxes;
};

class RecordingStatus : public StatusSink {
 public:
  struct Entry {
    int part;
    std::string text;
    bool posted;
  };
  void SetStatus(int part, const std::string& text) override { entries.push_back({part, text, false}); }
  void PostStatus(int part, const std::string& text) override { entries.push_back({part, text, true}); }
  // The last text set or posted for a part ("" when none).
  std::string Last(int part) const {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if (it->part == part) return it->text;
    return {};
  }
  std::vector<Entry> entries;
};

class NullStatus : public StatusSink {
 public:
  void SetStatus(int, const std::string&) override {}
};

}  // namespace varnel
