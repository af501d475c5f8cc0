#include "editing/edit_history.h"

#include <cstring>

namespace varnel {

namespace {

// Equal bytes between two differing runs that are still stored in one span: a span's own
// bookkeeping costs about as much as this many bytes held twice.
constexpr size_t kJoinGap = 24;

}  // namespace

PartSet EditStep::parts() const {
  PartSet s;
  for (const PartChange& c : changes) s.Add(c.part);
  return s;
}

std::vector<ByteSpan> DiffBytes(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
  std::vector<ByteSpan> spans;
  const size_t n = before.size() < after.size() ? before.size() : after.size();
  if (n == 0 || std::memcmp(before.data(), after.data(), n) == 0) return spans;
  const uint8_t* a = before.data();
  const uint8_t* b = after.data();
  size_t i = 0;
  constexpr size_t kChunk = 64;
  while (i < n) {
    // Equal stretches go by a chunk at a time.
    if (i + kChunk <= n && std::memcmp(a + i, b + i, kChunk) == 0) {
      i += kChunk;
      continue;
    }
    if (a[i] == b[i]) {
      ++i;
      continue;
    }
    const size_t start = i;
    size_t end = i + 1;  // one past the last differing byte of the span
    for (size_t j = end; j < n && j - end < kJoinGap; ++j)
      if (a[j] != b[j]) end = j + 1;
    spans.push_back({static_cast<uint32_t>(start), {a + start, a + end}, {b + start, b + end}});
    i = end;
  }
  return spans;
}

size_t StepBytes(const EditStep& step) {
  size_t total = sizeof(EditStep) + step.name.capacity();
  for (const PartChange& c : step.changes) {
    total += sizeof(PartChange);
    for (const ByteSpan& s : c.spans) total += sizeof(ByteSpan) + s.before.capacity() + s.after.capacity();
  }
  return total;
}

const EditStep* EditHistory::Push(EditStep step) {
  while (steps_.size() > done_) {
    bytes_ -= steps_.back().bytes;
    steps_.pop_back();
  }
  step.bytes = StepBytes(step);
  bytes_ += step.bytes;
  steps_.push_back(std::move(step));
  ++done_;
  Trim();
  return CanUndo() && steps_.size() == done_ ? &steps_.back() : nullptr;
}

void EditHistory::Trim() {
  // The oldest done step goes first; with none left, the farthest undone one.
  while (bytes_ > limit_ && !steps_.empty()) {
    if (done_ > 0) {
      bytes_ -= steps_.front().bytes;
      steps_.pop_front();
      --done_;
    } else {
      bytes_ -= steps_.back().bytes;
      steps_.pop_back();
    }
  }
}

void EditHistory::Clear() {
  steps_.clear();
  done_ = 0;
  bytes_ = 0;
}

void EditHistory::SetLimit(size_t limitBytes) {
  limit_ = limitBytes;
  Trim();
}

}  // namespace varnel
