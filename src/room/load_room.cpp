/*
 * Turns a room number and a ROM image into a filled RoomData. The image is opened and checked
 * first, then pointers read from its tables give each structure's address, and one table-driven
 * loop fills the blocks. A second loop judges the results before colours and tile pixels are
 * derived from them. RoomData carries the state between these steps, and a block's length doubles
 * as its error code.
 */
#include "room/load_room.h"

#include <algorithm>
#include <memory>
#include <new>

#include "room/read_structure.h"
#include "room/error_codes.h"
#include "room/rom_image.h"
#include "room/room_header.h"
#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

namespace {

// The structures in loading (and judging) order.
struct StructureSpec {
  // Member pointers let one static table serve any RoomData: the loops apply them to the room at
  // hand.
  DataBlock RoomData::*block;
  uint32_t RoomSource::*address;
  const char* name;
  bool compressed;  // the palette is stored as it is
};
constexpr StructureSpec kStructures[] = {
    {&RoomData::gfx, &RoomSource::gfxAddress, kGfxName, true},
    {&RoomData::map16, &RoomSource::map16Address, kMap16Name, true},
    {&RoomData::map32, &RoomSource::map32Address, kMap32Name, true},
    {&RoomData::map, &RoomSource::mapAddress, kMapName, true},
    {&RoomData::background, &RoomSource::backgroundAddress, kBackgroundName, true},
    {&RoomData::mapDir, &RoomSource::mapDirAddress, kMapDirName, true},
    {&RoomData::palette, &RoomSource::paletteAddress, kPaletteName, false},
};

}  // namespace

int LoadRoomFromRom(RoomData& room, const std::string& romPath, Reporter& reporter,
                    StatusSink& status) {
  // Cleared here as well because a refused image returns before LoadRoomFromImage can clear it.
  reporter.headerProblemReported = false;
  RomImage rom;
  if (OpenImageForLoad(rom, romPath, reporter, status) != ImageCheck::Ok) return 0;
  return LoadRoomFromImage(room, rom, reporter, status);
}

ImageCheck OpenImageForLoad(RomImage& rom, const std::string& romPath, Reporter& reporter, StatusSink& status) {
  const ImageCheck check = rom.OpenImage(romPath);
  if (check != ImageCheck::Ok) {
    ReportImageProblem(reporter, check, rom);
    return check;
  }
  status.SetStatus(1, Format("Decompressing %s...", romPath.c_str()));
  return check;
}

int LoadRoomFromImage(RoomData& room, const RomImage& rom, Reporter& reporter,
                      StatusSink& status, StructureCache* cache) {
  reporter.headerProblemReported = false;
  RoomSource& src = room.source;
  // The header comes first: its address is needed to read it, and the table lookups below use the
  // numbers checked there.
  src.headerAddress = ReadRomPointer(rom, RoomTableEntry(src.roomNumber));
  if (!ReadRoomHeader(room, rom, reporter)) {
    ReportError(reporter, OutOfMemory, Format("ROOMx%04X.bin", src.roomNumber));
    return 0;
  }

  // Numbers beyond their table are used all the same; the header reader has warned about them.
  src.map16Address = ReadRomPointer(rom, Map16TableEntry(src.map16Number));
  // Map_Dir has no number of its own; it shares the Map_16 one.
  src.mapDirAddress = ReadRomPointer(rom, MapDirTableEntry(src.map16Number));
  src.gfxAddress = ReadRomPointer(rom, GfxTableEntry(src.gfxNumber));
  src.paletteAddress = ReadRomPointer(rom, PaletteTableEntry(src.paletteNumber));
  src.backgroundAddress = ReadRomPointer(rom, BackgroundPointerEntry(src.roomNumber));
  src.backgroundSelector = rom.ReadByte(BackgroundSelectorEntry(src.roomNumber));

  // One decoder state serves every compressed stream, and nothrow turns a failed allocation into a
  // report.
  std::unique_ptr<DecoderState> decoder(new (std::nothrow) DecoderState());
  if (!decoder) {
    ReportError(reporter, OutOfMemory, kGfxName);
    return 0;
  }
  for (const StructureSpec& s : kStructures) {
    DataBlock& block = room.*s.block;
    const uint32_t at = src.*s.address;
    if (!s.compressed) {
      block.length = ReadRawStructure(rom, block, at);
    } else if (!cache || !cache->Find(at, block)) {
      block.length = DecompressStructure(*decoder, rom, block, at);
      // Only successful results are stored, so a failed stream is decoded again next time.
      if (cache && block.length > 0) cache->Store(at, block);
    }
  }
  decoder.reset();

  // Judging waits until every block has been tried, so the first failure in table order is the one
  // reported.
  for (const StructureSpec& s : kStructures) {
    const DataBlock& block = room.*s.block;
    if (block.length <= 0) {
      ReportError(reporter, block.length, s.name);
      return 0;
    }
    // Oversize is reported but does not stop the load: length 9000 with capacity 8192 still
    // continues.
    if (block.length > block.capacity) ReportError(reporter, StructureTooLarge, s.name);
  }

  status.SetStatus(0, "Converting...");
  PaletteToColours(room);
  BuildRenderColours(room);
  LoadRowColours(room);
  // Every drawing path reads TilePixels: a load without it fails instead of leaving it absent.
  if (TileToPixels(room, room.gfx.capacity * 2) < 0) {
    ReportError(reporter, OutOfMemory, kGfxName);
    return 0;
  }
  // Reached only on success; the earlier returns here leave both flags untouched.
  room.RoomLoaded = true;
  room.MapFileNameNeeded = true;
  return 1;
}

}  // namespace varnel
