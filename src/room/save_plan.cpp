#include "room/save_plan.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "codec/compress.h"
#include "room/checksum.h"
#include "room/error_codes.h"
#include "room/room_header.h"
#include "room/text_format.h"

namespace varnel {

int SaveResultNumber(SaveResult result) {
  switch (result) {
    case SaveResult::Saved: return 1;
    case SaveResult::NotOpened: return 0;
    case SaveResult::Halted: return -1;
    case SaveResult::CompressorFailed: return -2;
  }
  return -1;
}

namespace {

// Room block fixed part, as written at the insert address (offsets from the block's start).
constexpr uint32_t kBlockMapOffset = 0;    // 16 bits: Map stream = block + value
constexpr uint32_t kBlockMap32Offset = 2;  // 16 bits: Map_32 stream = block + 2 + value
constexpr uint32_t kBlockNumbers = 4;      // Map_16, GFX and palette numbers, one byte each
constexpr uint32_t kBlockCopiedFrom = 7;   // the header's list offsets and lists from here on

// GFX without the scratchpad tiles 0x300..0x3FF.
constexpr int kGfxWithoutScratchpad = 0x6000;

// The compressor counts bytes that do not fit; the buffer holds every stream up to one bank
// (larger ones are refused by FitInBank before anything is written).
constexpr int kStreamCapacity = static_cast<int>(kBankSize) + 1;

const char* Halted() { return "  Saving to ROM halted."; }

// The compressor could not make its chains or a buffer: the save stops there.
SaveResult Aborted(Reporter& reporter) {
  ReportError(reporter, OutOfMemory, "Aborted in mid-save!");
  return SaveResult::CompressorFailed;
}

// ---- the table of saved structures ----

// One buffer of the room that goes into a saved structure.
struct SavedPiece {
  DataBlock RoomData::*block;
  const char* loadedName;  // in "%s is not loaded."
  bool compressed;         // re-compressed; else written as it is
  int (*bytes)(const RoomData&, const SaveOptions&);  // how many of its bytes are saved
};

enum class SavedKind { Palette, MapDir, Background, Map16, RoomBlock, Gfx };

// One structure a save places: its pieces in the order they lie in the ROM (the room block's
// header, Map_32 and Map), which box chooses it and which table entry is redirected to it.
struct SavedRow {
  SavedKind kind;
  const char* name;
  bool SaveOptions::*chosen;
  uint32_t (*pointerEntry)(const RoomSource&);
  std::array<SavedPiece, 3> pieces;
  int pieceCount;
};

// Map_32 holds `length` meaningful bytes (kept a multiple of 8 by the editor); the encoder needs
// at least 2.
int Map32Bytes(const RoomData& room, const SaveOptions&) { return std::clamp(room.map32.length, 2, kMap32Capacity); }
// GFX: the scratchpad tiles only when asked for.
int GfxBytes(const RoomData&, const SaveOptions& o) { return o.insertScratchpad ? kGfxCapacity : kGfxWithoutScratchpad; }
// The header keeps at least its fixed numbers; its used length never exceeds the buffer.
int HeaderBytes(const RoomData& room, const SaveOptions&) {
  return std::clamp(room.header.length, static_cast<int32_t>(kBlockCopiedFrom), kHeaderCapacity);
}
// Every other buffer: whole.
template <DataBlock RoomData::*B>
int CapacityOf(const RoomData& room, const SaveOptions&) {
  return (room.*B).capacity;
}

// The order in the ROM: palette, Map_Dir, Background, Map_16, room block, GFX.
const SavedRow kSavedRows[] = {
    {SavedKind::Palette, kSavePaletteName, &SaveOptions::insertPalette,
     [](const RoomSource& s) { return PaletteTableEntry(s.paletteNumber); },
     {{{&RoomData::palette, "Palette", false, CapacityOf<&RoomData::palette>}}}, 1},
    {SavedKind::MapDir, kSaveMapDirName, &SaveOptions::insertMap16,
     [](const RoomSource& s) { return MapDirTableEntry(s.map16Number); },
     {{{&RoomData::mapDir, "Map_Dir", true, CapacityOf<&RoomData::mapDir>}}}, 1},
    {SavedKind::Background, kSaveBackgroundName, &SaveOptions::insertBackground,
     [](const RoomSource& s) { return BackgroundPointerEntry(s.roomNumber); },
     {{{&RoomData::background, "Background", true, CapacityOf<&RoomData::background>}}}, 1},
    {SavedKind::Map16, kSaveMap16Name, &SaveOptions::insertMap16,
     [](const RoomSource& s) { return Map16TableEntry(s.map16Number); },
     {{{&RoomData::map16, "Map_16", true, CapacityOf<&RoomData::map16>}}}, 1},
    {SavedKind::RoomBlock, kSaveRoomBlockName, &SaveOptions::insertRoom,
     [](const RoomSource& s) { return RoomTableEntry(s.roomNumber); },
     {{{&RoomData::header, "the room header", false, HeaderBytes},
       {&RoomData::map32, "Map_32", true, Map32Bytes},
       {&RoomData::map, "Map", true, CapacityOf<&RoomData::map>}}},
     3},
    {SavedKind::Gfx, kSaveGfxName, &SaveOptions::insertGfx,
     [](const RoomSource& s) { return GfxTableEntry(s.gfxNumber); },
     {{{&RoomData::gfx, "GFX", true, GfxBytes}}}, 1},
};

// A piece's bytes as they go into the ROM: compressed, or as they are.
struct Packed {
  const SavedPiece* piece;
  std::vector<uint8_t> bytes;
  bool failed = false;  // the compressor could not make its chains or buffer
};

class RoomPlanner {
 public:
  RoomPlanner(const RoomData& room, SaveOptions& options, RomImage& image, Reporter& reporter,
              std::vector<SavedStructure>* placed)
      : room_(room), options_(options), image_(image), reporter_(reporter), placed_(placed) {}

  SaveResult Run();

 private:
  // Compresses every chosen piece, each on a thread of its own, before anything is placed: a save
  // then takes about as long as its largest structure. What is placed, and in which order, stays
  // as if each were compressed when its turn comes.
  void CompressAll(const std::vector<const SavedRow*>& rows);
  SaveResult PlaceRow(const SavedRow& row, size_t firstPacked);
  SaveResult WriteFailed(const std::string& what, uint32_t offset);
  // More writes into the structure's place, before its pointer: the background selector, the
  // room block's relocated sub-list addresses.
  bool Patch(const SavedRow& row, uint32_t at);

  const RoomData& room_;
  SaveOptions& options_;
  RomImage& image_;
  Reporter& reporter_;
  std::vector<SavedStructure>* placed_;
  UsedMap used_;  // what the image used before this save, and what the save has placed since
  std::vector<Packed> packed_;
};

void RoomPlanner::CompressAll(const std::vector<const SavedRow*>& rows) {
  for (const SavedRow* row : rows)
    for (int i = 0; i < row->pieceCount; ++i) packed_.push_back({&row->pieces[static_cast<size_t>(i)], {}});
  const bool optimal = options_.optimalCompression;
  auto pack = [&](Packed& p) {
    const DataBlock& block = room_.*(p.piece->block);
    const int n = p.piece->bytes(room_, options_);
    try {
      if (!p.piece->compressed) {
        p.bytes.assign(block.bytes.begin(), block.bytes.begin() + n);
        return;
      }
      auto encoder = MakeEncoderState();
      if (!encoder) {
        p.failed = true;
        return;
      }
      p.bytes.assign(static_cast<size_t>(kStreamCapacity), 0);
      const int size = optimal ? CompressStructureOptimal(*encoder, block.bytes.data(), n, p.bytes.data(), kStreamCapacity)
                               : CompressStructure(*encoder, block.bytes.data(), n, p.bytes.data(), kStreamCapacity);
      if (size <= 0) p.failed = true;
      // A stream larger than a bank is not all stored; its size alone matters then (FitInBank refuses it).
      p.bytes.resize(static_cast<size_t>(std::max(size, 0)));
    } catch (const std::bad_alloc&) {
      p.failed = true;  // reported as a failed compressor when the structure's turn comes
    }
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < packed_.size(); ++i) {
    if (!packed_[i].piece->compressed) {
      pack(packed_[i]);
      continue;
    }
    try {
      threads.emplace_back(pack, std::ref(packed_[i]));
    } catch (const std::system_error&) {
      pack(packed_[i]);  // no thread to be had: here, then
    }
  }
  if (!packed_.empty()) pack(packed_[0]);
  for (std::thread& t : threads) t.join();
}

SaveResult RoomPlanner::WriteFailed(const std::string& what, uint32_t offset) {
  std::string cause = image_.lastError().empty() ? "write failed" : image_.lastError();
  ReportError(reporter_, RomSaveError,
              Format("Couldn't write %s at %X (%s).%s", what.c_str(), offset, cause.c_str(), Halted()));
  return SaveResult::Halted;
}

bool RoomPlanner::Patch(const SavedRow& row, uint32_t at) {
  if (row.kind == SavedKind::Background) {
    const uint32_t entry = BackgroundSelectorEntry(room_.source.roomNumber);
    if (image_.WriteByte(entry, static_cast<uint8_t>(room_.source.backgroundSelector))) return true;
    WriteFailed("the background selector", entry);
    return false;
  }
  if (row.kind == SavedKind::RoomBlock) {
    // The sub-list addresses of the copy refer to the copy's own bank.
    for (int field : {kFieldSprites, kFieldUnknown2}) {
      if (!RelocateIndirectList(room_, image_, field, at)) {
        WriteFailed(field == kFieldSprites ? "the Sprite list addresses" : "the ???2 list addresses", at);
        return false;
      }
    }
  }
  return true;
}

SaveResult RoomPlanner::PlaceRow(const SavedRow& row, size_t firstPacked) {
  const size_t count = static_cast<size_t>(row.pieceCount);
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (packed_[firstPacked + i].failed) return Aborted(reporter_);
    total += packed_[firstPacked + i].bytes.size();
  }
  // Too large for a bank: reported before the streams (which may not all be stored) are used.
  if (total > kBankSize) {
    FitInBank(options_, static_cast<uint32_t>(std::min<uint64_t>(total, UINT32_MAX)), row.name, reporter_);
    return SaveResult::Halted;
  }
  std::vector<uint8_t> data;
  data.reserve(static_cast<size_t>(total));
  for (size_t i = 0; i < count; ++i) {
    const std::vector<uint8_t>& b = packed_[firstPacked + i].bytes;
    data.insert(data.end(), b.begin(), b.end());
  }
  if (row.kind == SavedKind::RoomBlock) {
    // Header (its used length), Map_32, Map; the fixed part says where the streams are.
    const uint32_t used = static_cast<uint32_t>(packed_[firstPacked].bytes.size());
    const uint32_t mapOffset = used + static_cast<uint32_t>(packed_[firstPacked + 1].bytes.size());
    const uint32_t map32Offset = used - 2;
    data[kBlockMapOffset] = static_cast<uint8_t>(mapOffset & 0xFF);
    data[kBlockMapOffset + 1] = static_cast<uint8_t>((mapOffset >> 8) & 0xFF);
    data[kBlockMap32Offset] = static_cast<uint8_t>(map32Offset & 0xFF);
    data[kBlockMap32Offset + 1] = static_cast<uint8_t>((map32Offset >> 8) & 0xFF);
    data[kBlockNumbers] = static_cast<uint8_t>(room_.source.map16Number);
    data[kBlockNumbers + 1] = static_cast<uint8_t>(room_.source.gfxNumber);
    data[kBlockNumbers + 2] = static_cast<uint8_t>(room_.source.paletteNumber);
  }
  const uint32_t size = static_cast<uint32_t>(data.size());
  if (FitInBank(options_, size, row.name, reporter_, &used_) != 1) return SaveResult::Halted;
  const uint32_t at = options_.insertAddress;
  const uint32_t entry = row.pointerEntry(room_.source);
  // Data first, then the pointer: the order a save into the file itself would need.
  if (!image_.Write(at, data.data(), size)) return WriteFailed(row.name, at);
  if (!Patch(row, at)) return SaveResult::Halted;
  if (!WriteRomPointer(image_, entry, at)) return WriteFailed(Format("the pointer to %s", row.name), entry);
  if (placed_) placed_->push_back({row.name, at, size, entry});
  used_.Add({at, at + size, UsedKind::ThisSave, 0, 0, 1, row.name});
  options_.insertAddress = at + size;
  return SaveResult::Saved;
}

// The first table entry the save would redirect that lies outside its table (a number past the
// table's end would redirect another table's entry, or bytes past them): "" when there is none.
std::string NumberOutsideTable(const RoomData& room, const SaveOptions& o) {
  struct Number {
    bool redirected;
    uint32_t value, count;
    const char* name;
  };
  const RoomSource& s = room.source;
  const Number numbers[] = {
      {o.insertRoom || o.insertBackground, s.roomNumber, kRoomCount, "Room"},
      {o.insertMap16, s.map16Number, kMap16Count, "Map_16/Map_Dir"},
      {o.insertGfx, s.gfxNumber, kGfxCount, "GFX"},
      {o.insertPalette, s.paletteNumber, kPaletteCount, "Palette"},
  };
  for (const Number& n : numbers)
    if (n.redirected && n.value >= n.count)
      return Format("%s number %X is outside its pointer table (0 to %X).", n.name, n.value, n.count - 1);
  return {};
}

SaveResult RoomPlanner::Run() {
  std::vector<const SavedRow*> rows;
  for (const SavedRow& row : kSavedRows)
    if (options_.*(row.chosen)) rows.push_back(&row);
  // Every buffer a chosen structure reads must be there, whole.
  for (const SavedRow* row : rows) {
    for (int i = 0; i < row->pieceCount; ++i) {
      const SavedPiece& p = row->pieces[static_cast<size_t>(i)];
      const DataBlock& b = room_.*(p.block);
      if (!b.present() || static_cast<int32_t>(b.bytes.size()) < b.capacity) {
        ReportError(reporter_, RomSaveError, Format("%s is not loaded.%s", p.loadedName, Halted()));
        return SaveResult::Halted;
      }
    }
  }
  if (std::string outside = NumberOutsideTable(room_, options_); !outside.empty()) {
    ReportError(reporter_, RomSaveError, outside + Halted());
    return SaveResult::Halted;
  }
  used_ = BuildUsedMap(image_);
  CompressAll(rows);
  size_t packed = 0;
  for (const SavedRow* row : rows) {
    const SaveResult r = PlaceRow(*row, packed);
    if (r != SaveResult::Saved) return r;
    packed += static_cast<size_t>(row->pieceCount);
  }
  if (options_.fixChecksum) FixChecksum(image_);
  return SaveResult::Saved;
}

}  // namespace

int FitInBank(SaveOptions& options, uint32_t size, const std::string& name, Reporter& reporter,
              const UsedMap* used) {
  if (size > kBankSize) {
    ReportError(reporter, RomSaveError,
                Format("Size of %s is larger than an SNES HiROM bank!  Saving to ROM halted.", name.c_str()));
    return -1;
  }
  // Used bytes are skipped as a bank end is: to the first offset after them. The first range
  // that would have been overwritten is named once, with where the structure goes instead.
  std::optional<UsedRange> hit;
  uint32_t wanted = 0;
  auto skipUsed = [&](uint32_t& at) {
    bool moved = false;
    uint32_t runEnd = 0;
    while (used) {
      const UsedRange* r = used->FirstOverlap(at, at + size, runEnd);
      if (!r) break;
      if (!hit) {
        hit = *r;
        wanted = at;
      }
      at = runEnd;
      moved = true;
    }
    return moved;
  };
  auto fits = [&](uint32_t at) { return BankOffset(at) + size <= kBankSize; };

  uint32_t at = options.insertAddress;
  skipUsed(at);
  bool skipped = !fits(at);
  if (skipped) {
    uint32_t cont = options.continueAddress;
    do {
      if (BankOffset(cont) + size > kBankSize) cont = NextBankStart(cont);
      if (cont >= kRomEnd) {
        options.continueAddress = cont;
        ReportError(reporter, RomSaveError, Format("Out of room to save %s.  Saving to ROM halted.", name.c_str()));
        return -1;
      }
    } while (skipUsed(cont) || !fits(cont));
    at = cont;
    ReportError(reporter, Warning, Format("Skipping to address %X starting with %s.", at, name.c_str()));
  }
  if (hit)
    ReportError(reporter, Warning,
                Format("Address %X is in use by %s: writing %s at %X instead.", wanted, DescribeUsed(*hit).c_str(),
                       name.c_str(), at));
  options.insertAddress = at;
  if (skipped) options.continueAddress = NextBankStart(at);
  return 1;
}

SaveResult PlanRoomSave(const RoomData& room, SaveOptions& options, RomImage& image, Reporter& reporter,
                        std::vector<SavedStructure>* placed) {
  const SaveOptions before = options;
  const size_t placedBefore = placed ? placed->size() : 0;
  SaveResult r;
  try {
    RoomPlanner planner(room, options, image, reporter, placed);
    r = planner.Run();
  } catch (const std::bad_alloc&) {
    r = Aborted(reporter);
  }
  if (r != SaveResult::Saved) {
    // A save that stops writes nothing, so the addresses stay where they were too.
    options = before;
    if (placed) placed->resize(placedBefore);
  }
  return r;
}

}  // namespace varnel
