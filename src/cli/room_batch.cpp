/*
 * Reads the list of rooms given to a command, checks and fills in its output pattern, and runs one
 * job per room, on several threads if wanted. RunRoomsOf opens the image once and wraps the
 * caller's job for RunRooms. There, workers claim rooms by index and write into that room's own
 * RoomOutput, while the calling thread prints the outputs in list order. One mutex guards which
 * rooms are done and how many are printed. The progress counter belongs to the calling thread and
 * takes no lock.
 */
#include "cli/room_batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/output.h"
#include "editing/field_text.h"
#include "editing/room_document.h"
#include "room/error_codes.h"
#include "room/room_data.h"
#include "room/text_format.h"

namespace varnel::cli {

// Keeps the order in which rooms are first named and drops repeats: "5,3-5" gives 5, 3, 4. A fault
// is thrown as a validation error, which command-line parsing reports as wrong usage.
std::vector<uint32_t> ParseRoomListOrThrow(const std::string& text, const char* /*command*/) {
  auto bad = [&](const std::string& item) {
    return CLI::ValidationError("--room", std::string("room number '") + OneLine(item) +
                                              "' is not valid: it must be hexadecimal, between 0 and 1BF (or all, "
                                              "a range A-B, a comma list)");
  };
  auto number = [&](const std::string& item) {
    auto v = ReadHexStrict(item);
    // This limit also keeps add's index inside `seen`.
    if (!v || *v > static_cast<uint32_t>(kMaxRoomNumber)) throw bad(item);
    return *v;
  };
  std::vector<uint32_t> rooms;
  std::vector<bool> seen(kMaxRoomNumber + 1, false);
  auto add = [&](uint32_t r) {
    if (!seen[r]) rooms.push_back(r);
    seen[r] = true;
  };
  std::stringstream in(text);
  std::string item;
  bool any = false;
  while (std::getline(in, item, ',')) {
    any = true;
    if (item == "all") {
      // A dash in first place does not make a range; such an item goes whole to number().
      for (uint32_t r = 0; r <= static_cast<uint32_t>(kMaxRoomNumber); ++r) add(r);
    } else if (size_t dash = item.find('-'); dash != std::string::npos && dash > 0) {
      uint32_t a = number(item.substr(0, dash)), b = number(item.substr(dash + 1));
      if (a > b) throw bad(item);
      for (uint32_t r = a; r <= b; ++r) add(r);
    } else {
      add(number(item));
    }
  }
  // getline yields no empty last item after a final comma, so "5," has to be caught here. Testing
  // `any` first keeps back() off an empty text.
  if (!any || text.back() == ',') throw bad(text);
  return rooms;
}

std::string RoomPath(const std::string& pattern, uint32_t room) {
  std::string out = pattern;
  const std::string digits = Format("%03X", room);
  // Replaces each {room}, going on after the digits just put in: for room 5, out/room-{room}.png
  // becomes out/room-005.png.
  for (size_t at = out.find("{room}"); at != std::string::npos; at = out.find("{room}", at + digits.size()))
    out.replace(at, 6, digits);
  return out;
}

// Without {room}, several rooms would all write to the same file. Standard output is the exception
// where the command allows it.
void CheckPattern(const std::string& pattern, size_t rooms, bool stdoutAllowed, const char* /*command*/) {
  if (rooms <= 1 || pattern.find("{room}") != std::string::npos || (stdoutAllowed && pattern == "-")) return;
  throw CLI::ValidationError("--output", std::string("with several rooms the output '") +
                                             OneLine(pattern) + "' must hold {room}, e.g. out/room-{room}.png");
}

// The line is added as it is, so it must bring its own newline; Error gets one from ErrorLine.
void RoomOutput::Success(const std::string& line) {
  if (!Quiet()) out += line;
}

void RoomOutput::Error(const std::string& text) { err += ErrorLine(tag.empty() ? text : tag + ": " + text); }

// The box is recorded by the base class and its line is kept in the room's buffer, so messages of
// rooms running side by side do not mix.
void BufferReporter::ShowBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  RecordingReporter::ShowBox(caption, text, icon);
  output_.err += ReportLine(caption, text, output_.tag, output_.batch);
}

// The counter is drawn only for several rooms and on a terminal, so a redirected stderr gets no
// control sequences.
BatchProgress::BatchProgress(size_t total) : total_(total), terminal_(total > 1 && isatty(fileno(stderr))) {}

BatchProgress::~BatchProgress() { Clear(); }

// Takes the counter off the line before writing and puts it back only if it was showing.
void BatchProgress::Print(const std::string& text) {
  if (text.empty()) return;
  const bool was = shown_;
  Clear();
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (was) Redraw();
}

void BatchProgress::Done(uint32_t room) {
  // Counted even when nothing is drawn.
  ++done_;
  if (!terminal_) return;
  line_ = Format("[%zu/%zu] %s", done_, total_, RoomTag(room).c_str());
  Redraw();
}

void BatchProgress::Redraw() {
  // Returns to the start of the line and erases to its end after the text, so a shorter line
  // leaves no tail of a longer one.
  std::fprintf(stderr, "\r%s\033[K", line_.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void BatchProgress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

std::unique_ptr<BatchImage> OpenBatchImage(const std::string& path, Reporter& reporter) {
  auto image = std::make_unique<BatchImage>();
  image->path = path;
  ImageCheck check = image->rom.OpenImage(path);
  if (check != ImageCheck::Ok) {
    ReportImageProblem(reporter, check, image->rom);
    return nullptr;
  }
  // Read whole before the threads start: the image fills in on demand, and the rooms may then
  // only read it.
  (void)image->rom.bytes();
  return image;
}

bool RunRooms(const std::vector<uint32_t>& rooms, int threads, const std::function<void(uint32_t, RoomOutput&)>& job) {
  const size_t n = rooms.size();
  std::vector<RoomOutput> outputs(n);
  std::vector<char> done(n, 0);
  std::mutex mutex;
  // Serves both waits, workers for room to go ahead and the printer for a finished room, hence
  // notify_all throughout: notify_one could wake the wrong side.
  std::condition_variable ready;
  std::atomic<size_t> next{0};
  // hardware_concurrency may return 0 when the number is not known, so at least one is taken.
  unsigned count = threads > 0 ? static_cast<unsigned>(threads) : std::max(1u, std::thread::hardware_concurrency());
  count = static_cast<unsigned>(std::min<size_t>(count, n));
  const bool batch = n > 1;
  // Rooms are worked on at most this far ahead of the one printed next: what waits to be
  // printed stays a few rooms' worth, however large each room's output.
  const size_t ahead = 2 * static_cast<size_t>(count);
  size_t printed = 0;
  // A room that runs out of memory fails alone, with one report; the others go on.
  auto RunJob = [&](size_t i) {
    RoomOutput& output = outputs[i];
    output.batch = batch;
    if (batch) output.tag = RoomTag(rooms[i]);
    try {
      job(rooms[i], output);
    } catch (const std::bad_alloc&) {
      // Drops the room's half-made standard output and gives its memory back; messages already in
      // `err` are kept and printed.
      output.out.clear();
      output.out.shrink_to_fit();
      output.err += ReportLine(ErrorCaption(OutOfMemory), Format("room 0x%X", rooms[i]), output.tag, output.batch);
      output.ok = false;
    }
  };
  auto work = [&] {
    // Each fetch_add hands out an index once and in rising order, so the room to be printed next
    // is claimed before those that wait below, and the wait cannot lock up.
    for (size_t i; (i = next.fetch_add(1)) < n;) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        ready.wait(lock, [&] { return i < printed + ahead; });
      }
      RunJob(i);
      std::lock_guard<std::mutex> lock(mutex);
      // Set under the mutex, which also makes the finished output visible to the printing thread.
      done[i] = 1;
      ready.notify_all();
    }
  };
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread counts as one of `count`; with a count of 1 there is no
  // pool.
  for (unsigned t = 1; t < count; ++t) pool.emplace_back(work);
  // This thread prints in order while the others work; alone, it works on each room first.
  bool ok = true;
  BatchProgress progress(n);
  for (size_t i = 0; i < n; ++i) {
    if (count <= 1) {
      RunJob(i);
    } else {
      std::unique_lock<std::mutex> lock(mutex);
      ready.wait(lock, [&] { return done[i] != 0; });
    }
    // The counter makes way for the room's lines (stdout may be the same terminal) and comes
    // back after them.
    if (!outputs[i].err.empty() || !outputs[i].out.empty()) progress.Clear();
    // A room's messages come before its output.
    std::fwrite(outputs[i].err.data(), 1, outputs[i].err.size(), stderr);
    std::fwrite(outputs[i].out.data(), 1, outputs[i].out.size(), stdout);
    // Flushed before the counter is drawn again on stderr, so the two keep their order on a shared
    // terminal.
    if (!outputs[i].out.empty()) std::fflush(stdout);
    ok = ok && outputs[i].ok;
    { RoomOutput freed = std::move(outputs[i]); }  // an assignment would keep the buffers
    progress.Done(rooms[i]);
    {
      std::lock_guard<std::mutex> lock(mutex);
      printed = i + 1;
    }
    ready.notify_all();
  }
  for (std::thread& t : pool) t.join();
  progress.Clear();
  std::fflush(stdout);
  return ok;
}

// Returns false if the image cannot be opened or a room fails. Rooms share the image and its
// cache, while document, view and reporter are made anew for each. `failed` may be empty; a room
// that does not open then leaves only its messages.
bool RunRoomsOf(const std::string& romPath, const std::vector<uint32_t>& rooms, int threads, const RoomJob& job,
                const FailedRoomJob& failed) {
  StderrReporter reporter;
  std::unique_ptr<BatchImage> image = OpenBatchImage(romPath, reporter);
  if (!image) return false;
  return RunRooms(rooms, threads, [&](uint32_t number, RoomOutput& output) {
    auto document = std::make_unique<RoomDocument>();
    ViewState view;
    BufferReporter roomReporter(output);
    NullStatus status;
    output.ok = document->OpenFromImage(view, image->rom, image->path, number, roomReporter, status, &image->cache) == 1;
    if (output.ok)
      job(number, *document, roomReporter, output);
    else if (failed)
      failed(number, roomReporter, output);
  });
}

}  // namespace varnel::cli
