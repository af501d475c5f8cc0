#pragma once
// What the main window tests share: a chooser that answers the file dialogs from a script,
// a way to answer a modal dialog from inside its own event loop, a workspace that looks
// loaded without a ROM, and the real main window on the sample ROM in a folder of its own.

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "ui/chooser.h"
#include "unit/editing/document_fixture.h"
#include "ui/main_window.h"

namespace varnel::ui::testing {

// Delivers what has been posted, as the event loop does between two user actions. A redraw
// posted by a posted command (CMD_REDRAW_LATER) needs a second pass.
inline void Settle(int passes = 1) {
  for (int i = 0; i < passes; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// One mouse event at a point of the target's own pixels.
inline void Send(QWidget* target, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, held, modifiers);
  QApplication::sendEvent(target, &e);
}

// The Map_16 number shown at a room pixel.
inline int TileAt(const RoomData& room, int rx, int ry) {
  const uint16_t block = room.map.ReadWord(MapEntryOffset(rx / 32, ry / 32));
  const int quarter = (ry % 32) / 16 * 2 + (rx % 32) / 16;
  return room.map32.ReadWord(Map32EntryOffset(block, quarter));
}

class ScriptedChooser : public EditorChooser {
 public:
  struct Asked {
    FileKind kind;
    bool save;
    std::string start;  // the file or folder the dialog was to start on
  };
  // Answers of the file dialogs, in order; nullopt is a cancel, and so is an empty script.
  std::deque<std::optional<std::string>> files;
  // Answers of the two option dialogs; nullopt runs the real dialog.
  std::optional<int> roomDialogResult = std::nullopt;
  std::optional<int> saveDialogResult = std::nullopt;
  // The number a confirmed room dialog enters; nullopt leaves the number it was given.
  std::optional<uint32_t> roomNumberTyped = std::nullopt;
  // Answers of the unsaved-changes question, in order; Discard once the script is empty.
  std::deque<UnsavedAnswer> unsavedAnswers;
  std::vector<std::string> unsavedAsked;  // the texts it was asked with
  std::vector<Asked> asked;
  int roomDialogs = 0;
  int saveDialogs = 0;

  std::optional<std::string> OpenFile(QWidget*, FileKind kind, const std::string& start = {}) override {
    return Next(kind, false, start);
  }
  std::optional<std::string> SaveFile(QWidget*, FileKind kind, const std::string& start = {}) override {
    return Next(kind, true, start);
  }
  int AskRoomNumber(QWidget* owner, uint32_t& roomNumber, uint32_t* typed = nullptr) override {
    ++roomDialogs;
    if (roomDialogResult && *roomDialogResult == 1 && roomNumberTyped) roomNumber = *roomNumberTyped;
    if (typed) *typed = roomNumber;
    return roomDialogResult ? *roomDialogResult : real_.AskRoomNumber(owner, roomNumber, typed);
  }
  int AskSaveOptions(QWidget* owner, SaveOptions& options) override {
    ++saveDialogs;
    return saveDialogResult ? *saveDialogResult : real_.AskSaveOptions(owner, options);
  }
  UnsavedAnswer AskUnsavedChanges(QWidget*, const std::string& text) override {
    unsavedAsked.push_back(text);
    if (unsavedAnswers.empty()) return UnsavedAnswer::Discard;
    UnsavedAnswer answer = unsavedAnswers.front();
    unsavedAnswers.pop_front();
    return answer;
  }

 private:
  std::optional<std::string> Next(FileKind kind, bool save, const std::string& start) {
    asked.push_back({kind, save, start});
    if (files.empty()) return std::nullopt;
    auto answer = files.front();
    files.pop_front();
    return answer;
  }
  DialogChooser real_;
};

// Runs `act` on the next modal dialog once it is up (call before the code that opens it).
inline void WhenModal(std::function<void(QWidget*)> act, int triesLeft = 200) {
  QTimer::singleShot(5, [act, triesLeft] {
    if (QWidget* modal = QApplication::activeModalWidget())
      act(modal);
    else if (triesLeft > 0)
      WhenModal(act, triesLeft - 1);
  });
}

// An image of the right size whose rooms cannot be read (every byte 0xFF): a load of it starts
// and then fails, unlike a missing file, which is refused before the open room is touched.
inline std::string WriteUnreadableImage(const std::string& path) {
  std::ofstream(path, std::ios::binary).write(std::string(0x400200, '\xFF').data(), 0x400200);
  return path;
}

// The document's workspace with every buffer present and zero, flagged as loaded.
inline void FakeLoadedRoom(RoomDocument& document) {
  documenttest::ReopenWith(document, [](RoomData& room) {
    for (DataBlock* b : {&room.gfx, &room.map16, &room.map32, &room.map, &room.background, &room.mapDir, &room.palette,
                         &room.header})
      b->Create();
    room.map32.length = 8;
    room.header.length = 0x20;
    room.TilePixels.assign(0x10000, 0);
    room.RoomLoaded = true;
  });
}

// Writes the sample ROM to `path`; returns the path, or an empty string when the image came
// out empty or the file could not be written whole.
inline std::string WriteSampleRom(const std::string& path) {
  const std::vector<uint8_t> image = demo::BuildDemoRom();
  if (image.empty()) return {};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  return out.good() ? path : std::string();
}

// The real main window on the sample ROM, for a Qt Test class to derive from beside QObject
// (QObject first). initTestCase calls WriteRom once; each test makes its window with
// MakeWindow at the size it needs and opens the room it needs itself.
class SampleRomWindow {
 protected:
  QTemporaryDir dir;
  std::string rom;  // the sample ROM's path, once written
  RecordingReporter boxes;
  ScriptedChooser chooser;
  std::unique_ptr<MainWindow> w;  // after what it reports to and asks, so it goes first

  // A file in the test's own folder.
  std::string Path(const char* name) const { return QFile::encodeName(dir.filePath(name)).toStdString(); }
  const RoomData& room() const { return w->shared().room; }
  RoomDocument& doc() { return w->shared().document; }
  TileSelections& selection() { return doc().selection(); }
  MapView* view() { return w->mapView(); }

  // The sample ROM written as sample.smc in the folder; false when the folder or the file is
  // not there.
  bool WriteRom() {
    if (!dir.isValid()) return false;
    rom = WriteSampleRom(Path("sample.smc"));
    return !rom.empty();
  }
  // A new window that reports to fresh boxes and asks a fresh chooser, resized (an invalid
  // size keeps the window's own), shown and exposed (false when it never was).
  bool MakeWindow(QSize size = QSize(640, 480)) {
    boxes = {};
    chooser = {};
    return ShowWindow(size);
  }
  // The same, keeping what the boxes and the chooser hold from before.
  bool ShowWindow(QSize size = QSize(640, 480)) {
    w = std::make_unique<MainWindow>();
    w->SetReporter(&boxes);
    w->SetChooser(&chooser);
    if (size.isValid()) w->resize(size);
    w->show();
    return QTest::qWaitForWindowExposed(w.get());
  }
};

}  // namespace varnel::ui::testing
