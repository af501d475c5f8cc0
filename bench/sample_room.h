#pragma once
// Room 0 of the sample ROM, loaded as the editor loads it, for the benchmarks.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo/demo_rom.h"
#include "editing/compact_map32.h"
#include "room/load_room.h"

namespace varnel {

// Real art, mostly opaque ground.
inline RoomData LoadSampleRoom() {
  RoomData room;
  std::vector<uint8_t> rom = demo::BuildDemoRom();
  std::string path = "/tmp/varnel_bench_" + std::to_string(getpid()) + ".smc";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(rom.data(), 1, rom.size(), f);
    std::fclose(f);
  }
  ViewState view;
  RecordingReporter reporter;
  NullStatus status;
  room.source.roomNumber = 0;
  if (LoadRoomFromRom(room, view, path, reporter, status)) CompactMap32(room);
  std::remove(path.c_str());
  return room;
}

}  // namespace varnel
