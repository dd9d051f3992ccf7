/*
 * Copies a glyph's ink into a caller's cell, aligned on the baseline; dots already set stay, and
 * overhang is clipped.
 */
#include "bitmap_font.h"

namespace kvfont {

bool BitmapFont::Draw(uint32_t code, Cell& cell, int x, int baseline) const {
  const Glyph* g = Find(code);
  if (!g) return false;
  const int x0 = x + g->left;
  const int y0 = baseline - g->ascent;
  for (int y = 0; y < g->bits.height; ++y)
    for (int c = 0; c < g->bits.width; ++c)
      if (g->bits.Get(c, y)) cell.Set(x0 + c, y0 + y);
  return true;
}

}  // namespace kvfont
