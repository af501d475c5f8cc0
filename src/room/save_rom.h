#pragma once
// Saving the room into the ROM: re-compressed structures inserted from a chosen address,
// bank by bank, with the pointer tables redirected.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "room/reporter.h"
#include "room/room_data.h"
#include "room/used_map.h"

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
  uint32_t insertAddress = 0x88000;    // ROM file offsets; the save moves both on
  uint32_t continueAddress = 0x90200;
  bool keepBackup = true;        // "Keep a backup before the first save"
  bool fixChecksum = false;      // "Update the ROM checksum"
  // Images already backed up in this run (real paths): one backup per image and run.
  std::set<std::string> backedUpImages;
  // Set by a save that wrote a backup: its path (empty otherwise).
  std::string backupWritten;
};

// Where the backup of an image goes: NAME.bak beside it (the extension replaced).
std::string BackupPath(const std::string& imagePath);

// Where one structure went, for callers that want to show it.
struct SavedStructure {
  std::string name;       // the name FitInBank was given ("palette", "compressed Map_Dir", ...)
  uint32_t address = 0;   // ROM file offset of its first byte
  uint32_t size = 0;      // bytes written there
  uint32_t pointerEntry = 0;  // ROM file offset of the table entry redirected to it
};

// Names of the structures in the save's reports, in the order they are placed.
inline constexpr const char* kSavePaletteName = "palette";
inline constexpr const char* kSaveMapDirName = "compressed Map_Dir";
inline constexpr const char* kSaveBackgroundName = "compressed background";
inline constexpr const char* kSaveMap16Name = "compressed Map_16";
inline constexpr const char* kSaveRoomBlockName = "room header, compressed Map_32, and compressed Map";
inline constexpr const char* kSaveGfxName = "compressed GFX";

// Decides where `size` bytes named `name` go: 1 when they may be written at
// options.insertAddress (which may have moved on to options.continueAddress, with a
// "Warning....!" report), -1 after reporting when the save must halt.
// With `used`, a place that overlaps used bytes is skipped to the first offset after them that
// fits (for the insert and the continue address alike), with a "Warning....!" box that names
// what would have been overwritten and the new address.
int FitInBank(SaveOptions& options, uint32_t size, const std::string& name, Reporter& reporter,
              const UsedMap* used = nullptr);

// Returns 1 when saved, 0 when the image could not be opened (or has the wrong size), -1 when
// the save halted (reported: no room in the banks, the image busy with another save, or writing
// it failed), -2 when the compressor failed (the caller reports it over "Aborted in
// mid-save!"). The image is read whole, changed in memory and written back atomically only
// when every structure is in: after any failure the file and the options are as they were.
// When `placed` is given, every structure written is appended to it. Before the first save
// into an image in a run (options.keepBackup), the image's old bytes are kept as BackupPath;
// options.fixChecksum brings the internal checksum up to date in the same write.
int SaveRoomToRom(const RoomData& room, SaveOptions& options, const std::string& romPath, Reporter& reporter,
                  StatusSink& status, std::vector<SavedStructure>* placed = nullptr);

}  // namespace varnel
