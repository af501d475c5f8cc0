#pragma once
// JSON documents read from outside (a file or standard input), bounded: nesting deeper than
// kMaxJsonDepth and a key given twice in one object are refused while parsing, before any
// value is built from them. The caller caps the size.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace varnel::cli {

inline constexpr int kMaxJsonDepth = 64;  // arrays and objects inside one another

// The document, or nullopt with `error` saying why: "not JSON: line 3, column 5: ...", "nesting
// deeper than 64 levels", "key \"K\" appears twice in one object".
std::optional<nlohmann::ordered_json> ParseJsonInput(const std::vector<uint8_t>& bytes, std::string& error);

// A JSON file that does not parse, as "line 3, column 5: syntax error while parsing object -
// unexpected '}'; expected string literal": the parser's own place and reason.
std::string JsonParseErrorText(const nlohmann::ordered_json::parse_error& error);

}  // namespace varnel::cli
