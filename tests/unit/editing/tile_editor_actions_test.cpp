/*
 * Drives the 8x8, 16x16 and background tile editors without windows: mouse, key and button events
 * go through a context that joins a document, the editor state and a fake host, whose views record
 * status texts, redrawn cells and presents. A left click copies a tile into a selection, further
 * clicks and dialogs change that copy, and F1 or a paste onto the tile set writes it to the room
 * as an undo step. The 8x8 pixels and the background entry live in the editor state, the 16x16
 * words and attributes in the document's selections, so the tests look at both as well as at the
 * room bytes.
 */
#include "editing/tile_editor_actions.h"

#include <gtest/gtest.h>

#include "editing/select16x16.h"
#include "unit/editing/document_fixture.h"
#include "unit/editing/tile_fixture.h"

namespace varnel {
namespace {

using tiletest::FakeHost;
using tiletest::FakeView;
using tiletest::MakeTileRoom;
using tiletest::Request;
using documenttest::ReopenWith;

// Members are initialised in the order they are declared, so doc has to come before the references
// and the context that use it. The room is adopted in the constructor body, after those references
// are bound; the tests therefore rely on doc.room() and doc.selection() naming the same objects
// across Adopt and Close.
class TileEditors : public ::testing::Test {
 protected:
  TileEditors() { doc.Adopt(MakeTileRoom()); }
  RoomDocument doc;
  const RoomData& room = doc.room();
  TileSelections& selection = doc.selection();
  TileEditorState state;
  FakeHost host;
  TileEditorContext ctx{doc, state, host};

  FakeView& view(TileEditor e) { return host.fake(e); }
  std::string Last(TileEditor e) { return view(e).statusBar.Last(0); }
  // Tells a posted text from one set directly. It needs at least one entry, as back() on an empty
  // list is undefined.
  bool LastPosted(TileEditor e) { return view(e).statusBar.entries.back().posted; }
  void Mouse(TileEditor e, EditorMouse a, int x, int y) { EditorMouseEvent(ctx, e, a, EditorClientPoint(x, y)); }
  // The parts the last step changed (what the windows redraw from); none without a step.
  PartSet LastStep(const char* name) {
    // The name is checked without stopping, so the next line must cope with an empty history. It
    // then gives an empty set, which fails the caller's comparison and avoids following a null
    // step.
    EXPECT_EQ(doc.UndoName(), name);
    return doc.CanUndo() ? doc.history().NextUndo()->parts() : PartSet();
  }
  std::vector<uint8_t> Gfx(int tile) {
    // A tile takes 32 bytes, so tile 0x23 is the range 0x460 to 0x47F. The result is a copy and
    // keeps the old bytes when the room changes.
    return {room.gfx.bytes.begin() + tile * 32, room.gfx.bytes.begin() + tile * 32 + 32};
  }
};

TEST_F(TileEditors, PagingStopsAtEachEditorsLimitsWithItsTexts) {
  struct Case { TileEditor editor; int last; const char* viewing; };
  for (Case c : {Case{TileEditor::k8x8, 3, "Viewing 8x8 Tile Set 0x%X."},
                 Case{TileEditor::k16x16, 3, "Viewing 16x16 Tile Set 0x%X."},
                 Case{TileEditor::kBack, 1, "Viewing Background Tile Set 0x%X."}}) {
    // The set starts at 0, so Up has nowhere to go but still has to say so.
    EditorKeyDown(ctx, c.editor, EditorKey::Up);
    EXPECT_EQ(Last(c.editor), "Already at Start (0x0).");
    EXPECT_EQ(state.set[static_cast<size_t>(c.editor)], 0);
    for (int s = 1; s <= c.last; ++s) {
      EditorKeyDown(ctx, c.editor, EditorKey::Down);
      char want[64];
      std::snprintf(want, sizeof want, c.viewing, s);
      EXPECT_EQ(Last(c.editor), want);
      EXPECT_FALSE(LastPosted(c.editor));  // key texts are set at once
    }
    // The count is taken before the extra key press to show that a refused step gives a text but
    // does not present the picture again.
    int presents = view(c.editor).presentSetView;
    EditorKeyDown(ctx, c.editor, EditorKey::Down);
    // Decimal digits serve as hex here because the last set numbers are below 10.
    EXPECT_EQ(Last(c.editor), "Already at End (0x" + std::to_string(c.last) + ").");
    EXPECT_EQ(state.set[static_cast<size_t>(c.editor)], c.last);
    EXPECT_EQ(view(c.editor).presentSetView, presents);
  }
}

TEST_F(TileEditors, HoverTextsGiveTheElementAndItsAddress) {
  // The 8x8 and 16x16 sets show 16 cells of 16 pixels a row: (255, 255) is cell 0xFF, and set 3
  // adds 0x300, giving 0x3FF. The background shows 32 cells of 8 pixels, so the same point is 31 *
  // 32 + 31 = 0x3FF, and set 1 adds 0x400. Addresses count 16 per 8x8 tile, 8 per 16x16 tile and 2
  // per background entry: 0x105 * 8 = 0x828.
  struct Case { TileEditor editor; int set, x, y; const char* text; };
  for (Case c : {Case{TileEditor::k8x8, 3, 255, 255, "Tile 0x3FF (Address 0x3FF0)"},
                 Case{TileEditor::k16x16, 1, 80, 0, "Tile 0x105 (Address 0x828)"},
                 Case{TileEditor::kBack, 0, 255, 255, "Tile 0x3FF (Address 0x7FE)"},
                 Case{TileEditor::kBack, 1, 255, 255, "Tile 0x7FF (Address 0xFFE)"}}) {
    state.set[static_cast<size_t>(c.editor)] = c.set;
    Mouse(c.editor, EditorMouse::Move, c.x, c.y);
    EXPECT_EQ(Last(c.editor), c.text);
    // Hover texts are posted, unlike the key texts, which are set at once.
    EXPECT_TRUE(LastPosted(c.editor));
  }
  // Before any selection the previews report the initial values.
  Mouse(TileEditor::k16x16, EditorMouse::Move, 20, 261);
  EXPECT_EQ(Last(TileEditor::k16x16), "16x16 tile 0x0 selected for editing.");
  Mouse(TileEditor::k8x8, EditorMouse::Move, 64, 261);
  EXPECT_EQ(Last(TileEditor::k8x8), "No Tile Selected for editing.");
  // Outside every region (x = 256, a position left of the window) nothing is said.
  size_t before = view(TileEditor::kBack).statusBar.entries.size();
  Mouse(TileEditor::kBack, EditorMouse::Move, 256, 10);
  Mouse(TileEditor::kBack, EditorMouse::Move, -3, 10);
  EXPECT_EQ(view(TileEditor::kBack).statusBar.entries.size(), before);
}

TEST_F(TileEditors, EightByEightPaintStaysInTheBufferUntilF1WhichIsOneStep) {
  Mouse(TileEditor::k8x8, EditorMouse::LeftDown, 16 * 3 + 5, 16 * 2 + 9);  // tile 0x23
  EXPECT_EQ(room.selection.selected8x8, 0x23);
  // The text on selecting has no full stop, while the hover text for the same tile ends with one;
  // the comparisons are exact.
  EXPECT_EQ(Last(TileEditor::k8x8), "Tile 0x23 selected for editing");
  Mouse(TileEditor::k8x8, EditorMouse::LeftDown, 240, 400);  // colour square 15
  EXPECT_EQ(state.colour, 15);
  EXPECT_EQ(Last(TileEditor::k8x8), "Color 0xF selected for editing.");
  Mouse(TileEditor::k8x8, EditorMouse::Move, 5, 400);  // hovering reports the current colour
  EXPECT_EQ(Last(TileEditor::k8x8), "Color 0xF selected for editing.");

  std::vector<uint8_t> before = Gfx(0x23);
  Mouse(TileEditor::k8x8, EditorMouse::LeftDown, 64 + 16 * 7, 261 + 16 * 0);  // pixel (0, 7)
  EXPECT_TRUE(host.confining);
  EXPECT_EQ(host.confined, kEditAreaRect);
  // The edit area starts at (64, 261) with 16 screen pixels to a tile pixel. This is the last
  // point of its square: (111 - 64) / 16 = 2 across and (372 - 261) / 16 = 6 down, index 6 * 8 + 2
  // = 50 in the buffer.
  Mouse(TileEditor::k8x8, EditorMouse::Move, 64 + 16 * 2 + 15, 261 + 16 * 6 + 15);  // pixel (6, 2)
  Editor8x8LeftUp(ctx);
  Editor8x8CaptureEnded(ctx);
  // This move crosses pixel 0 after the button is up. Had the stroke not ended, the pixel would
  // turn to colour 15, which is checked below.
  Mouse(TileEditor::k8x8, EditorMouse::Move, 64, 261);  // no longer drawing
  EXPECT_EQ(state.tile8x8.pixels[7], 15);
  EXPECT_EQ(state.tile8x8.pixels[6 * 8 + 2], 15);
  EXPECT_NE(state.tile8x8.pixels[0], 15);
  EXPECT_EQ(Gfx(0x23), before);
  EXPECT_TRUE(host.requests.empty());

  EditorKeyDown(ctx, TileEditor::k8x8, EditorKey::F1);
  EXPECT_EQ(room.TilePixels[0x23 * 64 + 7], 15);
  // Colour 15 has all four plane bits set, and the rightmost pixel of a row is bit 0 of its plane
  // byte, so the tile's first byte must be odd.
  EXPECT_EQ(room.gfx.bytes[0x23 * 32] & 1, 1);  // plane 0, row 0, pixel 7
  // The editor asks no window itself: they redraw from the document's change.
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(LastStep("Write 8x8 tile") == PartSet{DocumentPart::Gfx});
  EXPECT_TRUE(doc.MatchesHistory());
  doc.Undo();
  EXPECT_EQ(Gfx(0x23), before);
}

TEST_F(TileEditors, PasteOntoTheSelectedTileWritesTheSameBytesAndRedrawsOnlyThatCell) {
  for (TileEditor e : {TileEditor::k8x8, TileEditor::k16x16, TileEditor::kBack}) {
    SCOPED_TRACE(static_cast<int>(e));
    Mouse(e, EditorMouse::LeftDown, 40, 40);
    // Both points lie in one cell. With 16-pixel cells (40, 40) is column 2, row 2, tile 0x22,
    // with its corner at (32, 32). With the background's 8-pixel cells it is column 5, row 5,
    // entry 5 * 32 + 5 = 0xA5.
    Mouse(e, EditorMouse::RightDown, 41, 42);
    ASSERT_EQ(view(e).cells.size(), 1u);
    EXPECT_EQ(view(e).cells[0], e == TileEditor::kBack ? (Rect{40, 40, 48, 48}) : (Rect{32, 32, 48, 48}));
  }
  EXPECT_TRUE(host.requests.empty());
  EXPECT_FALSE(doc.CanUndo());  // nothing changed: no step
  EXPECT_EQ(Last(TileEditor::k8x8), "Pasted selected tile over tile 0x22.");
  EXPECT_EQ(Last(TileEditor::k16x16), "Pasted selected 16x16 tile over tile 0x22.");
  EXPECT_EQ(Last(TileEditor::kBack), "Pasted selected 8x8 tile over tile 0xA5.");
}

TEST_F(TileEditors, EightByEightPasteCopiesTheEditBufferIntoAnotherTileAndItsCell) {
  Mouse(TileEditor::k8x8, EditorMouse::LeftDown, 0, 0);  // tile 0
  Mouse(TileEditor::k8x8, EditorMouse::RightDown, 255, 255);  // over tile 0xFF
  EXPECT_EQ(Gfx(0xFF), Gfx(0));
  // Tile 0xFF is the last cell, with its corner at (240, 240). The point just outside that corner
  // must still hold the fill value, which shows that the redraw kept to the cell.
  EXPECT_EQ(view(TileEditor::k8x8).At(240, 240), room.RowColours[0]);
  EXPECT_EQ(view(TileEditor::k8x8).At(239, 239), 0xDEADBEEFu);  // the rest of the buffer untouched
  EXPECT_EQ(room.selection.selected8x8, 0);
  EXPECT_TRUE(LastStep("Paste 8x8 tile") == PartSet{DocumentPart::Gfx});
}

TEST_F(TileEditors, PageUpAndDownChangeTheEditorRowWithinZeroToSeven) {
  // The first press is expected to give row 2, so the room starts on row 1. Six presses reach row
  // 7.
  for (int row = 2; row <= 7; ++row) {
    EditorKeyDown(ctx, TileEditor::k8x8, EditorKey::PageUp);
    EXPECT_EQ(room.CurrentPaletteRow, row);
    EXPECT_EQ(room.RowColours[3], room.PaletteColours[row * 16 + 3]);
    EXPECT_EQ(Last(TileEditor::k8x8), "Rendered with palette 0x" + std::to_string(row) + ".");
  }
  size_t said = view(TileEditor::k8x8).statusBar.entries.size();
  EditorKeyDown(ctx, TileEditor::k8x8, EditorKey::PageUp);
  EXPECT_EQ(room.CurrentPaletteRow, 7);
  EXPECT_EQ(view(TileEditor::k8x8).statusBar.entries.size(), said);
  // One request for each of the six changes and none for the press refused at row 7.
  EXPECT_EQ(host.requests.size(), 6u);
  EXPECT_EQ(host.requests.back(), (Request{Request::Send, TileWindow::k8x8}));
  doc.SetPaletteRow(0);
  EditorKeyDown(ctx, TileEditor::k8x8, EditorKey::PageDown);
  EXPECT_EQ(room.CurrentPaletteRow, 0);
}

TEST_F(TileEditors, SixteenBySixteenSelectionEditsAndWriteBack) {
  // Index 1 is the 16x16 editor and set 1 starts at tile 0x100, so the click in column 5 of the
  // top row lands on tile 0x105.
  state.set[1] = 1;
  ReopenWith(doc, [](RoomData& r) {  // the room as opened
    // The four quadrants get different words, 0xC40F to 0xC412, so a paste from the wrong quadrant
    // would show.
    for (int q = 0; q < 4; ++q) r.map16.WriteWord(Map16EntryOffset(0x105, q), static_cast<uint16_t>(0xC40F + q));
    r.mapDir.WriteByte(MapDirRecordOffset(0x105) + 1, 0x11);
  });
  std::vector<uint8_t> map16Before = room.map16.bytes;
  Mouse(TileEditor::k16x16, EditorMouse::LeftDown, 5 * 16, 0);
  EXPECT_EQ(Last(TileEditor::k16x16), "Tile 0x105 selected for editing.");
  const size_t steps = doc.history().undoCount();
  EditorKeyDown(ctx, TileEditor::k16x16, EditorKey::F1);  // unchanged selection writes the same bytes
  EXPECT_EQ(room.map16.bytes, map16Before);
  EXPECT_EQ(doc.history().undoCount(), steps);  // and is no step

  // Quadrant paste from 0 onto 3 copies the whole word.
  Mouse(TileEditor::k16x16, EditorMouse::RightDown, 20 + 8, 261 + 8);
  // The preview starts at (20, 261) with 8-pixel quadrants, so (28, 269) is the lower right one,
  // number 3. Its 0xC412 gives way to the word of the selected quadrant 0, and the right click
  // does not move that selection.
  EXPECT_EQ(room.selection.words16x16[3], 0xC40F);
  EXPECT_EQ(Last(TileEditor::k16x16), "Pasted selected 8x8 tile over tile 0x3.");
  EXPECT_EQ(room.selection.quadrant16x16, 0);

  // Raw paste keeps flips and palette, replaces the tile number.
  selection.words16x16[1] = 0xC40F;
  Mouse(TileEditor::k16x16, EditorMouse::LeftDown, 20 + 8, 261);  // quadrant 1
  EXPECT_EQ(Last(TileEditor::k16x16), "8x8 Tile 0x1 selected for editing.");
  Mouse(TileEditor::k16x16, EditorMouse::RightDown, 20, 298);     // no 8x8 selection yet: nothing
  EXPECT_EQ(room.selection.words16x16[1], 0xC40F);
  Select8x8Tile(ctx, 0x2A3);
  // The last point of the 8x8 preview, which covers 20 to 27 across and 298 to 305 down.
  Mouse(TileEditor::k16x16, EditorMouse::RightDown, 27, 305);
  // The upper six bits stay and the lower ten are replaced: 0xC40F & 0xFC00 = 0xC400, and with
  // tile 0x2A3 that makes 0xC6A3.
  EXPECT_EQ(room.selection.words16x16[1], 0xC6A3);
  EXPECT_EQ(Last(TileEditor::k16x16), "Pasted selected raw 8x8 tile over tile 0x1.");

  // Left on the 8x8 preview selects its tile in the 8x8 editor, which reports there.
  Mouse(TileEditor::k16x16, EditorMouse::LeftDown, 20, 298);
  EXPECT_EQ(room.selection.selected8x8, 0x2A3);
  EXPECT_EQ(Last(TileEditor::k8x8), "Tile 0x2A3 selected for editing");

  // Pasting the edited tile over another writes both records; nothing else is asked to redraw.
  host.requests.clear();
  Mouse(TileEditor::k16x16, EditorMouse::RightDown, 0, 16);  // tile 0x110
  for (int q = 0; q < 4; ++q)
    EXPECT_EQ(room.map16.ReadWord(Map16EntryOffset(0x110, q)), room.selection.words16x16[q]);
  // The attribute byte 0x11 was set on tile 0x105 when the room was opened, so finding it here
  // shows that the paste carries the attributes along with the words.
  EXPECT_EQ(room.mapDir.ReadByte(MapDirRecordOffset(0x110) + 1), 0x11);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(LastStep("Paste 16x16 tile record") == (PartSet{DocumentPart::Map16, DocumentPart::MapDir}));
  EditorKeyDown(ctx, TileEditor::k16x16, EditorKey::F1);  // the edited words into tile 0x105
  // The attributes were not edited and write back the same bytes, so the step lists Map16 without
  // MapDir.
  EXPECT_TRUE(LastStep("Write 16x16 tile") == PartSet{DocumentPart::Map16});
}

TEST_F(TileEditors, BackgroundSelectionPasteAndWriteBack) {
  state.set[2] = 1;
  // A background set is 32 rows of 32 two-byte entries, 2048 bytes. Set 1, row 2, column 3 is 2048
  // + 128 + 6 = 2182, and half of that is the entry number 0x443 in the texts.
  ReopenWith(doc, [](RoomData& r) { r.background.WriteWord(2048 + 2 * 64 + 3 * 2, 0xC40F); });
  Mouse(TileEditor::kBack, EditorMouse::LeftDown, 3 * 8 + 2, 2 * 8 + 7);
  EXPECT_EQ(state.back.offset, 2048u + 2 * 64 + 3 * 2);
  EXPECT_EQ(Last(TileEditor::kBack), "Tile 0x443 selected for editing.");
  Select8x8Tile(ctx, 0x2A3);
  Mouse(TileEditor::kBack, EditorMouse::RightDown, 20, 269);
  EXPECT_EQ(state.back.entry, 0xC6A3);
  EXPECT_EQ(Last(TileEditor::kBack), "Pasted selected raw 8x8 tile over tile 0x443.");
  EXPECT_EQ(room.background.ReadWord(state.back.offset), 0xC40F);  // only the selection changed
  EditorKeyDown(ctx, TileEditor::kBack, EditorKey::F1);
  EXPECT_EQ(room.background.ReadWord(state.back.offset), 0xC6A3);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_TRUE(LastStep("Write background tile") == PartSet{DocumentPart::Background});
  // Set 1 is still shown, so the top left cell is entry 0x400, at byte 2048.
  Mouse(TileEditor::kBack, EditorMouse::RightDown, 0, 0);
  EXPECT_EQ(room.background.ReadWord(2048), 0xC6A3);
  EXPECT_TRUE(LastStep("Paste background tile") == PartSet{DocumentPart::Background});
}

TEST_F(TileEditors, ActionsThatNeedASelectionDoNothingWithout) {
  // Copies of the bytes, as the room itself would compare equal to itself after a change.
  std::vector<uint8_t> gfx = room.gfx.bytes, map16 = room.map16.bytes, back = room.background.bytes;
  for (TileEditor e : {TileEditor::k8x8, TileEditor::k16x16, TileEditor::kBack}) {
    EditorKeyDown(ctx, e, EditorKey::F1);
    Mouse(e, EditorMouse::RightDown, 10, 10);
    EditorButtonClicked(ctx, e, EditorButton::Attributes8x8);
  }
  Mouse(TileEditor::k8x8, EditorMouse::LeftDown, 100, 300);  // edit area
  // This point is over colour square 100 / 16 = 6, so a colour taken by mistake would differ from
  // the initial 0.
  Mouse(TileEditor::k8x8, EditorMouse::LeftDown, 100, 400);  // colour strip
  EXPECT_FALSE(host.confining);
  EXPECT_EQ(state.colour, 0);
  EXPECT_EQ(host.dialogs, 0);
  EXPECT_TRUE(host.requests.empty());
  EXPECT_EQ(room.gfx.bytes, gfx);
  EXPECT_EQ(room.map16.bytes, map16);
  EXPECT_EQ(room.background.bytes, back);
}

TEST_F(TileEditors, AnEditorWithoutPictureDropsRedrawsAndTakesSelectionsSilently) {
  view(TileEditor::k8x8).SetBuffer(false);
  view(TileEditor::k16x16).SetBuffer(false);
  RedrawEditor(ctx, TileEditor::k8x8);
  Select8x8Tile(ctx, 0x40);
  Select16x16Tile(room, selection, 7);
  // Select16x16Tile gets the room and the selections but no context, so showing the result is a
  // call of its own.
  Show16x16Selection(ctx);
  EXPECT_TRUE(view(TileEditor::k8x8).statusBar.entries.empty());
  EXPECT_TRUE(view(TileEditor::k16x16).statusBar.entries.empty());
  EXPECT_EQ(view(TileEditor::k8x8).presentSetView + view(TileEditor::k8x8).extras, 0);
  EXPECT_EQ(state.tile8x8.pixels[0], 0x40 & 15);  // the pixels are there for the next paint

  RedrawEditor(ctx, TileEditor::kBack);  // with a picture: re-rendered, presented, status cleared
  EXPECT_EQ(view(TileEditor::kBack).presentSetView, 1);
  // This view has not been used before in the test, so its first entry comes from this redraw; the
  // empty text after it clears the message.
  EXPECT_EQ(view(TileEditor::kBack).statusBar.entries.front().text, "Rendering...");
  EXPECT_EQ(Last(TileEditor::kBack), "");
}

// Another room comes in the way the main window loads one: the old one released, then the new
// structures, with the selections (which live beside the workspace) carried over, and a new
// history.
void LoadAnotherRoom(RoomDocument& doc) {
  // Close comes before the selections are copied below because it resets the selected tile
  // numbers. Copied earlier, the old room's numbers would go into the new one.
  doc.Close();
  RoomData next = MakeTileRoom();
  std::vector<uint8_t> pixels(64);
  // The pattern runs 3, 10, 1, 8 and so on, using all 16 colours in any 16 pixels in a row, so
  // tile 0 differs from the copy the test carries over.
  for (int i = 0; i < 64; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7 + 3) & 15);
  PixelsToTile(next, 0, pixels.data());
  for (int q = 0; q < 4; ++q) next.map16.WriteWord(Map16EntryOffset(0, q), static_cast<uint16_t>(0x2411 + q));
  next.mapDir.WriteByte(MapDirRecordOffset(0), 0x1F);
  // The offset is the one the test selects in the old room, so F1 there replaces 0x8C21 and makes
  // a real change.
  next.background.WriteWord(0x146, 0x8C21);
  next.selection = doc.room().selection;
  doc.Adopt(next);
}

TEST_F(TileEditors, TheCopiesSurviveAnotherRoomAndF1WritesThemThere) {
  // Edits in each editor that have not been written back when the next room loads.
  Select8x8Tile(ctx, 0x23);
  state.colour = 9;
  // Paints pixel 0 in colour 9 in the buffer alone, giving an edit that the old room never
  // receives.
  Mouse(TileEditor::k8x8, EditorMouse::LeftDown, 64, 261);
  Select16x16Tile(room, selection, 0x45);
  selection.quadrant16x16 = 2;
  selection.words16x16[2] = 0xFFFF;
  selection.attributes16x16[3] = 0x77;
  SelectBackTile(ctx, 0x146);
  state.back.entry = 0x1234;
  const Tile8x8Selection pixels = state.tile8x8;
  const TileSelections copies = room.selection;

  LoadAnotherRoom(doc);
  // Taken after the load, as these are the bytes that undoing all steps has to bring back.
  const std::vector<uint8_t> gfx = room.gfx.bytes, map16 = room.map16.bytes, back = room.background.bytes;
  // The copies are as they were; the 8x8 and 16x16 tile numbers are 0 (reset by the unload), the
  // background offset and the quadrant stay.
  EXPECT_EQ(state.tile8x8.pixels, pixels.pixels);
  EXPECT_EQ(room.selection.words16x16, copies.words16x16);
  EXPECT_EQ(room.selection.attributes16x16, copies.attributes16x16);
  EXPECT_EQ(room.selection.quadrant16x16, 2);
  EXPECT_EQ(room.selection.selected8x8, 0);
  EXPECT_EQ(room.selection.selected16x16, 0);
  EXPECT_EQ(state.back.offset, 0x146u);
  EXPECT_EQ(state.back.entry, 0x1234);
  Mouse(TileEditor::k8x8, EditorMouse::Move, 64, 261);
  // The number was reset but the selection still counts as made, hence tile 0x0 and not the text
  // for no selection.
  EXPECT_EQ(Last(TileEditor::k8x8), "Tile 0x0 selected for editing.");

  // F1 copies them into the new room: the old pixels into tile 0, the old records into 16x16
  // tile 0, the old entry to the old offset; each is one step.
  for (TileEditor e : {TileEditor::k8x8, TileEditor::k16x16, TileEditor::kBack}) EditorKeyDown(ctx, e, EditorKey::F1);
  EXPECT_TRUE(std::equal(pixels.pixels.begin(), pixels.pixels.end(), room.TilePixels.begin()));
  for (int q = 0; q < 4; ++q) EXPECT_EQ(room.map16.ReadWord(Map16EntryOffset(0, q)), copies.words16x16[q]);
  EXPECT_EQ(room.mapDir.ReadByte(MapDirRecordOffset(0) + 3), 0x77);
  EXPECT_EQ(room.background.ReadWord(0x146), 0x1234);
  // The 16x16 write touches both map16 and mapDir yet is a single step.
  EXPECT_EQ(doc.history().undoCount(), 3u);
  // The body is empty because Undo does the work and returns false when no step is left.
  while (doc.Undo()) {
  }
  EXPECT_EQ(room.gfx.bytes, gfx);
  EXPECT_EQ(room.map16.bytes, map16);
  EXPECT_EQ(room.background.bytes, back);
}

TEST_F(TileEditors, AFailedLoadLeavesTheCopiesAsTheyWere) {
  Select8x8Tile(ctx, 0x23);
  Select16x16Tile(room, selection, 7);
  SelectBackTile(ctx, 0x146);
  const Tile8x8Selection pixels = state.tile8x8;
  const BackTileSelection back = state.back;
  const TileSelections copies = room.selection;
  doc.Close();  // as a failed load releases the room
  EXPECT_EQ(state.tile8x8.pixels, pixels.pixels);
  EXPECT_EQ(state.back.entry, back.entry);
  EXPECT_EQ(state.back.offset, back.offset);
  EXPECT_EQ(room.selection.words16x16, copies.words16x16);
  EXPECT_EQ(room.selection.attributes16x16, copies.attributes16x16);
  // The selections still stand, so the F1 presses that follow are held back by the missing room
  // and not by a missing selection.
  EXPECT_TRUE(state.tile8x8.selected && room.selection.tile16x16Selected && state.back.selected);
  for (TileEditor e : {TileEditor::k8x8, TileEditor::k16x16, TileEditor::kBack}) EditorKeyDown(ctx, e, EditorKey::F1);
  EXPECT_FALSE(doc.CanUndo());  // no room: F1 writes nothing
}

TEST_F(TileEditors, AttributeButtonsRedrawThePreviewsOnlyAfterOk) {
  Select16x16Tile(room, selection, 3);
  selection.quadrant16x16 = 2;
  host.dialogWord = 0xDC05;
  // Result 2 stands for a dialog closed without OK and 1 for OK. The word is already staged, so a
  // preview redraw here would mean the result was ignored.
  host.dialogResult = 2;
  EditorButtonClicked(ctx, TileEditor::k16x16, EditorButton::Attributes8x8);
  EXPECT_EQ(view(TileEditor::k16x16).extras, 0);
  host.dialogResult = 1;
  EditorButtonClicked(ctx, TileEditor::k16x16, EditorButton::Attributes8x8);
  EXPECT_EQ(room.selection.words16x16[2], 0xDC05);
  EXPECT_EQ(view(TileEditor::k16x16).extras, 1);
  host.dialogAttributes = {1, 2, 3, 4};
  EditorButtonClicked(ctx, TileEditor::k16x16, EditorButton::Attributes16x16);
  EXPECT_EQ(room.selection.attributes16x16, (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(room.mapDir.ReadByte(MapDirRecordOffset(3)), 0);  // the room changes only on F1
  // Still 1: new 16x16 attributes are stored in the selection without another preview redraw.
  EXPECT_EQ(view(TileEditor::k16x16).extras, 1);

  Mouse(TileEditor::kBack, EditorMouse::LeftDown, 0, 0);
  EditorButtonClicked(ctx, TileEditor::kBack, EditorButton::Attributes8x8);
  EXPECT_EQ(state.back.entry, 0xDC05);
  // Three dialogs from the 16x16 editor, the one without OK included, and one from the background
  // editor.
  EXPECT_EQ(host.dialogs, 4);
}

}  // namespace
}  // namespace varnel
