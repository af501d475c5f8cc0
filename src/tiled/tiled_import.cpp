// A Tiled map read back into the room: checked whole first, then put in as one edit.

#include <algorithm>
#include <array>
#include <set>

#include "editing/map_paint.h"
#include "editing/room_objects.h"
#include "room/text_format.h"
#include "tiled/object_layers.h"
#include "tiled/tile_attributes.h"
#include "tiled/tiled_map.h"
#include "tiled/tiled_room.h"

namespace varnel::tiled {

namespace {

using MapDirRecord = std::array<uint8_t, 4>;

// Everything the map asks for, checked against the room before anything changes.
struct Wanted {
  // Check fills this only with numbers below 1024, one for each cell, so ChangedCells can index it
  // without further tests.
  std::vector<uint16_t> tiles;  // 128 x 128 Map_16 numbers, row by row
  std::vector<std::pair<int, MapDirRecord>> mapDir;  // records that differ from the room's
  RoomObjects objects;
};

MapDirRecord ReadMapDir(const RoomData& room, int tile) {
  MapDirRecord r{};
  for (int b = 0; b < 4; ++b) r[b] = room.mapDir.ReadByte(MapDirRecordOffset(static_cast<uint32_t>(tile)) + b);
  return r;
}

// Cells count 16-bit words, so cell 5 is at byte 10. ChangedCells gets its cell numbers by the
// reverse, an entry offset divided by 2.
uint16_t CellBlock(const RoomData& room, int cell) { return room.map.ReadWord(static_cast<uint32_t>(cell) * 2); }

WorkingBlock BlockOf(const RoomData& room, int cell) {
  WorkingBlock b{};
  for (int q = 0; q < 4; ++q) b[q] = room.map32.ReadWord(Map32EntryOffset(CellBlock(room, cell), q));
  return b;
}

const Tileset* Map16Tileset(const TiledMap& map) {
  // A name starting with "Map_16", as the export writes it, wins over file order; otherwise the
  // first tileset is taken. The pointer is into `map` and lives no longer than it.
  for (const Tileset& t : map.tilesets)
    if (t.name.rfind("Map_16", 0) == 0) return &t;
  return map.tilesets.empty() ? nullptr : &map.tilesets.front();
}

// Reads the room but never changes it. On false, `result.error` holds the reason and `want` may be
// half filled.
bool Check(const TiledMap& map, const RoomData& room, const std::string& shown, Wanted& want, TiledImportResult& result) {
  auto refuse = [&](std::string text) {
    result.error = std::move(text);
    return false;
  };
  const TileLayer* layer = nullptr;
  for (const TileLayer& l : map.tileLayers) {
    if (l.name != kMapLayer) {
      result.notes.push_back("layer \"" + l.name + "\" ignored: only \"Map\" is read of the tile layers");
      continue;
    }
    // With two layers of this name there is no telling which one is meant, so neither is picked.
    if (layer) return refuse(shown + ": two layers named \"Map\"");
    layer = &l;
  }
  if (!layer) return refuse(shown + ": missing layer \"Map\"");
  const std::string where = shown + ": layer \"Map\"";
  if (map.infinite || layer->chunks) return refuse(where + " is an infinite map's layer, not 128 x 128");
  if (layer->width != kMapTiles || layer->height != kMapTiles)
    return refuse(where + " is " + std::to_string(layer->width) + " x " + std::to_string(layer->height) +
                  ", not 128 x 128");
  // The data can hold more or fewer cells than the stated size, so the count is tested on its own.
  if (layer->gids.size() != static_cast<size_t>(kMapTiles) * kMapTiles)
    return refuse(where + ": its data holds " + std::to_string(layer->gids.size()) + " cells, not 128 x 128");
  if (map.tileWidth != 16 || map.tileHeight != 16)
    return refuse(shown + ": the map's tiles are " + std::to_string(map.tileWidth) + " x " +
                  std::to_string(map.tileHeight) + " pixels, not 16 x 16");
  // The property is optional: a map without it is accepted for whatever room is loaded, but one
  // that names another room is refused.
  if (const Property* p = FindProperty(map.properties, "room")) {
    int64_t n = -1;
    if (!ParseWhole(p->value, n) || n != static_cast<int64_t>(room.source.roomNumber))
      return refuse(shown + ": map property \"room\": the map holds room " + p->value + ", not room 0x" +
                    Format("%X", room.source.roomNumber) + " (" + std::to_string(room.source.roomNumber) + ")");
  }

  const Tileset* ts = Map16Tileset(map);
  if (!ts) return refuse(shown + ": no tileset; the \"Map\" layer needs the Map_16 tileset");
  // A tileset that states no tile count is taken to have all 1024; a larger count is cut to 1024.
  const uint32_t count = ts->tileCount > 0 ? std::min<uint32_t>(ts->tileCount, kTilesetTiles) : kTilesetTiles;
  const std::string tilesetName = "tileset \"" + (ts->source.empty() ? ts->name : ts->source) + "\"";
  want.tiles.resize(layer->gids.size());
  for (size_t i = 0; i < layer->gids.size(); ++i) {
    const uint32_t gid = layer->gids[i];
    const std::string cell = where + " cell (" + std::to_string(i % kMapTiles) + ", " + std::to_string(i / kMapTiles) + ")";
    // Tested before the range, since a flag bit makes the gid huge and it would be refused as
    // outside the tileset, hiding the real reason.
    if (gid & kGidFlagBits) return refuse(cell + ": the tile is flipped or rotated; a map cell cannot flip");
    if (gid == 0) return refuse(cell + ": is empty; every cell holds a Map_16 tile");
    // The first test keeps the unsigned subtraction from wrapping. With firstGid 1 and 1024 tiles,
    // gid 1024 is tile 1023 and gid 1025 is refused.
    if (gid < ts->firstGid || gid - ts->firstGid >= count)
      return refuse(cell + ": gid " + std::to_string(gid) + " is outside the Map_16 " + tilesetName + " (gids " +
                    std::to_string(ts->firstGid) + " to " + std::to_string(ts->firstGid + count - 1) + ")");
    want.tiles[i] = static_cast<uint16_t>(gid - ts->firstGid);
  }

  for (const auto& [id, props] : ts->tileProperties) {
    const std::string at = shown + ": " + tilesetName + " tile " + std::to_string(id);
    if (id >= kTilesetTiles) return refuse(at + ": outside the 1024 Map_16 tiles");
    // Starts from the room's own record, so bits without a property in the map stay as they are.
    MapDirRecord record = ReadMapDir(room, id);
    const MapDirRecord before = record;
    std::string error;
    if (!ApplyTileAttributes(props, record, error)) return refuse(at + ": " + error);
    // Only real differences are kept, which makes the list's size the count of changed tiles
    // reported at the end.
    if (record != before) want.mapDir.push_back({id, record});
  }

  want.objects = ReadRoomObjects(room);
  std::string error;
  if (!ReadObjectLayers(map, shown, want.objects, error)) return refuse(error);
  for (const ObjectLayer& l : map.objectLayers)
    if (l.name != kEntrancesLayer && l.name != kExitsLayer && l.name != kEventsLayer && l.name != kChestsLayer)
      result.notes.push_back("layer \"" + l.name + "\" ignored: not one of the object layers");
  for (const std::string& name : map.otherLayers)
    if (name != kBackgroundLayer && name != kPriorityLayer)
      result.notes.push_back("layer \"" + name + "\" ignored: image and other layers are not read");
  return true;
}

// The cells whose tiles differ, with the block each should name: unchanged quarters keep their
// numbers as stored (a number past 1023 shows the tile it wraps to), changed ones get the map's.
std::vector<std::pair<int, WorkingBlock>> ChangedCells(const RoomData& room, const std::vector<uint16_t>& tiles) {
  std::vector<std::pair<int, WorkingBlock>> cells;
  for (int by = 0; by < kRoomBlocks; ++by)
    for (int bx = 0; bx < kRoomBlocks; ++bx) {
      // A byte offset halved gives the word's index, the form CellBlock and StoreWorkingBlock work
      // with.
      const int cell = static_cast<int>(MapEntryOffset(bx, by) / 2);
      WorkingBlock block = BlockOf(room, cell);
      bool changed = false;
      for (int q = 0; q < 4; ++q) {
        // Block (3, 2), quarter 3 is tile column 7 of row 5, so index 5 * 128 + 7 = 647.
        const uint16_t tile = tiles[static_cast<size_t>(by * 2 + q / 2) * kMapTiles + bx * 2 + q % 2];
        if ((block[q] & (kTilesetTiles - 1)) != tile) {
          block[q] = tile;
          changed = true;
        }
      }
      if (changed) cells.push_back({cell, block});
    }
  return cells;
}

// Paints every changed cell as a paste does. When the table fills on the way, tries once more
// with every changed cell first emptied (which frees the blocks only they named); false when
// even that does not fit. On false the Map and Map_32 are as they were.
bool PaintCells(RoomData& room, const std::vector<std::pair<int, WorkingBlock>>& cells) {
  // Both blocks are saved together, since a painted cell can change the table as well as the map.
  const DataBlock map = room.map, map32 = room.map32;
  auto restore = [&] {
    room.map = map;
    room.map32 = map32;
  };
  bool ok = true;
  // Once a store fails, the short circuit skips all later ones.
  for (const auto& [cell, block] : cells) ok = ok && StoreWorkingBlock(room, block, cell);
  if (ok) return true;
  // The second try has to start from the untouched room, not from the half-painted one.
  restore();
  ok = true;
  // All changed cells are emptied before any is painted; a block shared by several of them is free
  // only when the last one has let go of it.
  for (const auto& [cell, block] : cells) ok = ok && StoreWorkingBlock(room, WorkingBlock{}, cell);
  for (const auto& [cell, block] : cells)
    if (ok) ok = StoreWorkingBlock(room, block, cell);
  if (!ok) restore();
  return ok;
}

// Different blocks the imported map names, the empty block included.
size_t BlocksNeeded(const RoomData& room, const std::vector<std::pair<int, WorkingBlock>>& cells) {
  // Builds the finished map on the side, the room's blocks overlaid with the changed ones, so the
  // count can exceed what the table holds.
  std::vector<WorkingBlock> blocks(kMapCells);
  for (int c = 0; c < kMapCells; ++c) blocks[c] = BlockOf(room, c);
  for (const auto& [cell, block] : cells) blocks[cell] = block;
  std::set<WorkingBlock> distinct(blocks.begin(), blocks.end());
  // Counted even if no cell uses it; when one does, the set ignores the second insert.
  distinct.insert(WorkingBlock{});
  return distinct.size();
}

}  // namespace

TiledImportResult ImportTiledMap(RoomDocument& document, const std::string& path) {
  TiledImportResult result;
  const RoomData& room = document.room();
  if (!room.RoomLoaded || !room.map.present() || !room.map32.present() || !room.header.present()) {
    result.error = "no room is loaded";
    return result;
  }
  TiledMap map;
  if (!ReadTiledMap(path, kMapLayer, map, result.error)) return result;
  Wanted want;
  // A refused map returns here, before any edit is opened.
  if (!Check(map, room, path, want, result)) return result;

  // Worked out from the room before the edit starts, as is the copy of the objects below.
  const std::vector<std::pair<int, WorkingBlock>> cells = ChangedCells(room, want.tiles);
  const RoomObjects objectsBefore = ReadRoomObjects(room);
  DocumentEdit edit(&document, "Import from Tiled");
  RoomData& edited = document.edited();
  if (!PaintCells(edited, cells)) {
    // Cancelled before the message is built: BlocksNeeded lays the cells over the room, so it
    // needs the map as it was.
    edit.Cancel();
    result.error = Format("%s The map needs %zu different 32x32 blocks (the empty one included); the Map_32 table "
                          "holds %d. Nothing was imported.",
                          kMap32FullCaption, BlocksNeeded(room, cells), kMap32MaxBlocks);
    return result;
  }
  for (const auto& [tile, record] : want.mapDir)
    for (int b = 0; b < 4; ++b) edited.mapDir.WriteByte(MapDirRecordOffset(static_cast<uint32_t>(tile)) + b, record[b]);
  if (want.objects != objectsBefore) {
    ObjectsProblem problem;
    // The tiles and records are already changed at this point, so a failure must cancel the whole
    // edit to leave nothing half imported.
    if (!ReplaceRoomObjects(edited, want.objects, &problem)) {
      edit.Cancel();
      // A negative record means the problem is with the list as a whole; otherwise the index
      // follows in brackets, as in "[3]".
      result.error = path + ": " + problem.list + (problem.record >= 0 ? "[" + std::to_string(problem.record) + "]" : "") +
                     ": " + problem.what;
      return result;
    }
  }
  result.ok = true;
  result.cellsChanged = static_cast<int>(cells.size());
  result.tilesChanged = static_cast<int>(want.mapDir.size());
  result.objectsChanged = want.objects != objectsBefore;
  return result;
}

}  // namespace varnel::tiled
