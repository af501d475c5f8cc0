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

const DataBlock* BlockOf(const RoomData& room, DocumentPart part) {
  return BlockOf(const_cast<RoomData&>(room), part);
}

DocumentPart PartAt(int i) { return static_cast<DocumentPart>(i); }

std::vector<uint8_t> DefaultRowBytes(const RoomData& room) {
  std::vector<uint8_t> bytes(kDefaultRowBytes);
  std::memcpy(bytes.data(), room.PaletteColours.data(), kDefaultRowBytes);
  return bytes;
}

bool SameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// Writes `bytes` at `offset` of the part (a whole buffer when `whole`), keeping inside it.
void WritePart(RoomData& room, DocumentPart part, uint32_t offset, const std::vector<uint8_t>& bytes, bool whole,
               int32_t length) {
  if (DataBlock* block = BlockOf(room, part)) {
    if (whole) {
      block->bytes = bytes;
    } else if (offset <= block->bytes.size() && bytes.size() <= block->bytes.size() - offset && !bytes.empty()) {
      std::memcpy(block->bytes.data() + offset, bytes.data(), bytes.size());
    }
    block->length = length;
    return;
  }
  if (offset <= kDefaultRowBytes && bytes.size() <= kDefaultRowBytes - offset && !bytes.empty())
    std::memcpy(reinterpret_cast<uint8_t*>(room.PaletteColours.data()) + offset, bytes.data(), bytes.size());
}

void WriteCopy(std::vector<uint8_t>& copy, uint32_t offset, const std::vector<uint8_t>& bytes, bool whole) {
  if (whole) {
    copy = bytes;
  } else if (offset <= copy.size() && bytes.size() <= copy.size() - offset && !bytes.empty()) {
    std::memcpy(copy.data() + offset, bytes.data(), bytes.size());
  }
}

}  // namespace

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
      for (size_t i = span.offset / unit; i < marks.size() && i * unit < span.offset + size; ++i) marks[i] = true;
    }
    anyBlock |= change.part == DocumentPart::Map32;
  }
  std::vector<int> out;
  for (size_t c = 0; c < cells.size(); ++c) {
    const bool changedBlock = anyBlock && blocks[room.map.ReadWord(static_cast<uint32_t>(c * 2)) % blocks.size()];
    if (cells[c] || changedBlock) out.push_back(static_cast<int>(c));
  }
  return out;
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
  depth_ = 0;
  if (room_.map.present()) UnloadRoom(room_);
  room_.source.roomNumber = roomNumber;
  return AfterOpen(LoadRoomFromImage(room_, view, rom, reporter, status), romPath);
}

int RoomDocument::OpenFromImage(ViewState& view, const RomImage& rom, const std::string& path, uint32_t roomNumber,
                                Reporter& reporter, StatusSink& status, StructureCache* cache) {
  refused_ = false;
  depth_ = 0;
  if (room_.map.present()) UnloadRoom(room_);
  room_.source.roomNumber = roomNumber;
  return AfterOpen(LoadRoomFromImage(room_, view, rom, reporter, status, cache), path);
}

int RoomDocument::OpenFromMap(ViewState& view, MapDefinition& definition, const std::string& path,
                              Reporter& reporter, StatusSink& status) {
  // A definition file that cannot be opened at all (missing, not a regular file) is refused
  // before the open room is touched; one that opens and then fails releases it.
  refused_ = false;
  FileStatus opened = FileStatus::Ok;
  if (std::FILE* f = OpenRegularFileStream(path, &opened)) {
    std::fclose(f);
  } else {
    ReportError(reporter, OpenFailed, FileReportText(path, opened));
    refused_ = true;
    return 0;
  }
  depth_ = 0;
  if (room_.map.present()) UnloadRoom(room_);
  return AfterOpen(OpenMapDefinition(room_, view, definition, path, reporter, status), path);
}

int RoomDocument::AfterOpen(int result, const std::string& path) {
  if (result == 0) {
    Close();
    return 0;
  }
  loadedLengths_ = {room_.gfx.length,        room_.map16.length,  room_.map32.length, room_.map.length,
                    room_.background.length, room_.mapDir.length, room_.palette.length};
  // Block 0 the empty block and the blocks in use together at the start, before anything
  // draws or edits the table.
  CompactMap32(room_);
  path_ = path;
  ResetHistory();
  Notify(DocumentChange::Kind::Opened, PartSet::All());
  return 1;
}

SaveResult RoomDocument::SaveToRom(SaveOptions& options, const std::string& romPath, Reporter& reporter,
                                   StatusSink& status, std::vector<SavedStructure>* placed, const SaveTarget& target) {
  const SaveResult result = SaveRoomToRom(room_, options, romPath, reporter, status, placed, target);
  if (result == SaveResult::Saved && target.kind != SaveTarget::Kind::DryRun) {
    for (int i = 0; i < kSavedPartCount; ++i) {
      const DataBlock& block = *BlockOf(room_, PartAt(i));
      saved_[static_cast<size_t>(i)] = {block.bytes, block.length};
    }
    path_ = target.kind == SaveTarget::Kind::Output ? target.output : romPath;
    UpdateModified();
    Notify(DocumentChange::Kind::Saved, {});
  }
  return result;
}

int RoomDocument::SaveToMap(MapDefinition& definition, const std::string& definitionPath, Reporter& reporter) {
  if (!definitionPath.empty() && SaveMapDefinition(room_, definition, definitionPath, reporter) <= 0) return 0;
  if (WriteStructureFiles(room_, definition, reporter) <= 0) return 0;
  for (int i = 0; i < kSavedPartCount; ++i) {
    const DataBlock& block = *BlockOf(room_, PartAt(i));
    saved_[static_cast<size_t>(i)] = {block.bytes, block.length};
  }
  path_ = definition.path;
  UpdateModified();
  Notify(DocumentChange::Kind::Saved, {});
  return 1;
}

void RoomDocument::Close() {
  depth_ = 0;
  UnloadRoom(room_);
  history_.Clear();
  record_ = {};
  saved_ = {};
  recorded_ = false;
  modified_ = false;
  path_.clear();
  loadedLengths_ = {};
  Notify(DocumentChange::Kind::Closed, PartSet::All());
}

// ---- the record of the parts ----

void RoomDocument::ResetHistory() {
  depth_ = 0;
  history_.Clear();
  for (int i = 0; i < kDocumentPartCount; ++i) {
    const DocumentPart part = PartAt(i);
    PartCopy& copy = record_[static_cast<size_t>(i)];
    if (const DataBlock* block = BlockOf(room_, part))
      copy = {block->bytes, block->length};
    else
      copy = {DefaultRowBytes(room_), 0};
    if (i < kSavedPartCount) saved_[static_cast<size_t>(i)] = copy;
  }
  recorded_ = room_.RoomLoaded;
  modified_ = false;
}

bool RoomDocument::HasRecord() const {
  if (!recorded_ || !room_.RoomLoaded) return false;
  // A workspace that was released or filled behind the document's back no longer fits it.
  for (int i = 0; i < kSavedPartCount; ++i)
    if (BlockOf(room_, PartAt(i))->bytes.size() != record_[static_cast<size_t>(i)].bytes.size()) return false;
  return true;
}

bool RoomDocument::MatchesHistory() const {
  if (!HasRecord()) return !room_.RoomLoaded;
  for (int i = 0; i < kSavedPartCount; ++i) {
    const DataBlock& block = *BlockOf(room_, PartAt(i));
    const PartCopy& copy = record_[static_cast<size_t>(i)];
    if (block.length != copy.length || !SameBytes(block.bytes, copy.bytes)) return false;
  }
  return SameBytes(DefaultRowBytes(room_), record_[kSavedPartCount].bytes);
}

void RoomDocument::UpdateModified() {
  modified_ = false;
  if (!HasRecord()) return;
  for (int i = 0; i < kSavedPartCount && !modified_; ++i) {
    const DataBlock& block = *BlockOf(room_, PartAt(i));
    const PartCopy& copy = saved_[static_cast<size_t>(i)];
    modified_ = block.length != copy.length || !SameBytes(block.bytes, copy.bytes);
  }
}

// ---- edits ----

void RoomDocument::BeginEdit(std::string name) {
  if (depth_++ > 0) return;
  editName_ = std::move(name);
  // A workspace filled without an open (tests, tools) starts its history here.
  if (room_.RoomLoaded && !HasRecord()) {
    ResetHistory();
    depth_ = 1;
  }
}

bool RoomDocument::CommitEdit() {
  if (depth_ == 0 || --depth_ > 0) return false;
  if (!HasRecord()) return false;
  EditStep step;
  step.name = editName_;
  for (int i = 0; i < kDocumentPartCount; ++i) {
    const DocumentPart part = PartAt(i);
    PartCopy& copy = record_[static_cast<size_t>(i)];
    const DataBlock* block = BlockOf(room_, part);
    const std::vector<uint8_t> row = block ? std::vector<uint8_t>() : DefaultRowBytes(room_);
    const std::vector<uint8_t>& now = block ? block->bytes : row;
    const int32_t length = block ? block->length : 0;
    if (length == copy.length && SameBytes(now, copy.bytes)) continue;
    PartChange change;
    change.part = part;
    change.lengthBefore = copy.length;
    change.lengthAfter = length;
    if (now.size() != copy.bytes.size()) {
      change.wholeBuffer = true;
      change.spans.push_back({0, copy.bytes, now});
    } else {
      change.spans = DiffBytes(copy.bytes, now);
    }
    copy = {now, length};
    step.changes.push_back(std::move(change));
  }
  if (step.changes.empty()) return false;
  const PartSet parts = step.parts();
  RebuildDerived(parts, &step);
  const EditStep* kept = history_.Push(std::move(step));
  UpdateModified();
  Notify(DocumentChange::Kind::Edit, parts, kept);
  return true;
}

void RoomDocument::CancelEdit() {
  if (depth_ == 0) return;
  depth_ = 0;
  if (!HasRecord()) return;
  PartSet touched;
  for (int i = 0; i < kDocumentPartCount; ++i) {
    const DocumentPart part = PartAt(i);
    const PartCopy& copy = record_[static_cast<size_t>(i)];
    const DataBlock* block = BlockOf(room_, part);
    const bool same = block ? block->length == copy.length && SameBytes(block->bytes, copy.bytes)
                            : SameBytes(DefaultRowBytes(room_), copy.bytes);
    if (same) continue;
    WritePart(room_, part, 0, copy.bytes, true, copy.length);
    touched.Add(part);
  }
  RebuildDerived(touched);
}

bool RoomDocument::Undo() {
  if (depth_ > 0) {
    depth_ = 1;
    CommitEdit();
  }
  const EditStep* step = history_.NextUndo();
  if (!step || !HasRecord()) return false;
  Apply(*step, false);
  const PartSet parts = step->parts();
  history_.StepBack();
  RebuildDerived(parts, step);
  UpdateModified();
  Notify(DocumentChange::Kind::Undo, parts, step);
  return true;
}

bool RoomDocument::Redo() {
  if (depth_ > 0) {
    depth_ = 1;
    CommitEdit();
  }
  const EditStep* step = history_.NextRedo();
  if (!step || !HasRecord()) return false;
  Apply(*step, true);
  const PartSet parts = step->parts();
  history_.StepForward();
  RebuildDerived(parts, step);
  UpdateModified();
  Notify(DocumentChange::Kind::Redo, parts, step);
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

void RoomDocument::Apply(const EditStep& step, bool forward) {
  for (const PartChange& change : step.changes) {
    PartCopy& copy = record_[static_cast<size_t>(change.part)];
    const int32_t length = forward ? change.lengthAfter : change.lengthBefore;
    for (const ByteSpan& span : change.spans) {
      const std::vector<uint8_t>& bytes = forward ? span.after : span.before;
      WritePart(room_, change.part, span.offset, bytes, change.wholeBuffer, length);
      WriteCopy(copy.bytes, span.offset, bytes, change.wholeBuffer);
    }
    if (DataBlock* block = BlockOf(room_, change.part)) block->length = length;
    copy.length = length;
  }
}

void RoomDocument::RebuildDerived(PartSet parts, const EditStep* step) {
  if (parts.Has(DocumentPart::Gfx)) {
    // Only the tiles the step's spans cover; all of them when the step is not known.
    bool converted = false;
    if (step)
      for (const PartChange& change : step->changes)
        if (change.part == DocumentPart::Gfx && !change.wholeBuffer) {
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
    std::memcpy(row0.data(), room_.PaletteColours.data(), kDefaultRowBytes);
    PaletteToColours(room_);
    std::memcpy(room_.PaletteColours.data(), row0.data(), kDefaultRowBytes);
    BuildRenderColours(room_);
    LoadRowColours(room_);
  }
}

// ---- listeners ----

int RoomDocument::AddListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void RoomDocument::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

void RoomDocument::Notify(DocumentChange::Kind kind, PartSet parts, const EditStep* step) {
  const DocumentChange change{kind, parts, step};
  // A listener may remove itself (or another) while it is told.
  const auto listeners = listeners_;
  for (const auto& entry : listeners) entry.second(change);
}

}  // namespace varnel
