/*
 * Converts room records to map objects and back, driven by a table of fields for each record type.
 * The tables pair property keys with member pointers and GeometryOf points at the members holding
 * the position and size, so LayerOf and RecordsOf are each written once for all four types. On
 * reading, Find picks each layer and RecordsOf checks its objects; a misfit throws Refusal, which
 * ReadObjectLayers turns into the error text. The caller's objects are replaced only when all four
 * layers have passed.
 */
#include "tiled/object_layers.h"

#include <cmath>
#include <cstdint>

#include "room/text_format.h"
#include "tiled/tile_attributes.h"

namespace varnel::tiled {

namespace {

// One int property of a record: its key, the largest value and where it lives.
template <typename Record>
struct Field {
  const char* key;
  // Each table entry sets either word or byte and leaves the other null; the methods below test
  // byte to tell which.
  uint16_t Record::*word = nullptr;
  uint8_t Record::*byte = nullptr;
  bool leading = false;  // the record's first two bytes: FF FF there would end the list

  // A leading word stops at 0xFFFE, so no accepted value can look like the end of the list.
  uint32_t Max() const { return byte ? 0xFF : leading ? 0xFFFE : 0xFFFF; }
  uint32_t Get(const Record& r) const { return byte ? r.*byte : r.*word; }
  void Set(Record& r, uint32_t v) const {
    if (byte) r.*byte = static_cast<uint8_t>(v);
    else r.*word = static_cast<uint16_t>(v);
  }
};

const Field<EntranceRecord> kEntranceFields[] = {
    {"screenStartX", &EntranceRecord::screenStartX}, {"screenStartY", &EntranceRecord::screenStartY},
    {"scrollMinX", &EntranceRecord::scrollMinX},     {"scrollMinY", &EntranceRecord::scrollMinY},
    {"scrollMaxX", &EntranceRecord::scrollMaxX},     {"scrollMaxY", &EntranceRecord::scrollMaxY},
};
// The nullptr skips the word slot, so these two entries name one-byte members.
const Field<ExitRecord> kExitFields[] = {
    {"room", &ExitRecord::destinationRoom},
    {"entrance", nullptr, &ExitRecord::destinationEntrance},
    {"direction", nullptr, &ExitRecord::direction},
};
const Field<EventRecord> kEventFields[] = {
    {"okToRun", &EventRecord::okToRun},
    {"id", &EventRecord::eventId},
};
// Visibility is the leading word here; for exits and events it is x, which Geometry marks with
// xLeading instead.
const Field<ChestRecord> kChestFields[] = {
    {"visibility", &ChestRecord::visibility, nullptr, true},
    {"uniqueId", &ChestRecord::uniqueId},
    {"textIndex", &ChestRecord::textIndex},
    {"textIndex2", &ChestRecord::textIndex2},
};

// How each kind lies on the map.
struct Geometry {
  // These point into the record given to GeometryOf, so a Geometry must not outlive that record. A
  // null width marks a kind without a size of its own.
  uint16_t* x;
  uint16_t* y;
  uint8_t* width = nullptr;   // area records: 16-pixel units minus one; else a 16 x 16 box
  uint8_t* height = nullptr;
  bool xLeading = false;
};
Geometry GeometryOf(EntranceRecord& r) { return {&r.characterStartX, &r.characterStartY}; }
Geometry GeometryOf(ExitRecord& r) { return {&r.x, &r.y, &r.width, &r.height, true}; }
Geometry GeometryOf(EventRecord& r) { return {&r.x, &r.y, &r.width, &r.height, true}; }
Geometry GeometryOf(ChestRecord& r) { return {&r.x, &r.y}; }

// Any name other than the first three yields "Chest", so a fifth layer would need its own line
// here.
const char* Singular(const std::string& layer) {
  if (layer == kEntrancesLayer) return "Entrance";
  if (layer == kExitsLayer) return "Exit";
  if (layer == kEventsLayer) return "Event";
  return "Chest";
}

template <typename Record, size_t N>
ObjectLayer LayerOf(const char* name, const std::vector<Record>& records, const Field<Record> (&fields)[N], int& nextId) {
  ObjectLayer layer;
  layer.name = name;
  for (size_t i = 0; i < records.size(); ++i) {
    // A copy, because GeometryOf needs a record it may change and `records` is const.
    Record r = records[i];
    const Geometry g = GeometryOf(r);
    MapObject o;
    // The counter is the caller's and runs on through all four layers, so no id repeats among
    // them.
    o.id = nextId++;
    o.name = std::string(Singular(name)) + " " + std::to_string(i);
    o.x = *g.x;
    o.y = *g.y;
    // Kinds without a size get a 16-pixel box for display; RecordsOf stores no size for them.
    o.width = g.width ? AreaSide(*g.width) : 16;
    o.height = g.height ? AreaSide(*g.height) : 16;
    for (const Field<Record>& f : fields) o.properties.push_back({f.key, "int", std::to_string(f.Get(r))});
    layer.objects.push_back(std::move(o));
  }
  return layer;
}

// Carries the finished message from any depth of the reading code to the one catch in
// ReadObjectLayers.
struct Refusal {
  std::string text;
};

// A whole pixel in [0, max].
uint32_t Pixel(double v, uint32_t max, const std::string& at, const char* what) {
  // The tolerance absorbs rounding noise in the stored decimals: 31.9999999 is taken as 32, while
  // 32.5 is refused.
  if (std::fabs(v - std::round(v)) > 1e-6)
    throw Refusal{at + ": " + what + " " + Format("%g", v) + " is not a whole pixel (turn on Snap to Grid)"};
  const double r = std::round(v);
  if (r < 0 || r > max) throw Refusal{at + ": " + what + " " + std::to_string(static_cast<long long>(r)) +
                                      " is out of range (0 to " + std::to_string(max) + ")"};
  return static_cast<uint32_t>(r);
}

template <typename Record, size_t N>
std::vector<Record> RecordsOf(const ObjectLayer& layer, const std::string& shown, const Field<Record> (&fields)[N]) {
  std::vector<Record> records;
  // Must agree with the GeometryOf overloads that set width and height, since it decides which
  // shapes are let through to the size check.
  const bool area = layer.name == kExitsLayer || layer.name == kEventsLayer;
  for (const MapObject& o : layer.objects) {
    const std::string at = shown + ": layer \"" + layer.name + "\" object " + std::to_string(o.id) +
                           (o.name.empty() ? "" : " (\"" + o.name + "\")");
    Record r;  // what Add New gives, for the properties left out
    // Writes through g land in r, which is copied into the list at the end of the pass.
    Geometry g = GeometryOf(r);
    if (o.rotation != 0) throw Refusal{at + ": is rotated; a room object cannot be"};
    // The gid is tested as well because a tile object can also have the shape "rectangle".
    const bool box = o.shape == "rectangle" && o.gid == 0;
    // Exits and events need a true rectangle. Entrances and chests use only a position, so points
    // and tile objects pass too.
    if (area ? !box : !(o.shape == "rectangle" || o.shape == "point"))
      throw Refusal{at + ": is " + (o.gid ? std::string("a tile") : (o.shape == "ellipse" ? "an " : "a ") + o.shape) +
                    ", not a " + (area ? "rectangle" : "rectangle or point")};
    // A tile object's position is its bottom-left corner.
    const double top = o.gid ? o.y - o.height : o.y;
    *g.x = static_cast<uint16_t>(Pixel(o.x, g.xLeading ? 0xFFFE : 0xFFFF, at, "x"));
    *g.y = static_cast<uint16_t>(Pixel(top, 0xFFFF, at, "y"));
    if (g.width) {
      for (auto [side, value, name] : {std::tuple{g.width, o.width, "width"}, std::tuple{g.height, o.height, "height"}}) {
        const uint32_t px = Pixel(value, 4096, at, name);
        // Zero is a multiple of 16 but would wrap to 255 in the subtraction below, hence the lower
        // bound. The allowed sizes fill the byte exactly: 16 gives 0, 48 gives 2 and 4096 gives
        // 255.
        if (px < 16 || px % 16 != 0)
          throw Refusal{at + ": " + name + " " + std::to_string(px) + " is not a multiple of 16 from 16 to 4096"};
        *side = static_cast<uint8_t>(px / 16 - 1);
      }
    }
    for (const Field<Record>& f : fields) {
      const Property* p = FindProperty(o.properties, f.key);
      // The field keeps the value the fresh record started with, not the one from the room's old
      // record.
      if (!p) continue;
      int64_t v = 0;
      if (!ParseWhole(p->value, v))
        throw Refusal{at + ": property \"" + f.key + "\" \"" + p->value + "\" is not a whole number"};
      // The range check must come before Set, which cuts the value to the member's width without
      // notice: 256 in a byte field would become 0.
      if (v < 0 || v > f.Max())
        throw Refusal{at + ": property \"" + f.key + "\" " + std::to_string(v) + " is out of range (0 to " +
                      std::to_string(f.Max()) + ")"};
      f.Set(r, static_cast<uint32_t>(v));
    }
    records.push_back(r);
  }
  return records;
}

// Exactly one layer may have the name, since with two it would be unclear which holds the records.
// The result points into `map`.
const ObjectLayer* Find(const TiledMap& map, const char* name, const std::string& shown) {
  const ObjectLayer* found = nullptr;
  for (const ObjectLayer& l : map.objectLayers)
    if (l.name == name) {
      if (found) throw Refusal{shown + ": two object layers named \"" + name + "\""};
      found = &l;
    }
  if (!found) throw Refusal{shown + ": missing object layer \"" + name + "\""};
  return found;
}

}  // namespace

std::vector<ObjectLayer> ObjectLayersOf(const RoomObjects& objects, int& nextId) {
  // A braced list is evaluated left to right, so ids follow the layer order: from 10 with three
  // entrances, the first exit gets 13.
  return {LayerOf(kEntrancesLayer, objects.entrances, kEntranceFields, nextId),
          LayerOf(kExitsLayer, objects.exits, kExitFields, nextId),
          LayerOf(kEventsLayer, objects.events, kEventFields, nextId),
          LayerOf(kChestsLayer, objects.chests, kChestFields, nextId)};
}

bool ReadObjectLayers(const TiledMap& map, const std::string& shown, RoomObjects& objects, std::string& error) {
  try {
    // Working on a copy leaves `objects` unchanged if a later layer is refused, and carries over
    // whatever the four lists do not cover.
    RoomObjects o = objects;
    o.entrances = RecordsOf(*Find(map, kEntrancesLayer, shown), shown, kEntranceFields);
    o.exits = RecordsOf(*Find(map, kExitsLayer, shown), shown, kExitFields);
    o.events = RecordsOf(*Find(map, kEventsLayer, shown), shown, kEventFields);
    o.chests = RecordsOf(*Find(map, kChestsLayer, shown), shown, kChestFields);
    objects = std::move(o);
    return true;
  } catch (const Refusal& r) {
    error = r.text;
    return false;
  }
}

}  // namespace varnel::tiled
