#pragma once
// The file dialogs and the two option dialogs of the file commands, behind one interface so
// that tests can answer them without a user.

#include <QString>
#include <optional>
#include <string>

#include "room/save_rom.h"

class QWidget;

namespace varnel::ui {

enum class FileKind { Rom, MapDefinition, Bitmap, TileSheet, Palette, Patch };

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
  // 8-bit encoding. The real dialogs start in the folder each was last confirmed in.
  virtual std::optional<std::string> OpenFile(QWidget* owner, FileKind kind) = 0;
  // A file to write (existing ones are overwritten without asking), or nothing.
  virtual std::optional<std::string> SaveFile(QWidget* owner, FileKind kind) = 0;
  // "Enter Room Number": 1 after OK, 2 after Cancel.
  virtual int AskRoomNumber(QWidget* owner, uint32_t& roomNumber) = 0;
  // "Insertion to ROM options": 1 after OK, 2 after Cancel.
  virtual int AskSaveOptions(QWidget* owner, SaveOptions& options) = 0;
  // The unsaved-changes question with "Save to ROM...", "Save to Map", "Discard" and "Cancel";
  // closing the box is Cancel.
  virtual UnsavedAnswer AskUnsavedChanges(QWidget* owner, const std::string& text) = 0;
};

// The real dialogs.
class DialogChooser : public EditorChooser {
 public:
  std::optional<std::string> OpenFile(QWidget* owner, FileKind kind) override;
  std::optional<std::string> SaveFile(QWidget* owner, FileKind kind) override;
  int AskRoomNumber(QWidget* owner, uint32_t& roomNumber) override;
  int AskSaveOptions(QWidget* owner, SaveOptions& options) override;
  UnsavedAnswer AskUnsavedChanges(QWidget* owner, const std::string& text) override;
};

inline constexpr const char* kUnsavedCaption = "Varnel RPG Map Editor";

}  // namespace varnel::ui
