#pragma once
// Small pictures of rooms for the room browser and the world window: one pixel per 16 x 16
// cell of the map, rendered in the background over the render threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "room/room_data.h"
#include "room/rom_image.h"
#include "room/structure_cache.h"

namespace varnel {

inline constexpr int kThumbnailSide = kRoomPixels / 16;  // 128 pixels across and down

// The loaded room's map shrunk to kThumbnailSide x kThumbnailSide pixels (0x00RRGGBB, top row
// first): each pixel is the mean colour of its 16 x 16 cell, the foreground tile over the
// background layer (a transparent foreground pixel shows the background's mean colour there).
std::vector<uint32_t> RenderThumbnail(const RoomData& room);

// Loads each room of `rooms` from the image as the editor does (through `cache`) and renders its
// thumbnail, spread over the render threads. done(room, pixels) is called for every room that
// loads, from whichever thread rendered it, as soon as it is ready; rooms that do not load are
// left out. Stops early (rooms not yet begun are skipped) once `stop` is set.
void RenderThumbnails(const RomImage& rom, StructureCache& cache, const std::vector<uint32_t>& rooms,
                      const std::function<void(uint32_t room, std::vector<uint32_t> pixels)>& done,
                      const std::atomic<bool>* stop = nullptr);

}  // namespace varnel
