/*
 * Keeps named stamps in one JSON file per Map_16 number and shows those of the open room as a list
 * of pictures. Refresh is how data gets into the panel: it reads the file into stamps_ and builds
 * one list row per entry, so a row number is also an index into stamps_. Add and Remove change a
 * copy, write it out with SaveStamps and call Refresh again, so the panel shows what the file
 * holds. While readable_ is false both refuse, which keeps a file that failed to load from being
 * replaced.
 */
#include "ui/stamps_panel.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QSaveFile>
#include <QSettings>
#include <QVBoxLayout>

#include "ui/stamp_json.h"

namespace varnel::ui {

namespace {
constexpr const char* kStampsFormat = "varnel-stamps";
constexpr int kStampsVersion = 1;
constexpr qint64 kStampsFileLimit = 64 << 20;
constexpr int kIconSide = 64;

QString SettingsFolder() {
  // Beside the editor's settings file (tests point QSettings at a temporary folder).
  const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "varnel", "varnel-editor");
  return QFileInfo(settings.fileName()).absolutePath();
}
}  // namespace

QString StampsFile(uint32_t map16Number) {
  // %02X pads to two digits but does not cut: 3 gives map16-03.json, 256 gives map16-100.json.
  return QDir(SettingsFolder()).filePath(QString::asprintf("stamps/map16-%02X.json", map16Number));
}

std::optional<std::vector<SavedStamp>> LoadStamps(uint32_t map16Number) {
  QFile file(StampsFile(map16Number));
  // No file means an empty list, not a failure, so the first Add can create the file; nullopt
  // would block saving.
  if (!file.exists()) return std::vector<SavedStamp>{};
  if (!QFileInfo(file).isFile() || file.size() > kStampsFileLimit || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(file.read(kStampsFileLimit), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  // toInt(-1) turns a missing or non-numeric version into -1, which never equals kStampsVersion.
  // Comparing the number inside as well refuses a file copied to another number's name.
  if (o.value("format").toString() != kStampsFormat || o.value("version").toInt(-1) != kStampsVersion ||
      o.value("map16").toInt(-1) != static_cast<int>(map16Number) || !o.value("stamps").isArray())
    return std::nullopt;
  std::vector<SavedStamp> stamps;
  for (const QJsonValue& v : o.value("stamps").toArray()) {
    const QJsonObject entry = v.toObject();
    // One bad entry fails the whole load: if it were skipped, the next save would write the list
    // without it and lose it for good.
    std::optional<Stamp> stamp = StampFromJsonObject(entry.value("stamp").toObject());
    if (!entry.value("name").isString() || !stamp) return std::nullopt;
    stamps.push_back({entry.value("name").toString(), *stamp});
  }
  return stamps;
}

bool SaveStamps(uint32_t map16Number, const std::vector<SavedStamp>& stamps) {
  const QString path = StampsFile(map16Number);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QJsonArray list;
  for (const SavedStamp& s : stamps) list.append(QJsonObject{{"name", s.name}, {"stamp", StampToJsonObject(s.stamp)}});
  const QJsonObject o{{"format", kStampsFormat},
                      {"version", kStampsVersion},
                      {"map16", static_cast<int>(map16Number)},
                      {"stamps", list}};
  // QSaveFile writes to a temporary file and commit puts it in place, so a failure leaves the old
  // file as it was. A failed write makes commit return false, which is why write's own result is
  // not checked.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QJsonDocument(o).toJson());
  return file.commit();
}

StampsPanel::StampsPanel(EditorShared& shared, std::function<void(const Stamp&)> chosen, QWidget* parent)
    : QWidget(parent), shared_(shared), chosen_(std::move(chosen)) {
  setObjectName("StampsPanel");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  list_ = new QListWidget(this);
  list_->setObjectName("StampList");
  list_->setViewMode(QListView::IconMode);
  list_->setIconSize(QSize(kIconSide, kIconSide));
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  note_ = new QLabel(this);
  note_->setWordWrap(true);
  layout->addWidget(list_, 1);
  layout->addWidget(note_);
  auto* remove = new QAction("&Delete", list_);
  remove->setShortcut(QKeySequence::Delete);
  remove->setShortcutContext(Qt::WidgetShortcut);
  list_->addAction(remove);
  connect(remove, &QAction::triggered, this, [this] { Remove(list_->currentRow()); });
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const int row = list_->row(item);
    // chosen_ gets a reference into stamps_, which Refresh clears, so the callback must copy the
    // stamp if it keeps it.
    if (row >= 0 && row < static_cast<int>(stamps_.size())) chosen_(stamps_[static_cast<size_t>(row)].stamp);
  });
  Refresh();
}

QString StampsPanel::problem() const { return readable_ ? QString() : note_->text(); }

void StampsPanel::Refresh() {
  list_->clear();
  stamps_.clear();
  readable_ = true;
  if (!shared_.room.RoomLoaded) {
    note_->setText("No room open.");
    return;
  }
  map16_ = shared_.room.source.map16Number;
  std::optional<std::vector<SavedStamp>> loaded = LoadStamps(map16_);
  if (!loaded) {
    readable_ = false;
    note_->setText("Stamps file cannot be read: " + QDir::toNativeSeparators(StampsFile(map16_)));
    return;
  }
  stamps_ = std::move(*loaded);
  for (const SavedStamp& s : stamps_) {
    // Scaled to fit 64x64 with its proportions kept (a 32x16 picture becomes 64x32); the fast mode
    // takes nearest pixels, so edges stay sharp.
    const QImage picture = StampImage(shared_.room, s.stamp);
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture.scaled(
                                         kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::FastTransformation))),
                                     s.name, list_);
    item->setToolTip(QString("%1: %2x%3 cells").arg(s.name).arg(s.stamp.width).arg(s.stamp.height));
  }
  note_->setText(stamps_.empty() ? QString::asprintf("No stamps for Map_16 %X yet: Edit > Save Stamp...", map16_)
                                 : QString::asprintf("Map_16 %X: click a stamp to place it.", map16_));
}

// `stamp` must not be an entry of stamps_, because Refresh clears that vector before the copy is
// made.
bool StampsPanel::Add(const QString& name, const Stamp& stamp) {
  if (!shared_.room.RoomLoaded || stamp.Empty() || name.isEmpty()) return false;
  Refresh();  // the file may have changed since (another editor)
  if (!readable_) return false;
  // Changes go into a copy, so a failed save leaves stamps_ and the list in step.
  std::vector<SavedStamp> next = stamps_;
  // Names match exactly, case included; a replaced stamp keeps its row, a new one goes to the end.
  auto same = std::find_if(next.begin(), next.end(), [&](const SavedStamp& s) { return s.name == name; });
  Stamp kept = stamp;
  kept.map16Number = map16_;
  if (same != next.end())
    same->stamp = kept;
  else
    next.push_back({name, kept});
  if (!SaveStamps(map16_, next)) {
    note_->setText("Stamps file cannot be written: " + QDir::toNativeSeparators(StampsFile(map16_)));
    return false;
  }
  Refresh();
  return true;
}

bool StampsPanel::Remove(int row) {
  // currentRow is -1 when nothing is current, and that is refused here.
  if (!readable_ || row < 0 || row >= static_cast<int>(stamps_.size())) return false;
  std::vector<SavedStamp> next = stamps_;
  next.erase(next.begin() + row);
  if (!SaveStamps(map16_, next)) return false;
  Refresh();
  return true;
}

QDockWidget* MakePanelDock(const QString& title, const QString& name, QWidget* panel, QWidget* parent) {
  auto* dock = new QDockWidget(title, parent);
  dock->setObjectName(name);
  // The dock becomes the panel's parent and destroys it with itself.
  dock->setWidget(panel);
  dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  return dock;
}

QDockWidget* MakeStampsDock(StampsPanel* panel, QWidget* parent) { return MakePanelDock("Stamps", "StampsDock", panel, parent); }

}  // namespace varnel::ui
