#pragma once
// Images as patches see them: the ROM without the copier header. An image whose size is 0x200
// more than a multiple of 0x8000 carries the 512-byte header (as the editor judges images);
// any other is all ROM.

#include <cstdint>

#include "patch/patch_formats.h"

namespace varnel {

inline constexpr size_t kPatchCopierHeader = 0x200;

struct PatchImage {
  PatchBytes rom;           // what a patch describes
  PatchBytes copierHeader;  // the image's own 512 bytes, or empty
};

PatchImage SplitCopierHeader(PatchBytes file);
// The file of a ROM in the form of `form`: with its copier header when it had one.
PatchBytes InFormOf(const PatchImage& form, const PatchBytes& rom);

}  // namespace varnel
