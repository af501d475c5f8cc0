#pragma once
// A room's object lists taken out of the room header as values, and put back: the four edited
// lists record by record, and the four lists the editor carries unchanged as their raw bytes.
// Putting them back goes through the Add New and Delete calls, so the header ends exactly as if
// the same records had been added and deleted in the editor.

#include <cstdint>
#include <string>
#include <vector>

#include "editing/room_document.h"
#include "objects/object_records.h"
#include "room/room_data.h"

namespace varnel {

// One entry of an indirect list (Sprite, ???2): its two carried bytes and the bytes of the
// sub-list it points to, terminator included. The direct address itself is not kept: it only
// says where the sub-list lies in the header's bank. Sub-lists that end at the same place are
// tails of the longest one: that one's first entry holds the bytes and the others name it, with
// where in its bytes they start, so a list costs its header's bytes a few times at most however
// many entries name one sub-list.
struct SubList {
  uint16_t head = 0;
  std::vector<uint8_t> bytes;  // empty when sameAs names the entry that holds them
  int sameAs = -1;             // index of the entry of this list whose sub-list holds this one
  int offset = 0;              // ... and where this one starts in it (bytes)
  bool operator==(const SubList&) const = default;
};

struct RoomObjects {
  std::vector<EntranceRecord> entrances;
  std::vector<ExitRecord> exits;
  std::vector<EventRecord> events;
  std::vector<ChestRecord> chests;
  // Lists the editor does not edit: a terminated list's bytes, terminator included.
  std::vector<uint8_t> unknown1;         // field 11, "???1"
  std::vector<SubList> sprites;          // field 13
  std::vector<SubList> unknown2;         // field 15, "???2"
  std::vector<uint8_t> spritePalettes;   // field 17
  bool operator==(const RoomObjects&) const = default;
};

// The lists of the loaded room's header. Only bytes inside the used length are read; a list
// whose terminator lies beyond it ends there.
RoomObjects ReadRoomObjects(const RoomData& room);

// What made ReplaceRoomObjects refuse: the list ("exits", "sprites", ...), the record's index in
// it (-1 for the list as a whole) and a sentence.
struct ObjectsProblem {
  std::string list;
  int record = -1;
  std::string what;
};

// Replaces the room's object lists with `objects`. Records beyond the wanted count are deleted
// from the end of their list and missing ones added with Add New (every deletion first, so a
// shorter list makes room for a longer one), then every record is written with its values as
// given. The unedited lists keep their shape: each must have the room's number of entries and
// bytes; their bytes (and the entries' carried bytes) are written in place. On any refusal the
// header is left as it was and `problem` says why. Needs a loaded room.
bool ReplaceRoomObjects(RoomData& room, const RoomObjects& objects, ObjectsProblem* problem);

// The import of an objects document as one step of the document, "Import Objects"; a refused
// import records nothing.
inline constexpr const char* kStepImportObjects = "Import Objects";
bool ImportRoomObjects(RoomDocument& document, const RoomObjects& objects, ObjectsProblem* problem);

}  // namespace varnel
