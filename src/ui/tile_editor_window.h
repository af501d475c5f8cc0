#pragma once
// The three tile editor windows and the hub that connects them: one TileEditorWindow per
// editor, all sharing one TileEditorHub that holds the editors' state for the run and passes
// redraw requests between the editors and the main window.

#include <QImage>
#include <QObject>
#include <QStatusBar>
#include <array>

#include "editing/tile_editor_actions.h"
#include "ui/editor_shared.h"

class QLabel;
class QPushButton;

namespace varnel::ui {

class TileEditorWindow;

// The editor's one-part status bar.
class TileStatusBar : public QStatusBar, public StatusSink {
 public:
  explicit TileStatusBar(QWidget* parent);
  void SetStatus(int part, const std::string& text) override;
  void PostStatus(int part, const std::string& text) override;
  QString text() const;

 private:
  QLabel* label_;
};

class TileEditorHub : public QObject, public TileEditorHost {
 public:
  TileEditorHub(CommandWindow* main, MapViewHooks& hooks);

  TileEditorContext context() { return {hooks_.shared().document, state_, *this}; }
  TileEditorState& state() { return state_; }
  MapViewHooks& hooks() { return hooks_; }
  void SetWindow(TileEditor editor, TileEditorWindow* window) { windows_[static_cast<size_t>(editor)] = window; }
  TileEditorWindow* window(TileEditor editor) const { return windows_[static_cast<size_t>(editor)]; }

  // TileEditorHost
  TileEditorView& view(TileEditor editor) override;
  void SendRedraw(TileWindow window) override;
  void ConfinePointer(const Rect& area) override;
  void ReleasePointer() override;
  int RunAttributes8x8(TileEditor owner, uint16_t& word) override;
  int RunAttributes16x16(std::array<uint8_t, 4>& attributes) override;

 private:
  // The window a request goes to: the main window, or an editor as the hooks name it (our
  // own window while the hooks have none yet).
  CommandWindow* Target(TileWindow window);

  CommandWindow* main_;
  MapViewHooks& hooks_;
  TileEditorState state_;
  std::array<TileEditorWindow*, 3> windows_{};
};

class TileEditorWindow : public CommandWindow, public TileEditorView {
 public:
  TileEditorWindow(TileEditor kind, TileEditorHub& hub, QWidget* owner);

  TileEditor kind() const { return kind_; }
  TileEditorHub& hub() { return hub_; }
  void HandleCommand(int id) override;

  // TileEditorView
  RenderTarget backBuffer() override;
  void PresentSetView() override;
  void PresentCell(const Rect& cell) override;
  void DrawExtras() override;
  StatusSink& status() override { return *status_; }

  bool hasBackBuffer() const { return !buffer_.isNull(); }
  QString statusText() const { return status_->text(); }
  const QImage& setView() const { return buffer_; }
  // 8x8 editor: keep the pointer inside `area` while the left button is held.
  void Confine(const Rect& area);
  void Release();
  // The 16x16 selection may have changed elsewhere: show it (previews, status) if it did.
  void Sync16x16Selection();

  // How the set-view picture is made (a null image is a failed allocation); tests replace it.
  using PictureMaker = QImage (*)();
  static void SetPictureMaker(PictureMaker maker);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void CreateBackBuffer();
  void FreeBackBuffer() { buffer_ = QImage(); }
  void PaintExtras(class QPainter& painter);
  QPushButton* AddButton(const char* text, const char* name, const Rect& at, EditorButton button);
  void AddSheetButtons();  // 8x8 editor: "Export Sheet..." and "Import Sheet..."
  void PlaceSheetButtons();  // below the colour strip, above the status bar
  QRect ExtrasRect() const;

  TileEditor kind_;
  TileEditorHub& hub_;
  TileStatusBar* status_;
  QImage buffer_;  // the set view; exists from the first paint after showing until closed
  bool confining_ = false;
  Rect confineArea_;
  uint32_t seenSerial16x16_ = 0;
  std::array<QPushButton*, 2> sheetButtons_{};  // 8x8 editor: export, import
  bool pictureFailed_ = false;  // a failed picture is being reported; no second report
};

}  // namespace varnel::ui
