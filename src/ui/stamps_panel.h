#pragma once
// The "Stamps" panel: the stamps saved for the open room's Map_16 number, each with its picture
// and name; a click makes one the stamp under the pointer. Stamps are kept per Map_16 number in
// the settings folder, one JSON file each (stamps/map16-XX.json):
//
//   {"format": "varnel-stamps", "version": 1, "map16": 3,
//    "stamps": [{"name": "house", "stamp": {"format": "varnel-stamp", ...}}]}
//
// A file that cannot be read as a whole is never written over: saving into it is refused.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "editing/map_stamp.h"
#include "ui/editor_shared.h"

class QDockWidget;
class QLabel;
class QListWidget;

namespace varnel::ui {

struct SavedStamp {
  QString name;
  Stamp stamp;
};

// The file of a Map_16 number's stamps.
QString StampsFile(uint32_t map16Number);
// The stamps saved for a Map_16 number: none when there is no file, nullopt when the file cannot
// be read or is not a stamps file of this number.
std::optional<std::vector<SavedStamp>> LoadStamps(uint32_t map16Number);
// Writes the file whole (replaced at once); false when it could not be written.
bool SaveStamps(uint32_t map16Number, const std::vector<SavedStamp>& stamps);

class StampsPanel : public QWidget {
 public:
  StampsPanel(EditorShared& shared, std::function<void(const Stamp&)> chosen, QWidget* parent);

  // The list again from the file of the open room's Map_16 number, pictures drawn with its tiles.
  void Refresh();
  // Saves `stamp` under `name` (a stamp of that name is replaced). False, after saying why in
  // the panel, when the file cannot be read or written.
  bool Add(const QString& name, const Stamp& stamp);
  // Removes the stamp in row `row` and saves.
  bool Remove(int row);

  QListWidget* list() const { return list_; }
  const std::vector<SavedStamp>& stamps() const { return stamps_; }
  QString problem() const;

 private:
  EditorShared& shared_;
  std::function<void(const Stamp&)> chosen_;
  QListWidget* list_ = nullptr;
  QLabel* note_ = nullptr;
  std::vector<SavedStamp> stamps_;
  uint32_t map16_ = 0;
  bool readable_ = true;
};

// A closable, movable, floatable dock around a panel; `name` is what the saved layout knows it by.
QDockWidget* MakePanelDock(const QString& title, const QString& name, QWidget* panel, QWidget* parent);
// The dock around the panel: "Stamps", hidden until shown from the View menu.
QDockWidget* MakeStampsDock(StampsPanel* panel, QWidget* parent);

}  // namespace varnel::ui
