#include "ui/main_window.h"
#include "ui/tiled_commands.h"

#include <cassert>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenuBar>
#include <QDockWidget>
#include <QGridLayout>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editing/compact_map32.h"
#include "editing/standard_registry.h"
#include "png/png_export.h"
#include "render/export_bitmap.h"
#include "render/registry.h"
#include "room/error_codes.h"
#include "room/load_room.h"
#include "room/text_format.h"
#include "ui/about_dialog.h"
#include "ui/editor_icon.h"
#include "ui/editor_settings.h"
#include "ui/map_mouse.h"
#include "ui/patch_command.h"
#include "ui/preferences_dialog.h"
#include "ui/stamp_tool.h"
#include "ui/tile_palette.h"
#include "editing/select16x16.h"
#include "render/tile_usage.h"

namespace varnel::ui {

MainWindow::MainWindow(Registry registry) : defaultReporter_(this) {
  shared_.registry = std::move(registry);
  assert(shared_.registry.Faults().empty());  // every row has what the windows call
  setObjectName("VNRPGEditor");
  setWindowTitle("Varnel RPG Map Editor");
  setWindowIcon(EditorIcon());
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_DeleteOnClose, false);

  menu_ = std::make_unique<EditorMenu>(this, shared_.registry, [this](int id) { SendCommand(id); });
  recent_ = std::make_unique<RecentMenu>(this, [this](const RecentEntry& entry) { OpenFromRecent(entry); });
  menu_->InsertSubmenu(CMD_SAVE, recent_->menu());
  setAcceptDrops(true);
  status_ = new StatusLine(this);
  feedback_ = std::make_unique<SaveFeedback>([this]() -> Reporter& { return boxes(); }, status_);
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
  palette_ = new TilePalette(shared_, [this](int tile) { PickFromPalette(tile); }, panels_);
  paletteDock_ = MakeTilePaletteDock(palette_, panels_);
  panels_->addDockWidget(Qt::RightDockWidgetArea, paletteDock_);
  paletteDock_->hide();
  connect(paletteDock_, &QDockWidget::visibilityChanged, this, [this] {
    if (QAction* item = menu_->item(CMD_VIEW_TILE_PALETTE)) item->setChecked(!paletteDock_->isHidden());
  });
  view_->AttachScrollBars(hbar, vbar);
  view_->SetAfterZoom([this] { CheckZoomItems(); });
  layout->addWidget(panels_, 1);
  layout->addWidget(status_);

  mouse_ = std::make_unique<MapMouse>(*this);
  view_->SetMouse(mouse_.get());
  CreateStampTools();

  editors_ = CreateTileEditorWindows(this, *this);
  view_->SetAfterLeftPress([this] {
    Tile16x16SelectionChanged(editors_.editor16x16);
    TileSelectionChanged();
  });
  slots_[0] = {editors_.editor8x8, false, CMD_EDITOR_8X8};
  slots_[1] = {editors_.editor16x16, false, CMD_EDITOR_16X16};
  slots_[2] = {editors_.editorBack, false, CMD_EDITOR_BACK};
  for (EditorSlot& slot : slots_)
    if (slot.window) {
      slot.window->hide();
      slot.window->installEventFilter(this);
    }
  documentListener_ = shared_.document.AddListener([this](const DocumentChange& c) { DocumentChanged(c); });
  SetUpWorld();
  // The stamps and search panels start hidden too, where the restored layout docked them.
  stampsDock_->hide();
  searchDock_->hide();
  resize(400, 400);
  RestoreWindowGeometry();
}

MainWindow::~MainWindow() {
  shared_.document.RemoveListener(documentListener_);
  view_->SetTool(nullptr);
  // The dock hides as its parent goes, after the menu it would check is gone.
  disconnect(paletteDock_, nullptr, this, nullptr);
  disconnect(stampsDock_, nullptr, this, nullptr);
  disconnect(roomsDock_, nullptr, this, nullptr);
  // The editors go first, while everything they may reach through the hooks still exists.
  for (EditorSlot& slot : slots_) {
    if (!slot.window) continue;
    slot.window->removeEventFilter(this);
    delete slot.window;
    slot.window = nullptr;
  }
  editors_ = {};
  view_->SetMouse(nullptr);
  delete worldWindow_;  // before the world it shows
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
  // Done before rendering, so that the picture is drawn with the current tile picks. The false
  // keeps a plain redraw from writing to the status line.
  UpdateTileUsage(false);
  view_->RenderViewNow();
  view_->PresentView();
  if (!paletteDock_->isHidden()) palette_->Refresh();
}

void MainWindow::PickFromPalette(int tile) {
  // As a left click on the map picks a tile, without moving the map's frame.
  Select16x16Tile(shared_.room, shared_.document.selection(), tile);
  Tile16x16SelectionChanged(editors_.editor16x16);
  status_->PostStatus(1, Format("Copy 16x16 tile %X.", static_cast<unsigned>(tile)));
  TileSelectionChanged();
}

void MainWindow::TileSelectionChanged() {
  if (UpdateTileUsage(true)) RedrawAll();
  // A tile picked on the map past the palette's last tile grows the palette to frame it.
  const TileSelections& sel = shared_.room.selection;
  if (!paletteDock_->isHidden() && sel.tile16x16Selected && sel.selected16x16 >= palette_->shownTiles())
    palette_->Refresh();
  else
    palette_->update();
}

// Copies the current picks into the view state and returns whether the map needs a redraw. A value
// of -1 means no tile, and the 8x8 pick counts only while its editor is shown. With usage shown,
// going from 16x16 tile 0x12 to 0x13 returns true; picking 0x13 again returns false, though with
// `report` the text is posted once more.
bool MainWindow::UpdateTileUsage(bool report) {
  TileUsage& usage = shared_.view.tileUsage;
  const TileUsage before = usage;
  const TileSelections& sel = shared_.room.selection;
  usage.tile16 = sel.tile16x16Selected ? sel.selected16x16 : -1;
  usage.tile8 = editorShown(CMD_EDITOR_8X8) ? sel.selected8x8 : -1;
  if (usage.show && report && shared_.room.RoomLoaded) status_->PostStatus(1, TileUsageText());
  return usage.show && (usage.tile16 != before.tile16 || usage.tile8 != before.tile8);
}

std::string MainWindow::TileUsageText() const {
  const TileUsage& usage = shared_.view.tileUsage;
  std::string text;
  if (usage.tile16 >= 0)
    text = Format("16x16 tile %X: %i cells", static_cast<unsigned>(usage.tile16),
                  CountMap16Use(shared_.room, usage.tile16).cells);
  if (usage.tile8 >= 0) {
    const TileUsageCount c = CountGfxUse(shared_.room, usage.tile8);
    text += (text.empty() ? "" : "; ") + Format("8x8 tile %X: %i cells, %i 16x16 tiles",
                                                static_cast<unsigned>(usage.tile8), c.cells, c.tiles16);
  }
  return text.empty() ? "No tile picked" : text;
}

void MainWindow::ToggleTileUsage() {
  TileUsage& usage = shared_.view.tileUsage;
  usage.show = !usage.show;
  // The mark is set here because the U key arrives without the menu action having flipped it.
  menu_->item(CMD_VIEW_TILE_USAGE)->setChecked(usage.show);
  UpdateTileUsage(false);
  RedrawAll();
  if (shared_.room.RoomLoaded) status_->SetStatus(1, usage.show ? TileUsageText() : "");
}

void MainWindow::HandleCommand(int id) {
  if (HandleStampCommand(id)) return;
  switch (id) {
    case CMD_REDRAW: RedrawAll(); return;
    case CMD_REDRAW_LATER: PostCommand(CMD_REDRAW); return;
    case CMD_OPEN_ROM: OpenFromRom(); return;
    case CMD_OPEN_MAP: OpenFromMap(); return;
    case CMD_SAVE: Save(); return;
    case CMD_SAVE_ROM: SaveToRom(); return;
    case CMD_SAVE_MAP: SaveToMap(); return;
    case CMD_SAVE_MAP_AS:
      shared_.document.SetMapFileNameNeeded(true);
      PostCommand(CMD_SAVE_MAP);
      return;
    case CMD_EXPORT_BITMAP: ExportAsBitmap(); return;
    case CMD_EXPORT_TILED: ExportToTiled(*this); return;
    case CMD_IMPORT_TILED: ImportFromTiled(*this); return;
    case CMD_CREATE_PATCH: {
      // The image as last saved: the ROM the room is open from (a map definition names none).
      const std::string& path = shared_.document.path();
      const bool rom = shared_.room.RoomLoaded && !path.empty() &&
                       QFileInfo(QFile::decodeName(path.c_str())).suffix().toLower() != "vnm";
      CreatePatchCommand(this, rom ? path : std::string(), rom && shared_.document.modified(), *chooser_, reporter(),
                         *status_);
      return;
    }
    case CMD_EXIT: QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); return;
    case CMD_EDITOR_8X8:
    case CMD_EDITOR_16X16:
    case CMD_EDITOR_BACK: ToggleEditor(id); return;
    case CMD_MAP_PALETTE:
      if (shared_.room.RoomLoaded) RunPaletteDialog(this, *this);
      return;
    case CMD_ABOUT: RunAboutDialog(this); return;
    case CMD_PREFERENCES:
      if (RunPreferencesDialog(this) == 1) recent_->Refresh();
      return;
    case CMD_UNDO: UndoOrRedo(true); return;
    case CMD_REDO: UndoOrRedo(false); return;
    case CMD_ZOOM_IN: view_->SetZoom(view_->zoom() + 1); return;
    case CMD_ZOOM_OUT: view_->SetZoom(view_->zoom() - 1); return;
    case CMD_ZOOM_ACTUAL: view_->SetZoom(kZoomOneToOne); return;
    case CMD_VIEW_TILE_USAGE: ToggleTileUsage(); return;
    case CMD_VIEW_TILE_PALETTE:
      paletteDock_->setVisible(paletteDock_->isHidden());
      if (!paletteDock_->isHidden()) palette_->Refresh();
      menu_->item(CMD_VIEW_TILE_PALETTE)->setChecked(!paletteDock_->isHidden());
      return;
    default:
      if (id >= CMD_ZOOM_STEP_FIRST && id <= CMD_ZOOM_STEP_LAST) {
        view_->SetZoom(id - CMD_ZOOM_STEP_FIRST);
        CheckZoomItems();  // the chosen item flipped its own mark, even when the zoom stayed
        return;
      }
      if (WorldCommand(id)) return;
      if (shared_.registry.FindAddCommand(id)) {
        if (shared_.room.RoomLoaded) mouse_->AddNew(id);
        return;
      }
      ToggleView(id);  // ids that are no view toggle are ignored there
      return;
  }
}

// The zoom items act as a group in which just the item of the view's current step is checked.
void MainWindow::CheckZoomItems() {
  for (int step = 0; step < kZoomStepCount; ++step)
    if (QAction* item = menu_->item(CMD_ZOOM_STEP_FIRST + step)) item->setChecked(step == view_->zoom());
}

void MainWindow::ToggleView(int id) {
  const ViewItem* item = shared_.registry.FindView(id);
  if (!item) return;
  bool& setting = item->setting(shared_.view.settings);
  setting = !setting;
  menu_->Modify(id, false, setting);
  RedrawAll();
}

bool MainWindow::AfterLoad(int result, const RecentEntry& opened) {
  if (result == 0 && shared_.document.refused()) {
    // Refused before any of it was read: the open room, its history and its file stay.
    shared_.currentFileName = shared_.document.path();
    ClearLoadText();
    return false;
  }
  if (result == 0) {
    saveTarget_ = SaveTarget::None;
    OnLoadFailed();
    StampsRoomChanged();
    ClearLoadText();
    return false;
  }
  saveTarget_ = opened.kind == RecentEntry::Kind::Rom ? SaveTarget::Rom : SaveTarget::MapDefinition;
  OnRoomLoaded();
  StampsRoomChanged();
  ClearLoadText();
  AddRecentEntry(opened);
  recent_->Refresh();
  return true;
}

void MainWindow::ClearLoadText() {
  const bool usage = shared_.view.tileUsage.show && shared_.room.RoomLoaded;
  status_->SetStatus(1, usage ? TileUsageText() : "");
}

void MainWindow::OpenFromRom() {
  const std::string start = DialogStart(FileKind::Rom);
  shared_.currentFileName.clear();
  std::optional<std::string> path = chooser_->OpenFile(this, FileKind::Rom, start);
  if (!path) return;
  AskRoomAndOpenRom(*path);
}

void MainWindow::AskRoomAndOpenRom(const std::string& romPath) {
  // The dialog edits a copy: the open room keeps its number if the user then keeps the room.
  uint32_t roomNumber = shared_.room.source.roomNumber;
  uint32_t typed = roomNumber;
  if (chooser_->AskRoomNumber(this, roomNumber, &typed) != 1) {
    shared_.currentFileName.clear();
    return;
  }
  OpenRom(romPath, roomNumber);
  // The dialog brings a number past the last room into range; say so once the room is open.
  if (typed != roomNumber && shared_.room.RoomLoaded && shared_.room.source.roomNumber == roomNumber)
    status_->SetStatus(1, Format("Room %X is past the last room: room %X opened.", typed, roomNumber));
}

void MainWindow::OpenFromRecent(const RecentEntry& entry) {
  // A ROM entry carries its room number, so unlike the File menu this opens the room without
  // asking for one.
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

// Decides by the extension in lower case, so "GAME.SMC" is taken as a ROM image. True means that
// the file type was recognised, not that a room was opened: the user may still cancel, or the load
// may fail.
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
  // A drag that is not accepted gets no drop, so files of other types are refused while they are
  // still being dragged.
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
  if (stampTool_) stampTool_->EndStroke();
}

bool MainWindow::OpenRom(const std::string& romPath, uint32_t roomNumber) {
  EndMouseEditing();
  if (!ConfirmDiscard()) return false;
  BeforeRoomChange();
  shared_.currentFileName = romPath;
  if (AfterLoad(shared_.document.OpenFromRom(shared_.view, romPath, roomNumber, reporter(), *status_),
                {RecentEntry::Kind::Rom, QFile::decodeName(romPath.c_str()), roomNumber}))
    RoomOpenedFromRom(romPath, roomNumber);
  else
    LeftHistoryEntry();
  return true;
}

void MainWindow::OpenFromMap() {
  shared_.currentFileName.clear();
  // Where map definitions were last saved or opened (the dialog's own folder).
  std::optional<std::string> path = chooser_->OpenFile(this, FileKind::MapDefinition);
  if (!path) return;
  OpenMap(*path);
}

bool MainWindow::OpenMap(const std::string& definitionPath) {
  EndMouseEditing();
  if (!ConfirmDiscard()) return false;
  BeforeRoomChange();
  shared_.currentFileName = definitionPath;
  AfterLoad(shared_.document.OpenFromMap(shared_.view, shared_.mapDefinition, definitionPath, reporter(), *status_),
            {RecentEntry::Kind::MapDefinition, QFile::decodeName(definitionPath.c_str()), 0});
  LeftHistoryEntry();  // Back now returns to the last room of a ROM
  return true;
}

namespace {
std::string ImageKeyOf(const std::string& romPath) {
  return QFile::encodeName(ImageKey(QFile::decodeName(romPath.c_str()))).toStdString();
}
}  // namespace

const SaveOptions* MainWindow::imageOptions(const std::string& romPath) const {
  const auto it = imageOptions_.find(ImageKeyOf(romPath));
  return it == imageOptions_.end() ? nullptr : &it->second;
}

std::string MainWindow::DialogStart(FileKind kind) const {
  const std::string& current = shared_.document.path();
  if (!shared_.room.RoomLoaded || current.empty()) return {};
  if ((kind == FileKind::Rom && saveTarget_ == SaveTarget::Rom) ||
      (kind == FileKind::MapDefinition && saveTarget_ == SaveTarget::MapDefinition))
    return current;
  if (kind == FileKind::Bitmap) {
    // The current file's name as a picture, where pictures were last exported (else beside it).
    const QFileInfo file(QFile::decodeName(current.c_str()));
    QString folder = LastFolder(DialogName(FileKind::Bitmap, true));
    if (folder.isEmpty()) folder = file.absolutePath();
    return QFile::encodeName(QDir(folder).filePath(file.completeBaseName() + ".bmp")).toStdString();
  }
  return {};
}

bool MainWindow::Save() {
  if (!shared_.room.RoomLoaded) return false;
  const std::string& path = shared_.document.path();
  switch (saveTarget_) {
    case SaveTarget::Rom: return SaveIntoImage(path, false);
    case SaveTarget::MapDefinition:
      // Under the names of the definition the room came from, without asking.
      if (shared_.mapDefinition.path == path) {
        shared_.currentFileName = path;
        return shared_.document.SaveToMap(shared_.mapDefinition, {}, reporter()) == 1;
      }
      shared_.document.SetMapFileNameNeeded(true);  // names of another definition: ask, never write those
      return SaveToMap();
    case SaveTarget::None: break;
  }
  return SaveToRom();
}

bool MainWindow::SaveToRom() {
  if (!shared_.room.RoomLoaded) return false;
  const std::string start = DialogStart(FileKind::Rom);
  shared_.currentFileName.clear();
  std::optional<std::string> path = chooser_->SaveFile(this, FileKind::Rom, start);
  if (!path) return false;
  return SaveIntoImage(*path, true);
}

bool MainWindow::SaveIntoImage(const std::string& romPath, bool ask) {
  const std::string key = ImageKeyOf(romPath);
  const QString settingsKey = QFile::decodeName(romPath.c_str());
  auto known = imageOptions_.find(key);
  if (ask || known == imageOptions_.end()) {
    // The image's own options of this run; for an image new to the run the check boxes last
    // confirmed and the addresses last used with this image (the defaults for a new one).
    SaveOptions options = known != imageOptions_.end() ? known->second : shared_.saveOptions;
    if (known == imageOptions_.end()) {
      const SaveOptions defaults;
      const std::optional<ImageAddresses> kept = SavedImageAddresses(settingsKey);
      options.insertAddress = kept ? kept->insert : defaults.insertAddress;
      options.continueAddress = kept ? kept->continued : defaults.continueAddress;
    }
    // A structure with changes starts checked, whatever the last save left out.
    CheckUnsavedStructures(options, shared_.document.unsavedParts());
    if (chooser_->AskSaveOptions(this, options) != 1) {
      shared_.currentFileName.clear();
      return false;
    }
    known = imageOptions_.insert_or_assign(key, options).first;
    SetSavedImageAddresses(settingsKey, {options.insertAddress, options.continueAddress});
  }
  SaveOptions& options = known->second;
  options.keepBackups = KeepBackups();
  shared_.currentFileName = romPath;
  const bool saved = shared_.document.SaveToRom(options, romPath, reporter(), *status_) == SaveResult::Saved;
  // The next image starts with these check boxes; the addresses the save moved on are this
  // image's.
  shared_.saveOptions = options;
  if (saved) {
    SetSavedImageAddresses(settingsKey, {options.insertAddress, options.continueAddress});
    saveTarget_ = SaveTarget::Rom;
    ImageSaved();
  }
  return saved;
}

bool MainWindow::SaveToMap() {
  if (!shared_.room.RoomLoaded) return false;
  std::string definitionPath;  // empty: the names already known
  if (shared_.room.MapFileNameNeeded) {
    const std::string start = DialogStart(FileKind::MapDefinition);
    shared_.currentFileName.clear();
    std::optional<std::string> path = chooser_->SaveFile(this, FileKind::MapDefinition, start);
    if (!path) return false;
    shared_.currentFileName = definitionPath = *path;
  }
  const bool saved = shared_.document.SaveToMap(shared_.mapDefinition, definitionPath, reporter()) == 1;
  if (saved) saveTarget_ = SaveTarget::MapDefinition;
  if (saved && !definitionPath.empty()) {
    AddRecentEntry({RecentEntry::Kind::MapDefinition, QFile::decodeName(definitionPath.c_str()), 0});
    recent_->Refresh();
  }
  return saved;
}

// Returns true when the room may be closed. A chosen save passes on its own result, so a cancelled
// file dialog or a failed save keeps the room open, just as Cancel does.
bool MainWindow::ConfirmDiscard() {
  const RoomDocument& doc = shared_.document;
  if (!shared_.room.RoomLoaded || !doc.modified()) return true;
  const std::string text = Format("Room 0x%02X has changes that are not saved.\nSave them before the room is closed?",
                                  static_cast<unsigned>(shared_.room.source.roomNumber));
  switch (chooser_->AskUnsavedChanges(this, text)) {
    case UnsavedAnswer::SaveToRom: return SaveToRom();
    case UnsavedAnswer::SaveToMap: return SaveToMap();
    case UnsavedAnswer::Discard: return true;
    case UnsavedAnswer::Cancel: return false;
  }
  return false;
}

void MainWindow::UndoOrRedo(bool undo) {
  if (!shared_.room.RoomLoaded) return;
  EndMouseEditing();  // a drag in progress is a step of its own, ended here
  // Nothing is redrawn here: the document's listener receives the change and DocumentChanged
  // updates the display.
  if (undo)
    shared_.document.Undo();
  else
    shared_.document.Redo();
}

// Room 5 of "game.smc" with unsaved changes gives "Varnel RPG Map Editor - game.smc, room 0x05 *".
// The room has at least two digits, so 0x1BF appears in full.
QString MainWindow::TitleText() const {
  QString title = "Varnel RPG Map Editor";
  if (!shared_.room.RoomLoaded) return title;
  const RoomDocument& doc = shared_.document;
  title += " - " + QFileInfo(QFile::decodeName(doc.path().c_str())).fileName() +
           QString::fromStdString(Format(", room 0x%02X", static_cast<unsigned>(shared_.room.source.roomNumber)));
  if (doc.modified()) title += " *";
  return title;
}

void MainWindow::UpdateUndoItems() {
  const RoomDocument& doc = shared_.document;
  const bool loaded = shared_.room.RoomLoaded;
  // An empty name means that there is no step to take, which grays the item and leaves its plain
  // text. A step named "Move" would show as "&Undo Move".
  const std::string undo = doc.UndoName(), redo = doc.RedoName();
  menu_->SetItem(CMD_UNDO, QString::fromStdString(undo.empty() ? "&Undo" : "&Undo " + undo), !loaded || undo.empty());
  menu_->SetItem(CMD_REDO, QString::fromStdString(redo.empty() ? "&Redo" : "&Redo " + redo), !loaded || redo.empty());
}

void MainWindow::DocumentChanged(const DocumentChange& change) {
  setWindowTitle(TitleText());
  UpdateUndoItems();
  using Kind = DocumentChange::Kind;
  if (change.ChangesContent()) RedrawChanged(change);
  // An undone or redone step may change how often the picked tiles are used.
  if ((change.kind == Kind::Undo || change.kind == Kind::Redo) && shared_.view.tileUsage.show)
    status_->SetStatus(1, TileUsageText());
}

void MainWindow::RedrawChanged(const DocumentChange& change) {
  TileEditorsDocumentChanged(editors_, change);
  RedrawMapForChange(*this, change);
}

void MainWindow::ExportAsBitmap() {
  if (!shared_.room.RoomLoaded) return;
  const std::string start = DialogStart(FileKind::Bitmap);
  shared_.currentFileName.clear();
  std::optional<std::string> path = chooser_->SaveFile(this, FileKind::Bitmap, start);
  if (!path) return;
  shared_.currentFileName = *path;
  // The file's extension picks the format, as for `varnel export`: PNG for *.png, else the BMP.
  if (IsPngName(*path))
    ExportPng(shared_.room, shared_.view.settings, *path, reporter(), *status_);
  else
    ExportBitmap(shared_.room, shared_.view.settings, *path, reporter(), *status_);
}

void MainWindow::OnRoomLoaded() {
  for (int id : EditorMenu::RoomItems(shared_.registry)) menu_->Modify(id, false);
  for (const EditorSlot& slot : slots_)
    if (!slot.shown) menu_->Modify(slot.commandId, false, false);
  RedrawAll();
  // The editors keep their selections and copies: an F1 now writes them into this room.
  if (slots_[0].shown && slots_[0].window) {
    slots_[0].window->update();  // clear what the 8x8 editor showed of the last room
    slots_[0].window->PostCommand(CMD_REDRAW);
  }
  for (int i : {1, 2})
    if (slots_[i].window) slots_[i].window->PostCommand(CMD_REDRAW);
}

void MainWindow::OnLoadFailed() {
  EndMouseEditing();
  if (shared_.room.RoomLoaded) shared_.document.Close();  // the document has released it already
  view_->ClearWindowArea();
  status_->SetStatus(0, "Failed...");
  // 16x16, 8x8, background: each clears its flag as it closes.
  for (int i : {1, 0, 2})
    if (slots_[i].window) slots_[i].window->close();
  for (int id : EditorMenu::RoomItems(shared_.registry)) menu_->Modify(id, true);
  for (const EditorSlot& slot : slots_) menu_->Modify(slot.commandId, true);
}

void MainWindow::ToggleEditor(int commandId) {
  EditorSlot* slot = SlotOf(commandId);
  if (!slot || !slot->window) return;
  if (slot->shown) {
    slot->window->close();  // the editor hides itself; our filter clears the flag
    // Cleared here as well, so the flag does not depend on the filter having seen a close or hide
    // event.
    slot->shown = false;
    CheckEditorMenuItems();
    return;
  }
  // The flag comes first because ShowOpenEditors shows just the windows whose flag is set.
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
  // A spontaneous hide comes from the window system, as when a window is minimised, and leaves the
  // editor counted as shown.
  if (closing) {
    if (EditorSlot* slot = SlotOf(watched)) {
      // At the close event the window is still visible, so its place is saved then. The hide event
      // that follows finds it invisible and the flag already cleared, and so does nothing more.
      if (slot->window->isVisible()) SaveWindowGeometry(slot->window);
      if (slot->shown) {
        slot->shown = false;
        CheckEditorMenuItems();
      }
    }
  }
  // Passing the event on lets the editor still handle its own closing.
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
  if (key == Qt::Key_Escape && HandleStampCommand(CMD_DROP_STAMP)) return;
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
  if (key == Qt::Key_U && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    PostCommand(CMD_VIEW_TILE_USAGE);  // a key no other command uses
    return;
  }
  // The keys of the View items are those their menu texts name.
  for (const ViewItem* item : shared_.registry.ViewMenu())
    if (EditorMenu::KeyOf(item->menuText) == key) {
      PostCommand(item->command);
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

// The object name is the settings key, so a window given another name no longer finds its saved
// place.
void MainWindow::SaveWindowGeometry(QWidget* window) { SetWindowGeometry(window->objectName(), window->saveGeometry()); }

void MainWindow::closeEvent(QCloseEvent* event) {
  EndMouseEditing();
  if (!ConfirmDiscard()) {
    event->ignore();
    return;
  }
  SaveWindowGeometry(this);
  SaveDockPlaces();
  for (EditorSlot& slot : slots_)
    if (slot.window) {
      if (slot.window->isVisible()) SaveWindowGeometry(slot.window);
      slot.window->removeEventFilter(this);
      slot.window->hide();
    }
  shared_.document.Close();
  view_->ReleasePicture();
  event->accept();
}

}  // namespace varnel::ui
