/*
 * Draws the expected print of a page straight from the built font files, which are read once, on
 * first use, and shared by later calls. DrawRuns walks the bytes of a run, pairs up those of a
 * hanzi, finds the glyph through FontIndex and sets its dots in the caller's bitmap. Dots already
 * there stay, so runs may be drawn one upon another.
 */
#include "print_model.h"

#include <fstream>
#include <sstream>

namespace kvtest {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A byte past the end reads as 0, so a short or missing file draws as blank paper.
uint8_t At(const std::string& file, size_t offset) {
  return offset < file.size() ? static_cast<uint8_t>(file[offset]) : 0;
}

}  // namespace

const FontFiles& FontFiles::Built() {
  static const FontFiles f = [] {
    const std::string dir = KV_DATA_DIR;
    FontFiles r;
    r.ascii24 = Slurp(dir + "/ascii.24");
    r.cclib24 = Slurp(dir + "/CCLIB.24");
    r.cclibf24 = Slurp(dir + "/CCLIBF.24");
    r.ascii16 = Slurp(dir + "/ascii.16");
    r.cclib16 = Slurp(dir + "/CCLIB.16");
    return r;
  }();
  return f;
}

int FontIndex(uint8_t b1, uint8_t b2) {
  int row = b1 - 0xA1;
  // 0xAF follows straight on 0xA9: 14 less the 5 rows left out gives row 9, and B0 A1 becomes
  // glyph 10 * 94 = 940.
  if (b1 >= 0xAF) row -= 5;
  return row * 94 + (b2 - 0xA1);
}

void DrawRuns(Bitmap& b, const std::vector<GlyphRun>& runs, Dots dots) {
  const FontFiles& f = FontFiles::Built();
  for (const GlyphRun& run : runs) {
    int x = run.x;
    for (size_t i = 0; i < run.text.size(); ++i) {
      const uint8_t c = static_cast<uint8_t>(run.text[i]);
      const bool hanzi = c > 0xA0 && i + 1 < run.text.size() && static_cast<uint8_t>(run.text[i + 1]) > 0xA0;
      const uint8_t c2 = hanzi ? static_cast<uint8_t>(run.text[++i]) : 0;
      // dark(col, row) for this glyph.
      auto column_dots = [&](int col, int row) -> bool {
        if (dots == Dots::k24) {
          const std::string& file = hanzi ? (run.traditional ? f.cclibf24 : f.cclib24) : f.ascii24;
          const size_t base = hanzi ? 72u * static_cast<size_t>(FontIndex(c, c2)) : 36u * c;
          // Glyphs lie column by column, three bytes each with the top dot in the high bit: row 13
          // is bit 0x04 of the second byte.
          return At(file, base + 3u * col + row / 8) & (0x80 >> (row % 8));
        }
        if (hanzi) return At(f.cclib16, 32u * static_cast<size_t>(FontIndex(c, c2)) + 2u * row + col / 8) & (0x80 >> (col % 8));
        return At(f.ascii16, 64u + 16u * c + row) & (0x80 >> col);
      };
      const int width = dots == Dots::k24 ? (hanzi ? 24 : 12) : (hanzi ? 16 : 8);
      const int rows = dots == Dots::k24 ? 24 : 16;
      // font_size only widens: a column is set that many times side by side and the height stays.
      for (int col = 0; col < width; ++col)
        for (int repeat = 0; repeat < run.font_size; ++repeat, ++x)
          for (int row = 0; row < rows; ++row) {
            if (!column_dots(col, row)) continue;
            if (dots == Dots::k24) {
              b.Set(x, run.y + row);
            } else {
              // With double strike each band goes again one unit lower, and
              // the second band starts a unit further down.
              const int band1 = run.double_strike ? 24 : 23;
              const int y = run.y + (row < 8 ? 3 * row : band1 + 3 * (row - 8));
              b.Set(x, y);
              if (run.double_strike) b.Set(x, y + 1);
            }
          }
    }
  }
}

}  // namespace kvtest
