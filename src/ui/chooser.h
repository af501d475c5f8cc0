#pragma once
// The file dialogs and the two option dialogs of the file commands, behind one interface so
// that tests can answer them without a user.

#include <QString>
#include <optional>
#include <string>

#include "room/save_rom.h"

class QWidget;

namespace varnel::ui {

enum class FileKind { Rom, MapDefinition, Bitmap, TiledMap, TileSheet, Palette, Patch };

// The answers to the question asked before a room with unsaved changes goes.
enum class UnsavedAnswer { SaveToRom, SaveToMap, Discard, Cancel };

struct FileFilter {
  const char* nameFilters;    // Qt name filter list, ";;"-separated
  const char* defaultSuffix;  // save dialogs: appended to a typed name without one
};
FileFilter FilterFor(FileKind kind);
// The extension a save dialog appends while `nameFilter` is chosen: its first pattern's, or
// `fallback` when that is no single extension ("All Files (*)").
QString SuffixForFilter(const QString& nameFilter, const QString& fallback);

class EditorChooser {
 public:
  virtual ~EditorChooser() = default;
  // An existing file, whatever its name, or nothing when cancelled. Paths are in the local
  // 8-bit encoding. `start` is the file the dialog starts on (its folder, with its name chosen)
  // or a folder; empty, the real dialogs start in the folder each was last confirmed in.
  virtual std::optional<std::string> OpenFile(QWidget* owner, FileKind kind, const std::string& start = {}) = 0;
  // A file to write (existing ones are overwritten without asking), or nothing.
  virtual std::optional<std::string> SaveFile(QWidget* owner, FileKind kind, const std::string& start = {}) = 0;
  // "Enter Room Number": 1 after OK, 2 after Cancel. `typed`, when given, gets the number as
  // entered, before it was brought into range.
  virtual int AskRoomNumber(QWidget* owner, uint32_t& roomNumber, uint32_t* typed = nullptr) = 0;
  // "Insertion to ROM options": 1 after OK, 2 after Cancel.
  virtual int AskSaveOptions(QWidget* owner, SaveOptions& options) = 0;
  // The unsaved-changes question with "Save to ROM...", "Save to Map", "Discard" and "Cancel";
  // closing the box is Cancel.
  virtual UnsavedAnswer AskUnsavedChanges(QWidget* owner, const std::string& text) = 0;
};

// The real dialogs.
class DialogChooser : public EditorChooser {
 public:
  std::optional<std::string> OpenFile(QWidget* owner, FileKind kind, const std::string& start = {}) override;
  std::optional<std::string> SaveFile(QWidget* owner, FileKind kind, const std::string& start = {}) override;
  int AskRoomNumber(QWidget* owner, uint32_t& roomNumber, uint32_t* typed = nullptr) override;
  int AskSaveOptions(QWidget* owner, SaveOptions& options) override;
  UnsavedAnswer AskUnsavedChanges(QWidget* owner, const std::string& text) override;
};

// The name under which a file dialog keeps its last folder in the settings. Both map definition
// dialogs share one, so that Open from Map starts where maps were last saved.
QString DialogName(FileKind kind, bool save);

inline constexpr const char* kUnsavedCaption = "Varnel RPG Map Editor";

}  // namespace varnel::ui
