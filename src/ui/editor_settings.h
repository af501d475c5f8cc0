#pragma once
// What the editor remembers between runs (QSettings, organisation "varnel", application
// "varnel-editor"): recent files, window geometry, the last folder of each file dialog, the
// colour chooser's custom colours, the insertion addresses of each image and the preferences. A value that is missing or cannot be read is taken as unset;
// nothing here ever stops the editor.

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "room/save_plan.h"  // the backup count's default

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

// The original image File > Create Patch makes patches of `image` against (absolute paths);
// empty when none is remembered or it is gone.
QString PatchOriginal(const QString& image);
void SetPatchOriginal(const QString& image, const QString& original);

// The 16 custom colours of the colour chooser (black where unset or unreadable).
std::array<QRgb, 16> CustomColours();
void SetCustomColours(const std::array<QRgb, 16>& colours);

// "Confirm saves with a message box": on (the default), every save and export is confirmed by a
// box; off, by a status bar text for a few seconds. Warnings and errors always have their boxes.
bool ConfirmSaves();
void SetConfirmSaves(bool on);

// How many numbered backups of an image (NAME.2.bak, NAME.3.bak, ...) are kept beside NAME.bak.
// (kDefaultKeepBackups and kMaxKeepBackups are the core's, room/save_plan.h.)
int KeepBackups();  // 1 to kMaxKeepBackups; the default where unset or unreadable
void SetKeepBackups(int count);

// The insert and continue addresses (ROM file offsets) last used for an image, by its path
// (the real path where the file exists); nothing when none are kept for it.
struct ImageAddresses {
  uint32_t insert = 0;
  uint32_t continued = 0;
  bool operator==(const ImageAddresses&) const = default;
};
inline constexpr int kMaxImageAddresses = 64;  // the images used longest ago are forgotten
// The key of an image: its real path where it exists, so that two names of one file agree.
QString ImageKey(const QString& path);
std::optional<ImageAddresses> SavedImageAddresses(const QString& imagePath);
void SetSavedImageAddresses(const QString& imagePath, ImageAddresses addresses);
int SavedImageAddressCount();
void ClearSavedImageAddresses();

// Forgets the folder of every file dialog.
void ClearLastFolders();

}  // namespace varnel::ui
