#pragma once
// Many rooms in one run: --room all, A-B and comma lists; -o patterns with {room}; rooms worked
// on several threads, each room's output printed whole and in room order.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "room/reporter.h"
#include "room/rom_image.h"
#include "room/structure_cache.h"

namespace varnel {
class RoomDocument;
}

namespace varnel::cli {

// "all", "A-B" (inclusive), "a,b,c" and mixes ("0-5,1BF"), hexadecimal, 0 to 1BF; each room once,
// in the order given. Anything else throws a usage error naming the command.
std::vector<uint32_t> ParseRoomListOrThrow(const std::string& text, const char* command);

// The output name for one room of several: every {room} becomes three upper-case hex digits.
std::string RoomPath(const std::string& pattern, uint32_t room);
// With several rooms, an output must hold {room} (else every room would write one file); throws a
// usage error otherwise. `stdoutAllowed`: "-" is fine too.
void CheckPattern(const std::string& pattern, size_t rooms, bool stdoutAllowed, const char* command);

// What one room's work printed, held until the rooms before it are printed.
struct RoomOutput {
  std::string out;  // for stdout
  std::string err;  // for stderr
  bool ok = true;
  // In a run of several rooms: "room 0x05", which starts every message of the room; and the
  // success boxes are left out unless -v.
  std::string tag;
  bool batch = false;
  // A success line (dropped under -q).
  void Success(const std::string& line);
  // An error line of the room's own ("varnel: room 0x05: text").
  void Error(const std::string& text);
};

// Boxes as StderrReporter prints them (with the room's tag in a batch), into a RoomOutput.
class BufferReporter : public RecordingReporter {
 public:
  explicit BufferReporter(RoomOutput& output) : output_(output) {}
  using Reporter::ShowBox;
  void ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) override;

 private:
  RoomOutput& output_;
};

// The image, read once for every room, and the decoded streams the rooms share.
struct BatchImage {
  std::string path;
  RomImage rom;
  StructureCache cache;
};
// Opens the image as a load would (one report on failure, then nullptr).
std::unique_ptr<BatchImage> OpenBatchImage(const std::string& path, Reporter& reporter);

// The one-line counter of a batch on a terminal's standard error, "[312/448] room 0x137", redrawn
// as rooms finish and cleared at the end; nothing when standard error is not a terminal.
class BatchProgress {
 public:
  explicit BatchProgress(size_t total);
  ~BatchProgress();
  // Writes text to stderr, the counter taken away first and put back after.
  void Print(const std::string& text);
  // Another room done.
  void Done(uint32_t room);
  // Takes the counter off the line.
  void Clear();

 private:
  void Redraw();
  size_t total_;
  size_t done_ = 0;
  bool shown_ = false;
  bool terminal_;
  std::string line_;
};

// Runs job(room, output) for each room on `threads` threads (0: one per core), printing every
// room's output in room order as soon as the rooms before it are done, with the counter on a
// terminal. With several rooms every output is tagged with its room (RoomOutput::tag). True
// when every job was ok.
bool RunRooms(const std::vector<uint32_t>& rooms, int threads, const std::function<void(uint32_t, RoomOutput&)>& job);

// The usual batch: opens the image once (reporting and returning false when it cannot), opens
// each room as the editor does through the shared cache, and runs job on each room that opened;
// `failed`, when given, on each room that did not (to print its line: FailedRoomJson).
using RoomJob = std::function<void(uint32_t number, RoomDocument& document, BufferReporter& reporter, RoomOutput& output)>;
using FailedRoomJob = std::function<void(uint32_t number, BufferReporter& reporter, RoomOutput& output)>;
bool RunRoomsOf(const std::string& romPath, const std::vector<uint32_t>& rooms, int threads, const RoomJob& job,
                const FailedRoomJob& failed = nullptr);

}  // namespace varnel::cli
