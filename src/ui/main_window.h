#pragma once
// The main editor window "Varnel RPG Map Editor": menu bar, map view, two-part status bar, the
// three tile editor windows it owns, and the commands of its menus and keys.

#include <QPointer>
#include <functional>
#include <optional>
#include <map>
#include <memory>

#include "ui/chooser.h"
#include "ui/editor_menu.h"
#include "ui/editor_shared.h"
#include "ui/map_view.h"
#include "ui/message_box_reporter.h"
#include "ui/recent_menu.h"
#include "ui/save_feedback.h"
#include "ui/status_line.h"
#include "ui/tile_editors.h"
#include "ui/world_state.h"
#include "ui/world_window.h"
#include "world/room_history.h"

class QAction;
class QDockWidget;
class QMainWindow;

namespace varnel::ui {

class MapMouse;
class StampTool;
class StampsPanel;
class TileSearchPanel;
class RoomBrowser;
class TilePalette;

class MainWindow final : public CommandWindow, public MapViewHooks {
 public:
  // The window's menus, keys, overlays, mouse editing and dialogs follow `registry`.
  explicit MainWindow(Registry registry = StandardRegistry());
  ~MainWindow() override;

  void HandleCommand(int id) override;

  // MapViewHooks
  EditorShared& shared() override { return shared_; }
  RenderContext& renderContext() override { return view_->context(); }
  bool hasPicture() const override { return view_->hasPicture(); }
  void PresentRect(const Rect& viewRect) override { view_->PresentRect(viewRect); }
  void RedrawAll() override;
  void SetPointerShape(Qt::CursorShape shape) override { view_->setCursor(shape); }
  void CaptureMouse(bool on) override { view_->SetCapture(on); }
  StatusSink& status() override { return *status_; }
  // Every file operation's reporter: the boxes, with successes as the preferences say.
  Reporter& reporter() override { return feedback_ ? static_cast<Reporter&>(*feedback_) : boxes(); }
  QWidget* owner() override { return this; }
  CommandWindow* editor8x8() override { return editors_.editor8x8; }
  CommandWindow* editor16x16() override { return editors_.editor16x16; }
  CommandWindow* editorBack() override { return editors_.editorBack; }

  // Opens a room of a ROM as "&Open from ROM..." does once both dialogs are answered, and a map
  // definition file as "Open from &Map..." does once its dialog is answered. Both ask first when
  // the open room has unsaved changes; false when the user kept the room (nothing was opened).
  bool OpenRom(const std::string& romPath, uint32_t roomNumber);
  bool OpenMap(const std::string& definitionPath);
  // "Varnel RPG Map Editor - FILE, room 0xNN", with " *" while the room has unsaved changes.
  QString TitleText() const;
  // A file dropped on the window or given by the desktop: a ROM image (*.smc, *.sfc) asks for
  // the room as "&Open from ROM..." does, a map definition (*.vnm) opens at once. False for
  // any other name (nothing happens).
  bool OpenDroppedFile(const QString& path);
  void OnRoomLoaded();
  void OnLoadFailed();
  // Shows every editor whose flag is set, then CheckEditorMenuItems.
  void ShowOpenEditors();
  // Check marks of the three Tile Editors items from the editor flags (and enables them).
  void CheckEditorMenuItems();

  // Where File > "&Save" writes: the file the room was opened from or last saved to.
  enum class SaveTarget { None, Rom, MapDefinition };
  SaveTarget saveTarget() const { return saveTarget_; }
  // The insertion options "&Save" uses for an image, once they were confirmed in this run (by
  // the image's real path); null before.
  const SaveOptions* imageOptions(const std::string& romPath) const;

  // Replaceable for tests: null restores the message boxes and the real dialogs.
  void SetReporter(Reporter* reporter) { reporter_ = reporter; }
  void SetChooser(EditorChooser* chooser) { chooser_ = chooser ? chooser : &defaultChooser_; }
  EditorChooser& chooser() override { return *chooser_; }

  QAction* menuItem(int id) const { return menu_->item(id); }
  StatusLine* statusLine() const { return status_; }
  TilePalette* tilePalette() const { return palette_; }
  QDockWidget* tilePaletteDock() const { return paletteDock_; }
  MapView* mapView() const { return view_; }
  RecentMenu* recentMenu() const { return recent_.get(); }
  // The flag of an editor, by its command id (CMD_EDITOR_8X8, CMD_EDITOR_16X16, CMD_EDITOR_BACK).
  bool editorShown(int commandId) const;

  // ---- the selection, stamps, flood fill and Find in All Rooms (main_window_stamps.cpp) ----
  StampTool* stampTool() const { return stampTool_.get(); }
  StampsPanel* stampsPanel() const { return stamps_; }
  QDockWidget* stampsDock() const { return stampsDock_; }
  // Asks for the name of a stamp to save (nullopt: cancelled); null restores the real dialog.
  void SetStampNameAsker(std::function<std::optional<QString>()> ask);
  // View > Find in All Rooms: the rooms of the image with the open room's Map_16 number that use
  // the picked 16x16 tile, from the world scan's counts (the open room as it is now).
  void FindInAllRooms();
  // Opens a room the search found (through the unsaved-changes question) with the tile picked
  // and its first use in the middle of the view.
  void OpenFoundRoom(uint32_t room, int tile);
  TileSearchPanel* tileSearchPanel() const { return searchPanel_; }
  QDockWidget* tileSearchDock() const { return searchDock_; }
  // The world of the image (main_window_world.cpp): the "Rooms" panel, exit following, Back and
  // Forward, the world window (null until View > World... opened it).
  WorldState& worldState() const { return *world_; }
  RoomBrowser* roomBrowser() const { return browser_; }
  QDockWidget* roomsDock() const { return roomsDock_; }
  WorldWindow* worldWindow() const { return worldWindow_; }
  const RoomHistory& history() const { return history_; }
  // Follows exit `index` of the open room (Ctrl+click, the exit dialog's "Go to Room"): opens its
  // room, through the unsaved-changes question, with the view on its entrance's screen start
  // and the character starts shown. A broken exit says why in the status bar and opens nothing.
  void FollowExit(int index);
  // Opens a room of the world's image as the browser and the world window do (through the
  // unsaved-changes question); with an entrance, the view goes to its screen start. True when
  // the room is open.
  bool GoToRoom(uint32_t room, int entrance = -1);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct EditorSlot {
    CommandWindow* window;
    bool shown;
    int commandId;
  };
  EditorSlot* SlotOf(int commandId);
  EditorSlot* SlotOf(QObject* window);
  void ToggleEditor(int commandId);
  void ToggleView(int id);
  // The check mark of the zoom step shown.
  void CheckZoomItems();
  // The tile palette's pick: the 16x16 selection, as a left click on the map makes it.
  void PickFromPalette(int tile);
  // After a pick: the usage tint follows the selection.
  void TileSelectionChanged();
  // Takes the tiles whose use is shown from the selections (the 8x8 editor's only while it is
  // open); with `report`, the counts go to the status bar. True when the tint must be redrawn.
  bool UpdateTileUsage(bool report);
  std::string TileUsageText() const;
  void ToggleTileUsage();
  void OpenFromRom();
  void OpenFromMap();
  // True when the room was saved (the user did not cancel and nothing failed).
  bool Save();
  bool SaveToRom();
  // Inserts the room into the image with its options: asked for with "Insertion to ROM
  // options" when `ask` or when none were confirmed for the image in this run.
  bool SaveIntoImage(const std::string& romPath, bool ask);
  bool SaveToMap();
  // The file or folder a file dialog starts on: the current file for a dialog of its kind.
  std::string DialogStart(FileKind kind) const;
  Reporter& boxes() { return reporter_ ? *reporter_ : defaultReporter_; }
  // Part 1 after a load attempt: the load's text goes; the usage count shows where it is on.
  void ClearLoadText();
  // Before the open room goes (another room, close, exit): true when it may go, after saving it
  // if the user asked for that; false when the user chose Cancel or the save did not happen.
  bool ConfirmDiscard();
  void DocumentChanged(const DocumentChange& change);
  // Re-renders what shows the parts a step changed.
  void RedrawChanged(const DocumentChange& change);
  void UpdateUndoItems();
  void UndoOrRedo(bool undo);
  void ExportAsBitmap();
  void OpenFromRecent(const RecentEntry& entry);
  // Asks for the room as "&Open from ROM..." does, then opens it.
  void AskRoomAndOpenRom(const std::string& romPath);
  // OnRoomLoaded or OnLoadFailed; a loaded room joins File > Open Recent. True when loaded.
  bool AfterLoad(int result, const RecentEntry& opened);
  // Window geometry of the main window and the three editors, kept in the settings.
  void RestoreWindowGeometry();
  void SaveWindowGeometry(QWidget* window);
  // Ends a drag and the mouse capture before the room they work on is released.
  void EndMouseEditing();
  // The world (main_window_world.cpp).
  void SetUpWorld();
  bool WorldCommand(int id);  // CMD_VIEW_ROOMS, CMD_VIEW_WORLD, CMD_GO_BACK, CMD_GO_FORWARD
  void BeforeRoomChange();    // keeps the view of the room being left, for Back
  void RoomOpenedFromRom(const std::string& romPath, uint32_t room);
  void ImageSaved();
  bool FollowExitAt(ViewPoint at);
  void GoInHistory(int delta);
  // The open room is the history's current entry (a map definition opened since is not, even of
  // the same room; a room saved to a map definition still is).
  bool OnHistoryEntry() const;
  // Another document than a room of the history is open now (a map definition, a failed load).
  void LeftHistoryEntry();
  // The history step Back (-1) or Forward (+1) takes from the open room.
  int HistoryStep(int delta) const;
  void UpdateHistoryItems();
  void SaveDockPlaces();

  void CreateStampTools();
  // The Edit menu's selection and stamp commands; false for any other id.
  bool HandleStampCommand(int id);
  // A room was opened or released.
  void StampsRoomChanged();
  void ToggleStampsPanel();

  EditorShared shared_;
  MessageBoxReporter defaultReporter_;
  Reporter* reporter_ = nullptr;
  DialogChooser defaultChooser_;
  EditorChooser* chooser_ = &defaultChooser_;
  std::unique_ptr<EditorMenu> menu_;
  std::unique_ptr<RecentMenu> recent_;
  StatusLine* status_ = nullptr;
  MapView* view_ = nullptr;
  QMainWindow* panels_ = nullptr;  // the map area and the dockable tool panels
  TilePalette* palette_ = nullptr;
  QDockWidget* paletteDock_ = nullptr;
  std::unique_ptr<MapMouse> mouse_;
  std::unique_ptr<SaveFeedback> feedback_;
  SaveTarget saveTarget_ = SaveTarget::None;
  std::map<std::string, SaveOptions> imageOptions_;  // by the image's real path, for this run
  TileEditorWindows editors_;
  EditorSlot slots_[3];
  int documentListener_ = 0;
  std::unique_ptr<StampTool> stampTool_;
  StampsPanel* stamps_ = nullptr;
  QDockWidget* stampsDock_ = nullptr;
  std::function<std::optional<QString>()> askStampName_;
  TileSearchPanel* searchPanel_ = nullptr;
  QDockWidget* searchDock_ = nullptr;
  // The world.
  std::unique_ptr<WorldState> world_;
  RoomBrowser* browser_ = nullptr;
  QDockWidget* roomsDock_ = nullptr;
  QPointer<WorldWindow> worldWindow_;
  RoomHistory history_;
  bool steppingInHistory_ = false;
  bool onHistoryEntry_ = false;
};

}  // namespace varnel::ui
