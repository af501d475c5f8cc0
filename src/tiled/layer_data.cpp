/*
 * Turns the text of a tile layer into 32-bit cell values. DecodeLayerData passes the text through
 * DecodeBase64, then through Inflate or DecodeZstd when a compression is named, and joins each
 * four bytes into one gid; ParseCsv goes from text to gids directly. Both decompressors take a
 * byte limit, so the cell count the caller expects, not the compressed data, decides how large the
 * buffer gets. The functions share no state, and an output counts only after a true result.
 */
#include "tiled/layer_data.h"

#include <zlib.h>
#include <zstd.h>

namespace varnel::tiled {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool Blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0, pad = 0;
  for (char c : text) {
    if (Blank(c)) continue;
    if (c == '=') {
      ++pad;
      continue;
    }
    const int v = Sextet(c);
    // Padding ends the text: after the first '=' only blanks and more '=' may follow.
    if (v < 0 || pad > 0) return false;
    // The low `bits` bits of acc are still to be written; older ones drop off the top of the
    // unsigned value. "TW" is 19 then 22, so acc is 1238 with 12 bits, and 1238 >> 4 gives 77,
    // 'M'.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  // Leftover bits are padding; a lone sextet cannot end a valid text.
  return bits < 6 && pad <= 2;
}

std::string EncodeBase64(const uint8_t* data, size_t n) {
  std::string s;
  s.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    // Bytes absent from the last group count as zero and their characters become '='. The single
    // byte 0x4D gives 0x4D0000, sextets 19 and 16, so "TQ==".
    uint32_t v = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < n) v |= data[i + 2];
    s += kAlphabet[v >> 18];
    s += kAlphabet[(v >> 12) & 63];
    s += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
    s += i + 2 < n ? kAlphabet[v & 63] : '=';
  }
  return s;
}

bool Inflate(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) return false;  // 32: zlib or gzip header, detected
  // The one spare byte shows when the data is too long: output of exactly `limit` bytes leaves it
  // free, while longer output fills it and fails the check below.
  out.assign(limit + 1, 0);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // All input and all output space are given in one call, so a cut-off stream or a full buffer
  // ends with something other than Z_STREAM_END.
  const int r = inflate(&z, Z_FINISH);
  const size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  if (r != Z_STREAM_END || produced > limit) return false;
  out.resize(produced);
  return true;
}

bool DecodeZstd(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out) {
  ZSTD_DStream* z = ZSTD_createDStream();
  if (!z) return false;
  out.assign(limit + 1, 0);
  ZSTD_inBuffer src{in.data(), in.size(), 0};
  ZSTD_outBuffer dst{out.data(), out.size(), 0};
  // Starts non-zero so that empty input, which never enters the loop, is refused as an unfinished
  // frame.
  size_t r = 1;
  // Until the frame ends (r == 0), the input is used up, or more than `limit` came out.
  while (r != 0 && src.pos < src.size && dst.pos < dst.size) {
    r = ZSTD_decompressStream(z, &dst, &src);
    if (ZSTD_isError(r)) break;
  }
  ZSTD_freeDStream(z);
  if (ZSTD_isError(r) || r != 0 || dst.pos > limit) return false;
  out.resize(dst.pos);
  return true;
}

bool ParseCsv(std::string_view text, std::vector<uint32_t>& gids) {
  gids.clear();
  size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && Blank(text[i])) ++i;
  };
  skip();
  while (i < text.size()) {
    uint64_t v = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      v = v * 10 + static_cast<uint64_t>(text[i] - '0');
      // Checking after each digit keeps v far from 64-bit overflow, however many digits follow.
      // 4294967295 passes, 4294967296 does not.
      if (v > 0xFFFFFFFFu) return false;
      ++i;
      ++digits;
    }
    if (digits == 0) return false;
    gids.push_back(static_cast<uint32_t>(v));
    skip();
    // Empty text and a comma at the very end both succeed, but "1,,2" fails because a number needs
    // at least one digit.
    if (i == text.size()) break;
    if (text[i] != ',') return false;
    ++i;
    skip();
  }
  return true;
}

bool DecodeLayerData(std::string_view data, const std::string& compression, size_t cells, std::vector<uint32_t>& gids,
                     std::string& error) {
  std::vector<uint8_t> raw;
  if (!DecodeBase64(data, raw)) {
    error = "its data is not base64";
    return false;
  }
  const size_t want = cells * 4;
  std::vector<uint8_t> bytes;
  if (compression.empty()) {
    bytes = std::move(raw);
  } else if (compression == "zlib" || compression == "gzip") {
    if (!Inflate(raw, want, bytes)) {
      error = "its " + compression + " data is broken or too long";
      return false;
    }
  } else if (compression == "zstd") {
    if (!DecodeZstd(raw, want, bytes)) {
      error = "its zstd data is broken or too long";
      return false;
    }
  } else {
    error = "compression \"" + compression + "\" is not one Tiled writes (zlib, gzip, zstd)";
    return false;
  }
  // The decompressors only refuse too much output; too little, and any wrong size of uncompressed
  // data, is caught here.
  if (bytes.size() != want) {
    error = "its data holds " + std::to_string(bytes.size() / 4) + " cells, not " + std::to_string(cells);
    return false;
  }
  // Written only after every check, so a failure leaves the caller's gids alone. Shifts make the
  // result independent of the host's byte order: 01 02 00 00 is 513.
  gids.resize(cells);
  for (size_t i = 0; i < cells; ++i)
    gids[i] = static_cast<uint32_t>(bytes[4 * i]) | static_cast<uint32_t>(bytes[4 * i + 1]) << 8 |
              static_cast<uint32_t>(bytes[4 * i + 2]) << 16 | static_cast<uint32_t>(bytes[4 * i + 3]) << 24;
  return true;
}

}  // namespace varnel::tiled
