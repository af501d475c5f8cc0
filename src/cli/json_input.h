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

// The document, or nullopt with `error` saying why: "not JSON (byte N)", "nesting deeper than
// 64 levels", "key \"K\" appears twice in one object".
std::optional<nlohmann::ordered_json> ParseJsonInput(const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace varnel::cli
