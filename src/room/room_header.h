#pragma once
// The in-memory room header: a 0xFFFF-byte buffer laid out byte for byte as in the ROM,
// relative to the header's first byte (header indices 0 to 0xFFFE). Fixed part:
//   0-1   Map offset (Map at header + value)
//   2-3   Map_32 offset (Map_32 at header + 2 + value)
//   4     Map_16 number, 5 GFX number, 6 palette number
//   7-22  eight self-relative list offsets (fields 7, 9, ... 21)

#include <cstdint>

#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/room_data.h"

namespace varnel {

inline constexpr int kHeaderFixedSize = 23;   // end of the fixed part
inline constexpr int kFieldMapOffset = 0;
inline constexpr int kFieldMap32Offset = 2;
inline constexpr int kFieldMap16Number = 4;
inline constexpr int kFieldGfxNumber = 5;
inline constexpr int kFieldPaletteNumber = 6;
inline constexpr int kFieldEntrances = 7;     // counted list of 16-byte records up to the exit list
inline constexpr int kFieldExits = 9;         // terminated, 10-byte records, FF FF
inline constexpr int kFieldUnknown1 = 11;     // "???1": terminated, 2-byte records, FF FF
inline constexpr int kFieldSprites = 13;      // indirect, sub-lists of 11-byte records, FF FF
inline constexpr int kFieldUnknown2 = 15;     // "???2": indirect, sub-lists of 4-byte records, FF
inline constexpr int kFieldSpritePalettes = 17;  // terminated, 2-byte records, FF
inline constexpr int kFieldEvents = 19;       // "Monster area": terminated, 10-byte records, FF FF
inline constexpr int kFieldChests = 21;       // terminated, 12-byte records, FF FF


// ReadWord/WriteWord of the header buffer (little-endian, indices outside read as 0).
inline uint16_t ReadWord(const RoomData& room, uint32_t index) { return room.header.ReadWord(index); }
inline void WriteWord(RoomData& room, uint32_t index, uint16_t value) { room.header.WriteWord(index, value); }

// Warnings of ReadRoomHeader (the texts of the "Room Header Corrupt!" box).
inline constexpr const char* kMapAddressProblem = "Map Address may be invalid!";
inline constexpr const char* kMap32AddressProblem = "Map_32 Address may be invalid!";
inline constexpr const char* kMap16NumberProblem = "Map_16 # may be invalid!";
inline constexpr const char* kGfxNumberProblem = "GFX # may be invalid!";
inline constexpr const char* kPaletteNumberProblem = "Palette # may be invalid!";
inline constexpr const char* kEntranceListProblem = "Unexpected Room entrance list format, may be invalid!";
inline constexpr const char* kOverflowProblem = "Overflow on room header list!";
inline constexpr const char* kDirectAddressProblem = "Direct to indirect address conversion problem...";
// A sub-list whose direct address resolves into the fixed part is copied here instead.
inline constexpr int kMisplacedSubListIndex = 0x500;

// How one list of the header is framed.
enum class ListKind { Counted, Terminated, Indirect };
struct ListSpec {
  int field;            // header index of the list's self-relative offset
  ListKind kind;
  int recordSize;       // of the list's records, or of its sub-lists' records (indirect)
  int terminatorWidth;  // 1 (FF) or 2 (FF FF); 0 for the counted list
  int minimumOffset;    // lowest valid field value: the one that reaches byte 23
  const char* problem;  // warning for an invalid offset
};
// The eight lists in field order: entrances, Room Exit, ???1, Sprite, ???2, Sprite palette,
// Monster area, Treasure chest. The one place their record sizes are written: the object
// records (objects/object_records.h) take theirs from here.
inline constexpr ListSpec kListSpecs[8] = {
    {kFieldEntrances, ListKind::Counted, 16, 0, 0, kEntranceListProblem},
    {kFieldExits, ListKind::Terminated, 10, 2, 14, "Room Exit list may be invalid!"},
    {kFieldUnknown1, ListKind::Terminated, 2, 2, 12, "???1 list may be invalid!"},
    {kFieldSprites, ListKind::Indirect, 11, 2, 10, "Sprite list may be invalid!"},
    {kFieldUnknown2, ListKind::Indirect, 4, 1, 8, "???2 list may be invalid!"},
    {kFieldSpritePalettes, ListKind::Terminated, 2, 1, 6, "Sprite palette list may be invalid!"},
    {kFieldEvents, ListKind::Terminated, 10, 2, 4, "Monster area list may be invalid!"},
    {kFieldChests, ListKind::Terminated, 12, 2, 2, "Treasure chest list may be invalid!"},
};
// The row of the list whose offset is header field `field` (7, 9, ... 21; the entrances' row for
// any other number).
constexpr const ListSpec& ListSpecOf(int field) {
  return kListSpecs[field >= kFieldEntrances && field <= kFieldChests ? (field - kFieldEntrances) / 2 : 0];
}
inline constexpr int kEntranceRecordSize = ListSpecOf(kFieldEntrances).recordSize;



// Fills room.header and the RoomSource fields mapAddress, map32Address, map16Number, gfxNumber,
// paletteNumber from the header at room.source.headerAddress; every problem goes through
// ReportHeaderProblem and reading goes on. False only when the header buffer cannot be
// created (nothing is read then).
bool ReadRoomHeader(RoomData& room, const RomImage& rom, Reporter& reporter);

// The stream addresses and structure numbers that the fixed part of the header at src.headerAddress
// names, read without checks or copies (ReadRoomHeader reads the same and checks them).
void ReadFixedPart(const RomImage& rom, RoomSource& src);

// Walking state over one terminated list.
struct ListCursor {
  int start = 0;         // header index of the first record
  int last = -1;         // number of the last record, -1 when empty
  int selected = -1;     // record picked by the user, -1 for none
  bool hasEntries = false;
};
ListCursor OpenListCursor(const RoomData& room, int field, int recordSize);

// The entrance list has no terminator: it runs from 7 + field 7 up to 9 + field 9, counted in
// whole 16-byte records. `size` is clipped so that every record lies inside the used length;
// the list has entries when size >= 16 and start + 16 is below the used length.
struct EntranceCursor {
  int start = 0;  // header index of the first entrance record
  int size = 0;   // list size in bytes, a multiple of 16
  bool hasEntries = false;
};
EntranceCursor OpenEntranceCursor(const RoomData& room);

// Repairs all list offsets (and the sub-list addresses of the indirect lists) for a size
// change `change` at header index `position`, keeping field `keptField` as it was. Run on the
// layout before the bytes are moved.
void FixListOffsets(RoomData& room, int change, int position, int keptField);

// Rewrites in the ROM the direct addresses of indirect list `field` (13 or 15) for a header copy
// written at file offset newHeaderAddress. The in-memory header is unchanged. False when a
// write failed.
bool RelocateIndirectList(const RoomData& room, RomImage& rom, int field, uint32_t newHeaderAddress);

}  // namespace varnel
