#pragma once
// What the editor remembers between runs (QSettings, organisation "varnel", application
// "varnel-editor"): recent files, window geometry, the last folder of each file dialog and the
// colour chooser's custom colours. A value that is missing or cannot be read is taken as unset;
// nothing here ever stops the editor.

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>

namespace varnel::ui {

// One entry of File > Open Recent: a room of a ROM image, or a map definition file.
struct RecentEntry {
  enum class Kind { Rom, MapDefinition };
  Kind kind = Kind::Rom;
  QString path;           // absolute
  uint32_t room = 0;      // Rom only: 0 to 0x1BF
  bool operator==(const RecentEntry&) const = default;
};

inline constexpr int kMaxRecentEntries = 10;

// Newest first, at most kMaxRecentEntries; unreadable entries are left out.
QList<RecentEntry> RecentEntries();
// Puts the entry first (an equal one moves up) and keeps the newest kMaxRecentEntries.
void AddRecentEntry(RecentEntry entry);
void RemoveRecentEntry(const RecentEntry& entry);
void ClearRecentEntries();

// A window's saved geometry (QWidget::saveGeometry), empty when none; keyed by object name.
QByteArray WindowGeometry(const QString& window);
void SetWindowGeometry(const QString& window, const QByteArray& geometry);

// The folder a file dialog showed when last confirmed; empty when unknown or gone.
QString LastFolder(const QString& dialog);
void SetLastFolder(const QString& dialog, const QString& folder);

// The 16 custom colours of the colour chooser (black where unset or unreadable).
std::array<QRgb, 16> CustomColours();
void SetCustomColours(const std::array<QRgb, 16>& colours);

// How many numbered backups (NAME.2.bak, ...) a save keeps beside NAME.bak ("keepBackups",
// 0 to 999; default 9 where unset or unreadable).
int KeepBackups();
void SetKeepBackups(int count);

}  // namespace varnel::ui
