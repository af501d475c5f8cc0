#pragma once
// Patch files for the tool and the editor: images read whole (with their copier header kept
// aside), the patch of two images made in the format its name asks for.

#include <string>

#include "patch/patch_formats.h"
#include "patch/patch_image.h"

namespace varnel {

// An image file past this is no image a patch is made of.
inline constexpr size_t kMaxPatchImageFile = kMaxPatchTarget + kPatchCopierHeader;

// The format a patch's name asks for: ".ips" IPS, anything else BPS (any case). `known` says
// whether the name ended in .bps or .ips.
PatchFormat PatchFormatForName(const std::string& name, bool* known = nullptr);

// The metadata of the patches this editor makes: {"creator":"CREATOR"} (CREATOR is our own
// name and version: nothing in it needs escaping).
std::string PatchMetadata(const std::string& creator);

// Reads an image whole. False with `error` ("Couldn't open file: PATH (...)" or the size).
bool ReadPatchImage(const std::string& path, PatchImage& image, std::string& error);

// The patch that turns `original` into `modified` (both files read here). False with `error`.
bool MakePatch(const std::string& original, const std::string& modified, PatchFormat format,
               const std::string& metadata, PatchBytes& patch, std::string& error);

}  // namespace varnel
