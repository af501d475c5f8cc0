/*
 * Reads and writes the editor's remembered values through short-lived QSettings objects on one
 * settings file, so no state is held in memory between calls. Single values sit under plain or
 * grouped keys, while recent files and image addresses are arrays ordered newest first. Changing
 * such an array means reading it whole, editing the list and writing it back. What is read is
 * checked before use, and a value that fails gives a default, an empty result or a left-out entry
 * instead of an error.
 */
#include "ui/editor_settings.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "room/room_data.h"

namespace varnel::ui {

namespace {
// The editor's settings file; tests point QSettings' user path at a temporary folder.
struct Store : QSettings {
  // QSettings objects on the same file share their data within a process, so a value set through
  // one temporary Store is seen by the next.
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
  // A relative path would mean a different file with each working directory, so it is refused.
  if (e.path.isEmpty() || !QDir::isAbsolutePath(e.path)) return std::nullopt;
  if (e.kind == RecentEntry::Kind::Rom) {
    bool ok = false;
    const uint room = s.value("room").toString().toUInt(&ok, 16);
    // Missing room text is empty, which toUInt refuses, so a ROM entry without a room is dropped
    // instead of opening room 0.
    if (!ok || room > static_cast<uint>(kMaxRoomNumber)) return std::nullopt;
    e.room = room;
  }
  return e;
}

void WriteEntries(const QList<RecentEntry>& entries) {
  Store s;
  // Clears the old array first; otherwise the keys of higher indices would stay in the file after
  // a shorter list is written.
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
  // The limit counts accepted entries, so unreadable ones and repeats take no place. Of equal
  // entries the first, and so the newest, stays.
  for (int i = 0; i < n && entries.size() < kMaxRecentEntries; ++i) {
    s.setArrayIndex(i);
    if (std::optional<RecentEntry> e = ReadEntry(s); e && !entries.contains(*e)) entries.append(*e);
  }
  s.endArray();
  return entries;
}

void AddRecentEntry(RecentEntry entry) {
  // Equality compares the room too; zeroing it, as ReadEntry leaves it for maps, lets one map file
  // match its earlier entry.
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
  // The match is exact, so the path must be in the absolute form that AddRecentEntry stores.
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
  // A vanished folder is only hidden, not erased, so it counts again once it is back.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void SetLastFolder(const QString& dialog, const QString& folder) { Store().setValue("folders/" + dialog, folder); }

// Paths hold '/', which a settings key would take as groups: the key is the path in hex.
QString PatchOriginal(const QString& image) {
  // "/a" becomes the key "2f61". The path is not normalised, so reading and writing must spell it
  // alike.
  const QString original = Store().value("patchOriginals/" + QString::fromLatin1(image.toUtf8().toHex())).toString();
  return !original.isEmpty() && QFileInfo(original).isFile() ? original : QString();
}

void SetPatchOriginal(const QString& image, const QString& original) {
  Store().setValue("patchOriginals/" + QString::fromLatin1(image.toUtf8().toHex()), original);
}

std::array<QRgb, 16> CustomColours() {
  std::array<QRgb, 16> colours{};
  const QStringList names = Store().value("palette/customColours").toStringList();
  for (int i = 0; i < 16 && i < names.size(); ++i) {
    const QColor c = QColor::fromString(names[i]);
    // rgb() sets the alpha byte and the mask clears it: "#102030" gives 0xFF102030, kept as
    // 0x00102030. An unreadable name leaves its own slot black without shifting the others.
    if (c.isValid()) colours[static_cast<size_t>(i)] = c.rgb() & 0xFFFFFFu;
  }
  return colours;
}


void SetCustomColours(const std::array<QRgb, 16>& colours) {
  QStringList names;
  for (QRgb c : colours) names << QColor::fromRgb(c).name();
  Store().setValue("palette/customColours", names);
}

bool ConfirmSaves() {
  const QVariant v = Store().value("confirmSaves");
  // An unset value would convert to false, so it is told apart here to keep the default on.
  return v.isValid() ? v.toBool() : true;
}

void SetConfirmSaves(bool on) { Store().setValue("confirmSaves", on); }

int KeepBackups() {
  bool ok = false;
  const int n = Store().value("keepBackups").toInt(&ok);
  // Out-of-range numbers in the file give the default, whereas SetKeepBackups moves them to the
  // nearest limit: 0 is stored as 1.
  return ok && n >= 1 && n <= kMaxKeepBackups ? n : kDefaultKeepBackups;
}

void SetKeepBackups(int count) { Store().setValue("keepBackups", std::clamp(count, 1, kMaxKeepBackups)); }

namespace {
constexpr const char* kAddressesKey = "imageAddresses";

struct AddressEntry {
  QString path;
  ImageAddresses addresses;
};

// Newest first; entries that do not read as a path and two hexadecimal addresses are left out.
QList<AddressEntry> AddressEntries() {
  Store s;
  QList<AddressEntry> entries;
  const int n = s.beginReadArray(kAddressesKey);
  for (int i = 0; i < n && entries.size() < kMaxImageAddresses; ++i) {
    s.setArrayIndex(i);
    AddressEntry e;
    e.path = s.value("path").toString();
    bool insertOk = false, continueOk = false;
    e.addresses.insert = s.value("insert").toString().toUInt(&insertOk, 16);
    e.addresses.continued = s.value("continue").toString().toUInt(&continueOk, 16);
    // Both addresses must parse, since half a pair is of no use; zero is a valid address.
    if (!e.path.isEmpty() && insertOk && continueOk) entries.append(e);
  }
  s.endArray();
  return entries;
}

void WriteAddressEntries(const QList<AddressEntry>& entries) {
  Store s;
  s.remove(kAddressesKey);
  s.beginWriteArray(kAddressesKey, int(entries.size()));
  for (int i = 0; i < entries.size(); ++i) {
    s.setArrayIndex(i);
    s.setValue("path", entries[i].path);
    s.setValue("insert", QString::number(entries[i].addresses.insert, 16).toUpper());
    s.setValue("continue", QString::number(entries[i].addresses.continued, 16).toUpper());
  }
  s.endArray();
}
}  // namespace

QString ImageKey(const QString& path) {
  const QFileInfo info(path);
  // canonicalFilePath resolves links but is empty for a file that does not exist, hence the
  // fallback to the absolute path.
  const QString real = info.canonicalFilePath();
  return real.isEmpty() ? info.absoluteFilePath() : real;
}

std::optional<ImageAddresses> SavedImageAddresses(const QString& imagePath) {
  const QString key = ImageKey(imagePath);
  for (const AddressEntry& e : AddressEntries())
    if (e.path == key) return e.addresses;
  return std::nullopt;
}

void SetSavedImageAddresses(const QString& imagePath, ImageAddresses addresses) {
  const QString key = ImageKey(imagePath);
  QList<AddressEntry> entries = AddressEntries();
  // Removing the old entry before prepending keeps one per image and renews its place. With 64
  // stored, a new image makes 65 and the last is dropped; lookups do not change the order.
  entries.removeIf([&key](const AddressEntry& e) { return e.path == key; });
  entries.prepend({key, addresses});
  while (entries.size() > kMaxImageAddresses) entries.removeLast();
  WriteAddressEntries(entries);
}

int SavedImageAddressCount() { return int(AddressEntries().size()); }

void ClearSavedImageAddresses() { WriteAddressEntries({}); }

// Removing the group name takes every "folders/..." key with it.
void ClearLastFolders() { Store().remove("folders"); }

}  // namespace varnel::ui
