/*
 * Paints the edit window from the row starts in ed.window and writes the size and position fields
 * on the BottomLine. RefreshWindow lays the rows out and passes on to RedrawWindow, which draws
 * them one by one through DrawRow. RedrawWindow takes the row starts and the cursor cell as they
 * stand, so the layout has to be current before it is called.
 */
#include "core/window.h"

#include <algorithm>
#include <cstdio>

#include "core/editor.h"
#include "core/key_loop.h"
#include "core_texts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "text/text_buffer.h"

namespace kv {
namespace {

constexpr uint8_t kLf = 0x0A;

int Bottom(const Editor& ed) { return std::clamp(ed.screen.BottomRow, 1, kMaxWindowRows); }

// Draws window row r in normal mode (glyphs over the old cells, text colour)
// or clearing mode (each cell cleared, colour chosen per character).
void DrawRow(Editor& ed, int r, bool clearing) {
  const TextBuffer& t = ed.text;
  const OptionsArea& s = ed.Settings();
  const uint8_t* text = t.Text;
  const uint8_t eol = s.ShowSpecialSymbols ? s.EolMarkChar : ' ';
  int p = ed.window.RowStart[r];
  const int stop = std::min(ed.window.RowStart[r + 1], t.TextEnd);
  int col = 0;
  bool in_block_colour = false;
  if (!clearing && p < stop) col = DrawTextRow(ed.screen, text + p, stop - p, r, 0, eol);
  while (clearing && p < stop) {
    const uint8_t b = text[p];
    const bool pair = b > 0xA0 && text[p + 1] > 0xA0;
    if (clearing) {
      const bool in_block = t.BlockMarked() && p >= t.BlockBegin && p < t.BlockEnd;
      // The colour changes at the block's edges only: with a block over bytes 4 to 7 it is set at
      // p = 4 and put back at p = 8.
      if (in_block != in_block_colour) {
        SetColour(ed.screen, in_block ? s.BlockColor : s.TextColor, in_block && s.ReverseBlock, r);
        in_block_colour = in_block;
      }
      ClearCells(ed.screen, r, col, pair ? col + 1 : col);
    }
    if (pair) {
      DrawHanzi(ed.screen, b, text[p + 1], r, col);
      col += 2;
      p += 2;
    } else {
      DrawAscii(ed.screen, b == kLf ? eol : b, r, col);
      ++col;
      ++p;
    }
  }
  // A block that reaches the row's end leaves the inversion on, and the next DrawRow starts out
  // assuming the plain text colour.
  if (in_block_colour) SetColour(ed.screen, s.TextColor, false, r);
  if (col < kWindowColumns) ClearCells(ed.screen, r, col, kWindowColumns - 1);
}

}  // namespace

int RowStartBefore(Editor& ed, int p, int n) {
  const int start = RowStartAbove(ed.text, p, n);
  if (start == 0) ed.loop.CommandOk = false;
  return start;
}

void RedrawWindow(Editor& ed, int from) {
  if (ed.loop.ScreenOffFlag) return;
  WindowState& w = ed.window;
  const TextBuffer& t = ed.text;
  const OptionsArea& s = ed.Settings();
  const int bottom = Bottom(ed);

  const bool visible = t.BlockMarked() && t.BlockEnd >= w.WindowTop() && w.RowStart[bottom] >= t.BlockBegin;
  const bool clearing = visible || w.BlockWasVisible;
  w.BlockWasVisible = visible;

  MoveCursor(ed.screen, w.CursorWinRow, w.CursorWinCol);
  SetColour(ed.screen, s.TextColor, false);

  // from < -1: a caller's own window covers the rows above -from.
  const bool covered = from < -1;
  // Both -1 and 0 start at row 0; -5 starts at row 5. RefreshWindow passes the row above the
  // cursor, which for a cursor in row 0 is -1 and so the whole window.
  const int first = from >= 0 ? from : covered ? -from : 0;
  const bool line_only = w.LineEndCol == -1;
  int r = 0;
  // Skipped rows are still counted, because r must end on the first row after the text, where the
  // end mark goes.
  for (; r < bottom && w.RowStart[r] <= t.TextEnd; ++r) {
    if (r < first || (line_only && r > w.LineEndRow)) continue;
    DrawRow(ed, r, clearing);
  }
  if (covered && r - 1 <= 3) return;
  if (r < bottom) {
    if (s.ShowEofMark) {
      ClearCells(ed.screen, r, 0, kWindowColumns - 1);
      SetColour(ed.screen, s.TextColor, false, r);
      DrawText(ed.screen, gb::WindowEofMark, r, 0);
      ++r;
    }
    if (r < bottom) ClearRows(ed.screen, r, bottom - 1);
  }
}

bool ScrollToCursor(Editor& ed) {
  WindowState& w = ed.window;
  const int bottom = Bottom(ed);
  bool scrolled = false;
  // Each pass moves the top down a row; it ends at the text's last row.
  while (ed.text.Cursor >= w.RowStart[bottom]) {
    const int top = w.WindowTop();
    LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 1);
    scrolled = true;
    // With the top unable to move, the cursor would stay beyond RowStart[bottom] and the loop
    // would not end.
    if (w.WindowTop() <= top) break;
  }
  return scrolled;
}

// Mode -1 keeps the window top, 0 brings the cursor to about the middle, and any other value keeps
// it near its present row.
void RefreshWindow(Editor& ed, int mode) {
  WindowState& w = ed.window;
  const int bottom = Bottom(ed);
  if (mode == -1) {
    LayoutWindow(w, ed.text, ed.screen.BottomRow, 0);
    // A deletion can pull a GbChar up that wraps the cursor below the window.
    if (ScrollToCursor(w, ed.text, ed.screen.BottomRow))
      RedrawWindow(ed, -1);
    else
      RedrawWindow(ed, w.CursorWinRow - 1);
  } else {
    int n = bottom / 2;
    if (mode != 0) n = w.CursorWinRow < bottom - 1 ? w.CursorWinRow + 1 : w.CursorWinRow;
    w.RowStart[0] = RowStartBefore(ed, ed.text.Cursor, n);
    LayoutWindow(w, ed.text, ed.screen.BottomRow, 0);
    RedrawWindow(ed, -1);
  }
  ed.text.RedrawAfterEdit = true;
  if (ed.InputMode() == 0) ShowSize(ed);
}

void ShowSize(Editor& ed) {
  char line[32];
  // The padding to five digits and the blank in place of the star keep the field 12 columns wide
  // (43 to 54), so a shorter number overwrites all of a longer one.
  std::snprintf(line, sizeof line, "%5u %cBytes", static_cast<unsigned>(ed.text.TextEnd),
                ed.text.Modified ? '*' : ' ');
  SetColour(ed.screen, 15, false, ed.screen.BottomRow);
  DrawText(ed.screen, line, ed.screen.BottomRow, 43);
  ShowPosition(ed, false);
}

void ShowPosition(Editor& ed, bool force) {
  if (ed.InputMode() != 0) return;
  int line, column;
  if (!ed.Settings().RealLineNumbers) {
    line = ed.window.CursorWinRow + 1;
    column = ed.window.CursorWinCol + 1;
  } else {
    CursorLineColumn(ed.window, ed.text, force, &line, &column);
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "L %-3d C %-4d ", line, column);
  SetColour(ed.screen, ed.Settings().BottomLineColor, false, ed.screen.BottomRow);
  DrawText(ed.screen, buf, ed.screen.BottomRow, 56);
}

void RestoreEditWindow(Editor& ed) {
  ClearRows(ed.screen, 0, ed.screen.BottomRow - 1);
  RedrawInputStatus(ed.ime);
  RedrawWindow(ed, -1);
  // Comes after RedrawWindow, which sets the cell the underline is to appear in.
  ShowCursor(ed.screen, true);
}

}  // namespace kv
