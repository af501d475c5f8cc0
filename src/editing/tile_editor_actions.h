#pragma once
// What the three tile editors do with a key, a mouse button, a button click or a redraw
// request. The window layer turns its events into these calls and supplies the drawing and the
// messages between windows through TileEditorView and TileEditorHost.
//
// Mouse positions are editor points (editing/tile_sets.h): client pixels of the editor window
// taken as unsigned 16-bit values.

#include <array>
#include <cstdint>

#include "editing/room_document.h"
#include "editing/tile_selection.h"
#include "editing/tile_sets.h"
#include "render/render_target.h"
#include "room/reporter.h"
#include "room/room_data.h"

namespace varnel {

enum class TileEditor { k8x8 = 0, k16x16 = 1, kBack = 2 };
// Windows that take redraw requests: the three editors and the main window.
enum class TileWindow { k8x8 = 0, k16x16 = 1, kBack = 2, kMain = 3 };

// Layout, client pixels; every region is [left, right) x [top, bottom). The set view is
// kSetViewRect.
inline constexpr Rect kEditAreaRect{64, 261, 192, 389};        // 8x8: 8 x 8 squares of 16
inline constexpr Rect kColourStripRect{0, 394, 256, 410};      // 8x8: 16 squares of 16
inline constexpr Rect kPreview16x16Rect{20, 261, 36, 277};     // 16x16 editor
inline constexpr Rect kPreview8x8Of16x16Rect{20, 298, 28, 306};
inline constexpr Rect kAttributes16x16ButtonRect{60, 261, 200, 286};
inline constexpr Rect kAttributes8x8ButtonOf16x16Rect{60, 298, 200, 323};
inline constexpr Rect kPreviewBackRect{20, 269, 28, 277};      // background editor
inline constexpr Rect kAttributes8x8ButtonOfBackRect{60, 261, 200, 286};
inline constexpr int kEditSquare = 16;      // 8x8: a pixel of the edit area, a colour of the strip
inline constexpr int kPreviewQuadrant = 8;  // 16x16: a quadrant of the 16x16 preview

// One editor window as the logic sees it.
class TileEditorView {
 public:
  virtual ~TileEditorView() = default;
  // The 256 x 256 set-view picture (0x00RRGGBB, top row first); null pixels while the editor
  // has none (hidden, or not painted since it was shown).
  virtual RenderTarget backBuffer() = 0;
  virtual void PresentSetView() = 0;               // copy the whole set view to the window
  virtual void PresentCell(const Rect& cell) = 0;  // copy one cell of the set view
  virtual void DrawExtras() = 0;                   // edit area and colour strip, or the previews
  virtual StatusSink& status() = 0;                // the editor's one-part status bar (part 0)
};

// The windows around the editors.
class TileEditorHost {
 public:
  virtual ~TileEditorHost() = default;
  virtual TileEditorView& view(TileEditor editor) = 0;
  virtual void SendRedraw(TileWindow window) = 0;       // CMD_REDRAW, at once
  // 8x8 editor: capture the mouse and keep the pointer inside `area` (client pixels), or end
  // that; the window calls Editor8x8CaptureEnded when the capture has ended for any reason.
  virtual void ConfinePointer(const Rect& area) = 0;
  virtual void ReleasePointer() = 0;
  // The attribute dialogs, modal over `owner`; 1 after OK (target changed), 2 after Cancel.
  virtual int RunAttributes8x8(TileEditor owner, uint16_t& word) = 0;
  virtual int RunAttributes16x16(std::array<uint8_t, 4>& attributes) = 0;
};

// Everything the editors keep for the whole run, beside RoomData::selection.
struct TileEditorState {
  Tile8x8Selection tile8x8;
  BackTileSelection back;
  std::array<int, 3> set{};  // current set of each editor (TileEditor order)
  int colour = 0;            // 8x8 editor: the current colour index 0-15
  bool drawing = false;      // 8x8 editor: left button held after a press in the edit area
};

// The editors work on the open room of `document`: the write-backs and pastes run as its edits,
// and its listeners redraw whatever shows what changed; the selections and the palette row are
// the document's calls for them.
struct TileEditorContext {
  RoomDocument& document;
  TileEditorState& state;
  TileEditorHost& host;
  const RoomData& room() const { return document.room(); }
};

enum class EditorKey { Up, Down, PageUp, PageDown, F1 };
enum class EditorMouse { Move, LeftDown, RightDown };
enum class EditorButton { Attributes8x8, Attributes16x16 };

// The last set number of an editor (3, 3, 1).
int LastSet(TileEditor editor);

// Renders the editor's current set into its back buffer (first paint, redraw, set change).
void RenderEditorSet(TileEditorContext& ctx, TileEditor editor);
// CMD_REDRAW: dropped while the editor has no back buffer.
void RedrawEditor(TileEditorContext& ctx, TileEditor editor);

void EditorKeyDown(TileEditorContext& ctx, TileEditor editor, EditorKey key);
void EditorMouseEvent(TileEditorContext& ctx, TileEditor editor, EditorMouse action, EditorPoint at);
void EditorButtonClicked(TileEditorContext& ctx, TileEditor editor, EditorButton button);
// 8x8 editor: the left button was released, and the mouse capture has ended.
void Editor8x8LeftUp(TileEditorContext& ctx);
void Editor8x8CaptureEnded(TileEditorContext& ctx);

// The selection operations other windows call; each reports on its own editor's status bar,
// and only when that editor has its back buffer.
void Select8x8Tile(TileEditorContext& ctx, int tile);
void SelectBackTile(TileEditorContext& ctx, uint32_t offset);
// After Select16x16Tile (editing/select16x16.h) changed the 16x16 selection.
void Show16x16Selection(TileEditorContext& ctx);

// The status-bar texts of the set views' hover.
std::string SetViewHoverText(TileEditor editor, int set, EditorPoint at);

}  // namespace varnel
