/*
 * Holds the open room beside byte copies of its parts and turns edits into undo steps by comparing
 * the two. BeginEdit and CommitEdit nest; the outermost commit compares each part with committed_,
 * pushes the differences to the history and brings that copy up to date. A second copy,
 * savedBaseline_, is what unsaved changes are measured against. Undo and redo write the recorded
 * bytes into both the room and committed_, then rebuild the tile pixels and colours. Apart from
 * the segments shown during an open edit, listeners are told once the room and its copies agree.
 */
#include "editing/room_document.h"

#include <algorithm>
#include <cstring>

#include "editing/compact_map32.h"
#include "room/error_codes.h"
#include "fs/file_io.h"
#include "room/load_room.h"
#include "room/tile_formats.h"

namespace varnel {

namespace {

constexpr size_t kDefaultRowBytes = 16 * sizeof(uint32_t);  // palette row 0: 16 colours
constexpr PartSet kMapParts{DocumentPart::Map, DocumentPart::Map32};  // what the map's blocks show

// A null result marks the one part that has no DataBlock, and PartBytes relies on it to use the
// palette row instead.
DataBlock* BlockOf(RoomData& room, DocumentPart part) {
  switch (part) {
    case DocumentPart::Gfx: return &room.gfx;
    case DocumentPart::Map16: return &room.map16;
    case DocumentPart::Map32: return &room.map32;
    case DocumentPart::Map: return &room.map;
    case DocumentPart::Background: return &room.background;
    case DocumentPart::MapDir: return &room.mapDir;
    case DocumentPart::Palette: return &room.palette;
    case DocumentPart::Header: return &room.header;
    case DocumentPart::DefaultRow: return nullptr;
  }
  return nullptr;
}

DocumentPart PartAt(int i) { return static_cast<DocumentPart>(i); }

// Row x 64 + column of the block at the top-left corner of a rectangle (room pixels), kept in
// range.
int BlockNumber(const Rect& block) {
  // Column 3 of row 2 gives 2 x 64 + 3 = 131. A rectangle outside the room counts as the nearest
  // edge block, so the number can index shownBlocks_.
  const int bx = std::clamp(block.left / kBlockPixels, 0, kRoomBlocks - 1);
  const int by = std::clamp(block.top / kBlockPixels, 0, kRoomBlocks - 1);
  return by * kRoomBlocks + bx;
}

// One part of the workspace as a run of bytes with a used length: a structure's buffer, or the
// colours of palette row 0 (a fixed 64 bytes with no length of their own).
class PartBytes {
 public:
  // Just one of block_ and row_ is set. Both point into the room, so the object must not outlive
  // it and sees later changes to its bytes.
  PartBytes(RoomData& room, DocumentPart part) : block_(BlockOf(room, part)) {
    if (!block_) row_ = reinterpret_cast<uint8_t*>(room.PaletteColours.data());
  }
  // The const is cast away so that one class serves both uses. With a const room, callers must
  // keep to the const members, because Write and SetLength would change it.
  PartBytes(const RoomData& room, DocumentPart part) : PartBytes(const_cast<RoomData&>(room), part) {}

  const uint8_t* data() const { return block_ ? block_->bytes.data() : row_; }
  size_t size() const { return block_ ? block_->bytes.size() : kDefaultRowBytes; }
  int32_t length() const { return block_ ? block_->length : 0; }

  // Length and size are compared first, so memcmp cannot read past the end of either buffer.
  bool Equals(const std::vector<uint8_t>& bytes, int32_t length) const {
    return length == this->length() && bytes.size() == size() &&
           (bytes.empty() || std::memcmp(bytes.data(), data(), bytes.size()) == 0);
  }
  std::vector<uint8_t> Copy() const { return {data(), data() + size()}; }

  // Writes `bytes` at `offset` (the whole buffer when `whole`), keeping inside the part; a fixed
  // part keeps its size.
  void Write(uint32_t offset, const std::vector<uint8_t>& bytes, bool whole) {
    // Replacing the vector lets a buffer take on another size. The palette row cannot, so it goes
    // on to the bounded copy at offset 0.
    if (whole && block_) {
      block_->bytes = bytes;
      return;
    }
    if (whole) offset = 0;
    uint8_t* at = block_ ? block_->bytes.data() : row_;
    // Subtracting from the size after checking the offset cannot wrap around, as adding the two
    // could. A run that does not fit is dropped whole, not cut short.
    if (offset <= size() && bytes.size() <= size() - offset && !bytes.empty())
      std::memcpy(at + offset, bytes.data(), bytes.size());
  }
  void SetLength(int32_t length) {
    if (block_) block_->length = length;
  }

 private:
  DataBlock* block_ = nullptr;
  uint8_t* row_ = nullptr;
};

// Follows PartBytes::Write with the same bounds, so that the committed copy and the room accept or
// drop a span alike.
void WriteCopy(std::vector<uint8_t>& copy, uint32_t offset, const std::vector<uint8_t>& bytes, bool whole) {
  if (whole) {
    copy = bytes;
  } else if (offset <= copy.size() && bytes.size() <= copy.size() - offset && !bytes.empty()) {
    std::memcpy(copy.data() + offset, bytes.data(), bytes.size());
  }
}

}  // namespace

// Finds the cells whose own word changed and those whose word names a changed block. The words are
// read from the room as it is now, so the step has to be applied or undone before this is called.
std::vector<int> ChangedMapCells(const RoomData& room, const EditStep& step) {
  std::vector<bool> cells(kMapCapacity / 2, false);
  std::vector<bool> blocks(kMap32Capacity / 8, false);
  bool anyBlock = false;
  for (const PartChange& change : step.changes) {
    if (change.part != DocumentPart::Map && change.part != DocumentPart::Map32) continue;
    const size_t unit = change.part == DocumentPart::Map ? 2 : 8;  // a cell, a block
    std::vector<bool>& marks = change.part == DocumentPart::Map ? cells : blocks;
    for (const ByteSpan& span : change.spans) {
      const size_t size = std::max(span.before.size(), span.after.size());
      // The first unit is rounded down and the loop runs past the last byte: in Map, a span of 3
      // bytes at offset 5 marks cells 2 and 3.
      for (size_t i = span.offset / unit; i < marks.size() && i * unit < span.offset + size; ++i) marks[i] = true;
    }
    anyBlock |= change.part == DocumentPart::Map32;
  }
  // Walking the marks gives ascending cell numbers, each one once, even where both a cell and its
  // block changed.
  std::vector<int> out;
  for (size_t c = 0; c < cells.size(); ++c) {
    // The remainder keeps a map word beyond the last block inside the marks.
    const bool changedBlock = anyBlock && blocks[room.map.ReadWord(static_cast<uint32_t>(c * 2)) % blocks.size()];
    if (cells[c] || changedBlock) out.push_back(static_cast<int>(c));
  }
  return out;
}

std::vector<Rect> ChangedMapBlocks(const RoomData& room, const EditStep& step) {
  std::vector<Rect> blocks;
  for (int cell : ChangedMapCells(room, step)) blocks.push_back(MapCellBox(cell));
  return blocks;
}

// ---- opening, saving, closing ----

int RoomDocument::OpenFromRom(ViewState& view, const std::string& romPath, uint32_t roomNumber, Reporter& reporter,
                              StatusSink& status) {
  // The image is judged first: one refused before any of it is read leaves the open room alone.
  refused_ = false;
  reporter.headerProblemReported = false;
  RomImage rom;
  if (OpenImageForLoad(rom, romPath, reporter, status) != ImageCheck::Ok) {
    refused_ = true;
    return 0;
  }
  // From here on the old room is given up: an edit still open is dropped without a commit, and a
  // load that fails ends in Close.
  depth_ = 0;
  if (room_.map.present()) UnloadRoom(room_);
  // LoadRoomFromImage is not passed a number, so it has to be in the room before the call.
  room_.source.roomNumber = roomNumber;
  return AfterOpen(LoadRoomFromImage(room_, rom, reporter, status), romPath, view);
}

int RoomDocument::OpenFromImage(ViewState& view, const RomImage& rom, const std::string& path, uint32_t roomNumber,
                                Reporter& reporter, StatusSink& status, StructureCache* cache) {
  // With the image already in the caller's hands nothing is refused here, so a failed load leaves
  // the document closed, not with its old room.
  refused_ = false;
  depth_ = 0;
  if (room_.map.present()) UnloadRoom(room_);
  room_.source.roomNumber = roomNumber;
  return AfterOpen(LoadRoomFromImage(room_, rom, reporter, status, cache), path, view);
}

int RoomDocument::OpenFromMap(ViewState& view, MapDefinition& definition, const std::string& path,
                              Reporter& reporter, StatusSink& status) {
  // A definition file that cannot be opened at all (missing, not a regular file) is refused
  // before the open room is touched; one that opens and then fails releases it.
  refused_ = false;
  FileStatus opened = FileStatus::Ok;
  // The file is opened only to learn whether that works; OpenMapDefinition gets the path, not this
  // stream.
  if (std::FILE* f = OpenRegularFileStream(path, &opened)) {
    std::fclose(f);
  } else {
    ReportError(reporter, OpenFailed, FileReportText(path, opened));
    refused_ = true;
    return 0;
  }
  depth_ = 0;
  if (room_.map.present()) UnloadRoom(room_);
  return AfterOpen(OpenMapDefinition(room_, definition, path, reporter, status), path, view);
}

int RoomDocument::AfterOpen(int result, const std::string& path, ViewState& view) {
  if (result == 0) {
    Close();
    return 0;
  }
  PositionViewOnFirstEntrance(room_, view);
  // Taken before the block table is compacted, so these are the lengths as loaded.
  loadedLengths_ = {room_.gfx.length,        room_.map16.length,  room_.map32.length, room_.map.length,
                    room_.background.length, room_.mapDir.length, room_.palette.length};
  // Block 0 the empty block and the blocks in use together at the start, before anything
  // draws or edits the table.
  CompactMap32(room_);
  path_ = path;
  // Resetting after the compaction puts its changes into both baselines, so they neither count as
  // unsaved nor can be undone.
  ResetHistory();
  Notify({DocumentChange::Kind::Opened, PartSet::All()});
  return 1;
}

SaveResult RoomDocument::SaveToRom(SaveOptions& options, const std::string& romPath, Reporter& reporter,
                                   StatusSink& status, std::vector<SavedStructure>* placed, const SaveTarget& target) {
  const SaveResult result = SaveRoomToRom(room_, options, romPath, reporter, status, placed, target);
  // A dry run leaves the path and the saved baseline alone even when it succeeds.
  if (result == SaveResult::Saved && target.kind != SaveTarget::Kind::DryRun) {
    path_ = target.kind == SaveTarget::Kind::Output ? target.output : romPath;
    // What the options left out is still only in the editor.
    MarkSaved(PartsSavedBy(options));
  }
  return result;
}

int RoomDocument::SaveToMap(MapDefinition& definition, const std::string& definitionPath, Reporter& reporter) {
  // An empty path skips the definition file and writes just the structures. The baseline moves
  // only after both writes succeeded, so a failure between them leaves the unsaved marks as they
  // were.
  if (!definitionPath.empty() && SaveMapDefinition(room_, definition, definitionPath, reporter) <= 0) return 0;
  if (WriteStructureFiles(room_, definition, reporter) <= 0) return 0;
  path_ = definition.path;
  MarkSaved(PartSet::All());
  return 1;
}

void RoomDocument::MarkSaved(PartSet parts) {
  // Without a matching record no baseline is taken, but the listeners are still told.
  for (int i = 0; i < kSavedPartCount && HasRecord(); ++i) {
    if (!parts.Has(PartAt(i))) continue;
    const PartBytes now(room_, PartAt(i));
    savedBaseline_[static_cast<size_t>(i)] = {now.Copy(), now.length()};
  }
  UpdateModified();
  Notify({DocumentChange::Kind::Saved, {}});
}

namespace {
// The insertion dialog's check boxes and the structures each one saves.
const struct {
  // A member pointer lets the table be read both ways, from ticked boxes to parts and from unsaved
  // parts to boxes.
  bool SaveOptions::*box;
  PartSet parts;
} kSavedBy[] = {
    {&SaveOptions::insertRoom, {DocumentPart::Header, DocumentPart::Map32, DocumentPart::Map}},
    {&SaveOptions::insertBackground, {DocumentPart::Background}},
    {&SaveOptions::insertMap16, {DocumentPart::Map16, DocumentPart::MapDir}},
    {&SaveOptions::insertGfx, {DocumentPart::Gfx}},
    {&SaveOptions::insertPalette, {DocumentPart::Palette}},
};
}  // namespace

PartSet PartsSavedBy(const SaveOptions& options) {
  PartSet parts;
  for (const auto& b : kSavedBy)
    if (options.*b.box) parts = parts | b.parts;
  return parts;
}

// Boxes are ticked here but never cleared, and one unsaved part is enough: a change to MapDir
// alone ticks insertMap16.
void CheckUnsavedStructures(SaveOptions& options, PartSet unsaved) {
  for (const auto& b : kSavedBy)
    if (unsaved.Any(b.parts)) options.*b.box = true;
}

// Also the way out for a load that failed. The history and the copies are emptied before the
// listeners are told, so a listener that asks finds nothing open.
void RoomDocument::Close() {
  depth_ = 0;
  UnloadRoom(room_);
  history_.Clear();
  committed_ = {};
  savedBaseline_ = {};
  recorded_ = false;
  unsaved_ = {};
  path_.clear();
  loadedLengths_ = {};
  Notify({DocumentChange::Kind::Closed, PartSet::All()});
}

// ---- beside the document ----

void RoomDocument::SetPaletteRow(int row) {
  // The current row is not a DocumentPart, so changing it makes no undo step and sends no notice.
  room_.CurrentPaletteRow = row;
  LoadRowColours(room_);
}

// The adopted contents become the new baseline: earlier steps are gone, nothing counts as unsaved,
// and listeners are not told.
void RoomDocument::Adopt(const RoomData& room) {
  room_ = room;  // copied into the buffers in place where they fit
  ResetHistory();
}

// ---- the baselines ----

void RoomDocument::ResetHistory() {
  // An edit still open ends here without a step. One state then serves as both baselines, and with
  // no room loaded recorded_ stays false, so HasRecord refuses the copies.
  depth_ = 0;
  history_.Clear();
  for (int i = 0; i < kDocumentPartCount; ++i) {
    const PartBytes now(room_, PartAt(i));
    committed_[static_cast<size_t>(i)] = {now.Copy(), now.length()};
  }
  savedBaseline_ = committed_;
  recorded_ = room_.RoomLoaded;
  unsaved_ = {};
}

bool RoomDocument::HasRecord() const {
  // This compares sizes only; MatchesHistory is the one that compares the bytes.
  if (!recorded_ || !room_.RoomLoaded) return false;
  // A workspace that was released or filled behind the document's back no longer fits it.
  for (int i = 0; i < kDocumentPartCount; ++i)
    if (PartBytes(room_, PartAt(i)).size() != committed_[static_cast<size_t>(i)].bytes.size()) return false;
  return true;
}

bool RoomDocument::MatchesHistory() const {
  // With no record, an empty workspace counts as matching and a loaded room does not.
  if (!HasRecord()) return !room_.RoomLoaded;
  for (int i = 0; i < kDocumentPartCount; ++i) {
    const PartCopy& copy = committed_[static_cast<size_t>(i)];
    if (!PartBytes(room_, PartAt(i)).Equals(copy.bytes, copy.length)) return false;
  }
  return true;
}

void RoomDocument::UpdateModified() {
  // The marks are worked out afresh by comparison, so undoing back to the saved state clears them
  // again.
  unsaved_ = {};
  if (!HasRecord()) return;
  for (int i = 0; i < kSavedPartCount; ++i) {
    const PartCopy& copy = savedBaseline_[static_cast<size_t>(i)];
    if (!PartBytes(room_, PartAt(i)).Equals(copy.bytes, copy.length)) unsaved_.Add(PartAt(i));
  }
}

// ---- edits ----

void RoomDocument::BeginEdit(std::string name) {
  // Only the outermost call names the step. Nested calls just raise the depth, and each needs its
  // own CommitEdit.
  if (depth_++ > 0) return;
  editName_ = std::move(name);
  segmentsShown_ = false;
  // A workspace filled without an open (tests, tools) starts its history here.
  if (room_.RoomLoaded && !HasRecord()) {
    ResetHistory();
    // ResetHistory has set the depth to 0, but this edit is open.
    depth_ = 1;
  }
}

void RoomDocument::NotifySegment(std::vector<Rect> blocks) {
  if (depth_ == 0 || blocks.empty()) return;
  // The marks gather over the whole edit, so they are cleared only at its first segment.
  // CommitEdit uses them to leave out blocks already shown.
  if (!segmentsShown_) shownBlocks_.assign(kRoomBlocks * kRoomBlocks, false);
  segmentsShown_ = true;
  for (const Rect& block : blocks) shownBlocks_[static_cast<size_t>(BlockNumber(block))] = true;
  DocumentChange change{DocumentChange::Kind::Segment, kMapParts};
  change.mapBlocks = std::move(blocks);
  Notify(std::move(change));
}

bool RoomDocument::CommitEdit() {
  // An inner commit only lowers the depth, so false can mean that the edit is still open, as well
  // as that nothing changed.
  if (depth_ == 0 || --depth_ > 0) return false;
  if (!HasRecord()) return false;
  EditStep step;
  step.name = editName_;
  for (int i = 0; i < kDocumentPartCount; ++i) {
    PartCopy& copy = committed_[static_cast<size_t>(i)];
    const PartBytes now(room_, PartAt(i));
    if (now.Equals(copy.bytes, copy.length)) continue;
    PartChange change;
    change.part = PartAt(i);
    change.lengthBefore = copy.length;
    change.lengthAfter = now.length();
    std::vector<uint8_t> bytes = now.Copy();
    if (bytes.size() != copy.bytes.size()) {
      change.wholeBuffer = true;
      change.spans.push_back({0, copy.bytes, bytes});
    } else {
      change.spans = DiffBytes(copy.bytes, bytes);
    }
    // The committed copy is replaced only after the differences were taken from it; the other way
    // round there would be none.
    copy = {std::move(bytes), now.length()};
    step.changes.push_back(std::move(change));
  }
  if (step.changes.empty()) return false;
  const PartSet parts = step.parts();
  RebuildDerived(parts, &step);
  // The step is moved away here, so its parts are read and the rebuild is done beforehand.
  // Afterwards only kept may be used, and it can be null.
  const EditStep* kept = history_.Push(std::move(step));
  UpdateModified();
  DocumentChange change{DocumentChange::Kind::Edit, parts, kept};
  change.shownWhileOpen = segmentsShown_;
  // The union equals kMapParts only when the step touched nothing but Map and Map32; a step that
  // also changed Gfx lists no blocks.
  if (kept && (parts | kMapParts) == kMapParts) {
    for (const Rect& block : ChangedMapBlocks(room_, *kept))
      if (!segmentsShown_ || !shownBlocks_[static_cast<size_t>(BlockNumber(block))]) change.mapBlocks.push_back(block);
  }
  Notify(std::move(change));
  return true;
}

void RoomDocument::CancelEdit() {
  if (depth_ == 0) return;
  // All nesting levels end at once, so commits still to come from outer levels find depth 0 and do
  // nothing.
  depth_ = 0;
  if (!HasRecord()) return;
  PartSet touched;
  for (int i = 0; i < kDocumentPartCount; ++i) {
    const PartCopy& copy = committed_[static_cast<size_t>(i)];
    PartBytes now(room_, PartAt(i));
    if (now.Equals(copy.bytes, copy.length)) continue;
    now.Write(0, copy.bytes, true);
    now.SetLength(copy.length);
    touched.Add(PartAt(i));
  }
  if (touched.Empty()) return;
  // No step is passed, so if Gfx was touched all tiles are converted again.
  RebuildDerived(touched);
  UpdateModified();
  DocumentChange change{DocumentChange::Kind::Cancelled, touched};
  change.shownWhileOpen = segmentsShown_;
  Notify(std::move(change));
}

bool RoomDocument::ApplyStep(Direction direction) {
  if (depth_ > 0) {
    // An open edit, however deeply nested, is committed first as if at its outermost level, so its
    // changes have their own step before the history moves.
    depth_ = 1;
    CommitEdit();
  }
  const bool forward = direction == Direction::Forward;
  const EditStep* step = forward ? history_.NextRedo() : history_.NextUndo();
  if (!step || !HasRecord()) return false;
  for (const PartChange& change : step->changes) {
    // The room and the committed copy get the same bytes; otherwise the next commit would record
    // the undo as a new edit.
    PartCopy& copy = committed_[static_cast<size_t>(change.part)];
    PartBytes now(room_, change.part);
    const int32_t length = forward ? change.lengthAfter : change.lengthBefore;
    for (const ByteSpan& span : change.spans) {
      const std::vector<uint8_t>& bytes = forward ? span.after : span.before;
      now.Write(span.offset, bytes, change.wholeBuffer);
      WriteCopy(copy.bytes, span.offset, bytes, change.wholeBuffer);
    }
    now.SetLength(length);
    // The length is read back because palette row 0 ignores SetLength and reports 0.
    copy.length = now.length();
  }
  const PartSet parts = step->parts();
  if (forward)
    history_.StepForward();
  else
    history_.StepBack();
  // The step is still used here and by the listeners, so moving through the history must not
  // destroy it.
  RebuildDerived(parts, step);
  UpdateModified();
  DocumentChange change{forward ? DocumentChange::Kind::Redo : DocumentChange::Kind::Undo, parts, step};
  if ((parts | kMapParts) == kMapParts) change.mapBlocks = ChangedMapBlocks(room_, *step);
  Notify(std::move(change));
  return true;
}

std::string RoomDocument::UndoName() const {
  const EditStep* step = history_.NextUndo();
  return step ? step->name : std::string();
}

std::string RoomDocument::RedoName() const {
  const EditStep* step = history_.NextRedo();
  return step ? step->name : std::string();
}

void RoomDocument::RebuildDerived(PartSet parts, const EditStep* step) {
  if (parts.Has(DocumentPart::Gfx)) {
    // Only the tiles the step's spans cover; all of them when the step is not known.
    bool converted = false;
    if (step)
      for (const PartChange& change : step->changes)
        if (change.part == DocumentPart::Gfx && !change.wholeBuffer) {
          // Tiles take 32 bytes, so the start rounds down and the end rounds up: 30 bytes at
          // offset 40 give 40 / 32 = 1 and 101 / 32 = 3, which covers tiles 1 and 2.
          for (const ByteSpan& span : change.spans)
            RefreshTilePixels(room_, static_cast<int>(span.offset / 32),
                              static_cast<int>((span.offset + span.after.size() + 31) / 32));
          converted = true;
        }
    if (!converted) RefreshTilePixels(room_, 0, kTileCount);
  }
  if (parts.Has(DocumentPart::Palette) || parts.Has(DocumentPart::DefaultRow)) {
    // Rows 1 to 7 come from Palette; row 0 is the document's own.
    std::array<uint32_t, 16> row0;
    // Set aside so that the edited colours of row 0 stay, whatever PaletteToColours leaves there.
    std::memcpy(row0.data(), room_.PaletteColours.data(), kDefaultRowBytes);
    PaletteToColours(room_);
    std::memcpy(room_.PaletteColours.data(), row0.data(), kDefaultRowBytes);
    // Built only once row 0 is back, so that its colours are taken into account.
    BuildRenderColours(room_);
    LoadRowColours(room_);
  }
}

// ---- listeners ----

int RoomDocument::AddListener(Listener listener) {
  // The counter only goes up, so the id of a removed listener is not handed out again.
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void RoomDocument::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void RoomDocument::Notify(DocumentChange change) {
  // A listener may remove itself (or another) while it is told.
  const auto listeners = listeners_;
  // Because the loop runs over the copy, a listener removed during the round is still told of this
  // change, and one added during it is not.
  for (const auto& entry : listeners) entry.second(change);
}

}  // namespace varnel
