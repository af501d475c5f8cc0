#include "cli/json_input.h"

#include <set>

#include "room/text_format.h"

namespace varnel::cli {

namespace {

using Json = nlohmann::ordered_json;

// Thrown from the parser's callback to stop it at the first refused place.
struct Refused {
  std::string why;
};

// The key shown in a message: one line, not too long.
std::string ShownKey(const std::string& key) {
  std::string s;
  for (unsigned char c : key) s += c < 0x20 || c == 0x7F ? Format("\\x%02X", c) : std::string(1, static_cast<char>(c));
  return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

}  // namespace

std::string JsonParseErrorText(const Json::parse_error& error) {
  // what() is "[json.exception.parse_error.101] parse error at line 3, column 5: reason".
  std::string text = error.what();
  const std::string at = "parse error at ";
  const size_t place = text.find(at);
  if (place != std::string::npos) return text.substr(place + at.size());
  const size_t close = text.find("] ");
  return close != std::string::npos ? text.substr(close + 2) : text;
}

std::optional<Json> ParseJsonInput(const std::vector<uint8_t>& bytes, std::string& error) {
  // The keys seen so far in each open object, by depth (the parser itself keeps no stack of
  // values on the C++ stack, so a deep document costs only this).
  std::vector<std::set<std::string>> keys;
  auto check = [&](int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // `depth` counts the containers around this one.
        if (depth >= kMaxJsonDepth) throw Refused{Format("nesting deeper than %d levels", kMaxJsonDepth)};
        if (event == Json::parse_event_t::object_start) {
          if (keys.size() <= static_cast<size_t>(depth) + 1) keys.resize(static_cast<size_t>(depth) + 2);
          keys[static_cast<size_t>(depth) + 1].clear();
        }
        break;
      case Json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (static_cast<size_t>(depth) < keys.size() && !keys[static_cast<size_t>(depth)].insert(key).second)
          throw Refused{"key \"" + ShownKey(key) + "\" appears twice in one object"};
        break;
      }
      default: break;
    }
    return true;
  };
  try {
    return Json::parse(bytes.begin(), bytes.end(), check);
  } catch (const Refused& r) {
    error = r.why;
  } catch (const Json::parse_error& e) {
    error = "not JSON: " + JsonParseErrorText(e);
  } catch (const Json::out_of_range&) {
    error = "not JSON: a number is too large";  // the parser's only range error: 1E400
  } catch (const Json::exception&) {
    error = "not JSON";
  }
  return std::nullopt;
}

}  // namespace varnel::cli
