#pragma once
// Decoded structures shared between the loads of one image. Rooms share GFX, Map_16, Map_Dir and
// palettes by number, and often Map and Map_32 streams too; a tool that loads many rooms of one
// image decodes each stream once and copies it for every further room that names it. Safe to use
// from several threads at once.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "room/data_block.h"

namespace varnel {

class StructureCache {
 public:
  // Fills block (bytes and length) from an earlier decode of the stream at `offset` into a
  // block of the same capacity. False when there is none.
  bool Find(uint32_t offset, DataBlock& block) const;
  // Keeps the result of decoding the stream at `offset` into block (its length is the decoder's
  // result, kept with it).
  void Store(uint32_t offset, const DataBlock& block);

 private:
  struct Entry {
    std::vector<uint8_t> bytes;
    int32_t length = 0;
  };
  mutable std::mutex mutex_;
  std::map<std::pair<uint32_t, int32_t>, std::shared_ptr<const Entry>> entries_;  // (offset, capacity)
};

}  // namespace varnel
