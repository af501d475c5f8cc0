#pragma once
// Saving the room into the ROM: re-compressed structures inserted from a chosen address,
// bank by bank, with the pointer tables redirected.

#include <string>

#include "room/reporter.h"
#include "room/room_data.h"

namespace varnel {

struct SaveOptions {
  bool insertRoom = true;        // "Insert Room/Map/Map32"
  bool insertLinkedRoom = false; // "Insert Linked Room" (shown disabled, no part in saving)
  bool insertBackground = true;  // "Insert Background"
  bool insertMap16 = true;       // "Insert Map_16/Map_Dir"
  bool insertGfx = true;         // "Insert GFX"
  bool insertPalette = true;     // "Insert Palette"
  bool insertScratchpad = false; // "Insert Scratchpad 8x8 Tileset 0x3"
  bool optimalCompression = false;  // "Optimal compression (smaller, slower)"
  uint32_t insertAddress = 0x88000;    // ROM file offsets
  uint32_t continueAddress = 0x90200;
};

// Returns 1 when saved, 0 when the image could not be opened, -1 when the save halted,
// -2 when the compressor failed.
int SaveRoomToRom(const RoomData& room, SaveOptions& options, const std::string& romPath, Reporter& reporter,
                  StatusSink& status);

}  // namespace varnel
