/*
 * Splits an image file into copier header and ROM by its size alone, and joins a kept header to a
 * ROM again.
 */
#include "patch/patch_image.h"

namespace varnel {

PatchImage SplitCopierHeader(PatchBytes file) {
  PatchImage image;
  // 0x8200 bytes leave 0x200, so the header comes off; 0x200 bytes alone leave an empty rom.
  if (file.size() % 0x8000 == kPatchCopierHeader) {
    image.copierHeader.assign(file.begin(), file.begin() + kPatchCopierHeader);
    file.erase(file.begin(), file.begin() + kPatchCopierHeader);
  }
  image.rom = std::move(file);
  return image;
}

PatchBytes InFormOf(const PatchImage& form, const PatchBytes& rom) {
  PatchBytes file;
  file.reserve(form.copierHeader.size() + rom.size());
  file.insert(file.end(), form.copierHeader.begin(), form.copierHeader.end());
  file.insert(file.end(), rom.begin(), rom.end());
  return file;
}

}  // namespace varnel
