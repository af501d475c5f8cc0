#pragma once
// The steps of the room document's undo history: for each part of the document a step changed,
// the byte spans that differ with their bytes before and after, so that undo and redo restore the
// part byte for byte. The history keeps the steps within a memory budget, dropping the oldest.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace varnel {

// The parts of the document: the eight structures that are saved, and the colours of palette
// row 0, which the palette dialog edits but nothing saves.
enum class DocumentPart : int { Gfx, Map16, Map32, Map, Background, MapDir, Palette, Header, DefaultRow };
inline constexpr int kDocumentPartCount = 9;
inline constexpr int kSavedPartCount = 8;  // Gfx .. Header

class PartSet {
 public:
  constexpr PartSet() = default;
  constexpr PartSet(std::initializer_list<DocumentPart> parts) {
    for (DocumentPart p : parts) Add(p);
  }
  static constexpr PartSet All() {
    PartSet s;
    s.bits_ = (1u << kDocumentPartCount) - 1;
    return s;
  }
  constexpr void Add(DocumentPart p) { bits_ |= 1u << static_cast<int>(p); }
  constexpr bool Has(DocumentPart p) const { return (bits_ >> static_cast<int>(p)) & 1u; }
  constexpr bool Any(PartSet other) const { return (bits_ & other.bits_) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr PartSet operator|(PartSet other) const {
    PartSet s;
    s.bits_ = bits_ | other.bits_;
    return s;
  }
  constexpr bool operator==(const PartSet&) const = default;

 private:
  uint32_t bits_ = 0;
};

// One run of bytes a step changed. `offset` is a byte offset into the part; before and after
// have the same size, except for a span that replaces a whole buffer whose size changed.
struct ByteSpan {
  uint32_t offset = 0;
  std::vector<uint8_t> before, after;
};

struct PartChange {
  DocumentPart part = DocumentPart::Gfx;
  int32_t lengthBefore = 0, lengthAfter = 0;  // the part's `length` (used bytes)
  bool wholeBuffer = false;                   // one span at offset 0 holding both whole buffers
  std::vector<ByteSpan> spans;
};

struct EditStep {
  std::string name;  // what the Edit menu shows ("Paste 16x16 tile")
  std::vector<PartChange> changes;
  size_t bytes = 0;  // memory the step holds, counted against the history's budget

  PartSet parts() const;
};

// The spans where `before` and `after` (equal sizes) differ. Runs of differing bytes closer
// than a few bytes are joined into one span, which keeps scattered edits cheap to store.
std::vector<ByteSpan> DiffBytes(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after);

// The memory a step holds: its spans' bytes and their bookkeeping.
size_t StepBytes(const EditStep& step);

// Done steps (undo) and undone steps (redo), within a budget of bytes.
class EditHistory {
 public:
  static constexpr size_t kDefaultLimit = size_t{64} << 20;  // 64 MiB

  explicit EditHistory(size_t limitBytes = kDefaultLimit) : limit_(limitBytes) {}

  // A new step: the redo steps are dropped, then the oldest steps while over the budget (the new
  // one too, when it alone exceeds it). Returns the step as kept, null when it was dropped.
  const EditStep* Push(EditStep step);
  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  // The step an undo or a redo would apply; null when there is none.
  const EditStep* NextUndo() const { return CanUndo() ? &steps_[done_ - 1] : nullptr; }
  const EditStep* NextRedo() const { return CanRedo() ? &steps_[done_] : nullptr; }
  // Moves the position back or forward over one step (the caller applies it).
  void StepBack() { if (CanUndo()) --done_; }
  void StepForward() { if (CanRedo()) ++done_; }
  void Clear();

  size_t undoCount() const { return done_; }
  size_t redoCount() const { return steps_.size() - done_; }
  size_t bytes() const { return bytes_; }
  size_t limit() const { return limit_; }
  void SetLimit(size_t limitBytes);

 private:
  void Trim();

  std::deque<EditStep> steps_;
  size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
  size_t bytes_ = 0;
  size_t limit_;
};

}  // namespace varnel
