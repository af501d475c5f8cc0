/*
 * Reads and replaces single 16x16 quarters of a map whose cells hold the numbers of shared 32x32
 * blocks. LocateMapClick turns a view point into a cell and a quarter, and both picking and
 * pasting start from it. A paste loads the cell's block into a working copy, changes one quarter
 * and hands the copy to StoreWorkingBlock, which finds or appends a matching block and keeps the
 * table compact. The cell must be pointed at its new block before the former one is tested for
 * users, or its own reference would keep that block alive.
 */
#include "editing/map_paint.h"

#include <algorithm>

#include "editing/select16x16.h"
#include "room/text_format.h"

namespace varnel {

namespace {

uint16_t Cell(const RoomData& room, int cell) { return room.map.ReadWord(static_cast<uint32_t>(cell) * 2); }
void SetCell(RoomData& room, int cell, uint16_t block) { room.map.WriteWord(static_cast<uint32_t>(cell) * 2, block); }

bool BlockEquals(const RoomData& room, int block, const WorkingBlock& working) {
  for (int q = 0; q < 4; ++q)
    if (room.map32.ReadWord(Map32EntryOffset(static_cast<uint32_t>(block), q)) != working[q]) return false;
  return true;
}

void WriteBlock(RoomData& room, int block, const WorkingBlock& working) {
  for (int q = 0; q < 4; ++q) room.map32.WriteWord(Map32EntryOffset(static_cast<uint32_t>(block), q), working[q]);
}

WorkingBlock ReadBlock(const RoomData& room, int block) {
  WorkingBlock b{};
  for (int q = 0; q < 4; ++q) b[q] = room.map32.ReadWord(Map32EntryOffset(static_cast<uint32_t>(block), q));
  return b;
}

// No use counts are kept here, so an unused block costs a scan of the whole map.
bool NamedByAnyCell(const RoomData& room, uint16_t block) {
  for (int i = 0; i < kMapCells; ++i)
    if (Cell(room, i) == block) return true;
  return false;
}

}  // namespace

// A negative length counts as no blocks, and a partial block at the end is dropped: length 20
// gives 2.
int BlockCount(const RoomData& room) { return std::max(room.map32.length, 0) / kMap32BlockBytes; }

void LoadWorkingBlock(const RoomData& room, WorkingBlock& working, uint32_t block) {
  for (int q = 0; q < 4; ++q) working[q] = room.map32.ReadWord(Map32EntryOffset(block, q));
}

bool StoreWorkingBlock(RoomData& room, const WorkingBlock& working, int cell) {
  if (!room.map32.present() || !room.map.present() || cell < 0 || cell >= kMapCells) return false;
  const uint16_t old = Cell(room, cell);
  const int count = BlockCount(room);
  // A table loaded longer than its capacity (truncated load) is searched only within the buffer.
  const int searchable = std::min(count, kMap32MaxBlocks);

  int n = -1;
  // Scanning upwards and stopping at the first match yields the lowest number when the table holds
  // duplicates.
  for (int b = 0; b < searchable && n < 0; ++b)
    if (BlockEquals(room, b, working)) n = b;
  if (n < 0) {
    // Tested before the first write, so a refusal leaves map and table as they were.
    if (room.map32.length >= room.map32.capacity) return false;
    n = count;
    WriteBlock(room, n, working);
    room.map32.length = (count + 1) * kMap32BlockBytes;  // whole blocks, even if length was not
  }
  // If the search found the former block itself, the cell still names it and the release below
  // does not happen. Block 0 is exempt from release even when unused.
  SetCell(room, cell, static_cast<uint16_t>(n));

  // Numbers past the used blocks come only from damaged data; such blocks are never released.
  if (old != 0 && old < searchable && room.map32.length <= room.map32.capacity && !NamedByAnyCell(room, old)) {
    // The table stays free of gaps by moving its last block. With 10 blocks and block 4 released,
    // block 9 is copied to slot 4 and cells naming 9 now name 4. That can include the cell just
    // stored, when its block was the one appended.
    room.map32.length -= kMap32BlockBytes;
    const int last = BlockCount(room);
    if (last != old) {
      WriteBlock(room, old, ReadBlock(room, last));
      for (int i = 0; i < kMapCells; ++i)
        if (Cell(room, i) == last) SetCell(room, i, old);
    }
    // Clears the vacated slot, so no old tiles remain behind the used length.
    WriteBlock(room, last, WorkingBlock{});
  }
  return true;
}

bool LocateMapClick(const ViewState& view, ViewPoint at, MapClick& click) {
  const RoomPoint p = ViewToRoom(view, ClientPoint(at.x, at.y));
  if (p.x < 0 || p.y < 0 || p.x >= kRoomPixels || p.y >= kRoomPixels) return false;
  click.bx = p.x / kBlockPixels;
  click.by = p.y / kBlockPixels;
  click.cell = static_cast<int>(MapEntryOffset(click.bx, click.by) / 2);
  // Room pixel (50,20) lies in block column 1, row 0, at offset (18,20), which gives 1 * 2 + 1 =
  // 3, the bottom right quarter.
  click.quarter = (p.y % kBlockPixels) / 16 * 2 + (p.x % kBlockPixels) / 16;
  click.viewBlock = RoomToView(view, MapCellBox(click.cell));
  return true;
}

PickResult PickMapTile(const RoomData& room, TileSelections& selection, ViewState& view, ViewPoint at) {
  PickResult result;
  MapClick click;
  if (!LocateMapClick(view, at, click)) return result;
  result.picked = true;
  const RoomPoint p = ViewToRoom(view, ClientPoint(at.x, at.y));
  // Integer division snaps the point to its tile's corner, for example 50 to 48.
  const int left = p.x / 16 * 16, top = p.y / 16 * 16;
  result.newFrame = {left, top, left + 16, top + 16};
  PickedTile& frame = view.pickedTile;
  // With no earlier frame both rectangles are the same, so the caller can refresh the two without
  // a special case.
  result.oldFrame = frame.shown ? Rect{frame.left, frame.top, frame.left + 16, frame.top + 16} : result.newFrame;
  frame.shown = true;
  frame.left = left;
  frame.top = top;

  WorkingBlock working{};
  LoadWorkingBlock(room, working, Cell(room, click.cell));
  result.tile = working[click.quarter];
  Select16x16Tile(room, selection, result.tile);
  result.status = Format("Copy 16x16 tile %X.", static_cast<unsigned>(result.tile));
  return result;
}

PasteResult PasteMapTile(RoomData& room, const ViewState& view, ViewPoint at, Reporter& reporter) {
  PasteResult result;
  if (!room.selection.tile16x16Selected || !room.map.present() || !room.map32.present()) return result;
  MapClick click;
  if (!LocateMapClick(view, at, click)) return result;
  WorkingBlock working{};
  LoadWorkingBlock(room, working, Cell(room, click.cell));
  const auto tile = static_cast<uint16_t>(room.selection.selected16x16 & 0xFFFF);
  // Only the copy changes here; other cells that share the block keep their tiles.
  working[click.quarter] = tile;
  if (!StoreWorkingBlock(room, working, click.cell)) {
    reporter.ShowBox(kMap32FullCaption, kMap32FullText, BoxIcon::Hand);
    return result;
  }
  result.painted = true;
  result.viewBlock = click.viewBlock;
  result.status = Format("Paste 16x16 tile %X.", static_cast<unsigned>(tile));
  return result;
}

}  // namespace varnel
