// Fuzzes the objects document reader as `varnel objects import` runs it: the bounded JSON parse,
// the document's checks, and the lists put into one of the sample ROM's rooms.
//
// Input: the document's text.
//
// Checked: a refused document says why; an accepted one written out again reads back to the
// same lists, and put into the room of its roomNumber (rooms 0 to 5 of the sample ROM) either
// gives the header that putting in what then reads back gives, or is refused with the header
// left as it was.

#include <array>
#include <cstring>
#include <string>

#include "cli/json_input.h"
#include "cli/objects_json.h"
#include "demo/demo_rom.h"
#include "editing/room_objects.h"
#include "fuzz_support.h"
#include "room/load_room.h"
#include "room/reporter.h"
#include "room/rom_image.h"

using namespace varnel;
using varnel::fuzz::Bytes;

namespace {

constexpr uint32_t kRooms = 6;  // the sample ROM's hand-laid rooms

// The rooms as loaded once: only their headers and sources are used.
const std::array<RoomData, kRooms>& Rooms() {
  static const std::array<RoomData, kRooms> rooms = [] {
    std::array<RoomData, kRooms> t;
    RomImage rom;
    rom.OpenFromBytes(demo::BuildDemoRom());
    for (uint32_t r = 0; r < kRooms; ++r) {
      RecordingReporter reporter;
      NullStatus status;
      t[r].source.roomNumber = r;
      if (LoadRoomFromImage(t[r], rom, reporter, status) != 1) std::abort();
    }
    return t;
  }();
  return rooms;
}

std::vector<Bytes> MakeSeeds() {
  std::vector<Bytes> seeds;
  for (uint32_t r = 0; r < kRooms; ++r) {
    std::string text = cli::DumpObjectsDocument(cli::ObjectsDocument(r, ReadRoomObjects(Rooms()[r])));
    seeds.emplace_back(text.begin(), text.end());
  }
  for (const char* text : {"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]",
                           "{\"format\": \"varnel-objects\", \"format\": \"varnel-objects\"}", "{\"a\": {\"a\": 1}}"})
    seeds.emplace_back(text, text + std::strlen(text));
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::WriteSeedsIfAsked(MakeSeeds);
  Rooms();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  std::optional<cli::Json> document = cli::ParseJsonInput(Bytes(data, data + size), error);
  if (!document) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  uint32_t roomNumber = 0;
  std::optional<RoomObjects> objects = cli::ParseObjectsDocument(*document, roomNumber, error);
  if (!objects) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  // Written out and read again: the same lists.
  std::string text = cli::DumpObjectsDocument(cli::ObjectsDocument(roomNumber, *objects));
  std::optional<cli::Json> again = cli::ParseJsonInput(Bytes(text.begin(), text.end()), error);
  FUZZ_CHECK(again.has_value());
  uint32_t roomAgain = 0;
  std::optional<RoomObjects> back = cli::ParseObjectsDocument(*again, roomAgain, error);
  FUZZ_CHECK(back.has_value() && roomAgain == roomNumber && *back == *objects);

  if (roomNumber >= kRooms) return 0;
  static RoomData room;
  const RoomData& loaded = Rooms()[roomNumber];
  room.source = loaded.source;
  room.header = loaded.header;
  room.RoomLoaded = true;
  ObjectsProblem problem;
  if (ReplaceRoomObjects(room, *objects, &problem)) {
    // Putting in what now reads back is the same edit: the same header bytes.
    static RoomData again;
    again.source = loaded.source;
    again.header = loaded.header;
    again.RoomLoaded = true;
    FUZZ_CHECK(ReplaceRoomObjects(again, ReadRoomObjects(room), &problem));
    FUZZ_CHECK(again.header.length == room.header.length && again.header.bytes == room.header.bytes);
  } else {
    FUZZ_CHECK(!problem.what.empty());
    FUZZ_CHECK(room.header.length == loaded.header.length && room.header.bytes == loaded.header.bytes);
  }
  return 0;
}
