#pragma once
// Rendering on every core: threads kept alive between pictures (starting them costs more than a
// small picture takes), sharing out the rows of a picture.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace varnel {

// How many threads a render may use, the calling one included; 0 means one per core (the
// default). A value above the number of cores is taken as that number.
void SetRenderThreads(int threads);
int RenderThreads();

// Calls row(context, i) once for every i in [0, count), spread over the render threads; returns
// when all calls are done. Calls for different i run at the same time, so each must touch only
// its own part of the picture. While another thread is already running rows (or from inside a
// row), the calls run one after another on the calling thread.
void ForEachRow(int count, void (*row)(void* context, int i), void* context);

template <typename F>
void ForEachRow(int count, F&& row) {
  using Fn = std::remove_reference_t<F>;
  ForEachRow(count, [](void* f, int i) { (*static_cast<Fn*>(f))(i); }, const_cast<void*>(static_cast<const void*>(&row)));
}

// Pixel storage on a 64-byte boundary, so that no 32- or 64-byte store of a row is split
// between cache lines (the renderer's stores are that wide). Zeroed when created.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // Empty (data() null) when the memory cannot be had.
  explicit PixelBuffer(size_t pixels);

  uint32_t* data() { return pixels_.get(); }
  const uint32_t* data() const { return pixels_.get(); }
  size_t size() const { return size_; }
  uint32_t& operator[](size_t i) { return pixels_[i]; }
  const uint32_t& operator[](size_t i) const { return pixels_[i]; }

  // Allocation and release of such storage, for pictures another library owns (the editor's
  // view picture): nullptr when the memory cannot be had.
  static uint32_t* Allocate(size_t pixels);
  static void Release(uint32_t* pixels);

 private:
  struct Deleter {
    void operator()(uint32_t* p) const { Release(p); }
  };
  std::unique_ptr<uint32_t[], Deleter> pixels_;
  size_t size_ = 0;
};

}  // namespace varnel
