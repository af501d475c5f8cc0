/*
 * Holds a bounded list of places and an index to the current one; Peek makes the bounds check that
 * Step relies on, so stepping past either end changes nothing.
 */
#include "world/room_history.h"

namespace varnel {

void RoomHistory::Visit(const RoomPlace& place) {
  if (!entries_.empty() && entries_[index_].SameRoom(place)) {
    entries_[index_] = place;
    return;
  }
  // At index 1 of 4 entries, two go and the new place lands at index 2.
  if (!entries_.empty()) entries_.resize(index_ + 1);
  entries_.push_back(place);
  if (entries_.size() > kMostEntries) entries_.erase(entries_.begin());
  index_ = entries_.size() - 1;
}

void RoomHistory::SetView(int x, int y) {
  if (entries_.empty()) return;
  entries_[index_].x = x;
  entries_[index_].y = y;
}

const RoomPlace* RoomHistory::Peek(int delta) const {
  if (entries_.empty()) return nullptr;
  const long at = static_cast<long>(index_) + delta;
  if (at < 0 || at >= static_cast<long>(entries_.size())) return nullptr;
  return &entries_[static_cast<size_t>(at)];
}

void RoomHistory::Step(int delta) {
  if (Peek(delta)) index_ = static_cast<size_t>(static_cast<long>(index_) + delta);
}

}  // namespace varnel
