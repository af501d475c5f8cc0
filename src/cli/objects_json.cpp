/*
 * Turns a room's object lists into JSON and back, with one table of fields per record kind driving
 * both directions. On the way out, ObjectsDocument builds the document from RecordJson and
 * SubListsJson, and DumpObjectsDocument lays it out as text. On the way in, ParseObjectsDocument
 * calls Parse, which walks the document top down and carries a Place along to name the spot being
 * read. The first fault throws Bad, which ends the whole read, so a caller gets a complete
 * RoomObjects or one error text. A key added to the document has to be added on both sides, since
 * the reader refuses unknown and missing keys alike.
 */
#include "cli/objects_json.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

#include "room/room_data.h"
#include "room/text_format.h"

namespace varnel::cli {

namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}
std::string Hex(const std::vector<uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

// Writes each entry in one of three forms: a negative sameAs means the entry holds its own bytes,
// otherwise it names the entry that does. A zero offset is left out because SubLists reads a
// missing "offset" as 0.
Json SubListsJson(const std::vector<SubList>& lists) {
  Json out = Json::array();
  for (const SubList& l : lists) {
    // Low byte first, the order in which SubLists puts it together again: a head of 0x1234 is
    // written as "3412".
    const uint8_t head[2] = {static_cast<uint8_t>(l.head & 0xFF), static_cast<uint8_t>(l.head >> 8)};
    if (l.sameAs < 0) out.push_back({{"head", Hex(head, 2)}, {"bytes", Hex(l.bytes)}});
    else if (l.offset == 0) out.push_back({{"head", Hex(head, 2)}, {"sameAs", l.sameAs}});
    else out.push_back({{"head", Hex(head, 2)}, {"sameAs", l.sameAs}, {"offset", l.offset}});
  }
  return out;
}

// Thrown inside the parser only; ParseObjectsDocument turns it into its error text.
struct Bad {
  std::string text;
};

// The place being read, as a script would write it: exits[1].width.
class Place {
 public:
  explicit Place(std::string path) : path_(std::move(path)) {}
  // The outermost place has an empty path, so its keys get no leading dot:
  // Place("").Key("exits").Index(1).Key("width") reads exits[1].width.
  Place Key(const std::string& key) const { return Place(path_.empty() ? key : path_ + "." + key); }
  Place Index(size_t i) const { return Place(path_ + "[" + std::to_string(i) + "]"); }
  // Does not return, so the callers use the checked value right after the test without an else
  // branch.
  [[noreturn]] void Fail(const std::string& what) const { throw Bad{(path_.empty() ? "" : path_ + ": ") + what}; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A value quoted in an error is cut to 40 bytes, 37 of its own and the dots, so that a large array
// cannot flood the message.
std::string Shown(const Json& v) {
  std::string s = v.dump();
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

// An object with exactly these keys.
template <typename Keys>
void ExpectKeysIn(const Json& j, const Place& at, const Keys& keys) {
  if (!j.is_object()) at.Fail(Shown(j) + " is not an object");
  // Unknown keys are looked for before missing ones: a misspelt "widht" is reported under that
  // name, not as a missing "width".
  for (const auto& [key, value] : j.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) at.Key(key).Fail("unknown key");
  }
  for (const char* k : keys)
    if (!j.contains(k)) at.Key(k).Fail("missing");
}

// A braced list cannot be deduced as the template's Keys, so this overload gives it a type.
void ExpectKeys(const Json& j, const Place& at, std::initializer_list<const char*> keys) { ExpectKeysIn(j, at, keys); }

uint32_t Integer(const Json& j, const Place& at, uint32_t max, const char* width) {
  // A number written with a fraction or exponent is a float to the JSON library, so 5.0 fails here
  // too.
  if (!j.is_number_integer()) at.Fail(Shown(j) + " is not an integer");
  // Signed and unsigned values are compared in their own types. Read as unsigned, -1 would turn
  // into a huge number, and a value above the int64 range would be misread as signed.
  if (j.is_number_unsigned() ? j.get<uint64_t>() > max : j.get<int64_t>() < 0 || j.get<int64_t>() > max)
    at.Fail(Shown(j) + " does not fit " + width + " (0 to " + std::to_string(max) + ")");
  return j.get<uint32_t>();
}
uint16_t Word(const Json& j, const Place& at) { return static_cast<uint16_t>(Integer(j, at, 0xFFFF, "16 bits")); }
uint8_t Byte(const Json& j, const Place& at) { return static_cast<uint8_t>(Integer(j, at, 0xFF, "8 bits")); }

// The first field of a terminated list's record: FF FF there would end the list.
uint16_t LeadingWord(const Json& j, const Place& at) {
  uint16_t v = Word(j, at);
  if (v == 0xFFFF) at.Fail("65535 would end the list: FF FF in a record's first two bytes is the list's terminator");
  return v;
}

// Exit and event sides are shown in pixels, (units + 1) x 16, and stored in one byte.
uint8_t AreaSideUnits(const Json& j, const Place& at) {
  // The limit is the full 32 bits so that a side such as 5000 gets the message about multiples of
  // 16 below, not one about field width.
  uint32_t v = Integer(j, at, 0xFFFFFFFFu, "32 bits");
  // These bounds make the result fit one byte: 16 gives 0, 32 gives 1 and 4096 gives 255.
  if (v < 16 || v > 4096 || v % 16 != 0) at.Fail(Shown(j) + " is not a multiple of 16 from 16 to 4096 (one byte of 16-pixel units)");
  return static_cast<uint8_t>(v / 16 - 1);
}

// An empty string is valid and gives no bytes. Lower-case digits are accepted, though Hex writes
// upper-case ones.
std::vector<uint8_t> HexBytes(const Json& j, const Place& at) {
  if (!j.is_string()) at.Fail(Shown(j) + " is not a string of hexadecimal digits");
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() % 2 != 0) at.Fail("an odd number of hexadecimal digits");
  std::vector<uint8_t> bytes;
  bytes.reserve(s.size() / 2);
  auto digit = [&](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    at.Fail(std::string("'") + c + "' is not a hexadecimal digit");
  };
  // The even length checked above keeps s[i + 1] inside the string. "3F" becomes 3 * 16 + 15 = 63.
  for (size_t i = 0; i < s.size(); i += 2) bytes.push_back(static_cast<uint8_t>(digit(s[i]) * 16 + digit(s[i + 1])));
  return bytes;
}

template <typename Fn>
void ForEach(const Json& j, const Place& at, Fn fn) {
  if (!j.is_array()) at.Fail(Shown(j) + " is not an array");
  for (size_t i = 0; i < j.size(); ++i) fn(j[i], at.Index(i));
}

// Works in two passes, because an entry may name one that comes later in the list: the first reads
// the entries, the second checks the references between them.
std::vector<SubList> SubLists(const Json& j, const Place& at) {
  std::vector<SubList> lists;
  ForEach(j, at, [&](const Json& e, const Place& p) {
    // An entry holds its sub-list's bytes, or names the entry whose sub-list holds its own.
    const bool shares = e.is_object() && e.contains("sameAs");
    // "offset" counts only beside "sameAs"; next to "bytes" it is refused as an unknown key.
    const bool offset = shares && e.contains("offset");
    if (offset) ExpectKeys(e, p, {"head", "sameAs", "offset"});
    else if (shares) ExpectKeys(e, p, {"head", "sameAs"});
    else ExpectKeys(e, p, {"head", "bytes"});
    std::vector<uint8_t> head = HexBytes(e["head"], p.Key("head"));
    if (head.size() != 2) p.Key("head").Fail("must be two bytes (four hexadecimal digits)");
    if (head[0] == 0xFF && head[1] == 0xFF) p.Key("head").Fail("FFFF would end the list");
    const uint16_t h = static_cast<uint16_t>(head[0] | head[1] << 8);
    if (shares) {
      const uint32_t holder = Integer(e["sameAs"], p.Key("sameAs"), 0xFFFF, "16 bits");
      // This `at` is a position in the holder's bytes and hides the outer Place of the same name.
      const uint32_t at = offset ? Integer(e["offset"], p.Key("offset"), 0xFFFF, "16 bits") : 0;
      lists.push_back({h, {}, static_cast<int>(holder), static_cast<int>(at)});
    } else {
      lists.push_back({h, HexBytes(e["bytes"], p.Key("bytes")), -1, 0});
    }
  });
  // Each named entry holds bytes of its own, reaching past where the naming one starts.
  for (size_t i = 0; i < lists.size(); ++i) {
    const SubList& l = lists[i];
    if (l.sameAs < 0) continue;
    const Place p = at.Index(i).Key("sameAs");
    // The range test comes first, as it guards the indexing after it. An entry that itself shares
    // cannot be named, which rules out chains, loops and an entry naming itself.
    if (static_cast<size_t>(l.sameAs) >= lists.size() || lists[static_cast<size_t>(l.sameAs)].sameAs >= 0)
      p.Fail(std::to_string(l.sameAs) + " is not an entry that holds its own sub-list");
    // The offset must fall on an existing byte: with a holder of 4 bytes, 3 passes and 4 fails. A
    // holder without bytes therefore cannot be named at all.
    if (static_cast<size_t>(l.offset) >= lists[static_cast<size_t>(l.sameAs)].bytes.size())
      at.Index(i).Key("offset").Fail(std::to_string(l.offset) + " is not inside entry " + std::to_string(l.sameAs) +
                                     "'s sub-list");
  }
  return lists;
}

// The document's keys of a record kind, each once, in the table's order.
template <typename Record>
std::vector<const char*> JsonKeys() {
  // Both halves of an [x, y] pair are separate fields with the same jsonKey, so the key is added
  // at its first field and skipped at the second. Keys are compared as text, not as pointers.
  std::vector<const char*> keys;
  for (const RecordField<Record>& f : FieldsOf<Record>())
    if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return std::string_view(k) == f.jsonKey; }) ==
        keys.end())
      keys.push_back(f.jsonKey);
  return keys;
}

template <typename Record>
Json RecordJson(const Record& r) {
  Json j = Json::object();
  for (const RecordField<Record>& f : FieldsOf<Record>()) {
    const uint32_t stored = f.Get(r);
    // Side lengths leave as pixels; AreaSideUnits turns them back into the stored byte on reading.
    const uint32_t v = f.form == FieldForm::AreaSide ? static_cast<uint32_t>(AreaSide(static_cast<uint8_t>(stored))) : stored;
    if (f.jsonPair < 0) {
      j[f.jsonKey] = v;
    } else {
      // Whichever half of a pair comes first in the table creates the array, and the other fills
      // its own slot.
      if (!j.contains(f.jsonKey)) j[f.jsonKey] = Json::array({0, 0});
      j[f.jsonKey][static_cast<size_t>(f.jsonPair)] = v;
    }
  }
  return j;
}

// Key by key, as the document lists them, so that the first fault reported is the first one
// in the record's text.
template <typename Record>
Record RecordFromJson(const Json& e, const Place& p) {
  const std::vector<const char*> keys = JsonKeys<Record>();
  // Has to come before the loop: e is const, and operator[] on a const object needs the key to
  // exist.
  ExpectKeysIn(e, p, keys);
  Record r;
  for (const char* key : keys) {
    const Place at = p.Key(key);
    const Json& value = e[key];
    // Goes through the whole table for each key, so a pair's key sets two fields of r, one from
    // each element.
    for (const RecordField<Record>& f : FieldsOf<Record>()) {
      if (std::string_view(f.jsonKey) != key) continue;
      // The size is checked before either element is touched, and a wrong shape is reported at the
      // key, a wrong element at key[0] or key[1].
      if (f.jsonPair >= 0 && (!value.is_array() || value.size() != 2)) at.Fail(Shown(value) + " is not a pair [x, y]");
      const Json& v = f.jsonPair >= 0 ? value[static_cast<size_t>(f.jsonPair)] : value;
      const Place place = f.jsonPair >= 0 ? at.Index(static_cast<size_t>(f.jsonPair)) : at;
      if (f.form == FieldForm::AreaSide)
        f.Set(r, AreaSideUnits(v, place));
      else if (f.leading)
        f.Set(r, LeadingWord(v, place));
      else
        f.Set(r, f.width() == 2 ? Word(v, place) : Byte(v, place));
    }
  }
  return r;
}

RoomObjects Parse(const Json& d, uint32_t& roomNumber) {
  const Place top("");
  if (!d.is_object()) top.Fail("not a " + std::string(kObjectsFormat) + " document (not a JSON object)");
  // Format and version are checked before the key list, so a document of another kind or version
  // is told so, and not that some key is unknown.
  if (!d.contains("format") || d["format"] != kObjectsFormat)
    top.Key("format").Fail(std::string("must be \"") + kObjectsFormat + "\"" +
                           (d.contains("format") ? ", not " + Shown(d["format"]) : ""));
  if (!d.contains("version") || d["version"] != kObjectsVersion)
    top.Key("version").Fail((d.contains("version") ? Shown(d["version"]) + " is not supported" : std::string("missing")) +
                            "; this varnel reads version " + std::to_string(kObjectsVersion));
  ExpectKeys(d, top,
             {"format", "version", "roomNumber", "entrances", "exits", "events", "chests", "unknown1", "sprites",
              "unknown2", "spritePalettes"});
  // Set as soon as it is read: a fault found later in the lists leaves the caller's variable
  // changed, so it means something only together with a result.
  roomNumber = Integer(d["roomNumber"], top.Key("roomNumber"), kMaxRoomNumber, "a room number");

  RoomObjects o;
  // The record type is taken from the vector passed in, and it selects the field table that
  // RecordFromJson uses.
  auto list = [&](const char* key, auto& records) {
    using Record = typename std::decay_t<decltype(records)>::value_type;
    ForEach(d[key], top.Key(key), [&](const Json& e, const Place& p) { records.push_back(RecordFromJson<Record>(e, p)); });
  };
  list("entrances", o.entrances);
  list("exits", o.exits);
  list("events", o.events);
  list("chests", o.chests);
  o.unknown1 = HexBytes(d["unknown1"], top.Key("unknown1"));
  o.sprites = SubLists(d["sprites"], top.Key("sprites"));
  o.unknown2 = SubLists(d["unknown2"], top.Key("unknown2"));
  o.spritePalettes = HexBytes(d["spritePalettes"], top.Key("spritePalettes"));
  return o;
}

}  // namespace

Json EntranceJson(const EntranceRecord& e) { return RecordJson(e); }
Json ExitJson(const ExitRecord& e) { return RecordJson(e); }
Json EventJson(const EventRecord& e) { return RecordJson(e); }
Json ChestJson(const ChestRecord& c) { return RecordJson(c); }
void PutEditedLists(Json& j, const RoomObjects& o) {
  auto list = [](const auto& records, auto toJson) {
    // Starts as an array so that an empty list is written as []. A default Json would be null,
    // which ForEach refuses.
    Json a = Json::array();
    for (const auto& r : records) a.push_back(toJson(r));
    return a;
  };
  j["entrances"] = list(o.entrances, EntranceJson);
  j["exits"] = list(o.exits, ExitJson);
  j["events"] = list(o.events, EventJson);
  j["chests"] = list(o.chests, ChestJson);
}

Json ObjectsDocument(uint32_t roomNumber, const RoomObjects& o) {
  // The JSON type keeps keys in the order they are added, so the order of these lines is the order
  // in the file.
  Json d;
  d["format"] = kObjectsFormat;
  d["version"] = kObjectsVersion;
  d["roomNumber"] = roomNumber;
  PutEditedLists(d, o);
  d["unknown1"] = Hex(o.unknown1);
  d["sprites"] = SubListsJson(o.sprites);
  d["unknown2"] = SubListsJson(o.unknown2);
  d["spritePalettes"] = Hex(o.spritePalettes);
  return d;
}

std::string DumpObjectsDocument(const Json& document) {
  // One record per line, so that a change to a record is a change to one line of a diff.
  std::string out = "{\n";
  size_t i = 0;
  for (const auto& [key, value] : document.items()) {
    out += "  " + Json(key).dump() + ": ";
    // An empty array stays on its key's line as [], and strings and numbers go there too.
    if (value.is_array() && !value.empty()) {
      out += "[\n";
      for (size_t k = 0; k < value.size(); ++k) out += "    " + value[k].dump() + (k + 1 < value.size() ? ",\n" : "\n");
      out += "  ]";
    } else {
      out += value.dump();
    }
    // Counts the keys written so far, so that the last one gets no comma.
    out += ++i < document.size() ? ",\n" : "\n";
  }
  return out + "}\n";
}

// Writes `error` only on failure. Other exceptions, such as running out of memory, pass through to
// the caller.
std::optional<RoomObjects> ParseObjectsDocument(const Json& document, uint32_t& roomNumber, std::string& error) {
  try {
    return Parse(document, roomNumber);
  } catch (const Bad& bad) {
    error = bad.text;
    return std::nullopt;
  }
}

}  // namespace varnel::cli
