/*
 * Works on a copy of the room's 128 colours, working_, taken when the dialog is built. Painting,
 * hover text, clicks and both file commands go through that copy; a click runs one colour through
 * the chooser and puts the snapped result back, and an import merges rows of a file into it. The
 * room itself is written in one place, accept, so leaving by Cancel or the close box drops all
 * edits, imported ones included. The chooser, file picker and reporter can be replaced, which lets
 * the same paths run without real dialogs.
 */
#include "ui/palette_dialog.h"

#include <QColorDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <array>

#include "room/text_format.h"
#include "ui/editor_settings.h"
#include "ui/message_box_reporter.h"
#include "ui/sheet_files.h"
#include "ui/tile_dialog_units.h"

namespace varnel::ui {

std::optional<QColor> ChooseColourWithCustomColours(QWidget* parent, const QColor& initial) {
  // The custom colours are the editor's own, kept in its settings, and handed to the chooser each
  // time (it keeps its own set for the process otherwise).
  std::array<QRgb, 16> custom = CustomColours();
  // Whatever was stored in slot 0 is lost here, even if the user then cancels, because all 16
  // slots are written back to the settings below.
  custom[0] = initial.rgb();
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, QColor::fromRgb(custom[static_cast<size_t>(i)]));
  QColorDialog dialog(initial, parent);
  dialog.setObjectName("colourChooser");
  // Qt's own dialog uses the custom colour set filled in above; a platform's native chooser need
  // not.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  int result = dialog.exec();
  // Read back before the result is looked at, so custom colours the user defined are kept even
  // when the choice itself is cancelled.
  for (int i = 0; i < 16; ++i) custom[static_cast<size_t>(i)] = QColorDialog::customColor(i).rgb();
  SetCustomColours(custom);
  if (result != QDialog::Accepted) return std::nullopt;
  return dialog.selectedColor();
}

PaletteDialog::PaletteDialog(QWidget* owner, RoomData& room)
    : QDialog(owner), room_(room), working_(room.PaletteColours), chooser_(ChooseColourWithCustomColours) {
  setWindowTitle("Edit Map Palette");
  setObjectName("PALETTEMAP");
  setFixedSize(DialogUnits(0, 0, 240, 120).size());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  // Without tracking, Qt sends move events only while a button is held, and the status line would
  // not follow a plain hover.
  setMouseTracking(true);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok");
  ok->setGeometry(DialogUnits(186, 6, 50, 14));
  ok->setDefault(true);
  // accept is virtual, so this connection reaches PaletteDialog::accept and stores the colours
  // before the dialog closes.
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cancel");
  cancel->setGeometry(DialogUnits(186, 26, 50, 14));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Beside the designed controls: the working colours to and from a palette file.
  auto* exportFile = new QPushButton("Export...", this);
  exportFile->setObjectName("exportPalette");
  exportFile->setGeometry(DialogUnits(186, 46, 50, 14));
  connect(exportFile, &QPushButton::clicked, this, &PaletteDialog::ExportFile);
  auto* importFile = new QPushButton("Import...", this);
  importFile->setObjectName("importPalette");
  importFile->setGeometry(DialogUnits(186, 64, 50, 14));
  connect(importFile, &QPushButton::clicked, this, &PaletteDialog::ImportFile);
  auto* note = new QLabel("Note that palette 0 is a default palette, and is not used by or saved to the ROM.", this);
  note->setWordWrap(true);
  note->setGeometry(DialogUnits(4, 86, 232, 18));
  status_ = new QLabel(this);
  status_->setObjectName("status");
  status_->setGeometry(DialogUnits(4, 104, 224, 14));
}

QString PaletteDialog::statusText() const { return status_->text(); }

void PaletteDialog::accept() {
  StorePaletteWorkingCopy(room_, working_);
  QDialog::accept();
}

void PaletteDialog::ExportFile() {
  // The real chooser and message boxes are only fallbacks for this call. Each is picked on its
  // own, so a replacement reporter works with the real file dialog and the other way round. What
  // gets exported is working_, including edits that OK has not stored yet.
  DialogChooser real;
  MessageBoxReporter boxes(this);
  ExportPaletteCommand(this, files_ ? *files_ : real, reporter_ ? *reporter_ : boxes, working_,
                       Format("Varnel room 0x%X, palette 0x%X", room_.source.roomNumber, room_.source.paletteNumber));
}

void PaletteDialog::ImportFile() {
  DialogChooser real;
  MessageBoxReporter boxes(this);
  std::optional<PaletteColourSet> file = ImportPaletteCommand(this, files_ ? *files_ : real, reporter_ ? *reporter_ : boxes);
  // No set came back from the command: the working copy and the squares stay as they were.
  if (!file) return;
  working_ = WithFileRows(working_, *file);
  // Only the grid is repainted; the status line keeps its old text until the mouse next moves.
  update(0, 0, kPaletteGridWidth, kPaletteGridHeight);
}

void PaletteDialog::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int row = 0; row < 8; ++row)
    for (int colour = 0; colour < 16; ++colour) {
      const PaletteCell cell{row, colour};
      const Rect r = PaletteCellRect(cell);
      painter.fillRect(r.left, r.top, r.Width(), r.Height(),
                       QColor::fromRgb(working_[static_cast<size_t>(cell.index())]));
    }
}

void PaletteDialog::mouseMoveEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  status_->setText(QString::fromStdString(PaletteHoverText(working_, PaletteClientPoint(p.x(), p.y()))));
}

void PaletteDialog::mousePressEvent(QMouseEvent* event) {
  QPoint p = event->position().toPoint();
  const std::optional<PaletteCell> cell = PaletteCellAt(PaletteClientPoint(p.x(), p.y()));
  // Other buttons and points outside the squares do nothing; the cell must be tested before its
  // index is read.
  if (event->button() != Qt::LeftButton || !cell) return;
  const auto i = static_cast<size_t>(cell->index());
  std::optional<QColor> chosen = chooser_(this, QColor::fromRgb(working_[i]));
  if (!chosen) return;
  // The mask drops the alpha byte that QColor::rgb() sets: 0xFF204060 becomes 0x204060. The square
  // then holds what SnapChosenColour returns, not the raw choice.
  working_[i] = SnapChosenColour(chosen->rgb() & 0xFFFFFF);
  update(0, 0, kPaletteGridWidth, kPaletteGridHeight);
}

}  // namespace varnel::ui
