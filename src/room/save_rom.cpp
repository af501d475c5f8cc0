#include "room/save_rom.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "codec/compress.h"
#include "room/checksum.h"
#include "room/error_codes.h"
#include "room/file_io.h"
#include "room/rom_image.h"
#include "room/room_header.h"
#include "room/text_format.h"

namespace varnel {

namespace fs = std::filesystem;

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

// Results of SaveRoomToRom.
constexpr int kSaved = 1;
constexpr int kHalted = -1;
constexpr int kCompressorFailed = -2;

const char* Halted() { return "  Saving to ROM halted."; }

class RoomSaver {
 public:
  RoomSaver(const RoomData& room, SaveOptions& options, Reporter& reporter, std::vector<SavedStructure>* placed)
      : room_(room), options_(options), reporter_(reporter), placed_(placed) {}

  int Run(const std::string& romPath);

 private:
  // Compresses n bytes of block into out; the stream size, or 0 when the compressor failed.
  // Streams CompressAll made are handed out instead of made again.
  int Compress(const DataBlock& block, int n, std::vector<uint8_t>& out);
  // Compresses every structure the options choose, each on a thread of its own, before anything
  // is placed: a save then takes about as long as its largest structure. What is placed, and in
  // which order, stays as if each were compressed when its turn comes.
  void CompressAll();
  int Map32Bytes() const;
  // FitInBank, then the data at the insert address, then `patch` (more writes into the
  // data's place), then the table pointer; advances the insert address. kSaved or kHalted.
  template <typename Patch>
  int Place(const char* name, const std::vector<uint8_t>& data, uint32_t size, uint32_t pointerEntry, Patch patch);
  int Place(const char* name, const std::vector<uint8_t>& data, uint32_t size, uint32_t pointerEntry) {
    return Place(name, data, size, pointerEntry, [](uint32_t) { return true; });
  }
  int WriteFailed(const std::string& what, uint32_t offset);

  int SavePalette();
  int SaveCompressed(const char* name, const DataBlock& block, int n, uint32_t pointerEntry);
  int SaveBackground();
  int SaveRoomBlock();

  const RoomData& room_;
  SaveOptions& options_;
  Reporter& reporter_;
  std::vector<SavedStructure>* placed_;
  RomImage rom_;
  std::unique_ptr<EncoderState> encoder_;
  std::vector<uint8_t> stream_, stream2_;
  UsedMap used_;  // what the image used before this save, and what the save has placed since
  struct Packed {
    const DataBlock* block;
    int n;
    std::vector<uint8_t> stream;
    int size = 0;
  };
  std::vector<Packed> packed_;
};

int RoomSaver::Map32Bytes() const {
  // Map_32 holds `length` meaningful bytes (kept a multiple of 8 by the editor); the encoder
  // needs at least 2.
  return std::clamp(room_.map32.length, 2, kMap32Capacity);
}

void RoomSaver::CompressAll() {
  const SaveOptions& o = options_;
  if (o.insertMap16) packed_.push_back({&room_.mapDir, kMapDirCapacity, {}});
  if (o.insertBackground) packed_.push_back({&room_.background, kBackgroundCapacity, {}});
  if (o.insertMap16) packed_.push_back({&room_.map16, kMap16Capacity, {}});
  if (o.insertRoom) packed_.push_back({&room_.map, kMapCapacity, {}});
  if (o.insertRoom) packed_.push_back({&room_.map32, Map32Bytes(), {}});
  if (o.insertGfx) packed_.push_back({&room_.gfx, o.insertScratchpad ? kGfxCapacity : kGfxWithoutScratchpad, {}});
  const bool optimal = o.optimalCompression;
  auto compress = [optimal](Packed& p) {
    try {
      auto encoder = MakeEncoderState();
      p.stream.assign(static_cast<size_t>(kStreamCapacity), 0);
      const uint8_t* in = p.block->bytes.data();
      const int size = optimal ? CompressStructureOptimal(*encoder, in, p.n, p.stream.data(), kStreamCapacity)
                               : CompressStructure(*encoder, in, p.n, p.stream.data(), kStreamCapacity);
      p.size = size > 0 ? size : 0;
    } catch (const std::bad_alloc&) {
      p.size = 0;  // reported as a failed compressor when the structure's turn comes
    }
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < packed_.size(); ++i) {
    try {
      threads.emplace_back(compress, std::ref(packed_[i]));
    } catch (const std::system_error&) {
      compress(packed_[i]);  // no thread to be had: here, then
    }
  }
  if (!packed_.empty()) compress(packed_[0]);
  for (std::thread& t : threads) t.join();
}

int RoomSaver::Compress(const DataBlock& block, int n, std::vector<uint8_t>& out) {
  for (Packed& p : packed_) {
    if (p.block == &block && p.n == n && !p.stream.empty()) {
      out = std::move(p.stream);
      p.stream.clear();
      return p.size;
    }
  }
  if (!encoder_) encoder_ = MakeEncoderState();
  if (!encoder_) return 0;
  out.assign(static_cast<size_t>(kStreamCapacity), 0);
  int size = options_.optimalCompression
                 ? CompressStructureOptimal(*encoder_, block.bytes.data(), n, out.data(), kStreamCapacity)
                 : CompressStructure(*encoder_, block.bytes.data(), n, out.data(), kStreamCapacity);
  return size > 0 ? size : 0;
}

int RoomSaver::WriteFailed(const std::string& what, uint32_t offset) {
  std::string cause = rom_.lastError().empty() ? "write failed" : rom_.lastError();
  ReportError(reporter_, RomSaveError,
              Format("Couldn't write %s at %X (%s).%s", what.c_str(), offset, cause.c_str(), Halted()));
  return kHalted;
}

template <typename Patch>
int RoomSaver::Place(const char* name, const std::vector<uint8_t>& data, uint32_t size, uint32_t pointerEntry,
                     Patch patch) {
  if (FitInBank(options_, size, name, reporter_, &used_) != 1) return kHalted;
  uint32_t at = options_.insertAddress;
  // Data first: a save cut short never leaves a pointer to bytes that were not written.
  if (!rom_.Write(at, data.data(), size)) return WriteFailed(name, at);
  if (!patch(at)) return kHalted;
  if (!WriteRomPointer(rom_, pointerEntry, at)) return WriteFailed(Format("the pointer to %s", name), pointerEntry);
  if (placed_) placed_->push_back({name, at, size, pointerEntry});
  used_.Add({at, at + size, UsedKind::ThisSave, 0, 0, 1, name});
  options_.insertAddress = at + size;
  return kSaved;
}

int RoomSaver::SavePalette() {
  std::vector<uint8_t> data(room_.palette.bytes.begin(), room_.palette.bytes.begin() + kPaletteCapacity);
  return Place(kSavePaletteName, data, kPaletteCapacity, PaletteTableEntry(room_.source.paletteNumber));
}

int RoomSaver::SaveCompressed(const char* name, const DataBlock& block, int n, uint32_t pointerEntry) {
  int size = Compress(block, n, stream_);
  if (size == 0) return kCompressorFailed;
  return Place(name, stream_, static_cast<uint32_t>(size), pointerEntry);
}

int RoomSaver::SaveBackground() {
  int size = Compress(room_.background, kBackgroundCapacity, stream_);
  if (size == 0) return kCompressorFailed;
  uint32_t room = room_.source.roomNumber;
  return Place(kSaveBackgroundName, stream_, static_cast<uint32_t>(size), BackgroundPointerEntry(room),
               [&](uint32_t) {
                 uint32_t entry = BackgroundSelectorEntry(room);
                 if (rom_.WriteByte(entry, static_cast<uint8_t>(room_.source.backgroundSelector))) return true;
                 WriteFailed("the background selector", entry);
                 return false;
               });
}

int RoomSaver::SaveRoomBlock() {
  int map32Bytes = Map32Bytes();
  int mapSize = Compress(room_.map, kMapCapacity, stream_);
  int map32Size = Compress(room_.map32, map32Bytes, stream2_);
  if (mapSize == 0 || map32Size == 0) return kCompressorFailed;

  // The header keeps at least its fixed numbers; its used length never exceeds the buffer.
  uint32_t used = static_cast<uint32_t>(std::clamp(room_.header.length, static_cast<int32_t>(kBlockCopiedFrom),
                                                   kHeaderCapacity));
  uint32_t total = used + static_cast<uint32_t>(map32Size) + static_cast<uint32_t>(mapSize);
  // Too large for a bank: reported before the streams (which may not all be stored) are used.
  if (total > kBankSize) {
    FitInBank(options_, total, kSaveRoomBlockName, reporter_);  // reports the bank sentence and halts
    return kHalted;
  }
  std::vector<uint8_t> block(total, 0);
  std::copy(room_.header.bytes.begin(), room_.header.bytes.begin() + used, block.begin());
  uint32_t mapOffset = used + static_cast<uint32_t>(map32Size);
  uint32_t map32Offset = used - 2;
  block[kBlockMapOffset] = static_cast<uint8_t>(mapOffset & 0xFF);
  block[kBlockMapOffset + 1] = static_cast<uint8_t>((mapOffset >> 8) & 0xFF);
  block[kBlockMap32Offset] = static_cast<uint8_t>(map32Offset & 0xFF);
  block[kBlockMap32Offset + 1] = static_cast<uint8_t>((map32Offset >> 8) & 0xFF);
  block[kBlockNumbers] = static_cast<uint8_t>(room_.source.map16Number);
  block[kBlockNumbers + 1] = static_cast<uint8_t>(room_.source.gfxNumber);
  block[kBlockNumbers + 2] = static_cast<uint8_t>(room_.source.paletteNumber);
  std::copy(stream2_.begin(), stream2_.begin() + map32Size, block.begin() + used);
  std::copy(stream_.begin(), stream_.begin() + mapSize, block.begin() + mapOffset);

  return Place(kSaveRoomBlockName, block, total, RoomTableEntry(room_.source.roomNumber), [&](uint32_t at) {
    // The sub-list addresses of the copy refer to the copy's own bank.
    for (int field : {kFieldSprites, kFieldUnknown2}) {
      if (!RelocateIndirectList(room_, rom_, field, at)) {
        WriteFailed(field == kFieldSprites ? "the Sprite list addresses" : "the ???2 list addresses", at);
        return false;
      }
    }
    return true;
  });
}

// The structures a save with these options reads; absent ones cannot be saved.
const char* MissingStructure(const RoomData& room, const SaveOptions& o) {
  struct Need {
    bool wanted;
    const DataBlock& block;
    const char* name;
  };
  const Need needs[] = {
      {o.insertPalette, room.palette, "Palette"},       {o.insertMap16, room.mapDir, "Map_Dir"},
      {o.insertBackground, room.background, "Background"}, {o.insertMap16, room.map16, "Map_16"},
      {o.insertRoom, room.header, "the room header"},   {o.insertRoom, room.map32, "Map_32"},
      {o.insertRoom, room.map, "Map"},                  {o.insertGfx, room.gfx, "GFX"},
  };
  for (const Need& n : needs)
    if (n.wanted && (!n.block.present() || static_cast<int32_t>(n.block.bytes.size()) < n.block.capacity))
      return n.name;
  return nullptr;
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

int RoomSaver::Run(const std::string& romPath) {
  if (const char* missing = MissingStructure(room_, options_)) {
    ReportError(reporter_, RomSaveError, Format("%s is not loaded.%s", missing, Halted()));
    return kHalted;
  }
  if (std::string outside = NumberOutsideTable(room_, options_); !outside.empty()) {
    ReportError(reporter_, RomSaveError, outside + Halted());
    return kHalted;
  }
  ImageCheck check = rom_.OpenForUpdate(romPath);
  if (check != ImageCheck::Ok) {
    ReportImageProblem(reporter_, check, rom_);
    return check == ImageCheck::Busy ? kHalted : 0;
  }
  // The backup holds the image as it was before this run's first save into it.
  std::error_code ec;
  std::string real = fs::weakly_canonical(romPath, ec).string();
  const bool backup = options_.keepBackup && !options_.backedUpImages.count(real);
  std::vector<uint8_t> old;
  if (backup) old = rom_.FileBytes();
  used_ = BuildUsedMap(rom_);
  // Every structure goes into the image in memory; the file changes only once all are in, in
  // one atomic replace. A save that stops early writes nothing, so the addresses stay too.
  const SaveOptions before = options_;
  const size_t placedBefore = placed_ ? placed_->size() : 0;
  auto undo = [&] {
    options_ = before;
    if (placed_) placed_->resize(placedBefore);
  };
  CompressAll();
  // Fixed order in the ROM: palette, Map_Dir, Background, Map_16, room block, GFX.
  int r = kSaved;
  if (r == kSaved && options_.insertPalette) r = SavePalette();
  if (r == kSaved && options_.insertMap16)
    r = SaveCompressed(kSaveMapDirName, room_.mapDir, kMapDirCapacity, MapDirTableEntry(room_.source.map16Number));
  if (r == kSaved && options_.insertBackground) r = SaveBackground();
  if (r == kSaved && options_.insertMap16)
    r = SaveCompressed(kSaveMap16Name, room_.map16, kMap16Capacity, Map16TableEntry(room_.source.map16Number));
  if (r == kSaved && options_.insertRoom) r = SaveRoomBlock();
  if (r == kSaved && options_.insertGfx)
    r = SaveCompressed(kSaveGfxName, room_.gfx, options_.insertScratchpad ? kGfxCapacity : kGfxWithoutScratchpad,
                       GfxTableEntry(room_.source.gfxNumber));
  if (r != kSaved) {
    undo();
    return r;
  }
  if (options_.fixChecksum) FixChecksum(rom_);
  options_.backupWritten.clear();
  if (backup) {
    std::string path = BackupPath(romPath);
    errno = 0;
    FileStatus s = ReplaceFile(path, old.data(), old.size());
    if (s != FileStatus::Ok) {
      std::string cause = errno != 0 ? std::strerror(errno) : FileStatusText(s);
      undo();
      ReportError(reporter_, RomSaveError,
                  Format("Couldn't write the backup %s (%s).%s", path.c_str(), cause.c_str(), Halted()));
      return kHalted;
    }
    options_.backedUpImages.insert(real);
    options_.backupWritten = path;
  }
  if (!rom_.Commit()) {
    undo();
    ReportError(reporter_, RomSaveError,
                Format("Couldn't write %s (%s).%s", romPath.c_str(), rom_.lastError().c_str(), Halted()));
    return kHalted;
  }
  return r;
}

}  // namespace

std::string BackupPath(const std::string& imagePath) {
  fs::path p(imagePath);
  p.replace_extension(".bak");
  if (p == fs::path(imagePath)) p = imagePath + ".bak";  // the image is itself a .bak
  return p.string();
}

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

int SaveRoomToRom(const RoomData& room, SaveOptions& options, const std::string& romPath, Reporter& reporter,
                  StatusSink& status, std::vector<SavedStructure>* placed) {
  status.SetStatus(1, Format("Compressing to ROM: %s...", romPath.c_str()));
  int r;
  const SaveOptions before = options;
  const size_t placedBefore = placed ? placed->size() : 0;
  try {
    RoomSaver saver(room, options, reporter, placed);
    r = saver.Run(romPath);
  } catch (const std::bad_alloc&) {
    // The encoder's chains or a stream buffer could not be created; nothing was written.
    options = before;
    if (placed) placed->resize(placedBefore);
    return kCompressorFailed;
  }
  if (r != kSaved) return r;
  status.SetStatus(1, Format("Map saved to ROM: %s", romPath.c_str()));
  ReportSuccess(reporter, MapSavedToRom, romPath);
  return kSaved;
}

}  // namespace varnel
