// What each text cell of the graphics screen shows, kept by the screen driver
// beside the frame so that text dumps and the terminal front end can show the
// screen as characters. The frame bits stay the truth of what is drawn.
#pragma once

#include <cstdint>

namespace kv {

inline constexpr int kCellRows = 25;
inline constexpr int kCellColumns = 80;

enum class CellKind : uint8_t {
  kEmpty,       // nothing drawn (blank)
  kAscii,       // code = the byte drawn with the 8x16 font
  kHanziLeft,   // code, code2 = the GbChar; its right half is the next cell
  kHanziRight,  // right half of the GbChar in the cell before
  kGlyph,       // some other 16x16 bitmap (left half; the right half is kHanziRight)
  kPicture,     // covered by a picture
  kBox,         // covered by a filled box
};

struct Cell {
  CellKind kind = CellKind::kEmpty;
  uint8_t code = 0;
  uint8_t code2 = 0;
  bool inverted = false;
};

struct CellGrid {
  Cell at[kCellRows][kCellColumns];
  void Clear() {
    for (auto& row : at)
      for (auto& cell : row) cell = Cell{};
  }
};

}  // namespace kv
