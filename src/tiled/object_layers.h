#pragma once
// The room's four edited object lists as Tiled object layers, one object per record in record
// order, and back:
//   "Entrances"  a 16 x 16 rectangle at the character start; the screen start and scroll limits
//                as int properties screenStartX, screenStartY, scrollMinX, scrollMinY,
//                scrollMaxX, scrollMaxY
//   "Exits"      the exit's box; int properties room, entrance, direction
//   "Events"     the event's box; int properties okToRun, id
//   "Chests"     a 16 x 16 rectangle at the chest; int properties visibility, uniqueId,
//                textIndex, textIndex2
// Property names are the keys of the objects JSON. This is the one table of them (until the
// record field tables carry the keys).

#include <string>
#include <vector>

#include "editing/room_objects.h"
#include "tiled/tiled_map.h"

namespace varnel::tiled {

inline constexpr const char* kEntrancesLayer = "Entrances";
inline constexpr const char* kExitsLayer = "Exits";
inline constexpr const char* kEventsLayer = "Events";
inline constexpr const char* kChestsLayer = "Chests";

// The four layers for the room's records, in that order; object ids from `nextId` on.
std::vector<ObjectLayer> ObjectLayersOf(const RoomObjects& objects, int& nextId);

// The four edited lists of `objects` replaced by those of the map's layers (each layer must be
// there). False with `error` naming the layer and object when an object does not fit its record:
// not a rectangle (exits, events), rotated, off the whole pixel, a size that is not a multiple of
// 16 from 16 to 4096, or a property that is not a whole number in its field's range. A property
// left out takes the value a new record gets.
bool ReadObjectLayers(const TiledMap& map, const std::string& shown, RoomObjects& objects, std::string& error);

}  // namespace varnel::tiled
