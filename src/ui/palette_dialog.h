#pragma once
// "Edit Map Palette": the 128 colours of the room as 8 rows of 16 squares; a click opens the
// colour chooser on a square; OK stores the colours into the room and has every window redraw.

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

#include "editing/palette_rules.h"
#include "room/reporter.h"
#include "room/room_data.h"
#include "ui/chooser.h"

class QLabel;

namespace varnel::ui {

class PaletteDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens the chooser on `initial`; nothing when the user cancels it.
  using ColourChooser = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;

  PaletteDialog(QWidget* owner, RoomData& room);
  // Replaces the system colour chooser (tests).
  void SetColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }
  // Where "Export..." and "Import..." ask for a file and show a refusal (the real dialogs and
  // message boxes until set).
  void SetFiles(EditorChooser* files, Reporter* reporter) {
    files_ = files;
    reporter_ = reporter;
  }
  const PaletteWorkingCopy& working() const { return working_; }
  QString statusText() const;
  // OK: the working copy becomes the room's colours (rows 1 to 7 also its Palette).
  void accept() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  RoomData& room_;
  PaletteWorkingCopy working_;
  void ExportFile();
  void ImportFile();  // rows 1 to 7 of the file into the working copy; OK applies them

  QLabel* status_;
  ColourChooser chooser_;
  EditorChooser* files_ = nullptr;
  Reporter* reporter_ = nullptr;
};

// The system colour chooser with the 16 custom colours kept in the editor's settings (black
// until first stored); custom colour 0 is set to `initial` each time it opens.
std::optional<QColor> ChooseColourWithCustomColours(QWidget* parent, const QColor& initial);

}  // namespace varnel::ui
