#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenuBar>
#include <QGridLayout>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editing/compact_map32.h"
#include "editing/object_editors.h"
#include "png/png_export.h"
#include "render/export_bitmap.h"
#include "render/view_items.h"
#include "room/error_codes.h"
#include "room/load_room.h"
#include "ui/about_dialog.h"
#include "ui/map_mouse.h"

namespace varnel::ui {

namespace {
// The program's icon, drawn rather than shipped: a small map of blocks with a chest.
QIcon MakeEditorIcon() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  const QColor ground[] = {QColor(0x3A, 0x8C, 0x3F), QColor(0x2F, 0x6E, 0xB5), QColor(0xA8, 0x84, 0x4E)};
  for (int by = 0; by < 4; ++by)
    for (int bx = 0; bx < 4; ++bx) p.fillRect(bx * 8, by * 8, 8, 8, ground[(bx * 3 + by * 5 + bx * by) % 3]);
  p.fillRect(11, 13, 10, 8, QColor(0x8B, 0x4A, 0x1C));
  p.fillRect(11, 16, 10, 1, QColor(0xF2, 0xC6, 0x3B));
  p.fillRect(15, 15, 2, 3, QColor(0xF2, 0xC6, 0x3B));
  p.setPen(Qt::black);
  p.drawRect(0, 0, 31, 31);
  return QIcon(QPixmap::fromImage(image));
}
}  // namespace

MainWindow::MainWindow() : defaultReporter_(this) {
  setObjectName("VNRPGEditor");
  setWindowTitle("Varnel RPG Map Editor");
  setWindowIcon(MakeEditorIcon());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_DeleteOnClose, false);

  menu_ = std::make_unique<EditorMenu>(this, [this](int id) { SendCommand(id); });
  recent_ = std::make_unique<RecentMenu>(this, [this](const RecentEntry& entry) { OpenFromRecent(entry); });
  menu_->InsertSubmenu(CMD_SAVE_ROM, recent_->menu());
  setAcceptDrops(true);
  status_ = new StatusLine(this);
  view_ = new MapView(shared_, *status_, [this]() -> Reporter& { return reporter(); }, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(menu_->bar());
  // The map view with its scroll bars, as the centre of an inner frame that holds the docked
  // tool panels.
  panels_ = new QMainWindow(this);
  panels_->setObjectName("Panels");
  panels_->setWindowFlags(Qt::Widget);
  auto* area = new QWidget(panels_);
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  auto* hbar = new QScrollBar(Qt::Horizontal, area);
  auto* vbar = new QScrollBar(Qt::Vertical, area);
  hbar->setObjectName("MapScrollX");
  vbar->setObjectName("MapScrollY");
  for (QScrollBar* bar : {hbar, vbar}) bar->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(view_, 0, 0);
  grid->addWidget(vbar, 0, 1);
  grid->addWidget(hbar, 1, 0);
  panels_->setCentralWidget(area);
  view_->AttachScrollBars(hbar, vbar);
  view_->SetAfterZoom([this] { CheckZoomItems(); });
  layout->addWidget(panels_, 1);
  layout->addWidget(status_);

  mouse_ = std::make_unique<MapMouse>(*this);
  view_->SetMouse(mouse_.get());

  editors_ = CreateTileEditorWindows(this, *this);
  view_->SetAfterLeftPress([this] { Tile16x16SelectionChanged(editors_.editor16x16); });
  slots_[0] = {editors_.editor8x8, false, CMD_EDITOR_8X8};
  slots_[1] = {editors_.editor16x16, false, CMD_EDITOR_16X16};
  slots_[2] = {editors_.editorBack, false, CMD_EDITOR_BACK};
  for (EditorSlot& slot : slots_)
    if (slot.window) {
      slot.window->hide();
      slot.window->installEventFilter(this);
    }
  resize(400, 400);
  RestoreWindowGeometry();
}

MainWindow::~MainWindow() {
  // The editors go first, while everything they may reach through the hooks still exists.
  for (EditorSlot& slot : slots_) {
    if (!slot.window) continue;
    slot.window->removeEventFilter(this);
    delete slot.window;
    slot.window = nullptr;
  }
  editors_ = {};
  view_->SetMouse(nullptr);
}

MainWindow::EditorSlot* MainWindow::SlotOf(int commandId) {
  for (EditorSlot& slot : slots_)
    if (slot.commandId == commandId) return &slot;
  return nullptr;
}

MainWindow::EditorSlot* MainWindow::SlotOf(QObject* window) {
  for (EditorSlot& slot : slots_)
    if (slot.window && slot.window == window) return &slot;
  return nullptr;
}

bool MainWindow::editorShown(int commandId) const {
  for (const EditorSlot& slot : slots_)
    if (slot.commandId == commandId) return slot.shown;
  return false;
}

void MainWindow::RedrawAll() {
  view_->RenderViewNow();
  view_->PresentView();
}

void MainWindow::HandleCommand(int id) {
  switch (id) {
    case CMD_REDRAW: RedrawAll(); return;
    case CMD_REDRAW_LATER: PostCommand(CMD_REDRAW); return;
    case CMD_OPEN_ROM: OpenFromRom(); return;
    case CMD_OPEN_MAP: OpenFromMap(); return;
    case CMD_SAVE_ROM: SaveToRom(); return;
    case CMD_SAVE_MAP: SaveToMap(); return;
    case CMD_SAVE_MAP_AS:
      shared_.room.MapFileNameNeeded = true;
      PostCommand(CMD_SAVE_MAP);
      return;
    case CMD_EXPORT_BITMAP: ExportAsBitmap(); return;
    case CMD_EXIT: QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); return;
    case CMD_EDITOR_8X8:
    case CMD_EDITOR_16X16:
    case CMD_EDITOR_BACK: ToggleEditor(id); return;
    case CMD_MAP_PALETTE:
      if (shared_.room.RoomLoaded) RunPaletteDialog(this, *this);
      return;
    case CMD_ABOUT: RunAboutDialog(this); return;
    case CMD_ZOOM_IN: view_->SetZoom(view_->zoom() + 1); return;
    case CMD_ZOOM_OUT: view_->SetZoom(view_->zoom() - 1); return;
    case CMD_ZOOM_ACTUAL: view_->SetZoom(kZoomOneToOne); return;
    default:
      if (id >= CMD_ZOOM_STEP_FIRST && id <= CMD_ZOOM_STEP_LAST) {
        view_->SetZoom(id - CMD_ZOOM_STEP_FIRST);
        CheckZoomItems();  // the chosen item flipped its own mark, even when the zoom stayed
        return;
      }
      if (EditorOfAddCommand(id)) {
        if (shared_.room.RoomLoaded) mouse_->AddNew(id);
        return;
      }
      ToggleView(id);  // ids that are no view toggle are ignored there
      return;
  }
}

void MainWindow::CheckZoomItems() {
  for (int step = 0; step < kZoomStepCount; ++step)
    if (QAction* item = menu_->item(CMD_ZOOM_STEP_FIRST + step)) item->setChecked(step == view_->zoom());
}

void MainWindow::ToggleView(int id) {
  const ViewItem* item = ViewItemOfCommand(id);
  if (!item) return;
  bool& setting = item->setting(shared_.view.settings);
  setting = !setting;
  menu_->Modify(id, false, setting);
  RedrawAll();
}

bool MainWindow::AfterLoad(int result, const RecentEntry& opened) {
  if (result == 0) {
    OnLoadFailed();
    return false;
  }
  OnRoomLoaded();
  AddRecentEntry(opened);
  recent_->Refresh();
  return true;
}

void MainWindow::OpenFromRom() {
  shared_.currentFileName.clear();
  std::optional<std::string> path = chooser_->OpenFile(this, FileKind::Rom);
  if (!path) return;
  AskRoomAndOpenRom(*path);
}

void MainWindow::AskRoomAndOpenRom(const std::string& romPath) {
  if (chooser_->AskRoomNumber(this, shared_.room.source.roomNumber) != 1) {
    shared_.currentFileName.clear();
    return;
  }
  OpenRom(romPath, shared_.room.source.roomNumber);
}

void MainWindow::OpenFromRecent(const RecentEntry& entry) {
  const std::string path = QFile::encodeName(entry.path).toStdString();
  if (entry.kind == RecentEntry::Kind::Rom)
    OpenRom(path, entry.room);
  else
    OpenMap(path);
  // An entry whose file is gone has shown its load failure once; it leaves the menu.
  if (!QFileInfo::exists(entry.path)) {
    RemoveRecentEntry(entry);
    recent_->Refresh();
  }
}

bool MainWindow::OpenDroppedFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const std::string local = QFile::encodeName(path).toStdString();
  if (suffix == "smc" || suffix == "sfc") {
    shared_.currentFileName.clear();
    AskRoomAndOpenRom(local);
    return true;
  }
  if (suffix == "vnm") {
    OpenMap(local);
    return true;
  }
  return false;
}

namespace {
// The first local file of a drag that the editor opens (a ROM image or a map definition).
QString DroppableFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "smc" || suffix == "sfc" || suffix == "vnm") return path;
  }
  return {};
}
}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppableFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString path = DroppableFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  // The room dialog and the load run once the drag has ended, not inside the drop.
  QPointer<MainWindow> self(this);
  QMetaObject::invokeMethod(
      this, [self, path] { if (self) self->OpenDroppedFile(path); }, Qt::QueuedConnection);
}

void MainWindow::EndMouseEditing() {
  // A drag belongs to the room it began in: it must not go on moving records of the next one.
  view_->SetCapture(false);
  mouse_->CaptureLost();
}

void MainWindow::OpenRom(const std::string& romPath, uint32_t roomNumber) {
  shared_.currentFileName = romPath;
  shared_.room.source.roomNumber = roomNumber;
  EndMouseEditing();
  if (shared_.room.map.present()) UnloadRoom(shared_.room);
  AfterLoad(LoadRoomFromRom(shared_.room, shared_.view, romPath, reporter(), *status_),
            {RecentEntry::Kind::Rom, QFile::decodeName(romPath.c_str()), roomNumber});
}

void MainWindow::OpenFromMap() {
  shared_.currentFileName.clear();
  std::optional<std::string> path = chooser_->OpenFile(this, FileKind::MapDefinition);
  if (!path) return;
  OpenMap(*path);
}

void MainWindow::OpenMap(const std::string& definitionPath) {
  shared_.currentFileName = definitionPath;
  EndMouseEditing();
  if (shared_.room.map.present()) UnloadRoom(shared_.room);
  AfterLoad(OpenMapDefinition(shared_.room, shared_.view, shared_.mapDefinition, definitionPath, reporter(), *status_),
            {RecentEntry::Kind::MapDefinition, QFile::decodeName(definitionPath.c_str()), 0});
}

void MainWindow::SaveToRom() {
  if (!shared_.room.RoomLoaded) return;
  shared_.currentFileName.clear();
  std::optional<std::string> path = chooser_->SaveFile(this, FileKind::Rom);
  if (!path) return;
  if (chooser_->AskSaveOptions(this, shared_.saveOptions) != 1) return;
  shared_.currentFileName = *path;
  const int result = SaveRoomToRom(shared_.room, shared_.saveOptions, *path, reporter(), *status_);
  if (result < -1) ReportError(reporter(), result, "Aborted in mid-save!");
}

void MainWindow::SaveToMap() {
  if (!shared_.room.RoomLoaded) return;
  if (shared_.room.MapFileNameNeeded) {
    shared_.currentFileName.clear();
    std::optional<std::string> path = chooser_->SaveFile(this, FileKind::MapDefinition);
    if (!path) return;
    shared_.currentFileName = *path;
    if (SaveMapDefinition(shared_.room, shared_.mapDefinition, *path, reporter()) == 0) return;
    AddRecentEntry({RecentEntry::Kind::MapDefinition, QFile::decodeName(path->c_str()), 0});
    recent_->Refresh();
  }
  WriteStructureFiles(shared_.room, shared_.mapDefinition, reporter());
}

void MainWindow::ExportAsBitmap() {
  if (!shared_.room.RoomLoaded) return;
  shared_.currentFileName.clear();
  std::optional<std::string> path = chooser_->SaveFile(this, FileKind::Bitmap);
  if (!path) return;
  shared_.currentFileName = *path;
  // The file's extension picks the format, as for `varnel export`: PNG for *.png, else the BMP.
  if (IsPngName(*path))
    ExportPng(shared_.room, shared_.view.settings, *path, reporter(), *status_);
  else
    ExportBitmap(shared_.room, shared_.view.settings, *path, reporter(), *status_);
}

void MainWindow::OnRoomLoaded() {
  CompactMap32(shared_.room);
  for (int id : EditorMenu::RoomItems()) menu_->Modify(id, false);
  for (const EditorSlot& slot : slots_)
    if (!slot.shown) menu_->Modify(slot.commandId, false, false);
  RedrawAll();
  TileEditorsRoomChanged(editors_);
  if (slots_[0].shown && slots_[0].window) {
    slots_[0].window->update();  // clear what the 8x8 editor showed of the last room
    slots_[0].window->PostCommand(CMD_REDRAW);
  }
  for (int i : {1, 2})
    if (slots_[i].window) slots_[i].window->PostCommand(CMD_REDRAW);
}

void MainWindow::OnLoadFailed() {
  EndMouseEditing();
  UnloadRoom(shared_.room);
  TileEditorsRoomChanged(editors_);
  view_->ClearWindowArea();
  status_->SetStatus(0, "Failed...");
  // 16x16, 8x8, background: each clears its flag as it closes.
  for (int i : {1, 0, 2})
    if (slots_[i].window) slots_[i].window->close();
  for (int id : EditorMenu::RoomItems()) menu_->Modify(id, true);
  for (const EditorSlot& slot : slots_) menu_->Modify(slot.commandId, true);
}

void MainWindow::ToggleEditor(int commandId) {
  EditorSlot* slot = SlotOf(commandId);
  if (!slot || !slot->window) return;
  if (slot->shown) {
    slot->window->close();  // the editor hides itself; our filter clears the flag
    slot->shown = false;
    CheckEditorMenuItems();
    return;
  }
  slot->shown = true;
  ShowOpenEditors();
}

void MainWindow::ShowOpenEditors() {
  for (EditorSlot& slot : slots_)
    if (slot.shown && slot.window) slot.window->show();
  CheckEditorMenuItems();
}

void MainWindow::CheckEditorMenuItems() {
  for (const EditorSlot& slot : slots_) menu_->Modify(slot.commandId, false, slot.shown);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // An editor that closes (its close box, the menu, a failed load) clears its own flag.
  const bool closing = event->type() == QEvent::Close ||
                       (event->type() == QEvent::Hide && !event->spontaneous());
  if (closing) {
    if (EditorSlot* slot = SlotOf(watched)) {
      if (slot->window->isVisible()) SaveWindowGeometry(slot->window);
      if (slot->shown) {
        slot->shown = false;
        CheckEditorMenuItems();
      }
    }
  }
  return CommandWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  if (event->modifiers() & Qt::ControlModifier) {
    // Zoom keys: Ctrl+= (or Ctrl++), Ctrl+-, Ctrl+0, on either keyboard.
    switch (key) {
      case Qt::Key_Equal:
      case Qt::Key_Plus: SendCommand(CMD_ZOOM_IN); return;
      case Qt::Key_Minus: SendCommand(CMD_ZOOM_OUT); return;
      case Qt::Key_0: SendCommand(CMD_ZOOM_ACTUAL); return;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Left: view_->ScrollView(ScrollDirection::Left); return;
    case Qt::Key_Up: view_->ScrollView(ScrollDirection::Up); return;
    case Qt::Key_Right: view_->ScrollView(ScrollDirection::Right); return;
    case Qt::Key_Down: view_->ScrollView(ScrollDirection::Down); return;
    default: break;
  }
  if (keypad) return;  // the digits are those of the main keyboard only
  if (key == Qt::Key_3) {
    shared_.view.settings.PriorityView = !shared_.view.settings.PriorityView;
    RedrawAll();
    return;
  }
  if (key == Qt::Key_F1) {
    PostCommand(CMD_REDRAW);
    return;
  }
  // The keys of the view items are those their menu texts name.
  for (const ViewItem& item : ViewItems())
    if (EditorMenu::KeyOf(item.menuText) == key) {
      PostCommand(item.command);
      return;
    }
}

void MainWindow::changeEvent(QEvent* event) {
  // Another window taking the input ends a drag, as losing the capture does.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) view_->SetCapture(false);
  CommandWindow::changeEvent(event);
}

void MainWindow::RestoreWindowGeometry() {
  // Geometry that cannot be restored (unreadable, another screen set-up) leaves the default.
  restoreGeometry(WindowGeometry(objectName()));
  for (EditorSlot& slot : slots_)
    if (slot.window) slot.window->restoreGeometry(WindowGeometry(slot.window->objectName()));
}

void MainWindow::SaveWindowGeometry(QWidget* window) { SetWindowGeometry(window->objectName(), window->saveGeometry()); }

void MainWindow::closeEvent(QCloseEvent* event) {
  SaveWindowGeometry(this);
  for (EditorSlot& slot : slots_)
    if (slot.window) {
      if (slot.window->isVisible()) SaveWindowGeometry(slot.window);
      slot.window->removeEventFilter(this);
      slot.window->hide();
    }
  UnloadRoom(shared_.room);
  view_->ReleasePicture();
  event->accept();
}

}  // namespace varnel::ui
