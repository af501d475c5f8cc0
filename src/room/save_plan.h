#pragma once
// Planning a save into the ROM, in memory: the chosen structures re-compressed, placed one after
// another from the insert address (bank by bank, over no used byte), the pointer tables
// redirected, all in a RomImage held in memory. Nothing here touches a file: committing the plan
// (backup, atomic write) is save_rom.h's.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "room/reporter.h"
#include "room/room_data.h"
#include "room/rom_image.h"
#include "room/used_map.h"

namespace varnel {

// How many numbered backups (NAME.2.bak, NAME.3.bak, ...) a save keeps beside NAME.bak.
inline constexpr int kDefaultKeepBackups = 9;
inline constexpr int kMaxKeepBackups = 99;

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
  int keepBackups = kDefaultKeepBackups;  // numbered backups kept (NAME.bak is always kept)
  bool fixChecksum = false;      // "Update the ROM checksum"
  // Images already backed up in this run (real paths): one backup per image and run.
  std::set<std::string> backedUpImages;
  // Set by a save that wrote a backup: its path (empty otherwise).
  std::string backupWritten;
};

// What a save came to. Every outcome but Saved has been reported by the save itself.
enum class SaveResult {
  Saved,             // "Map saved to ROM" (not for a dry run)
  NotOpened,         // the image could not be opened or is not an image of the game
  Halted,            // no room in the banks, the image busy with another save, a failed write
  CompressorFailed,  // "Out of Memory!!!" over "Aborted in mid-save!"
};
// The number a result had before it was typed (1, 0, -1, -2), for the tool's JSON documents.
int SaveResultNumber(SaveResult result);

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

// Plans the save into `image`, in memory: every chosen structure compressed, placed with
// FitInBank over what the image used before (and what this save placed since), its pointer
// table entry redirected, the checksum brought up to date when asked. Reports every warning and
// the failure (never the success); Saved means the image in memory holds the whole save. On
// failure `options` and `placed` are as they were, and the image, part changed, is to be thrown
// away. Structures placed are appended to `placed` when given.
SaveResult PlanRoomSave(const RoomData& room, SaveOptions& options, RomImage& image, Reporter& reporter,
                        std::vector<SavedStructure>* placed = nullptr);

}  // namespace varnel
