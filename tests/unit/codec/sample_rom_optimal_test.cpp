// The optimal encoder on every structure of the sample ROM's rooms: never larger than the greedy
// stream, smaller in total, and decoded back exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "codec/compress.h"
#include "room/read_structure.h"
#include "demo/demo_rom.h"
#include "room/load_room.h"
#include "room/rom_image.h"

namespace varnel {
namespace {

// Puts the stream into an in-memory image behind 0x200 zero bytes and decodes it from offset
// 0x200. The result is cut to the n bytes decoded; when n is zero, negative or not below the
// capacity, the whole capacity-sized block is returned.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& stream, int capacity) {
  std::vector<uint8_t> image(0x200 + stream.size(), 0);
  std::copy(stream.begin(), stream.end(), image.begin() + 0x200);
  RomImage rom;
  rom.OpenFromBytes(std::move(image));
  DataBlock block(capacity, 0);
  DecoderState state;
  int n = DecompressStructure(state, rom, block, 0x200);
  block.bytes.resize(n > 0 && n < capacity ? static_cast<size_t>(n) : block.bytes.size());
  return block.bytes;
}

TEST(OptimalOnSampleRom, NeverLargerSmallerInTotalAndExact) {
  // The process id keeps test processes running at the same time from writing to one another's
  // image.
  const std::string path = "/tmp/varnel_optimal_sample_" + std::to_string(getpid()) + ".smc";
  {
    auto bytes = demo::BuildDemoRom();
    ASSERT_FALSE(bytes.empty());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    // Closing flushes the buffered bytes to the file before LoadRoomFromRom opens the path.
    std::fclose(f);
  }
  auto state = MakeEncoderState();
  std::vector<uint8_t> out(0x10000);
  // Rooms can share structures; an input already in this set is skipped, so it counts once in the
  // totals.
  std::set<std::vector<uint8_t>> seen;
  long greedyTotal = 0, optimalTotal = 0;
  for (uint32_t r = 0; r < 6; ++r) {
    RoomData room;
    RecordingReporter reporter;
    NullStatus status;
    room.source.roomNumber = r;
    ASSERT_EQ(LoadRoomFromRom(room, path, reporter, status), 1);
    // Each block goes with the number of bytes to encode: map32 uses its loaded length, gfx a
    // fixed 0x6000, the others their capacity.
    const std::pair<const DataBlock*, int> parts[] = {
        {&room.gfx, 0x6000},       {&room.map16, room.map16.capacity},       {&room.map32, room.map32.length},
        {&room.map, room.map.capacity}, {&room.background, room.background.capacity},
        {&room.mapDir, room.mapDir.capacity}};
    for (auto [block, n] : parts) {
      std::vector<uint8_t> input(block->bytes.begin(), block->bytes.begin() + n);
      if (!seen.insert(input).second) continue;
      int greedy = CompressStructure(*state, input.data(), n, out.data(), 0xFFFF);
      // Both encoders write to the start of out, so the optimal one must run last: the copy below
      // takes the stream from there.
      int optimal = CompressStructureOptimal(*state, input.data(), n, out.data(), 0xFFFF);
      ASSERT_GT(greedy, 0);
      ASSERT_GT(optimal, 0);
      EXPECT_LE(optimal, greedy);
      std::vector<uint8_t> stream(out.begin(), out.begin() + optimal);
      std::vector<uint8_t> back = Decode(stream, 0x10000);
      back.resize(static_cast<size_t>(n));
      EXPECT_EQ(back, input);
      EXPECT_EQ(state->optimalFallbacks, 0) << "the optimal stream failed its own copy check";
      greedyTotal += greedy;
      optimalTotal += optimal;
    }
  }
  std::remove(path.c_str());
  // A single structure may tie, but the sum must be strictly smaller.
  EXPECT_LT(optimalTotal, greedyTotal);
  std::printf("sample ROM structures: greedy %ld bytes, optimal %ld bytes (%.2f%% smaller), %zu streams\n",
              greedyTotal, optimalTotal, 100.0 * (greedyTotal - optimalTotal) / greedyTotal, seen.size());
}

}  // namespace
}  // namespace varnel
