// Reader for .hex bitmap fonts: one "CODE:BITS" line per glyph, 16 rows of
// 8 or 16 dots.
#pragma once

#include <string>

#include "bitmap_font.h"

namespace kvfont {

constexpr int kHexRows = 16;
constexpr int kHexAscent = 14;  // baseline of the 16-row grid

// Glyph codes are Unicode code points. Throws FontError.
BitmapFont ReadHexFile(const std::string& path);
BitmapFont ParseHex(const std::string& text, const std::string& name);

}  // namespace kvfont
