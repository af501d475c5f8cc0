#include "room/read_structure.h"

#include <gtest/gtest.h>

#include "codec/encoder_state.h"
#include "codec_fixtures.h"
#include "room/error_codes.h"

namespace varnel {
namespace {

using test::Bytes;
using test::Decode;

Bytes Seq(int from, int to) {
  Bytes b;
  for (int v = from; v <= to; ++v) b.push_back(static_cast<uint8_t>(v));
  return b;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Writes a stream token by token with the encoder's writer (its layout is pinned by the
// compressor's byte-exact tests).
struct Script {
  Bytes out = Bytes(0x20000);
  StreamWriter w{out.data(), static_cast<int>(out.size())};
  Bytes Finish(bool endMarker = true) {
    if (endMarker) w.End();
    out.resize(static_cast<size_t>(w.size()));
    return out;
  }
};

struct DecodeCase {
  const char* name;
  Bytes stream;
  Bytes expected;
};

TEST(Decompress, ByteExactStreams) {
  const DecodeCase cases[] = {
      {"literal then long copy of 7 from distance 1", {0x15, 0x00, 0x41, 0xFF, 0xFD, 0x00, 0xF0, 0x00}, Bytes(8, 0x41)},
      {"next word read before the 16th literal's byte",
       Concat({{0xFF, 0xFF}, Seq(0, 14), {0x02, 0x00, 0x0F, 0x00, 0xF0, 0x00}}),
       Seq(0, 15)},
      // literal 7, long copy FF F8 00: D = 0x1FFF (distance 1), count b2 + 1 = 1
      {"three-byte long copy with b2 = 0 copies one byte", {0x15, 0x00, 0x07, 0xFF, 0xF8, 0x00, 0x00, 0xF0, 0x00},
       Bytes(2, 0x07)},
      // literal 5, short copy d = FF with x y = 1 1: five more
      {"short copy d = FF repeats the last byte", {0x59, 0x00, 0x05, 0xFF, 0x00, 0xF0, 0x00}, Bytes(6, 0x05)},
      {"short copy of 2 from d = FF", {0x41, 0x00, 0x09, 0xFF, 0x00, 0xF0, 0x00}, Bytes(3, 0x09)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Decode(c.stream, 0x100);
    ASSERT_EQ(d.result, static_cast<int>(c.expected.size()));
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), d.bytes.begin()));
    EXPECT_TRUE(std::all_of(d.bytes.begin() + c.expected.size(), d.bytes.end(), [](uint8_t v) { return v == 0; }));
    EXPECT_EQ(d.consumed, c.stream.size());
  }
}

TEST(Decompress, EndMarkerFirstGivesNothing) {
  auto d = Decode({0x02, 0x00, 0x00, 0xF0, 0x00}, 0x1000);
  EXPECT_EQ(d.result, 0);
  ASSERT_EQ(d.bytes.size(), 0x1000u);
  EXPECT_TRUE(std::all_of(d.bytes.begin(), d.bytes.end(), [](uint8_t v) { return v == 0; }));
}

TEST(Decompress, ShortCopyWithDZeroReaches256Back) {
  Script s;
  Bytes first = test::Random(256, 3);
  for (uint8_t v : first) s.w.Literal(v);
  s.w.ShortCopy(3, 256);  // d = 0
  auto d = Decode(s.Finish(), 0x1000);
  ASSERT_EQ(d.result, 259);
  EXPECT_EQ(Bytes(d.bytes.begin() + 256, d.bytes.begin() + 259), Bytes(first.begin(), first.begin() + 3));
}

TEST(Decompress, CopyBeforeTheFirstByteFailsAndKeepsWhatCameBefore) {
  struct Case {
    const char* name;
    int literals;
    int distance;
  } cases[] = {{"short copy from 2 back after one byte", 1, 2},
               {"short copy from 256 back after 255 bytes", 255, 256},
               {"long copy from 8192 back before the window has wrapped", 8191, 8192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    for (int i = 0; i < c.literals; ++i) s.w.Literal(static_cast<uint8_t>(i + 1));
    if (c.distance <= 256) s.w.ShortCopy(2, c.distance);
    else s.w.LongCopy(3, c.distance);
    s.w.Literal(0xEE);  // never reached
    auto d = Decode(s.Finish(), 0x4000);
    EXPECT_EQ(d.result, DecompressionFailed);
    for (int i = 0; i < c.literals; ++i) ASSERT_EQ(d.bytes[i], static_cast<uint8_t>(i + 1));
    EXPECT_TRUE(std::all_of(d.bytes.begin() + c.literals, d.bytes.end(), [](uint8_t v) { return v == 0; }));
  }
}

TEST(Decompress, LongCopyFrom8192BackIsValidOnceTheWindowHasWrapped) {
  Script s;
  Bytes head = test::Random(8192, 11);
  for (uint8_t v : head) s.w.Literal(v);
  s.w.LongCopy(3, 8192);  // D = 0
  auto d = Decode(s.Finish(), 0x4000);
  ASSERT_EQ(d.result, 8195);
  EXPECT_EQ(Bytes(d.bytes.begin() + 8192, d.bytes.begin() + 8195), Bytes(head.begin(), head.begin() + 3));
}

TEST(Decompress, OutputBeyondTheCapacityIsCountedNotStored) {
  // One byte more than GFX holds.
  Bytes input = test::TileLike(0x8001, 5);
  Bytes stream = test::Compress(input);
  auto d = Decode(stream, 0x8000);
  EXPECT_EQ(d.result, 0x8001);
  ASSERT_EQ(d.bytes.size(), 0x8000u);
  EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), input.begin()));
  EXPECT_EQ(d.consumed, stream.size());

  // Copies keep reading the bytes that were not stored; the count matches a roomy decode.
  for (int capacity : {0, 1, 0x1FFF, 0x2000, 0x2001, 0x5000}) {
    SCOPED_TRACE(capacity);
    auto small = Decode(stream, capacity);
    EXPECT_EQ(small.result, 0x8001);
    EXPECT_TRUE(std::equal(small.bytes.begin(), small.bytes.end(), input.begin()));
  }
}

TEST(Decompress, StreamsEndingAtTheImageEndOrTheCapacityDecodeAlike) {
  // The last bytes of the image and of the block take the checked path: the result is the same.
  for (auto make : {test::TileLike, test::Random, test::MapLike}) {
    Bytes input = make(0x3000, 21);
    Bytes stream = test::Compress(input);
    RomImage rom;
    rom.OpenFromBytes(stream);  // the stream's last byte is the image's last byte
    DecoderState state;
    DataBlock block(0x3000, 0);
    ASSERT_EQ(DecompressStructure(state, rom, block, 0), 0x3000);
    EXPECT_EQ(block.bytes, input);
    EXPECT_EQ(state.position, stream.size());
  }
}

TEST(Decompress, CopyBeforeTheFirstByteFailsPastTheCapacityToo) {
  Script s;
  for (int i = 0; i < 10; ++i) s.w.Literal(static_cast<uint8_t>(i));
  s.w.LongCopy(3, 11);
  auto d = Decode(s.Finish(), 4);
  EXPECT_EQ(d.result, DecompressionFailed);
  EXPECT_EQ(d.bytes, (Bytes{0, 1, 2, 3}));
}

TEST(Decompress, StopsAtTheEndOfTheLargestImage) {
  // All 0xFF up to 0x400200: literals without an end marker. The stream starts 20 bytes before
  // the limit: word, 15 literals, the next word, the 16th literal reaching the limit.
  RomImage rom;
  rom.OpenFromBytes(Bytes(kStreamLimit, 0xFF));
  DecoderState state;
  DataBlock block(0x100, 0);
  EXPECT_EQ(DecompressStructure(state, rom, block, kStreamLimit - 20), 16);
  EXPECT_EQ(state.position, kStreamLimit);
  EXPECT_TRUE(std::all_of(block.bytes.begin(), block.bytes.begin() + 16, [](uint8_t v) { return v == 0xFF; }));
}

TEST(Decompress, StreamRunningOffTheFileEndsAtTheLimit) {
  // 300 literals and no end marker in a small file: past its end the decoder reads zero bytes
  // (short copies from 256 back) until the limit, and succeeds.
  Script s;
  for (int i = 0; i < 300; ++i) s.w.Literal(static_cast<uint8_t>(i * 7));
  for (int i = 0; i < 16; ++i) s.w.Flag(true);  // writes out the last word; its literals read zeros
  Bytes stream = s.Finish(false);
  auto d = Decode(stream, 0x2000);
  EXPECT_GT(d.result, 300);
  EXPECT_GE(d.consumed + 0x200, kStreamLimit);
  EXPECT_LE(d.consumed + 0x200, kStreamLimit + 3);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(d.bytes[i], static_cast<uint8_t>(i * 7));

  // A stream offset beyond the file reads zeros: its first token copies before the first byte.
  RomImage rom;
  rom.OpenFromBytes(Bytes(0x1000, 0x55));
  DecoderState state;
  DataBlock block(0x100, 0);
  EXPECT_EQ(DecompressStructure(state, rom, block, 0xFFFFFFF0u), DecompressionFailed);
}

TEST(Decompress, NegativeCapacityIsOutOfMemory) {
  RomImage rom;
  rom.OpenFromBytes(Bytes{0x02, 0x00, 0x00, 0xF0, 0x00});
  DecoderState state;
  DataBlock block(-1, 0);
  EXPECT_EQ(DecompressStructure(state, rom, block, 0), OutOfMemory);
}

TEST(ReadRawStructure, ReadsCapacityBytesWithZerosPastTheEnd) {
  RomImage rom;
  Bytes image = test::Random(0x300, 9);
  rom.OpenFromBytes(image);
  DataBlock palette(0xE0, 0);
  EXPECT_EQ(ReadRawStructure(rom, palette, 0x100), 0xE0);
  EXPECT_TRUE(std::equal(palette.bytes.begin(), palette.bytes.end(), image.begin() + 0x100));

  EXPECT_EQ(ReadRawStructure(rom, palette, 0x2A0), 0xE0);
  EXPECT_TRUE(std::equal(palette.bytes.begin(), palette.bytes.begin() + 0x60, image.begin() + 0x2A0));
  EXPECT_TRUE(std::all_of(palette.bytes.begin() + 0x60, palette.bytes.end(), [](uint8_t v) { return v == 0; }));

  EXPECT_EQ(ReadRawStructure(rom, palette, 0xFFFFFFF0u), 0xE0);
  EXPECT_TRUE(std::all_of(palette.bytes.begin(), palette.bytes.end(), [](uint8_t v) { return v == 0; }));
}

}  // namespace
}  // namespace varnel
