// A bitmap font as read from a source file: glyphs keyed by their code in
// the file's own encoding, each with its place relative to the baseline.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "cell.h"

namespace kvfont {

// A source file that is damaged or not what it claims to be.
struct FontError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Glyph {
  int left = 0;    // dots from the origin to the first column of bits
  int ascent = 0;  // rows of bits above the baseline
  int advance = 0;
  Cell bits;
};

struct BitmapFont {
  std::string name;
  int ascent = 0;  // of the font as a whole, above the baseline
  int descent = 0;
  std::unordered_map<uint32_t, Glyph> glyphs;

  const Glyph* Find(uint32_t code) const {
    auto it = glyphs.find(code);
    return it == glyphs.end() ? nullptr : &it->second;
  }
  // Draws a glyph with its origin at column x and its baseline at row
  // baseline of cell; false when the font has no such glyph.
  bool Draw(uint32_t code, Cell& cell, int x, int baseline) const;
  // The glyph in a cell whose top row is the font's ascent line.
  bool DrawCell(uint32_t code, Cell& cell) const { return Draw(code, cell, 0, ascent); }
};

}  // namespace kvfont
