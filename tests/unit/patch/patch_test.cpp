// BPS and IPS: round trips of create then apply over the edits hacks make, patches written by
// hand from the formats' public descriptions applied exactly, and every refusal with no result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "patch/crc32.h"
#include "patch/patch_formats.h"
#include "patch/patch_image.h"

namespace varnel {
namespace {

PatchBytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  PatchBytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

PatchBytes Text(const char* s) { return PatchBytes(s, s + std::strlen(s)); }

// A BPS patch by hand: header, the action bytes as given, then the three CRCs.
PatchBytes HandBps(const PatchBytes& source, const PatchBytes& target, const PatchBytes& actions,
                   uint64_t targetSize = UINT64_MAX) {
  PatchBytes p = Text("BPS1");
  auto number = [&](uint64_t v) {
    for (;;) {
      uint8_t x = v & 0x7F;
      v >>= 7;
      if (v == 0) {
        p.push_back(0x80 | x);
        break;
      }
      p.push_back(x);
      --v;
    }
  };
  number(source.size());
  number(targetSize == UINT64_MAX ? target.size() : targetSize);
  number(0);
  p.insert(p.end(), actions.begin(), actions.end());
  auto le32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) p.push_back(static_cast<uint8_t>(v >> (8 * k)));
  };
  le32(Crc32(source.data(), source.size()));
  le32(Crc32(target.data(), target.size()));
  le32(Crc32(p.data(), p.size()));
  return p;
}

TEST(Patch, Crc32IsTheStandardOne) {
  const PatchBytes check = Text("123456789");
  EXPECT_EQ(Crc32(check.data(), check.size()), 0xCBF43926u);
  EXPECT_EQ(Crc32(check.data() + 4, 5, Crc32(check.data(), 4)), 0xCBF43926u);  // in two parts
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(Patch, RoundTripsOfTheEditsHacksMake) {
  const PatchBytes rom = Random(1 << 20, 1);
  struct Case {
    const char* name;
    PatchBytes target;
    size_t bpsAtMost;  // bytes the BPS patch may take
  };
  std::vector<Case> cases;
  {
    PatchBytes t = rom;
    for (size_t i = 100; i < t.size(); i += 10007) t[i] ^= 0x5A;
    cases.push_back({"scattered bytes", t, 105 * 8});
  }
  {
    // A 64 KiB structure moved: copied to a new place, the old place cleared.
    PatchBytes t = rom;
    std::copy_n(rom.begin() + 0x20000, 0x10000, t.begin() + 0x80000);
    std::fill_n(t.begin() + 0x20000, 0x10000, 0xFF);
    cases.push_back({"moved block", t, 64});
  }
  {
    // Bytes inserted: everything behind them shifts.
    PatchBytes t(rom.begin(), rom.begin() + 0x30000);
    const PatchBytes inserted = Random(300, 2);
    t.insert(t.end(), inserted.begin(), inserted.end());
    t.insert(t.end(), rom.begin() + 0x30000, rom.end() - 300);
    cases.push_back({"shifted block", t, 400});
  }
  {
    PatchBytes t = rom;
    t.resize(rom.size() + 0x8000, 0);
    std::fill_n(t.begin() + static_cast<std::ptrdiff_t>(rom.size()) + 0x100, 0x40, 0xEA);
    cases.push_back({"grown with zeros and a run", t, 64});
  }
  cases.push_back({"shrunk", PatchBytes(rom.begin(), rom.begin() + 0xC0000), 32});
  cases.push_back({"identical", rom, 32});
  cases.push_back({"empty", {}, 32});
  for (const Case& c : cases) {
    PatchBytes bps = CreateBps(rom, c.target, "{}");
    PatchBytes out;
    std::string error;
    ASSERT_TRUE(ApplyPatch(bps, rom, out, error)) << c.name << ": " << error;
    EXPECT_TRUE(out == c.target) << c.name << " (BPS)";
    EXPECT_LE(bps.size(), c.bpsAtMost) << c.name;
    PatchBytes ips;
    ASSERT_TRUE(CreateIps(rom, c.target, ips, error)) << c.name << ": " << error;
    ASSERT_TRUE(ApplyPatch(ips, rom, out, error)) << c.name << ": " << error;
    EXPECT_TRUE(out == c.target) << c.name << " (IPS)";
  }
  // Runs and repeats inside the target come from the target: a 1 MiB run costs a few bytes.
  PatchBytes runs(1 << 20, 0x42);
  const PatchBytes bps = CreateBps(rom, runs, "");
  EXPECT_LT(bps.size(), 40u);
  BpsInfo info;
  std::string error;
  ASSERT_TRUE(ReadBpsInfo(bps, info, error)) << error;
  EXPECT_GE(info.actions[3], 1u);
}

TEST(Patch, HandMadeBpsAppliesExactly) {
  // Source "ABCDEFGHIJ"; the target is made of
  //   SourceRead 3 "ABC", TargetRead 3 "xyz", SourceRead 2 "GH" (source offsets 6 and 7),
  //   TargetCopy 7 from target offset 3: "xyzGHxy", overlapping its own output from byte 5 on,
  //   SourceCopy 2 from source offset 4 ("EF"), SourceCopy 2 six back from where that ended ("AB").
  const PatchBytes source = Text("ABCDEFGHIJ");
  const PatchBytes target = Text("ABCxyzGHxyzGHxyEFAB");
  const PatchBytes actions = {
      0x80 | ((3 - 1) << 2 | 0),                       // SourceRead 3
      0x80 | ((3 - 1) << 2 | 1), 'x', 'y', 'z',        // TargetRead 3
      0x80 | ((2 - 1) << 2 | 0),                       // SourceRead 2
      0x80 | ((7 - 1) << 2 | 3), 0x80 | (3 << 1),      // TargetCopy 7, +3
      0x80 | ((2 - 1) << 2 | 2), 0x80 | (4 << 1),      // SourceCopy 2, +4
      0x80 | ((2 - 1) << 2 | 2), 0x80 | (6 << 1 | 1),  // SourceCopy 2, -6
  };
  const PatchBytes patch = HandBps(source, target, actions);
  PatchBytes out;
  std::string error;
  ASSERT_TRUE(ApplyBps(patch, source, out, error)) << error;
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABCxyzGHxyzGHxyEFAB");
  BpsInfo info;
  ASSERT_TRUE(ReadBpsInfo(patch, info, error)) << error;
  EXPECT_EQ(info.sourceSize, 10u);
  EXPECT_EQ(info.targetSize, 19u);
  EXPECT_EQ(info.actions[0], 2u);
  EXPECT_EQ(info.actions[2], 2u);
  EXPECT_EQ(info.bytes[3], 7u);
  // A number of two bytes: 0x00 0x80 is 128 (the second byte stands for one more).
  PatchBytes big(200, 'q');
  const PatchBytes twoBytes = HandBps({}, big, [] {
    PatchBytes a = {static_cast<uint8_t>(((200 - 1) << 2 | 1) & 0x7F), static_cast<uint8_t>(0x80 | ((((200 - 1) << 2 | 1) >> 7) - 1))};
    a.insert(a.end(), 200, 'q');
    return a;
  }());
  ASSERT_TRUE(ApplyBps(twoBytes, {}, out, error)) << error;
  EXPECT_TRUE(out == big);
}

TEST(Patch, HandMadeIpsAppliesExactly) {
  const PatchBytes source = Text("0123456789");
  // A record of 2 bytes at 1, an RLE record of 3 'z' at 5, then "EOF" and the size 8.
  PatchBytes patch = Text("PATCH");
  patch.insert(patch.end(), {0, 0, 1, 0, 2, 'a', 'b', 0, 0, 5, 0, 0, 0, 3, 'z'});
  patch.insert(patch.end(), {'E', 'O', 'F', 0, 0, 8});
  PatchBytes out;
  std::string error;
  ASSERT_TRUE(ApplyIps(patch, source, out, error)) << error;
  EXPECT_EQ(std::string(out.begin(), out.end()), "0ab34zzz");
  // Records past the end grow the result (zeros in between).
  PatchBytes grow = Text("PATCH");
  grow.insert(grow.end(), {0, 0, 12, 0, 1, '!', 'E', 'O', 'F'});
  ASSERT_TRUE(ApplyIps(grow, source, out, error)) << error;
  EXPECT_EQ(out.size(), 13u);
  EXPECT_EQ(out[10], 0);
  EXPECT_EQ(out[12], '!');
  IpsInfo info;
  ASSERT_TRUE(ReadIpsInfo(patch, info, error));
  EXPECT_EQ(info.records, 2u);
  EXPECT_EQ(info.rleRecords, 1u);
  EXPECT_TRUE(info.truncates);
  EXPECT_EQ(info.truncateSize, 8u);
}

// The offsets of an IPS patch's records.
std::vector<size_t> RecordOffsets(const PatchBytes& p) {
  std::vector<size_t> at;
  size_t i = 5;
  while (i + 3 <= p.size() && std::memcmp(p.data() + i, "EOF", 3) != 0) {
    const size_t offset = size_t{p[i]} << 16 | size_t{p[i + 1]} << 8 | p[i + 2];
    const size_t size = size_t{p[i + 3]} << 8 | p[i + 4];
    at.push_back(offset);
    i += 5 + (size ? size : 3);
  }
  return at;
}

TEST(Patch, IpsCreatorAvoidsTheEofOffsetSplitsAndRefusesPast16MiB) {
  const PatchBytes source(0x460000, 0);
  for (bool run : {false, true}) {
    PatchBytes target = source;
    std::fill_n(target.begin() + 0x454F46, run ? 40 : 2, 0x77);  // a plain change, then a run
    PatchBytes patch, out;
    std::string error;
    ASSERT_TRUE(CreateIps(source, target, patch, error)) << error;
    for (size_t at : RecordOffsets(patch)) EXPECT_NE(at, 0x454F46u) << "run " << run;
    EXPECT_EQ(RecordOffsets(patch).front(), 0x454F45u);
    ASSERT_TRUE(ApplyIps(patch, source, out, error)) << error;
    EXPECT_TRUE(out == target) << "run " << run;
  }
  // A change longer than a record is split at 0xFFFF bytes; runs are RLE records.
  PatchBytes target = source;
  for (size_t i = 0; i < 0x20000; ++i) target[0x1000 + i] = static_cast<uint8_t>(i * 7 + 1);
  std::fill_n(target.begin() + 0x300000, 0x30000, 0x99);
  PatchBytes patch, out;
  std::string error;
  ASSERT_TRUE(CreateIps(source, target, patch, error));
  IpsInfo info;
  ASSERT_TRUE(ReadIpsInfo(patch, info, error));
  EXPECT_EQ(info.records, 3u + 4u);  // 0x20000 bytes in three; 0x30000 of one byte in three RLE and a plain 3
  EXPECT_EQ(info.rleRecords, 3u);
  ASSERT_TRUE(ApplyIps(patch, source, out, error));
  EXPECT_TRUE(out == target);
  EXPECT_FALSE(CreateIps(source, PatchBytes(kMaxIpsImage + 1, 0), patch, error));
  EXPECT_NE(error.find("BPS"), std::string::npos) << error;
  EXPECT_TRUE(patch.empty());
}

TEST(Patch, RefusedPatchesSayWhichAndGiveNothing) {
  const PatchBytes source = Random(4096, 3);
  PatchBytes target = source;
  target[10] ^= 1;
  target.push_back(5);
  const PatchBytes bps = CreateBps(source, target, "");
  PatchBytes ips;
  std::string error;
  ASSERT_TRUE(CreateIps(source, target, ips, error));
  PatchBytes damaged = bps;
  damaged[6] ^= 0x10;
  PatchBytes otherSource = source;
  otherSource[100] ^= 1;
  PatchBytes bigTarget = HandBps(source, target, {0x80}, kMaxPatchTarget + 1);
  const struct {
    const char* name;
    PatchBytes patch;
    PatchBytes source;
    const char* error;
  } cases[] = {
      {"not a patch", Text("GARBAGE!"), source, "not a patch"},
      {"wrong original (CRC)", bps, otherSource, "wrong original: its CRC32 is"},
      {"wrong original (size)", bps, PatchBytes(source.begin(), source.end() - 1), "wrong original: it is 4095 bytes"},
      {"damaged BPS", damaged, source, "the patch is damaged or truncated: its CRC32 is"},
      {"truncated BPS", PatchBytes(bps.begin(), bps.end() - 5), source, "the patch is damaged or truncated"},
      {"too short BPS", Text("BPS1\x80"), source, "the patch is truncated"},
      {"target over the cap", bigTarget, source, "the patch makes a target of 67108865 bytes"},
      {"action past the target", HandBps(source, PatchBytes(4, 0), {0x80 | (7 << 2 | 1), 1, 2, 3, 4, 5, 6, 7, 8}),
       source, "the patch is damaged: TargetRead at patch byte"},
      {"SourceRead past the source", HandBps(PatchBytes(2, 1), PatchBytes(4, 1), {0x80 | (3 << 2)}), PatchBytes(2, 1),
       "reads past the end of the source"},
      {"TargetCopy of bytes not written", HandBps(source, PatchBytes(4, 0), {0x80 | (3 << 2 | 3), 0x80}), source,
       "copies from target bytes not yet written"},
      {"SourceCopy before the start", HandBps(source, PatchBytes(4, 0), {0x80 | (3 << 2 | 2), 0x80 | 3}), source,
       "copies from before the start"},
      {"actions short of the target", HandBps(source, target, {0x80 | (3 << 2)}), source,
       "its actions write 0x4 of the target's"},
      {"wrong target CRC", [&] {
         PatchBytes p = HandBps(source, PatchBytes(4, 9), {0x80 | (3 << 2)});
         return p;
       }(), source, "the result's CRC32 is"},
      {"IPS without EOF", PatchBytes(ips.begin(), ips.end() - 3), source, "the patch is truncated"},
      {"IPS record cut short", PatchBytes(ips.begin(), ips.begin() + 9), source, "the patch is truncated: the record"},
      {"IPS with bytes after EOF", [&] {
         PatchBytes p = ips;
         p.insert(p.end(), {1, 2});
         return p;
       }(), source, "2 bytes follow \"EOF\""},
  };
  for (const auto& c : cases) {
    PatchBytes out(7, 7);
    EXPECT_FALSE(ApplyPatch(c.patch, c.source, out, error)) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  // RLE records rewriting one place over and over stop at the written-bytes cap.
  PatchBytes flood = Text("PATCH");
  for (int i = 0; i < 1100; ++i) flood.insert(flood.end(), {0, 0, 0, 0, 0, 0xFF, 0xFF, 1});
  flood.insert(flood.end(), {'E', 'O', 'F'});
  PatchBytes out;
  EXPECT_FALSE(ApplyIps(flood, source, out, error));
  EXPECT_NE(error.find("more than 64 MiB"), std::string::npos) << error;
}

TEST(Patch, CopierHeaderOffAndBack) {
  PatchBytes headered(0x200 + 0x10000, 1);
  std::fill_n(headered.begin(), 0x200, 0xAA);
  const PatchImage a = SplitCopierHeader(headered);
  EXPECT_EQ(a.copierHeader.size(), 0x200u);
  EXPECT_EQ(a.rom.size(), 0x10000u);
  EXPECT_TRUE(InFormOf(a, a.rom) == headered);
  const PatchImage b = SplitCopierHeader(PatchBytes(0x10000, 2));
  EXPECT_TRUE(b.copierHeader.empty());
  EXPECT_EQ(InFormOf(b, a.rom).size(), 0x10000u);
}

}  // namespace
}  // namespace varnel
