/*
 * Keeps decoded streams by offset and capacity, copying the bytes outside the lock in both
 * directions.
 */
#include "room/structure_cache.h"

namespace varnel {

bool StructureCache::Find(uint32_t offset, DataBlock& block) const {
  std::shared_ptr<const Entry> entry;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find({offset, block.capacity});
    if (it == entries_.end()) return false;
    // The shared pointer keeps the entry alive for the copy below.
    entry = it->second;
  }
  if (!block.TryCreate()) return false;
  block.bytes = entry->bytes;
  block.length = entry->length;
  return true;
}

void StructureCache::Store(uint32_t offset, const DataBlock& block) {
  if (!block.present()) return;
  auto entry = std::make_shared<Entry>();
  entry->bytes = block.bytes;
  entry->length = block.length;
  std::lock_guard<std::mutex> lock(mutex_);
  // An existing key keeps its first entry; a second decode is dropped.
  entries_.emplace(std::make_pair(offset, block.capacity), std::move(entry));
}

}  // namespace varnel
