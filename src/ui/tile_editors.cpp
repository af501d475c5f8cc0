/*
 * Creates the three tile editor windows around one shared hub, runs the palette dialog as an edit
 * of the room document, and turns document changes into redraw commands. The main window owns both
 * hub and windows, and since the windows refer to the hub, its place among the children matters.
 */
#include "ui/tile_editors.h"

#include "editing/map_commands.h"
#include "editing/step_names.h"
#include "ui/palette_dialog.h"
#include "ui/tile_editor_window.h"

namespace varnel::ui {

TileEditorWindows CreateTileEditorWindows(CommandWindow* main, MapViewHooks& hooks) {
  auto* hub = new TileEditorHub(main, hooks);
  TileEditorWindows windows;
  // Indexed below by the TileEditor value, so these entries must stand in the order of the enum's
  // values.
  CommandWindow** out[3] = {&windows.editor8x8, &windows.editor16x16, &windows.editorBack};
  for (TileEditor kind : {TileEditor::k8x8, TileEditor::k16x16, TileEditor::kBack}) {
    auto* window = new TileEditorWindow(kind, *hub, main);
    window->hide();
    hub->SetWindow(kind, window);
    *out[static_cast<size_t>(kind)] = window;
  }
  // Children are deleted in order: the hub goes after the windows that refer to it.
  hub->setParent(nullptr);
  // Detaching and attaching again moves the hub to the end of main's child list; it had to be
  // created first because the window constructors take it.
  hub->setParent(main);
  return windows;
}

int RunPaletteDialog(QWidget* owner, MapViewHooks& hooks) {
  // OK is one step, committed once the dialog has closed; every window redraws from it.
  return EditWithDialog(hooks.shared().document, kStepPalette, [owner, &hooks](RoomData& room) {
    PaletteDialog dialog(owner, room);
    dialog.SetFiles(&hooks.chooser(), &hooks.reporter());
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
  });
}

void TileEditorsDocumentChanged(const TileEditorWindows& windows, const DocumentChange& change) {
  if (!change.ChangesContent()) return;
  const PartSet colours{DocumentPart::Gfx, DocumentPart::Palette, DocumentPart::DefaultRow};
  const struct {
    CommandWindow* window;
    PartSet shows;
  } editors[] = {{windows.editor8x8, colours},
                 {windows.editor16x16, colours | PartSet{DocumentPart::Map16}},
                 {windows.editorBack, colours | PartSet{DocumentPart::Background}}};
  // A change of Map16 alone meets only the 16x16 editor's set; a change of Palette meets all
  // three.
  for (const auto& e : editors)
    if (e.window && change.parts.Any(e.shows)) e.window->PostCommand(CMD_REDRAW);
}

// The cast gives null for a null pointer or another kind of window, and the call then does
// nothing.
void Tile16x16SelectionChanged(CommandWindow* editor16x16) {
  if (auto* editor = dynamic_cast<TileEditorWindow*>(editor16x16)) editor->Sync16x16Selection();
}

}  // namespace varnel::ui
