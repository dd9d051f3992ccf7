// What a page should look like, drawn by the tests from the font files as
// built (not through the editor): glyphs at the places the layout rules give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "printer_oracle.h"

namespace kvtest {

// The font files of the build, read whole.
struct FontFiles {
  std::string ascii24, cclib24, cclibf24, ascii16, cclib16;
  static const FontFiles& Built();  // from KV_DATA_DIR
};

// Glyph index in the hanzi files, which leave out rows 0xAA..0xAE.
int FontIndex(uint8_t b1, uint8_t b2);

enum class Dots {
  k24,       // 24-dot columns, one row a vertical unit (24-pin and page printers)
  kNinePin,  // 16-dot screen glyphs: rows 0-7 three units apart from y, rows 8-15 from y + 23 (24 with double strike)
};

struct GlyphRun {
  int x = 0, y = 0;       // dots and vertical units of the glyph's top left
  std::string text;       // ASCII bytes and GbChars
  int font_size = 1;
  bool traditional = false;
  bool double_strike = false;  // 9-pin: each band again one unit lower
};

// Draws runs into b; 24-dot glyphs are 12 or 24 dots wide, 16-dot ones 8 or 16.
void DrawRuns(Bitmap& b, const std::vector<GlyphRun>& runs, Dots dots);

}  // namespace kvtest
