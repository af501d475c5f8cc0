#pragma once
// Room 0 of the sample ROM, loaded as the editor loads it, for the benchmarks.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "editing/compact_map32.h"
#include "room/load_room.h"

namespace varnel {

// The sample ROM written once per benchmark program, removed when it exits.
inline const std::string& SampleRomPath() {
  static const std::string path = [] {
    std::string p = "/tmp/varnel_bench_sample_" + std::to_string(getpid()) + ".smc";
    std::vector<uint8_t> rom = demo::BuildDemoRom();
    if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(rom.data(), 1, rom.size(), f);
      std::fclose(f);
    }
    std::atexit([] { std::remove(SampleRomPath().c_str()); });
    return p;
  }();
  return path;
}

// Real art, mostly opaque ground.
inline RoomData LoadSampleRoom() {
  RoomData room;
  RecordingReporter reporter;
  NullStatus status;
  room.source.roomNumber = 0;
  if (LoadRoomFromRom(room, SampleRomPath(), reporter, status)) CompactMap32(room);
  return room;
}

}  // namespace varnel
