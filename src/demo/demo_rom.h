#pragma once
// The sample ROM: a complete image in the game's layout, built by code, for users without a
// game image and for the tests.

#include <cstdint>
#include <vector>

namespace varnel::demo {

// Image size: 4 MiB of HiROM banks 0xC0-0xFF behind a 512-byte copier header.
inline constexpr uint32_t kDemoRomSize = 0x400200;

// Where the builder puts its data (file offsets, half-open). Everything from kDemoDataEnd on is
// zero, so saves can insert there (the save dialog starts at 0x88000 and continues at 0x90200).
inline constexpr uint32_t kDemoDataBegin = 0x20200;
inline constexpr uint32_t kDemoDataEnd = 0x80200;

// Builds the image. Every room 0 to 0x1BF loads cleanly: rooms 0 to 5 are laid out by hand (see
// demo_rooms.h), room r above 5 shares the header and background of room r mod 6. Deterministic:
// the same bytes on every call. Empty only when the encoder could not get memory, or when the
// art outgrew a structure (the tests rule that out).
std::vector<uint8_t> BuildDemoRom();

}  // namespace varnel::demo
