// A glyph as a grid of dots, top-left origin, independent of how any font
// file packs it.
#pragma once

#include <cstdint>
#include <vector>

namespace kvfont {

struct Cell {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dots;  // width * height entries, 1 = ink

  Cell() = default;
  Cell(int w, int h) : width(w), height(h), dots(static_cast<size_t>(w) * h, 0) {}

  bool Get(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && dots[static_cast<size_t>(y) * width + x];
  }
  // Dots outside the cell are dropped, so sources may overhang it.
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height) dots[static_cast<size_t>(y) * width + x] = 1;
  }
  bool Blank() const {
    for (uint8_t d : dots)
      if (d) return false;
    return true;
  }
  bool operator==(const Cell&) const = default;
};

// Nearest-neighbour scaling, for glyphs that only exist at another size.
inline Cell Scaled(const Cell& src, int width, int height) {
  Cell out(width, height);
  if (src.width == 0 || src.height == 0) return out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (src.Get(x * src.width / width, y * src.height / height)) out.Set(x, y);
  return out;
}

// Widens strokes by one dot to the right, except where that would close
// the gap to the next stroke: gives thin-stroked 16-dot glyphs the weight
// of the GB2312 font they are mixed with.
inline Cell Emboldened(const Cell& src) {
  Cell out = src;
  for (int y = 0; y < src.height; ++y)
    for (int x = 1; x < src.width; ++x)
      if (src.Get(x - 1, y) && !src.Get(x + 1, y)) out.Set(x, y);
  return out;
}

}  // namespace kvfont
