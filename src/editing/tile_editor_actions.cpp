/*
 * Turns the keys, mouse events and button clicks of three tile editors into changes of selections,
 * edit buffers and room data. EditorKeyDown and EditorMouseEvent pass an event to the handler of
 * its editor, which tests the point against fixed regions. A left click in a set view copies an
 * element into a selection, the edit area and previews work on that copy, and F1 or a right click
 * in the set view stores it in the room within a DocumentEdit. The paging and selection functions
 * update their state first and draw only if the view has a back buffer.
 */
#include "editing/tile_editor_actions.h"

#include "editing/select16x16.h"
#include "editing/step_names.h"
#include "editing/tile_sets.h"
#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

namespace {

// Indexed by the numeric value of TileEditor, so the order must follow that enum. Each text takes
// exactly one unsigned argument, the set number.
constexpr const char* kSetNames[3] = {"Viewing 8x8 Tile Set 0x%X.", "Viewing 16x16 Tile Set 0x%X.",
                                      "Viewing Background Tile Set 0x%X."};

int& SetOf(TileEditorContext& ctx, TileEditor editor) { return ctx.state.set[static_cast<size_t>(editor)]; }
TileEditorView& ViewOf(TileEditorContext& ctx, TileEditor editor) { return ctx.host.view(editor); }
bool HasBuffer(TileEditorView& view) { return view.backBuffer().pixels != nullptr; }
void Post(TileEditorView& view, const std::string& text) { view.status().PostStatus(0, text); }
void Set(TileEditorView& view, const std::string& text) { view.status().SetStatus(0, text); }

// Expects a back buffer, which PageSet checks beforehand. The set name replaces "Rendering..."
// only once the picture has been presented.
void ShowSet(TileEditorContext& ctx, TileEditor editor) {
  TileEditorView& view = ViewOf(ctx, editor);
  Set(view, "Rendering...");
  RenderEditorSet(ctx, editor);
  view.PresentSetView();
  Set(view, Format(kSetNames[static_cast<size_t>(editor)], static_cast<unsigned>(SetOf(ctx, editor))));
}

// Moves one set down or up and stops at both ends without wrapping: in the 8x8 editor at set 3, a
// step of 1 only reports "Already at End (0x3)." Since set is a reference into the editor state,
// the new number is in place before ShowSet reads it again.
void PageSet(TileEditorContext& ctx, TileEditor editor, int step) {
  int& set = SetOf(ctx, editor);
  TileEditorView& view = ViewOf(ctx, editor);
  if (step < 0 && set <= 0) {
    Set(view, Format("Already at Start (0x%X).", static_cast<unsigned>(set)));
    return;
  }
  if (step > 0 && set >= LastSet(editor)) {
    Set(view, Format("Already at End (0x%X).", static_cast<unsigned>(set)));
    return;
  }
  set += step;
  // Without a picture there is nothing to show; the next paint renders the new set.
  if (HasBuffer(view)) ShowSet(ctx, editor);
}

// ---- 8x8 editor ----

void PaintEditPixel(TileEditorContext& ctx, EditorPoint at) {
  // The point must lie inside kEditAreaRect, or the index leaves the 64 pixels. Point (100, 300)
  // gives column 36 / 16 = 2 and row 39 / 16 = 2, hence pixel 2 * 8 + 2 = 18. Only the edit buffer
  // changes; the room receives it with F1 or a paste.
  const EditorSquare pixel = EditorSquareAt(kEditAreaRect, kEditSquare, at);
  const auto at8x8 = static_cast<size_t>(pixel.row * 8 + pixel.column);
  ctx.state.tile8x8.pixels[at8x8] = static_cast<uint8_t>(ctx.state.colour & 15);
  ViewOf(ctx, TileEditor::k8x8).DrawExtras();
}

// The regions do not overlap, so the first one that contains the point decides what the event
// means. In the set view, what is left after Move and LeftDown is the right button, which pastes
// the edit buffer over the tile under the pointer and leaves the selected tile number as it was.
void Mouse8x8(TileEditorContext& ctx, EditorMouse action, EditorPoint at) {
  TileEditorView& view = ViewOf(ctx, TileEditor::k8x8);
  Tile8x8Selection& sel = ctx.state.tile8x8;
  int selectedTile = ctx.room().selection.selected8x8;
  if (RectContains(kSetViewRect, at)) {
    int t = SetViewTile(SetOf(ctx, TileEditor::k8x8), at);
    if (action == EditorMouse::Move) {
      Post(view, SetViewHoverText(TileEditor::k8x8, SetOf(ctx, TileEditor::k8x8), at));
    } else if (action == EditorMouse::LeftDown) {
      Select8x8Tile(ctx, t);
    } else if (sel.selected && ctx.room().RoomLoaded) {
      DocumentEdit edit(&ctx.document, kStepPaste8x8);
      Store8x8Selection(ctx.document.edited(), sel, t);
      RenderTarget buffer = view.backBuffer();
      Rect cell = SetViewCellRect(at, 16);
      // Draws from the room's pixels, not from the edit buffer, so the store has to come first.
      RenderCell8x8(ctx.room(), t, buffer, cell.left, cell.top);
      view.PresentCell(cell);
      Post(view, Format("Pasted selected tile over tile 0x%X.", static_cast<unsigned>(t)));
    }
    return;
  }
  if (RectContains(kEditAreaRect, at)) {
    if (action == EditorMouse::Move) {
      Post(view, sel.selected ? Format("Tile 0x%X selected for editing.", static_cast<unsigned>(selectedTile))
                              : std::string("No Tile Selected for editing."));
      // While a stroke runs, each move paints the one square under the pointer; squares skipped
      // between two events are not filled in.
      if (ctx.state.drawing && sel.selected) PaintEditPixel(ctx, at);
    } else if (action == EditorMouse::LeftDown && sel.selected) {
      PaintEditPixel(ctx, at);
      ctx.host.ConfinePointer(kEditAreaRect);
      // Set after ConfinePointer, so a capture-ended call arriving during it cannot leave the new
      // stroke switched off.
      ctx.state.drawing = true;
    }
    return;
  }
  if (RectContains(kColourStripRect, at) && sel.selected) {
    if (action == EditorMouse::LeftDown) {
      // The strip is one row of 16 squares, so the column is the colour index: x = 170 gives 170 /
      // 16 = 10, reported as "Color 0xA". A plain move reports the current colour, not the one
      // under the pointer.
      ctx.state.colour = EditorSquareAt(kColourStripRect, kEditSquare, at).column;
      view.DrawExtras();
    }
    if (action != EditorMouse::RightDown)
      Post(view, Format("Color 0x%X selected for editing.", static_cast<unsigned>(ctx.state.colour)));
  }
}

void Key8x8(TileEditorContext& ctx, EditorKey key) {
  const RoomData& room = ctx.room();
  if (key == EditorKey::PageUp || key == EditorKey::PageDown) {
    int step = key == EditorKey::PageUp ? 1 : -1;
    // Keeps the palette row within 0 to 7; at either end the key does nothing, not even a redraw.
    if ((step > 0 && room.CurrentPaletteRow >= 7) || (step < 0 && room.CurrentPaletteRow <= 0)) return;
    ctx.document.SetPaletteRow(room.CurrentPaletteRow + step);
    // The redraw goes before the status text, because RedrawEditor finishes by emptying the status
    // bar. The text then reads the row through the room reference, after the change.
    ctx.host.SendRedraw(TileWindow::k8x8);
    Set(ViewOf(ctx, TileEditor::k8x8),
        Format("Rendered with palette 0x%X.", static_cast<unsigned>(room.CurrentPaletteRow)));
  } else if (key == EditorKey::F1) {
    if (!ctx.state.tile8x8.selected || !room.RoomLoaded) return;
    // The windows that draw from GFX redraw from the document's change.
    DocumentEdit edit(&ctx.document, kStepWrite8x8);
    // F1 writes back to the tile the copy was selected from, whereas the right-click paste names
    // the tile under the pointer.
    Store8x8Selection(ctx.document.edited(), ctx.state.tile8x8, room.selection.selected8x8);
  }
}

// ---- 16x16 editor ----

void Mouse16x16(TileEditorContext& ctx, EditorMouse action, EditorPoint at) {
  TileEditorView& view = ViewOf(ctx, TileEditor::k16x16);
  TileSelections& sel = ctx.document.selection();
  if (RectContains(kSetViewRect, at)) {
    int t = SetViewTile(SetOf(ctx, TileEditor::k16x16), at);
    if (action == EditorMouse::Move) {
      Post(view, SetViewHoverText(TileEditor::k16x16, SetOf(ctx, TileEditor::k16x16), at));
    } else if (action == EditorMouse::LeftDown) {
      // The selection must be loaded before Show16x16Selection, which only draws and reports what
      // the selection already holds.
      Select16x16Tile(ctx.room(), sel, t);
      Show16x16Selection(ctx);
    } else if (sel.tile16x16Selected && ctx.room().RoomLoaded) {
      DocumentEdit edit(&ctx.document, kStepPaste16x16);
      Store16x16Selection(ctx.document.edited(), sel, t);
      RenderTarget buffer = view.backBuffer();
      Rect cell = SetViewCellRect(at, 16);
      // Quadrants run left to right, then top to bottom: q & 1 is the column and q / 2 the row, so
      // q = 3 lands 8 pixels right and 8 down. The words come from the selection, which was just
      // stored in tile t.
      for (int q = 0; q < 4; ++q)
        DrawTileWord(ctx.room(), buffer, cell.left + 8 * (q & 1), cell.top + 8 * (q / 2), sel.words16x16[q]);
      view.PresentCell(cell);
      Post(view, Format("Pasted selected 16x16 tile over tile 0x%X.", static_cast<unsigned>(t)));
    }
    return;
  }
  if (RectContains(kPreview16x16Rect, at)) {
    const EditorSquare quadrant = EditorSquareAt(kPreview16x16Rect, kPreviewQuadrant, at);
    // Same quadrant numbering as the words: point (30, 270) gives column 10 / 8 = 1 and row 9 / 8
    // = 1, so p = 3.
    const int p = quadrant.row * 2 + quadrant.column;
    if (action == EditorMouse::Move) {
      Post(view, Format("16x16 tile 0x%X selected for editing.", static_cast<unsigned>(sel.selected16x16)));
    } else if (!sel.tile16x16Selected) {
      return;
    } else if (action == EditorMouse::LeftDown) {
      sel.quadrant16x16 = p;
      view.DrawExtras();
      Post(view, Format("8x8 Tile 0x%X selected for editing.", static_cast<unsigned>(p)));
    } else {
      // Copies the current quadrant's word over quadrant p in the selection only. The room keeps
      // its old tile until F1 or a paste in the set view.
      Paste16x16Quadrant(sel, p);
      view.DrawExtras();
      Post(view, Format("Pasted selected 8x8 tile over tile 0x%X.", static_cast<unsigned>(p)));
    }
    return;
  }
  if (RectContains(kPreview8x8Of16x16Rect, at)) {
    // The mask keeps the index within the four words of the selection.
    int q = sel.quadrant16x16 & 3;
    if (action == EditorMouse::Move) {
      Post(view, Format("8x8 tile 0x%X selected for editing.", static_cast<unsigned>(q)));
    } else if (action == EditorMouse::LeftDown) {
      // The word also carries flip and palette bits; only its tile number may go to the 8x8
      // editor.
      if (sel.tile16x16Selected) Select8x8Tile(ctx, sel.words16x16[q] & kTileNumberMask);
    } else if (sel.tile16x16Selected && ctx.state.tile8x8.selected) {
      sel.words16x16[q] = ReplaceTileNumber(sel.words16x16[q], sel.selected8x8);
      view.DrawExtras();
      Post(view, Format("Pasted selected raw 8x8 tile over tile 0x%X.", static_cast<unsigned>(q)));
    }
  }
}

void Key16x16(TileEditorContext& ctx, EditorKey key) {
  const TileSelections& sel = ctx.room().selection;
  if (key != EditorKey::F1 || !sel.tile16x16Selected || !ctx.room().RoomLoaded) return;
  DocumentEdit edit(&ctx.document, kStepWrite16x16);
  Store16x16Selection(ctx.document.edited(), sel, sel.selected16x16);
}

// ---- background editor ----

void MouseBack(TileEditorContext& ctx, EditorMouse action, EditorPoint at) {
  TileEditorView& view = ViewOf(ctx, TileEditor::kBack);
  BackTileSelection& sel = ctx.state.back;
  if (RectContains(kSetViewRect, at)) {
    // The point is inside the set view, so the offset is not negative and the cast keeps its
    // value. Set 1 at (255, 255) gives 2048 + 31 * 64 + 31 * 2 = 4094, the entry number 2047 that
    // the status text gets from o / 2.
    auto offset = static_cast<uint32_t>(SetViewBackgroundOffset(SetOf(ctx, TileEditor::kBack), at));
    if (action == EditorMouse::Move) {
      Post(view, SetViewHoverText(TileEditor::kBack, SetOf(ctx, TileEditor::kBack), at));
    } else if (action == EditorMouse::LeftDown) {
      SelectBackTile(ctx, offset & kBackgroundMask);
    } else if (sel.selected && ctx.room().RoomLoaded) {
      uint32_t o = offset & kBackgroundMask;
      DocumentEdit edit(&ctx.document, kStepPasteBack);
      StoreBackSelection(ctx.document.edited(), sel, o);
      RenderTarget buffer = view.backBuffer();
      Rect cell = SetViewCellRect(at, 8);
      DrawTileWord(ctx.room(), buffer, cell.left, cell.top, sel.entry);
      view.PresentCell(cell);
      Post(view, Format("Pasted selected 8x8 tile over tile 0x%X.", static_cast<unsigned>(o / 2)));
    }
    return;
  }
  if (RectContains(kPreviewBackRect, at)) {
    if (action == EditorMouse::Move) {
      Post(view, Format("8x8 tile 0x%X selected for editing.", static_cast<unsigned>(sel.offset / 2)));
    } else if (action == EditorMouse::LeftDown) {
      if (sel.selected) Select8x8Tile(ctx, sel.entry & kTileNumberMask);
    } else if (sel.selected && ctx.state.tile8x8.selected) {
      // Changes the copied entry only; its flips and palette stay, and StoreBackSelection brings
      // it into the room later.
      sel.entry = ReplaceTileNumber(sel.entry, ctx.room().selection.selected8x8);
      view.DrawExtras();
      Post(view, Format("Pasted selected raw 8x8 tile over tile 0x%X.", static_cast<unsigned>(sel.offset / 2)));
    }
  }
}

void KeyBack(TileEditorContext& ctx, EditorKey key) {
  if (key != EditorKey::F1 || !ctx.state.back.selected || !ctx.room().RoomLoaded) return;
  DocumentEdit edit(&ctx.document, kStepWriteBack);
  StoreBackSelection(ctx.document.edited(), ctx.state.back, ctx.state.back.offset);
}

}  // namespace

int LastSet(TileEditor editor) { return editor == TileEditor::kBack ? kLastSetBack : kLastSet8x8; }

void RenderEditorSet(TileEditorContext& ctx, TileEditor editor) {
  RenderTarget buffer = ViewOf(ctx, editor).backBuffer();
  // A hidden or unpainted editor has no pixels, and skipping it loses nothing: the set number is
  // kept in the state for the next rendering.
  if (!buffer.pixels) return;
  int set = SetOf(ctx, editor);
  switch (editor) {
    case TileEditor::k8x8: RenderSet8x8(ctx.room(), set, buffer); break;
    case TileEditor::k16x16: RenderSet16x16(ctx.room(), set, buffer); break;
    case TileEditor::kBack: RenderSetBackground(ctx.room(), set, buffer); break;
  }
}

// Differs from ShowSet in that it also redraws the extras and leaves the status bar empty, so a
// caller with a message must set it afterwards.
void RedrawEditor(TileEditorContext& ctx, TileEditor editor) {
  TileEditorView& view = ViewOf(ctx, editor);
  if (!HasBuffer(view)) return;
  Set(view, "Rendering...");
  RenderEditorSet(ctx, editor);
  view.PresentSetView();
  view.DrawExtras();
  Set(view, "");
}

void EditorKeyDown(TileEditorContext& ctx, TileEditor editor, EditorKey key) {
  // Paging works alike in the three editors and is handled here; Up goes to the lower set. The
  // other keys mean something different in each editor.
  if (key == EditorKey::Up || key == EditorKey::Down) {
    PageSet(ctx, editor, key == EditorKey::Up ? -1 : 1);
    return;
  }
  switch (editor) {
    case TileEditor::k8x8: Key8x8(ctx, key); break;
    case TileEditor::k16x16: Key16x16(ctx, key); break;
    case TileEditor::kBack: KeyBack(ctx, key); break;
  }
}

void EditorMouseEvent(TileEditorContext& ctx, TileEditor editor, EditorMouse action, EditorPoint at) {
  switch (editor) {
    case TileEditor::k8x8: Mouse8x8(ctx, action, at); break;
    case TileEditor::k16x16: Mouse16x16(ctx, action, at); break;
    case TileEditor::kBack: MouseBack(ctx, action, at); break;
  }
}

void EditorButtonClicked(TileEditorContext& ctx, TileEditor editor, EditorButton button) {
  TileSelections& sel = ctx.document.selection();
  if (editor == TileEditor::k16x16 && sel.tile16x16Selected) {
    if (button == EditorButton::Attributes8x8) {
      // The dialog receives the selected word by reference and so edits the selection itself. A
      // result of 1 means it was changed and the preview is out of date.
      if (ctx.host.RunAttributes8x8(editor, sel.words16x16[sel.quadrant16x16 & 3]) == 1)
        ViewOf(ctx, editor).DrawExtras();
    } else {
      ctx.host.RunAttributes16x16(sel.attributes16x16);
    }
  } else if (editor == TileEditor::kBack && button == EditorButton::Attributes8x8 && ctx.state.back.selected) {
    if (ctx.host.RunAttributes8x8(editor, ctx.state.back.entry) == 1) ViewOf(ctx, editor).DrawExtras();
  }
}

// Does not clear the drawing flag itself: Editor8x8CaptureEnded does, so a stroke also ends when
// the capture is lost without a button release.
void Editor8x8LeftUp(TileEditorContext& ctx) { ctx.host.ReleasePointer(); }

void Editor8x8CaptureEnded(TileEditorContext& ctx) { ctx.state.drawing = false; }

void Select8x8Tile(TileEditorContext& ctx, int tile) {
  // Masked first, so the loaded pixels, the stored number and the status text all speak of the
  // same tile.
  tile &= kTileNumberMask;
  Load8x8Selection(ctx.room(), ctx.state.tile8x8, tile);
  ctx.document.selection().selected8x8 = tile;
  TileEditorView& view = ViewOf(ctx, TileEditor::k8x8);
  // The selection is complete by now, so a click in another editor takes effect even while the 8x8
  // editor has no picture.
  if (!HasBuffer(view)) return;
  view.PresentSetView();
  view.DrawExtras();
  Post(view, Format("Tile 0x%X selected for editing", static_cast<unsigned>(tile)));
}

void SelectBackTile(TileEditorContext& ctx, uint32_t offset) {
  LoadBackSelection(ctx.room(), ctx.state.back, offset);
  TileEditorView& view = ViewOf(ctx, TileEditor::kBack);
  if (!HasBuffer(view)) return;
  view.DrawExtras();
  Post(view, Format("Tile 0x%X selected for editing.", static_cast<unsigned>(ctx.state.back.offset / 2)));
}

void Show16x16Selection(TileEditorContext& ctx) {
  TileEditorView& view = ViewOf(ctx, TileEditor::k16x16);
  if (!HasBuffer(view)) return;
  view.DrawExtras();
  Post(view, Format("Tile 0x%X selected for editing.", static_cast<unsigned>(ctx.room().selection.selected16x16)));
}

std::string SetViewHoverText(TileEditor editor, int set, EditorPoint at) {
  if (editor == TileEditor::kBack) {
    int offset = SetViewBackgroundOffset(set, at);
    if (offset < 0) return {};
    return Format("Tile 0x%X (Address 0x%X)", static_cast<unsigned>(offset / 2), static_cast<unsigned>(offset));
  }
  int t = SetViewTile(set, at);
  // Tested before the casts below, which would turn -1 into a huge tile number. A point outside
  // the set view gives an empty text.
  if (t < 0) return {};
  unsigned address = static_cast<unsigned>(t) * (editor == TileEditor::k8x8 ? 16u : 8u);
  return Format("Tile 0x%X (Address 0x%X)", static_cast<unsigned>(t), address);
}

}  // namespace varnel
