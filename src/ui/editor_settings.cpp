#include "ui/editor_settings.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "room/room_data.h"
#include "room/save_plan.h"

namespace varnel::ui {

namespace {
// The editor's settings file; tests point QSettings' user path at a temporary folder.
struct Store : QSettings {
  Store() : QSettings(QSettings::NativeFormat, QSettings::UserScope, "varnel", "varnel-editor") {}
};

constexpr const char* kRecentKey = "recent";

// "rom" or "map", the path, and the room as hexadecimal text.
std::optional<RecentEntry> ReadEntry(QSettings& s) {
  RecentEntry e;
  const QString kind = s.value("kind").toString();
  if (kind == "rom")
    e.kind = RecentEntry::Kind::Rom;
  else if (kind == "map")
    e.kind = RecentEntry::Kind::MapDefinition;
  else
    return std::nullopt;
  e.path = s.value("path").toString();
  if (e.path.isEmpty() || !QDir::isAbsolutePath(e.path)) return std::nullopt;
  if (e.kind == RecentEntry::Kind::Rom) {
    bool ok = false;
    const uint room = s.value("room").toString().toUInt(&ok, 16);
    if (!ok || room > static_cast<uint>(kMaxRoomNumber)) return std::nullopt;
    e.room = room;
  }
  return e;
}

void WriteEntries(const QList<RecentEntry>& entries) {
  Store s;
  s.remove(kRecentKey);
  s.beginWriteArray(kRecentKey, int(entries.size()));
  for (int i = 0; i < entries.size(); ++i) {
    s.setArrayIndex(i);
    const RecentEntry& e = entries[i];
    s.setValue("kind", e.kind == RecentEntry::Kind::Rom ? "rom" : "map");
    s.setValue("path", e.path);
    if (e.kind == RecentEntry::Kind::Rom) s.setValue("room", QString::number(e.room, 16).toUpper());
  }
  s.endArray();
}
}  // namespace

QList<RecentEntry> RecentEntries() {
  Store s;
  QList<RecentEntry> entries;
  const int n = s.beginReadArray(kRecentKey);
  for (int i = 0; i < n && entries.size() < kMaxRecentEntries; ++i) {
    s.setArrayIndex(i);
    if (std::optional<RecentEntry> e = ReadEntry(s); e && !entries.contains(*e)) entries.append(*e);
  }
  s.endArray();
  return entries;
}

void AddRecentEntry(RecentEntry entry) {
  if (entry.kind == RecentEntry::Kind::MapDefinition) entry.room = 0;
  entry.path = QFileInfo(entry.path).absoluteFilePath();
  QList<RecentEntry> entries = RecentEntries();
  entries.removeAll(entry);
  entries.prepend(entry);
  while (entries.size() > kMaxRecentEntries) entries.removeLast();
  WriteEntries(entries);
}

void RemoveRecentEntry(const RecentEntry& entry) {
  QList<RecentEntry> entries = RecentEntries();
  if (entries.removeAll(entry) > 0) WriteEntries(entries);
}

void ClearRecentEntries() { WriteEntries({}); }

QByteArray WindowGeometry(const QString& window) {
  const QVariant v = Store().value("geometry/" + window);
  return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void SetWindowGeometry(const QString& window, const QByteArray& geometry) {
  Store().setValue("geometry/" + window, geometry);
}

QString LastFolder(const QString& dialog) {
  const QString folder = Store().value("folders/" + dialog).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void SetLastFolder(const QString& dialog, const QString& folder) { Store().setValue("folders/" + dialog, folder); }

std::array<QRgb, 16> CustomColours() {
  std::array<QRgb, 16> colours{};
  const QStringList names = Store().value("palette/customColours").toStringList();
  for (int i = 0; i < 16 && i < names.size(); ++i) {
    const QColor c = QColor::fromString(names[i]);
    if (c.isValid()) colours[static_cast<size_t>(i)] = c.rgb() & 0xFFFFFFu;
  }
  return colours;
}

int KeepBackups() {
  bool ok = false;
  const int n = Store().value("keepBackups").toInt(&ok);
  return ok && n >= 0 && n <= kMaxKeepBackups ? n : kDefaultKeepBackups;
}

void SetKeepBackups(int count) { Store().setValue("keepBackups", std::clamp(count, 0, kMaxKeepBackups)); }

void SetCustomColours(const std::array<QRgb, 16>& colours) {
  QStringList names;
  for (QRgb c : colours) names << QColor::fromRgb(c).name();
  Store().setValue("palette/customColours", names);
}

}  // namespace varnel::ui
