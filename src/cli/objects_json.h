#pragma once
// A room's object lists as JSON: the records as `varnel info --json` shows them, and the
// "varnel-objects" document that `varnel objects export` writes and `objects import` reads
// (docs/objects-format.md, docs/varnel-objects.schema.json).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "editing/room_objects.h"
#include "objects/object_records.h"

namespace varnel::cli {

using Json = nlohmann::ordered_json;

inline constexpr const char* kObjectsFormat = "varnel-objects";
inline constexpr int kObjectsVersion = 1;

Json EntranceJson(const EntranceRecord& e);
Json ExitJson(const ExitRecord& e);
Json EventJson(const EventRecord& e);
Json ChestJson(const ChestRecord& c);

// Sets "entrances", "exits", "events" and "chests" of j.
void PutEditedLists(Json& j, const RoomObjects& objects);

// The document for room `roomNumber`.
Json ObjectsDocument(uint32_t roomNumber, const RoomObjects& objects);

// The document as text: one key per line, one record per line, ending in a newline.
std::string DumpObjectsDocument(const Json& document);

// Reads a document, checking every key and every value against its field's width. On failure
// returns nullopt with `error` naming the place ("exits[1].width: ...").
std::optional<RoomObjects> ParseObjectsDocument(const Json& document, uint32_t& roomNumber, std::string& error);

}  // namespace varnel::cli
