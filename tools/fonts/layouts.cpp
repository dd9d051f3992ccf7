/*
 * Maps GbChars to glyph indexes and cells to packed bytes, and back. The functions come in pairs
 * that must agree on the row gap and on byte and bit order, so a change to one needs the same
 * change in its partner.
 */
#include "layouts.h"

namespace kvfont {

std::optional<int> HanziIndex(int b1, int b2) {
  if (b1 < kFirstRow || b1 > kLastRow || b2 < 0xA1 || b2 > 0xFE) return std::nullopt;
  if (b1 >= kFirstGapRow && b1 <= kLastGapRow) return std::nullopt;
  // Rows past the gap move down by five: 0xAF counts as 0xAA, so 0xAFA1 has index 9 * 94 = 846.
  if (b1 > kLastGapRow) b1 -= kLastGapRow - kFirstGapRow + 1;
  return (b1 - kFirstRow) * kHanziPerRow + (b2 - 0xA1);
}

// The index is not checked; it must lie in 0 to kHanziGlyphs - 1.
int GbCodeAt(int index) {
  int row = kFirstRow + index / kHanziPerRow;
  if (row >= kFirstGapRow) row += kLastGapRow - kFirstGapRow + 1;
  return row << 8 | (0xA1 + index % kHanziPerRow);
}

std::vector<uint8_t> PackRows(const Cell& cell) {
  // Rounded up: 12 dots take two bytes, and the spare low bits stay zero.
  const int bytes_per_row = (cell.width + 7) / 8;
  std::vector<uint8_t> out(static_cast<size_t>(bytes_per_row) * cell.height, 0);
  for (int y = 0; y < cell.height; ++y)
    for (int x = 0; x < cell.width; ++x)
      if (cell.Get(x, y)) out[static_cast<size_t>(y) * bytes_per_row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return out;
}

Cell UnpackRows(const uint8_t* bytes, int width, int height) {
  const int bytes_per_row = (width + 7) / 8;
  Cell cell(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bytes[y * bytes_per_row + x / 8] & (0x80 >> (x % 8))) cell.Set(x, y);
  return cell;
}

std::vector<uint8_t> PackColumns24(const Cell& cell) {
  std::vector<uint8_t> out(static_cast<size_t>(cell.width) * kBytesPer24Column, 0);
  // Column 2, row 9 goes to byte 2 * 3 + 1 = 7, mask 0x40.
  for (int x = 0; x < cell.width; ++x)
    for (int y = 0; y < k24Rows; ++y)
      if (cell.Get(x, y)) out[static_cast<size_t>(x) * kBytesPer24Column + y / 8] |= static_cast<uint8_t>(0x80 >> (y % 8));
  return out;
}

Cell UnpackColumns24(const uint8_t* bytes, int width) {
  Cell cell(width, k24Rows);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < k24Rows; ++y)
      if (bytes[x * kBytesPer24Column + y / 8] & (0x80 >> (y % 8))) cell.Set(x, y);
  return cell;
}

}  // namespace kvfont
