// The main window's part of the selection, the stamps and the Stamps panel.

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QInputDialog>
#include <QMainWindow>

#include "room/text_format.h"
#include "ui/main_window.h"
#include "ui/stamp_tool.h"
#include "ui/stamps_panel.h"

namespace varnel::ui {

void MainWindow::CreateStampTools() {
  stampTool_ = std::make_unique<StampTool>(*this, *view_);
  view_->SetTool(stampTool_.get());
  stamps_ = new StampsPanel(shared_, [this](const Stamp& stamp) { stampTool_->Float(stamp); }, panels_);
  stampsDock_ = MakeStampsDock(stamps_, panels_);
  panels_->addDockWidget(Qt::RightDockWidgetArea, stampsDock_);
  stampsDock_->hide();
  connect(stampsDock_, &QDockWidget::visibilityChanged, this, [this] {
    if (QAction* item = menu_->item(CMD_VIEW_STAMPS)) item->setChecked(!stampsDock_->isHidden());
  });
  SetStampNameAsker(nullptr);
}

void MainWindow::SetStampNameAsker(std::function<std::optional<QString>()> ask) {
  if (ask) {
    askStampName_ = std::move(ask);
    return;
  }
  askStampName_ = [this]() -> std::optional<QString> {
    bool ok = false;
    const QString name = QInputDialog::getText(this, "Save Stamp", "Name of the stamp:", QLineEdit::Normal, {}, &ok);
    if (!ok || name.trimmed().isEmpty()) return std::nullopt;
    return name.trimmed();
  };
}

void MainWindow::ToggleStampsPanel() {
  stampsDock_->setVisible(stampsDock_->isHidden());
  if (!stampsDock_->isHidden()) stamps_->Refresh();
  menu_->item(CMD_VIEW_STAMPS)->setChecked(!stampsDock_->isHidden());
}

void MainWindow::StampsRoomChanged() {
  stampTool_->RoomChanged();
  if (!stampsDock_->isHidden()) stamps_->Refresh();
}

bool MainWindow::HandleStampCommand(int id) {
  switch (id) {
    case CMD_DROP_STAMP: return stampTool_->Escape();
    case CMD_VIEW_STAMPS: ToggleStampsPanel(); return true;
    default: break;
  }
  if (id != CMD_CUT && id != CMD_COPY && id != CMD_PASTE && id != CMD_SELECT_ALL && id != CMD_SAVE_STAMP) return false;
  if (!shared_.room.RoomLoaded) return true;
  switch (id) {
    case CMD_CUT:
      EndMouseEditing();
      stampTool_->Cut();
      break;
    case CMD_COPY: stampTool_->Copy(); break;
    case CMD_PASTE: stampTool_->Paste(); break;
    case CMD_SELECT_ALL: stampTool_->SelectAll(); break;
    case CMD_SAVE_STAMP: {
      const Stamp stamp = stampTool_->StampToSave();
      if (stamp.Empty()) {
        status_->SetStatus(1, "Select cells or paste a stamp first.");
        break;
      }
      const std::optional<QString> name = askStampName_();
      if (!name) break;
      if (!stamps_->Add(*name, stamp)) {
        boxes().ShowBox("Error: stamp not saved", stamps_->problem().isEmpty()
                                                      ? QFile::encodeName(StampsFile(shared_.room.source.map16Number)).toStdString()
                                                      : stamps_->problem().toStdString(),
                        BoxIcon::Hand);
        break;
      }
      if (stampsDock_->isHidden()) ToggleStampsPanel();
      status_->SetStatus(1, Format("Stamp \"%s\" saved: %ix%i cells.", name->toUtf8().constData(), stamp.width, stamp.height));
      break;
    }
  }
  return true;
}

}  // namespace varnel::ui
