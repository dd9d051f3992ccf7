// What the terminal shows, and the bytes that bring it to a new screen of
// cells: only the cells that changed, each reached by the shortest cursor
// movement, the rest of a row erased when it turned blank. A terminal blanks
// both halves of a wide character when either is overwritten, so a cell
// whose wide neighbour in the terminal is not the one on the screen is
// drawn again as well. Whatever width the terminal gives the symbols of
// ambiguous width, each cell lands in its own column.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cells.h"

namespace kv {

class TermPainter {
 public:
  // The terminal's contents are unknown (just entered, resized, or written
  // by someone else): the next Paint clears it and draws every cell.
  void Invalidate() { valid_ = false; }
  // How the terminal draws the characters of ambiguous width.
  void SetAmbiguousWide(bool wide);

  // Appends to out what turns the terminal into rows 0..rows-1 of cells,
  // the cursor shown at (cursor_row, cursor_col), or hidden when cursor_row
  // is outside the rows. Pictures are drawn as braille dots of the pixels in
  // video_memory.
  void Paint(const CellGrid& cells, const uint8_t* video_memory, int rows, int cursor_row, int cursor_col,
             std::string& out);

 private:
  struct Unit;
  struct RowInPaint;
  void PaintRow(const CellGrid& cells, const uint8_t* video_memory, int row, std::string& out);
  void AppendUnit(const Cell* line, const uint8_t* video_memory, int row, const Unit& u, std::string& out) const;
  void MoveTo(int row, int col, const RowInPaint* painting, std::string& out);
  void RewriteBetween(int from, int col, const RowInPaint& p, size_t limit, std::string* best) const;
  void SetInverse(bool on, std::string& out);

  CellGrid shown_;
  bool valid_ = false;
  bool ambiguous_wide_ = false;
  // Where the terminal's cursor is: col 80 is past the last column (the
  // next character wraps), -1 unknown.
  int row_ = -1, col_ = -1;
  bool inverse_ = false;
  bool cursor_visible_ = true;
};

}  // namespace kv
