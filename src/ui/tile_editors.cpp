#include "ui/tile_editors.h"

namespace varnel::ui {

namespace {
class PlaceholderEditor : public CommandWindow {
 public:
  using CommandWindow::CommandWindow;
  void HandleCommand(int) override {}
};

CommandWindow* Make(CommandWindow* main, const char* title, const char* name, int w, int h) {
  auto* win = new PlaceholderEditor(main, Qt::Tool);
  win->setWindowTitle(title);
  win->setObjectName(name);
  win->resize(w, h);
  return win;
}
}  // namespace

TileEditorWindows CreateTileEditorWindows(CommandWindow* main, MapViewHooks&) {
  return {Make(main, "8x8 Tile Editor", "Window8x8", 265, 458),
          Make(main, "16x16 Virtual Tile Editor", "Window16x16", 265, 375),
          Make(main, "Tiled Background Editor", "WindowBack", 265, 375)};
}

int RunPaletteDialog(QWidget*, MapViewHooks&) { return 2; }

}  // namespace varnel::ui
