#pragma once
// The open room as a document. It owns the workspace and knows which of it is the document: the
// eight structures that are saved (bytes and used length) and the colours of palette row 0;
// TilePixels and the colour tables are derived from it, and the selections and the view belong
// to the windows.
//
// Every part is one run of bytes (a structure's buffer and used length, or the 64 bytes of
// palette row 0), and every part is handled the same way. Every edit runs between BeginEdit and
// CommitEdit. The document keeps a copy of its parts as they were after the last step (the
// committed baseline); a commit compares the parts with it, records what differs as one step of
// the undo history (nothing when nothing changed), rebuilds the derived buffers and tells its
// listeners which parts changed. Undo and redo put the parts back byte for byte, Map_32
// numbering and used lengths included. A second copy, the saved baseline, holds each structure
// as it was last opened or saved: the document is modified while any structure differs from it.
//
// Opening and saving are the document's calls too, so that the editor and the command-line tool
// open a room the same way (load, then the Map_32 compaction) and save it the same way.

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editing/edit_history.h"
#include "room/map_definition.h"
#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/structure_cache.h"
#include "room/room_data.h"
#include "room/save_rom.h"
#include "render/view_state.h"

namespace varnel {

struct DocumentChange {
  enum class Kind {
    Edit,    // a step was committed
    Undo,
    Redo,
    Opened,  // a room was opened: a new history
    Closed,  // the room was released (closed, or a failed load)
    Saved,   // the document was saved: only the modified state and the file changed
    Cancelled,  // an open edit was put back: the parts are as they were before it
    Segment,    // an open edit showed what it changed so far (a paint stroke as it goes)
  };
  // True for the kinds after which the picture of `parts` must be drawn again. A cancelled edit
  // counts only when it had shown segments: else the windows still show what it put back.
  bool ChangesContent() const {
    return kind == Kind::Edit || kind == Kind::Undo || kind == Kind::Redo || kind == Kind::Segment ||
           (kind == Kind::Cancelled && shownWhileOpen);
  }
  Kind kind = Kind::Edit;
  PartSet parts;  // what changed (every part for Opened and Closed, none for Saved)
  // The step committed, undone or redone; null for the other kinds and for a step too large to
  // keep. Valid only while the listener runs.
  const EditStep* step = nullptr;
  // Room pixels: the map blocks whose picture changed, when only Map and Map_32 changed and the
  // document could tell which (a segment, or a kept step); empty otherwise.
  std::vector<Rect> mapBlocks;
  // Edit and Cancelled: the edit showed segments while it was open. An edit's mapBlocks then
  // leave out the blocks the segments showed (empty: the screen is up to date).
  bool shownWhileOpen = false;
};

// The Map cells whose picture a step changed, in increasing order: the cells whose block number
// changed and the cells that name a Map_32 block whose tiles changed. Only Map and Map_32 count.
std::vector<int> ChangedMapCells(const RoomData& room, const EditStep& step);
// Their block squares, room pixels.
std::vector<Rect> ChangedMapBlocks(const RoomData& room, const EditStep& step);

// The structures a save into the ROM with these options writes.
PartSet PartsSavedBy(const SaveOptions& options);
// Checks the insert box of every structure in `unsaved`, so that a save started with the boxes as
// a previous save left them does not leave changes out unseen.
void CheckUnsavedStructures(SaveOptions& options, PartSet unsaved);

class RoomDocument {
 public:
  using Listener = std::function<void(const DocumentChange&)>;
  // The loader's results for GFX, Map_16, Map_32, Map, Background, Map_Dir and Palette, before
  // truncation and compaction.
  using LoadedLengths = std::array<int32_t, 7>;

  RoomDocument() = default;
  RoomDocument(const RoomDocument&) = delete;
  RoomDocument& operator=(const RoomDocument&) = delete;

  // The room as it is, to read. Its structures change only through edited(), inside an open
  // edit; the few things beside them that are not the document have their own calls below.
  const RoomData& room() const { return room_; }
  // The room for an open edit to change: the commands of editing/ take it here, and a debug
  // build stops when no edit is open.
  RoomData& edited() {
    assert(depth_ > 0 && "the room changes only inside an open edit");
    return room_;
  }

  // ---- what the windows keep beside the document ----
  // None of these is recorded by a step, put back by an undo or a cancel, or saved, and none
  // makes the room modified or tells the listeners.

  // The tile selections: the selected 16x16 tile (the map's paint brush) with its working copy,
  // and the selected 8x8 tile.
  TileSelections& selection() { return room_.selection; }
  // The palette row the tile editors draw 8x8 tiles with (0 to 7); the row colours follow it.
  void SetPaletteRow(int row);
  // The next save to a map definition asks for the names first (Save Map As, or a room that came
  // from another definition).
  void SetMapFileNameNeeded(bool needed) { room_.MapFileNameNeeded = needed; }
  // Replaces the whole workspace with a copy of one filled outside the document (a test's
  // fixture, a tool that builds a room itself) and starts a new history on it, as an open does,
  // without a notice.
  void Adopt(const RoomData& room);

  // ---- opening, saving, closing ----

  // Releases the open room, loads room `roomNumber` of the image and compacts its Map_32 table.
  // 1 on success (a new history starts), 0 after reporting (the workspace is released). An image
  // refused before any of it is read (missing, not a regular file, the wrong size) also gives 0,
  // after its one report, but leaves the open room and its history as they were: refused() says so.
  int OpenFromRom(ViewState& view, const std::string& romPath, uint32_t roomNumber, Reporter& reporter,
                  StatusSink& status);
  // The same from an image already in memory (`path` is what path() then says), decoding through
  // `cache` when one is given: a tool that opens many rooms of one image reads it once and decodes
  // each shared stream once.
  int OpenFromImage(ViewState& view, const RomImage& rom, const std::string& path, uint32_t roomNumber,
                    Reporter& reporter, StatusSink& status, StructureCache* cache = nullptr);
  // The same from a map definition file and its structure files; a definition file that cannot
  // be opened as a regular file is refused as an image is.
  int OpenFromMap(ViewState& view, MapDefinition& definition, const std::string& path, Reporter& reporter,
                  StatusSink& status);
  // Inserts the room into the image at romPath (SaveRoomToRom, which reports every outcome); a
  // save that wrote the image (or the image under another name) makes the current state the
  // saved one.
  SaveResult SaveToRom(SaveOptions& options, const std::string& romPath, Reporter& reporter, StatusSink& status,
                       std::vector<SavedStructure>* placed = nullptr, const SaveTarget& target = SaveTarget::InPlace());
  // Writes the eight structure files under the definition's names; with a definitionPath, first
  // the definition file itself there (which names the files afresh). 1 when everything was written
  // (the current state is then the saved one), 0 after reporting.
  int SaveToMap(MapDefinition& definition, const std::string& definitionPath, Reporter& reporter);
  // Releases the room; the history goes with it.
  void Close();

  // True when the last open refused its file before reading any of it (the room was kept).
  bool refused() const { return refused_; }
  const LoadedLengths& loadedLengths() const { return loadedLengths_; }
  // The file the room was last opened from or saved to (empty with no room).
  const std::string& path() const { return path_; }

  // ---- edits ----

  // Begins an edit named for the Edit menu. Edits nest: only the outermost one's name counts and
  // only its commit records the step.
  void BeginEdit(std::string name);
  // Ends an edit; the outermost records what changed since the last step as one step. True when
  // a step was recorded.
  bool CommitEdit();
  // Ends every open edit and puts the parts back as they were when the outermost began; the
  // listeners hear of the parts put back (Cancelled), when there are any.
  void CancelEdit();
  // Tells the listeners, while the edit is open, that the map blocks `blocks` (room pixels) were
  // painted, so that the picture follows a stroke as it goes. Nothing outside an edit.
  void NotifySegment(std::vector<Rect> blocks);
  // Names the open edit afresh, for an edit whose kind shows only at its end (a dialog's Delete).
  void RenameEdit(std::string name) {
    if (depth_ > 0) editName_ = std::move(name);
  }
  bool editing() const { return depth_ > 0; }

  // Undo and redo end an open edit first (committing it). True when a step was applied.
  enum class Direction { Back, Forward };
  bool ApplyStep(Direction direction);
  bool Undo() { return ApplyStep(Direction::Back); }
  bool Redo() { return ApplyStep(Direction::Forward); }
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // The name of the step an undo or a redo would apply, empty when there is none.
  std::string UndoName() const;
  std::string RedoName() const;

  // True while any saved structure differs from what was last opened or saved.
  bool modified() const { return !unsaved_.Empty(); }
  // The structures that differ from what was last opened or saved.
  PartSet unsavedParts() const { return unsaved_; }
  // Makes the current state of `parts` (structures; the default row is never saved) the saved
  // one, as a save that wrote them does; the others keep their saved baseline.
  void MarkSaved(PartSet parts);
  // True when the workspace equals the document's record of it: every change went through an
  // edit that was committed (tests use it to catch edits that bypass the document).
  bool MatchesHistory() const;

  // Starts a new history on whatever the workspace holds now (no steps, nothing modified).
  void ResetHistory();

  const EditHistory& history() const { return history_; }
  void SetHistoryLimit(size_t bytes) { history_.SetLimit(bytes); }

  // Listeners hear of every change; the returned id removes one again.
  int AddListener(Listener listener);
  void RemoveListener(int id);

 private:
  struct PartCopy {
    std::vector<uint8_t> bytes;
    int32_t length = 0;
  };
  using Copies = std::array<PartCopy, kDocumentPartCount>;

  bool HasRecord() const;
  void RebuildDerived(PartSet parts, const EditStep* step = nullptr);
  void UpdateModified();
  void Notify(DocumentChange change);
  int AfterOpen(int result, const std::string& path, ViewState& view);

  RoomData room_;
  Copies committed_;      // the committed baseline: the parts after the last step (or the open)
  Copies savedBaseline_;  // the structures as last opened or saved (the default row unused)
  bool recorded_ = false;
  EditHistory history_;
  int depth_ = 0;
  std::string editName_;
  bool segmentsShown_ = false;  // the open edit notified segments
  std::vector<bool> shownBlocks_;  // by block row x 64 + column: the blocks those segments named
  PartSet unsaved_;
  bool refused_ = false;
  std::string path_;
  LoadedLengths loadedLengths_{};
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
};

// One edit as a scope: begins on construction, commits on destruction. A null document makes it
// do nothing, for callers that edit a bare workspace.
class DocumentEdit {
 public:
  DocumentEdit(RoomDocument* document, std::string name) : document_(document) {
    if (document_) document_->BeginEdit(std::move(name));
  }
  ~DocumentEdit() {
    if (document_) document_->CommitEdit();
  }
  DocumentEdit(const DocumentEdit&) = delete;
  DocumentEdit& operator=(const DocumentEdit&) = delete;
  // Puts everything back as it was at the start; nothing is recorded.
  void Cancel() {
    if (document_) document_->CancelEdit();
    document_ = nullptr;
  }

 private:
  RoomDocument* document_;
};

}  // namespace varnel
