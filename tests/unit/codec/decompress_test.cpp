#include "room/read_structure.h"

#include <gtest/gtest.h>

#include <random>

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

TEST(Decompress, WordsOfLiteralsPastTheCapacityCountAsDecodingThemDoes) {
  // Free space of FF bytes up to the limit: past the capacity the words of 16 literals are
  // counted in bulk, which must end where decoding every one of them into a roomy block does,
  // at each place of a word the stream may start from.
  RomImage rom;
  rom.OpenFromBytes(Bytes(kStreamLimit, 0xFF));
  for (uint32_t back : {20u, 36u, 37u, 38u, 53u, 0x1000u, 0x1001u, 0x1011u, 0xE000u, 0xE00Bu}) {
    SCOPED_TRACE(back);
    DecoderState counted, decoded;
    DataBlock small(0x20, 0), roomy(0x10000, 0);
    const int n = DecompressStructure(counted, rom, small, kStreamLimit - back);
    EXPECT_EQ(n, DecompressStructure(decoded, rom, roomy, kStreamLimit - back));
    EXPECT_LT(n, 0x10000);
    EXPECT_EQ(counted.position, decoded.position);
  }
}

// Found by fuzzing: a stream whose first control word ends exactly at the limit still takes its
// first token (a literal read from past the limit), also when nothing of it fits the block.
TEST(Decompress, FirstTokenIsTakenEvenFromTheLimit) {
  Bytes image(kStreamLimit, 0);
  image[kStreamLimit - 2] = 0x99;  // flags 1, 0, 0, 1, ...: a literal first
  image[kStreamLimit - 1] = 0x11;
  RomImage rom;
  rom.OpenFromBytes(image);
  for (int capacity : {0, 1, 0x100}) {
    SCOPED_TRACE(capacity);
    DecoderState state;
    DataBlock block(capacity, 0);
    EXPECT_EQ(DecompressStructure(state, rom, block, kStreamLimit - 2), 1);
    EXPECT_EQ(state.position, kStreamLimit + 1);
  }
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

// The decoder as first described: one flag and one byte at a time through the 8192-byte window.
struct ReferenceDecode {
  int result = 0;
  Bytes bytes;
  uint64_t position = 0;
};
ReferenceDecode DecodeByTheBook(const Bytes& image, uint32_t offset, int capacity) {
  ReferenceDecode r;
  r.bytes.assign(static_cast<size_t>(capacity), 0);
  std::vector<uint8_t> window(8192);
  uint32_t windowPosition = 0;
  bool wrapped = false, failed = false;
  int64_t count = 0;
  uint64_t position = offset;
  auto byte = [&] { return position < image.size() ? image[position++] : (position++, uint8_t{0}); };
  auto word = [&] {
    uint32_t lo = byte();
    return lo | (static_cast<uint32_t>(byte()) << 8);
  };
  uint32_t current = word(), next = 0;
  bool nextPresent = false;
  int counter = 1;
  uint32_t mask = 1;
  auto flag = [&] {
    if (counter == 16) {
      next = word();
      counter = 0;
      nextPresent = true;
    }
    bool bit = (current & mask) != 0;
    ++counter;
    if (mask != 0x8000) {
      mask <<= 1;
    } else {
      current = next;
      mask = 1;
      nextPresent = false;
    }
    return bit;
  };
  auto emit = [&](uint8_t v) {
    window[windowPosition] = v;
    if (++windowPosition == 8192) windowPosition = 0, wrapped = true;
    if (count < capacity) r.bytes[static_cast<size_t>(count)] = v;
    ++count;
  };
  for (;;) {
    if (flag()) {
      emit(byte());
    } else {
      uint32_t n, distance;
      if (flag()) {
        uint8_t b0 = byte(), b1 = byte();
        if (b1 & 7) {
          n = (b1 & 7u) + 2;
        } else {
          uint8_t b2 = byte();
          if (b0 == 0 && b1 == 0xF0 && b2 == 0) break;
          n = b2 + 1u;
        }
        distance = 0x2000 - ((b1 >> 3) * 256u + b0);
      } else {
        n = 2;
        if (flag()) n += 2;
        if (flag()) n += 1;
        distance = 256u - byte();
      }
      int64_t source = static_cast<int64_t>(windowPosition) - distance;
      if (source < 0 && !wrapped) {
        failed = true;
      } else {
        if (source < 0) source += 8192;
        for (uint32_t i = 0; i < n; ++i) {
          emit(window[static_cast<size_t>(source)]);
          source = (source + 1) % 8192;
        }
      }
    }
    if (position >= kStreamLimit || failed) break;
  }
  r.result = failed ? DecompressionFailed : static_cast<int>(count);
  r.position = position;
  return r;
}

// Streams of random tokens, with and without an end marker, in images that end soon after them
// (the rest of the stream reads zeros up to the limit), decoded into small and large blocks:
// the result, the block and the bytes taken match the plain decoder, also far past the capacity.
TEST(Decompress, MatchesThePlainDecoderPastTheCapacityAndTheImageEnd) {
  std::mt19937 random(2026);
  int failures = 0, toTheLimit = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Script s;
    const int tokens = 1 + static_cast<int>(random() % 2000);
    int produced = 0;
    s.w.Literal(static_cast<uint8_t>(random()));
    ++produced;
    for (int t = 0; t < tokens; ++t) {
      switch (random() % 4) {
        case 0: s.w.Literal(static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random())); ++produced; break;
        case 1: {
          int reach = std::min(produced, 8192) + (random() % 20 == 0 ? 4 : 0);  // now and then too far
          int n = 1 + static_cast<int>(random() % 256);
          int distance = 1 + static_cast<int>(random() % reach);
          if (n >= 3 && n <= 9) s.w.LongCopy(n, distance);
          else s.w.LongCopy3(std::max(n, 2), distance);
          n = std::max(n, 2);
          produced += n;
          break;
        }
        default: {
          int reach = std::min(produced, 256);
          int n = 2 + static_cast<int>(random() % 4);
          s.w.ShortCopy(n, 1 + static_cast<int>(random() % reach));
          produced += n;
          break;
        }
      }
    }
    const bool ended = round % 2 == 0;
    Bytes stream = s.Finish(ended);
    // The stream lies near the largest image's end, so that running off the image reaches the
    // limit soon.
    const uint32_t offset = kStreamLimit - static_cast<uint32_t>(stream.size()) - 0x100 - random() % 0x8000;
    Bytes image(offset, 0x33);
    image.insert(image.end(), stream.begin(), stream.end());
    image.resize(image.size() + random() % 64, static_cast<uint8_t>(random()));
    RomImage rom;
    rom.OpenFromBytes(image);
    for (int capacity : {1, 0x11, 0x100, 0x400, 0x1000, 0x8000}) {
      SCOPED_TRACE(capacity);
      ReferenceDecode want = DecodeByTheBook(image, offset, capacity);
      DecoderState state;
      DataBlock block(capacity, 0);
      ASSERT_EQ(DecompressStructure(state, rom, block, offset), want.result);
      ASSERT_EQ(block.bytes, want.bytes);
      if (want.result >= 0) {
        ASSERT_EQ(state.position, want.position);
      }
      failures += want.result == DecompressionFailed;
      toTheLimit += want.position >= kStreamLimit;
    }
  }
  EXPECT_GT(failures, 4);
  EXPECT_GT(toTheLimit, 20);
}

// Blocks ending at every place within a word of literals, within runs of whole words of them (the
// fast path takes four at a time) and within copies of each kind: the token that reaches the
// block's end is cut exactly, and the rest is counted.
TEST(Decompress, EveryBlockEndMatchesThePlainDecoder) {
  std::mt19937 random(7);
  Script s;
  for (int i = 0; i < 150; ++i) s.w.Literal(static_cast<uint8_t>(random()));
  s.w.ShortCopy(2, 1);
  for (int i = 0; i < 40; ++i) s.w.Literal(static_cast<uint8_t>(random()));
  s.w.ShortCopy(5, 3);
  s.w.LongCopy(9, 20);
  for (int i = 0; i < 20; ++i) s.w.Literal(static_cast<uint8_t>(random()));
  s.w.LongCopy3(40, 1);
  s.w.LongCopy3(100, 70);
  for (int i = 0; i < 233; ++i) s.w.Literal(static_cast<uint8_t>(random()));
  const Bytes stream = s.Finish();
  Bytes image(0x200, 0);
  image.insert(image.end(), stream.begin(), stream.end());
  image.resize(image.size() + 64, 0);
  RomImage rom;
  rom.OpenFromBytes(image);
  for (int capacity = 1; capacity <= 840; ++capacity) {
    SCOPED_TRACE(capacity);
    ReferenceDecode want = DecodeByTheBook(image, 0x200, capacity);
    DecoderState state;
    DataBlock block(capacity, 0);
    ASSERT_EQ(DecompressStructure(state, rom, block, 0x200), want.result);
    ASSERT_EQ(block.bytes, want.bytes);
    ASSERT_EQ(state.position, want.position);
  }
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
