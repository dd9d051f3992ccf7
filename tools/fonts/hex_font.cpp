/*
 * Turns .hex text into a BitmapFont, one glyph per line that is not empty. ReadHexFile loads the
 * whole file and passes its path to ParseHex as the name, which opens each parse error together
 * with the line number. The first malformed line ends the parse with an exception, so no partly
 * read font is returned.
 */
#include "hex_font.h"

#include <fstream>
#include <sstream>

namespace kvfont {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

BitmapFont ParseHex(const std::string& text, const std::string& name) {
  BitmapFont font;
  font.name = name;
  font.ascent = kHexAscent;
  font.descent = kHexRows - kHexAscent;
  std::istringstream in(text);
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    // The file is read in binary mode, so a CR before the line feed is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    auto fail = [&](const char* why) {
      return FontError(name + ":" + std::to_string(line_no) + ": " + why);
    };
    const size_t colon = line.find(':');
    // Eight hex digits fill 32 bits exactly, so the shifts below lose nothing.
    if (colon == std::string::npos || colon == 0 || colon > 8) throw fail("expected CODE:BITS");
    uint32_t code = 0;
    for (size_t i = 0; i < colon; ++i) {
      int d = HexDigit(line[i]);
      if (d < 0) throw fail("bad code");
      code = code << 4 | static_cast<uint32_t>(d);
    }
    const std::string bits = line.substr(colon + 1);
    if (bits.size() != 2 * kHexRows && bits.size() != 4 * kHexRows) throw fail("a glyph must have 32 or 64 digits");
    // 32 digits are 2 per row and give 8 dots; 64 are 4 per row and give 16.
    const int width = static_cast<int>(bits.size()) / kHexRows * 4;
    Glyph g;
    g.ascent = kHexAscent;
    g.advance = width;
    g.bits = Cell(width, kHexRows);
    const int digits_per_row = width / 4;
    for (int y = 0; y < kHexRows; ++y) {
      for (int k = 0; k < digits_per_row; ++k) {
        int d = HexDigit(bits[static_cast<size_t>(y * digits_per_row + k)]);
        if (d < 0) throw fail("bad glyph digits");
        // The top bit of a digit is its leftmost dot: an A as second digit of a row sets dots 4
        // and 6.
        for (int b = 0; b < 4; ++b)
          if (d & (8 >> b)) g.bits.Set(4 * k + b, y);
      }
    }
    // When a code is repeated, the last line wins.
    font.glyphs.insert_or_assign(code, std::move(g));
  }
  return font;
}

BitmapFont ReadHexFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FontError("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return ParseHex(text.str(), path);
}

}  // namespace kvfont
