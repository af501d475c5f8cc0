#pragma once
// Rooms of the sample ROM as documents, a scratch folder, and the real Tiled programs.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "editing/room_document.h"
#include "room/reporter.h"
#include "render/view_state.h"

namespace varnel::testing {

// The sample ROM, written once per test program and removed when it exits (the path is never
// destroyed, so the exit handler that removes the file can still read it).
inline const std::string& SampleRom() {
  static const std::string* path = [] {
    auto* p = new std::string(
        (std::filesystem::temp_directory_path() / ("varnel-tiled-" + std::to_string(getpid()) + ".smc")).string());
    std::vector<uint8_t> rom = demo::BuildDemoRom();
    std::ofstream(*p, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    std::atexit([] { std::filesystem::remove(SampleRom()); });
    return p;
  }();
  return *path;
}

inline std::unique_ptr<RoomDocument> OpenSampleRoom(uint32_t room) {
  auto doc = std::make_unique<RoomDocument>();
  ViewState view;
  RecordingReporter reporter;
  NullStatus status;
  EXPECT_EQ(doc->OpenFromRom(view, SampleRom(), room, reporter, status), 1) << "room " << room;
  return doc;
}

// A folder of its own for each test, removed after it.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("varnel-tiled-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs one of Tiled's programs headless; its exit code.
inline int RunTiled(const std::string& args) {
  const std::string cmd = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp " + args + " > /dev/null 2>&1";
  return std::system(cmd.c_str());
}

// A PNG's pixels as 0xAARRGGBB, top row first; empty when it cannot be read.
inline std::vector<uint32_t> ReadPngPixels(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_BGRA;  // little-endian words then read 0xAARRGGBB
  std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

}  // namespace varnel::testing
