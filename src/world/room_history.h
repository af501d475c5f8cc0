#pragma once
// The rooms visited, for Back and Forward as in a browser: each entry is a room of an image and
// the view on it when it was left.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace varnel {

struct RoomPlace {
  std::string rom;    // the image's path
  uint32_t room = 0;  // 0 to 0x1BF
  int x = 0, y = 0;   // room pixels at the view's top-left corner
  bool SameRoom(const RoomPlace& o) const { return rom == o.rom && room == o.room; }
};

class RoomHistory {
 public:
  static constexpr size_t kMostEntries = 100;

  // A room was opened (not by Back or Forward): it becomes the current entry and the entries
  // ahead of the old one go. Opening the current room again only updates its view.
  void Visit(const RoomPlace& place);
  // The view on the current room, kept so that coming back shows it again.
  void SetView(int x, int y);
  // The entry `delta` steps away (-1 back, +1 forward), or nullptr when there is none.
  const RoomPlace* Peek(int delta) const;
  // After the room Peek(delta) named has been opened.
  void Step(int delta);
  const RoomPlace* current() const { return entries_.empty() ? nullptr : &entries_[index_]; }
  bool canGoBack() const { return Peek(-1) != nullptr; }
  bool canGoForward() const { return Peek(1) != nullptr; }
  size_t size() const { return entries_.size(); }

 private:
  std::vector<RoomPlace> entries_;
  size_t index_ = 0;
};

}  // namespace varnel
