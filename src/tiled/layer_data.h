#pragma once
// The encodings Tiled writes a tile layer's cells in: CSV, base64, and base64 compressed with
// zlib, gzip or zstd. Cells are 32-bit little-endian global tile ids (gids).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnel::tiled {

// Decoded bytes of base64 text (blanks and line breaks skipped); false for any other character
// or a wrong length.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);
std::string EncodeBase64(const uint8_t* data, size_t n);

// Inflates a zlib or gzip stream (told apart by its header) or decodes a zstd frame, giving at
// most `limit` bytes; false when the data is broken or longer than `limit`.
bool Inflate(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out);
bool DecodeZstd(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out);

// "1,2,3" with blanks and line breaks anywhere between numbers; false for anything else.
bool ParseCsv(std::string_view text, std::vector<uint32_t>& gids);

// `data` (a base64 layer's text) decoded, decompressed as `compression` says ("", "zlib",
// "gzip", "zstd") into `cells` gids. On failure returns false with `error` saying what was wrong.
bool DecodeLayerData(std::string_view data, const std::string& compression, size_t cells, std::vector<uint32_t>& gids,
                     std::string& error);

}  // namespace varnel::tiled
