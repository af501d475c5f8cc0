/*
 * Converts a set of 128 colours to and from the text of two palette formats, and merges a set that
 * was read into an existing one. Reading strips a byte order mark, splits the text into lines,
 * picks the parser by the first line and hands the result over only if the whole file parses. The
 * lines are views into the caller's text, so that text has to outlive the parse. Both parsers
 * share the number and colour readers, which consume their input from the front of a line and
 * leave the rest for the caller to judge.
 */
#include "sheets/palette_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

#include "room/text_format.h"
#include "room/tile_formats.h"

namespace varnel {

namespace {

constexpr size_t kEntries = 128;

std::string Lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7F can have.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool EndsWith(const std::string& s, const char* suffix) {
  const std::string_view end(suffix);
  // The length test comes first: with a name shorter than the suffix the subtraction would wrap
  // around and compare would throw.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The text as lines, without their line ends (LF, CRLF or CR).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(begin, i - begin));
    // CRLF counts as one line end; taken as two it would add an empty line and shift the line
    // numbers in the error messages.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    begin = i + 1;
  }
  // Text that ends with a line end gets no extra empty line: "a\r\nb\r\n" gives two lines.
  if (begin < text.size()) lines.push_back(text.substr(begin));
  return lines;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Reads one whitespace-separated decimal number from the front of s.
bool TakeNumber(std::string_view& s, long& value) {
  s = Trim(s);
  const char* begin = s.data();
  const char* end = s.data() + s.size();
  auto [next, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || next == begin) return false;
  // The number must end at whitespace or at the end of the line, so "12abc" and "1.5" are refused
  // rather than read as 12 and 1.
  if (next != end && !std::isspace(static_cast<unsigned char>(*next))) return false;
  s.remove_prefix(static_cast<size_t>(next - begin));
  return true;
}

// "R G B" at the front of the line, each 0 to 255; the rest (a name) is left in `line`.
bool TakeColour(std::string_view& line, uint32_t& rgb, std::string& why) {
  long c[3];
  for (long& v : c) {
    if (!TakeNumber(line, v)) {
      why = "is not \"R G B\"";
      return false;
    }
    if (v < 0 || v > 255) {
      why = Format("has the value %ld; channels go from 0 to 255", v);
      return false;
    }
  }
  // Packed as 0x00RRGGBB: "255 128 0" gives 0xFF8000.
  rgb = static_cast<uint32_t>(c[0]) << 16 | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]);
  return true;
}

// Returns false in every case, so a parser can end with "count == kEntries || CountError(...)".
bool CountError(size_t count, std::string& error) {
  error = Format("the palette has %zu colours; a room palette has %zu (8 rows of 16)", count, kEntries);
  return false;
}

bool ReadGimp(const std::vector<std::string_view>& lines, PaletteColourSet& colours, std::string& error) {
  size_t count = 0;
  for (size_t n = 1; n < lines.size(); ++n) {
    std::string_view line = Trim(lines[n]);
    if (line.empty() || line.front() == '#') continue;
    // Header fields are accepted only before the first colour; after it such a line is parsed as a
    // colour and fails.
    if (count == 0 && (line.starts_with("Name:") || line.starts_with("Columns:"))) continue;
    uint32_t rgb = 0;
    std::string why;
    if (!TakeColour(line, rgb, why)) {
      error = Format("line %zu %s", n + 1, why.c_str());
      return false;
    }
    // Colours past the table are counted but not stored, so a file with 130 of them is reported as
    // having 130.
    if (count < kEntries) colours[count] = rgb;
    ++count;
  }
  return count == kEntries || CountError(count, error);
}

bool ReadJasc(const std::vector<std::string_view>& lines, PaletteColourSet& colours, std::string& error) {
  if (lines.size() < 3 || Trim(lines[1]) != "0100") {
    error = "line 2 is not \"0100\", the JASC-PAL version";
    return false;
  }
  std::string_view countText = lines[2];
  long stated = 0;
  if (!TakeNumber(countText, stated) || !Trim(countText).empty()) {
    error = "line 3 is not the number of colours";
    return false;
  }
  // A negative count is reported as 0, since the cast to size_t would turn it into a huge number.
  if (stated != static_cast<long>(kEntries)) return CountError(stated < 0 ? 0 : static_cast<size_t>(stated), error);
  size_t count = 0;
  for (size_t n = 3; n < lines.size(); ++n) {
    std::string_view line = Trim(lines[n]);
    if (line.empty()) continue;
    // Checked before the line is parsed, which also keeps the store at the end of the loop inside
    // the table.
    if (count == kEntries) {
      error = Format("line %zu: more colours than the 128 the file states", n + 1);
      return false;
    }
    uint32_t rgb = 0;
    std::string why;
    if (!TakeColour(line, rgb, why) || !Trim(line).empty()) {
      // An empty reason means three good channels were followed by more text. That is an error
      // here, while the GIMP parser lets it pass as the colour's name.
      error = Format("line %zu %s", n + 1, why.empty() ? "is not \"R G B\"" : why.c_str());
      return false;
    }
    colours[count++] = rgb;
  }
  return count == kEntries || CountError(count, error);
}

}  // namespace

std::optional<PaletteFileKind> PaletteKindForName(const std::string& fileName) {
  const std::string name = Lower(fileName);
  if (EndsWith(name, ".gpl")) return PaletteFileKind::Gimp;
  if (EndsWith(name, ".pal")) return PaletteFileKind::Jasc;
  return std::nullopt;
}

std::string WritePaletteFile(PaletteFileKind kind, const PaletteColourSet& colours, const std::string& name) {
  std::string out;
  if (kind == PaletteFileKind::Gimp) {
    // The name is one line of text: line ends in it would start entries of their own.
    std::string shown = name;
    std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    out = "GIMP Palette\nName: " + shown + "\nColumns: 16\n#\n";
    for (size_t i = 0; i < kEntries; ++i) {
      const uint32_t c = colours[i];
      // The label after the tab repeats the entry's place: entry 37 is row 2 colour 5. ReadGimp
      // ignores it.
      out += Format("%3u %3u %3u\trow %zu colour %zu\n", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, i / 16, i % 16);
    }
    return out;
  }
  // JASC-PAL as Paint Shop Pro writes it: CRLF line ends.
  out = "JASC-PAL\r\n0100\r\n128\r\n";
  for (uint32_t c : colours) out += Format("%u %u %u\r\n", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  return out;
}

bool ReadPaletteFile(const std::string& text, PaletteColourSet& colours, std::string& error) {
  error.clear();
  std::string_view body(text);
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);  // a UTF-8 byte order mark
  const std::vector<std::string_view> lines = Lines(body);
  const std::string_view first = lines.empty() ? std::string_view() : Trim(lines[0]);
  // The parsers fill this copy as they go, so a file that fails halfway leaves the caller's
  // colours untouched.
  PaletteColourSet read{};
  bool ok = false;
  if (first == "GIMP Palette") {
    ok = ReadGimp(lines, read, error);
  } else if (first == "JASC-PAL") {
    ok = ReadJasc(lines, read, error);
  } else {
    error = "not a palette file: the first line is neither \"GIMP Palette\" nor \"JASC-PAL\"";
  }
  if (ok) colours = read;
  return ok;
}

PaletteColourSet WithFileRows(const PaletteColourSet& target, const PaletteColourSet& file) {
  PaletteColourSet result = target;
  // Starting at 16 keeps the target's row 0. Channels round to the nearest multiple of 8, with
  // 0xF8 as the top: 0x3B becomes 0x38, 0x3C becomes 0x40 and 0xFF becomes 0xF8.
  for (size_t i = 16; i < kEntries; ++i) result[i] = SnapToSnesColour(file[i]);  // each channel alone
  return result;
}

}  // namespace varnel
