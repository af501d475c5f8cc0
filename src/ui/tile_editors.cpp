#include "ui/tile_editors.h"

#include "ui/palette_dialog.h"
#include "ui/tile_editor_window.h"

namespace varnel::ui {

TileEditorWindows CreateTileEditorWindows(CommandWindow* main, MapViewHooks& hooks) {
  auto* hub = new TileEditorHub(main, hooks);
  TileEditorWindows windows;
  CommandWindow** out[3] = {&windows.editor8x8, &windows.editor16x16, &windows.editorBack};
  for (TileEditor kind : {TileEditor::k8x8, TileEditor::k16x16, TileEditor::kBack}) {
    auto* window = new TileEditorWindow(kind, *hub, main);
    window->hide();
    hub->SetWindow(kind, window);
    *out[static_cast<size_t>(kind)] = window;
  }
  // Children are deleted in order: the hub goes after the windows that refer to it.
  hub->setParent(nullptr);
  hub->setParent(main);
  return windows;
}

int RunPaletteDialog(QWidget* owner, MapViewHooks& hooks) {
  PaletteDialog dialog(owner, hooks.shared().room);
  if (dialog.exec() != QDialog::Accepted) return 2;
  // The tile editors are the owner's for its whole life; their hub posts the four redraws.
  if (owner)
    for (QObject* child : owner->children())
      if (auto* editor = dynamic_cast<TileEditorWindow*>(child)) {
        PostPaletteRedraws(editor->hub());
        break;
      }
  return 1;
}

void TileEditorsRoomChanged(const TileEditorWindows& windows) {
  if (auto* editor = dynamic_cast<TileEditorWindow*>(windows.editor8x8)) {
    TileEditorContext ctx = editor->hub().context();
    TakeSelectionsFromRoom(ctx);
  }
}

void Tile16x16SelectionChanged(CommandWindow* editor16x16) {
  if (auto* editor = dynamic_cast<TileEditorWindow*>(editor16x16)) editor->Sync16x16Selection();
}

}  // namespace varnel::ui
