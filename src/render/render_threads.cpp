#include "render/render_threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VARNEL_PAUSE() _mm_pause()
#else
#define VARNEL_PAUSE() std::this_thread::yield()
#endif

namespace varnel {
namespace {

constexpr std::align_val_t kPictureAlignment{64};

// The cores this process may run on.
int Cores() {
  static const int cores = [] {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  }();
  return cores;
}

std::atomic<int> g_threads{0};

// Worker threads that wait for rows between pictures. The caller hands each worker a run it
// wants help with by giving it the run's ticket, so only the workers a run needs are woken, and
// draws rows itself meanwhile. Rows are claimed one at a time from one word holding the run's
// ticket, its row count and the next row, so a worker that wakes late (a busy machine) finds
// the run over and claims nothing: the caller waits only for rows being drawn, never for a
// thread to wake. A worker that has just finished spins a little before it sleeps, as pictures
// often come in quick succession (scrolling, dragging) and waking a thread costs tens of
// microseconds.
class RowPool {
 public:
  static RowPool& Get() {
    static RowPool pool;
    return pool;
  }

  ~RowPool() {
    for (auto& w : workers_) Hand(*w, kStop);
    for (auto& w : workers_) w->thread.join();
  }

  // False when another run is going on: the caller then does the rows itself.
  bool Run(int count, int threads, void (*row)(void*, int), void* context) {
    std::unique_lock<std::mutex> only(runLock_, std::try_to_lock);
    if (!only.owns_lock()) return false;
    const int helpers = std::min({threads, count, Cores()}) - 1;
    Grow(helpers);
    const int used = std::min<int>(helpers, static_cast<int>(workers_.size()));
    row_ = row;
    context_ = context;
    done_.store(0, std::memory_order_relaxed);
    ticket_ = (ticket_ + 1) & kTicketMask;
    if (ticket_ == 0) ticket_ = 1;  // 0 is no run
    run_.store(Pack(ticket_, count, 0), std::memory_order_release);
    for (int i = 0; i < used; ++i) Hand(*workers_[i], ticket_);
    DrawRows(ticket_);
    // Every row is claimed; wait for the ones still being drawn.
    for (int spin = 0; done_.load(std::memory_order_acquire) != count; ++spin) {
      if (spin < 4096) {
        VARNEL_PAUSE();
      } else {
        std::this_thread::yield();
      }
    }
    run_.store(0, std::memory_order_relaxed);
    return true;
  }

 private:
  static constexpr uint64_t kStop = ~uint64_t{0};
  static constexpr uint64_t kTicketMask = 0xFFFFFFFFu;

  // The run word: ticket (32 bits), row count (16), next row (16).
  static uint64_t Pack(uint64_t ticket, int count, int next) {
    return ticket << 32 | static_cast<uint64_t>(count) << 16 | static_cast<uint64_t>(next);
  }

  struct Worker {
    std::atomic<uint64_t> ticket{0};
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
  };

  void Hand(Worker& w, uint64_t ticket) {
    {
      std::lock_guard<std::mutex> hold(w.lock);
      w.ticket.store(ticket, std::memory_order_release);
    }
    w.wake.notify_one();
  }

  // Starts workers until there are `helpers` (or the system refuses more threads).
  void Grow(int helpers) {
    while (static_cast<int>(workers_.size()) < helpers) {
      auto w = std::make_unique<Worker>();
      Worker* raw = w.get();
      try {
        w->thread = std::thread([this, raw] { Serve(*raw); });
      } catch (const std::system_error&) {
        return;
      }
      workers_.push_back(std::move(w));
    }
  }

  void Serve(Worker& w) {
    uint64_t seen = 0;
    for (;;) {
      uint64_t ticket = w.ticket.load(std::memory_order_acquire);
      const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
      for (int spin = 0; ticket == seen; ++spin) {
        VARNEL_PAUSE();
        ticket = w.ticket.load(std::memory_order_acquire);
        if (ticket == seen && (spin & 63) == 63 && std::chrono::steady_clock::now() > spinUntil) {
          std::unique_lock<std::mutex> hold(w.lock);
          w.wake.wait(hold, [&] { return (ticket = w.ticket.load(std::memory_order_acquire)) != seen; });
        }
      }
      if (ticket == kStop) return;
      seen = ticket;
      DrawRows(ticket);
    }
  }

  // Claims and draws rows of the run with this ticket until none is left (or the run is over).
  void DrawRows(uint64_t ticket) {
    uint64_t word = run_.load(std::memory_order_acquire);
    for (;;) {
      const int count = static_cast<int>((word >> 16) & 0xFFFF), next = static_cast<int>(word & 0xFFFF);
      if ((word >> 32) != ticket || next >= count) return;
      if (!run_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel, std::memory_order_acquire))
        continue;
      // The row is ours: the run cannot end before it is done, so row_ and context_ are its own.
      row_(context_, next);
      done_.fetch_add(1, std::memory_order_release);
      word = run_.load(std::memory_order_acquire);
    }
  }

  std::mutex runLock_;
  std::vector<std::unique_ptr<Worker>> workers_;
  uint64_t ticket_ = 0;
  std::atomic<uint64_t> run_{0};
  // The current run's rows: written before the run word is published, read by whoever claims
  // one of its rows.
  void (*row_)(void*, int) = nullptr;
  void* context_ = nullptr;
  std::atomic<int> done_{0};
};

}  // namespace

void SetRenderThreads(int threads) { g_threads.store(std::max(0, threads), std::memory_order_relaxed); }

int RenderThreads() {
  const int t = g_threads.load(std::memory_order_relaxed);
  return t == 0 ? Cores() : std::min(t, Cores());
}

void ForEachRow(int count, void (*row)(void* context, int i), void* context) {
  const int threads = RenderThreads();
  if (count <= 0) return;
  if (threads > 1 && count > 1 && count <= 0xFFFF && RowPool::Get().Run(count, threads, row, context)) return;
  for (int i = 0; i < count; ++i) row(context, i);
}

PixelBuffer::PixelBuffer(size_t pixels) : pixels_(Allocate(pixels)), size_(pixels_ ? pixels : 0) {
  if (pixels_) std::memset(pixels_.get(), 0, size_ * sizeof(uint32_t));
}

uint32_t* PixelBuffer::Allocate(size_t pixels) {
  if (pixels > SIZE_MAX / sizeof(uint32_t)) return nullptr;
  return static_cast<uint32_t*>(::operator new[](pixels * sizeof(uint32_t), kPictureAlignment, std::nothrow));
}

void PixelBuffer::Release(uint32_t* pixels) {
  if (pixels) ::operator delete[](pixels, kPictureAlignment);
}

}  // namespace varnel
