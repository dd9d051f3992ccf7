#include "core/window.h"

#include <algorithm>
#include <cstdio>

#include "core/editor.h"
#include "core/key_loop.h"
#include "core_texts.h"
#include "display/screen.h"
#include "input/ime_state.h"

namespace kv {
namespace {

constexpr uint8_t kLf = 0x0A;

int Bottom(const Editor& ed) { return std::clamp(ed.screen.BottomRow, 1, kMaxWindowRows); }

// A byte above 0xA0 followed by another one is a GbChar. Text[TextEnd] is 0,
// so looking one byte ahead never leaves the text and its terminator.
bool PairAt(const uint8_t* text, int p) { return text[p] > 0xA0 && text[p + 1] > 0xA0; }

// The start of the line holding position p.
int LineStart(const uint8_t* text, int p) {
  while (p > 0 && text[p - 1] != kLf) --p;
  return p;
}

// The start of the window row holding position p (p <= TextEnd).
int RowStartAt(const Editor& ed, int p) {
  int r = LineStart(ed.text.Text, p);
  for (;;) {
    const int next = NextRowStart(ed, r, ed.text.TextEnd + 1);
    if (next > p || next <= r) return r;
    r = next;
  }
}

}  // namespace

int NextRowStart(const Editor& ed, int p, int limit) {
  const uint8_t* text = ed.text.Text;
  limit = std::min(limit, ed.text.TextEnd + 1);
  int col = 0;
  while (p < limit) {
    const uint8_t b = text[p];
    if (b > 0xA0 ? col > 78 : col > 79) return p;
    if (b == kLf) return p + 1;
    if (PairAt(text, p)) {
      col += 2;
      p += 2;
    } else {
      ++col;
      ++p;
    }
  }
  return p;
}

int RowStartBefore(Editor& ed, int p, int n) {
  p = std::min(p, ed.text.TextEnd);
  int result = p;
  if (n > 0) {
    const uint8_t* text = ed.text.Text;
    const int limit = ed.text.TextEnd + 1;
    int seg_end = p;  // the rows wanted start before this position
    result = 0;
    while (seg_end > 0) {
      const int ls = LineStart(text, seg_end - 1);
      int rows = 0;
      for (int r = ls; r < seg_end;) {
        ++rows;
        const int next = NextRowStart(ed, r, limit);
        if (next <= r) break;  // past the text's end: no further row
        r = next;
      }
      if (rows >= n) {
        int r = ls;
        for (int i = 0; i < rows - n; ++i) r = NextRowStart(ed, r, limit);
        result = r;
        break;
      }
      n -= rows;
      seg_end = ls;
    }
  }
  if (result == 0) ed.loop.CommandOk = false;
  return result;
}

int ColumnInRow(const Editor& ed, int row_start, int col) {
  const uint8_t* text = ed.text.Text;
  const int end = ed.text.TextEnd;
  int p = std::min(row_start, end);
  // A wrapped row (no LF) ends before the next row's start: a column past
  // its last character stays on that character, on this row.
  const int next_row = NextRowStart(ed, p, end + 1);
  const int last = next_row <= end && text[next_row - 1] != kLf ? next_row : end + 1;
  while (p - row_start < col && p < end && text[p] != kLf) {
    const int next = p + (PairAt(text, p) ? 2 : 1);
    if (next >= last) break;
    p = next;
  }
  return p;
}

void LayoutWindow(Editor& ed, int k) {
  WindowState& w = ed.window;
  TextBuffer& t = ed.text;
  const uint8_t* text = t.Text;
  const int bottom = Bottom(ed);
  const int end = t.TextEnd;
  const int cursor = t.Cursor;

  int p = k < 0 ? 0 : w.RowStart[std::min(k, bottom)];
  // A window top past the text (after the text was cut) shows its last row.
  if (p > end)
    p = RowStartAt(ed, end);
  else if (w.TopEdited)
    p = RowStartAt(ed, p);
  w.TopEdited = false;
  const int first = p;
  int row = 0, col = 0;
  bool watching = false, met = false;
  w.LineEndRow = bottom;
  w.LineEndCol = 0;
  while (row <= bottom && p <= end) {
    if (col == 0) w.RowStart[row++] = p;
    const uint8_t b = text[p];
    if (p == cursor) {
      w.CursorWinRow = row - 1;
      w.CursorWinCol = col;
      watching = met = true;
    }
    if (watching && (b == kLf || p >= end || row > bottom)) {
      w.LineEndRow = col < kWindowColumns ? row - 1 : row;
      w.LineEndCol = col;
      watching = false;
    }
    if (b > 0xA0 ? col > 78 : col > 79) {
      col = 0;
      continue;
    }
    if (b == kLf) {
      col = 0;
      ++p;
    } else if (b > 0xA0 && text[p + 1] > 0xA0) {
      col += 2;
      p += 2;
    } else {
      ++col;
      ++p;
    }
  }
  for (; row <= bottom; ++row) w.RowStart[row] = end + 1;
  w.RowStart[bottom + 1] = end + 1;
  w.CursorWinRow = std::clamp(w.CursorWinRow, 0, bottom);
  w.LaidOutCursor = cursor;
  w.LaidOutEnd = end;
  w.LaidOutPositions += static_cast<uint64_t>(p - first);
  // An edit next to a lone byte above 0xA0 (or a join of two lines) pairs it
  // anew, and the cursor (or a mark it goes to) can then stand on the second
  // byte of a GbChar, which the walk steps over: the cursor goes to the
  // GbChar's first byte, where the layout finds it.
  if (!met && cursor > first && cursor < p && PairAt(text, cursor - 1)) {
    t.Cursor = cursor - 1;
    LayoutWindow(ed, 0);
  }
}

namespace {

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
  while (p < stop) {
    const uint8_t b = text[p];
    const bool pair = b > 0xA0 && text[p + 1] > 0xA0;
    if (clearing) {
      const bool in_block = t.BlockMarked() && p >= t.BlockBegin && p < t.BlockEnd;
      if (in_block != in_block_colour) {
        SetColour(ed, in_block ? s.BlockColor : s.TextColor, in_block && s.ReverseBlock, r);
        in_block_colour = in_block;
      }
      ClearCells(ed, r, col, pair ? col + 1 : col);
    }
    if (pair) {
      DrawHanzi(ed, b, text[p + 1], r, col);
      col += 2;
      p += 2;
    } else {
      DrawAscii(ed, b == kLf ? eol : b, r, col);
      ++col;
      ++p;
    }
  }
  if (in_block_colour) SetColour(ed, s.TextColor, false, r);
  if (col < kWindowColumns) ClearCells(ed, r, col, kWindowColumns - 1);
}

}  // namespace

void RedrawWindow(Editor& ed, int from) {
  if (ed.loop.ScreenOffFlag) return;
  WindowState& w = ed.window;
  const TextBuffer& t = ed.text;
  const OptionsArea& s = ed.Settings();
  const int bottom = Bottom(ed);

  const bool visible = t.BlockMarked() && t.BlockEnd >= w.WindowTop() && w.RowStart[bottom] >= t.BlockBegin;
  const bool clearing = visible || w.BlockWasVisible;
  w.BlockWasVisible = visible;

  MoveCursor(ed, w.CursorWinRow, w.CursorWinCol);
  SetColour(ed, s.TextColor, false);

  // from < -1: a caller's own window covers the rows above -from.
  const bool covered = from < -1;
  const int first = from >= 0 ? from : covered ? -from : 0;
  const bool line_only = w.LineEndCol == -1;
  int r = 0;
  for (; r < bottom && w.RowStart[r] <= t.TextEnd; ++r) {
    if (r < first || (line_only && r > w.LineEndRow)) continue;
    DrawRow(ed, r, clearing);
  }
  if (covered && r - 1 <= 3) return;
  if (r < bottom) {
    if (s.ShowEofMark) {
      ClearCells(ed, r, 0, kWindowColumns - 1);
      SetColour(ed, s.TextColor, false, r);
      DrawText(ed, gb::WindowEofMark, r, 0);
      ++r;
    }
    if (r < bottom) ClearRows(ed, r, bottom - 1);
  }
}

bool ScrollToCursor(Editor& ed) {
  WindowState& w = ed.window;
  const int bottom = Bottom(ed);
  bool scrolled = false;
  // Each pass moves the top down a row; it ends at the text's last row.
  while (ed.text.Cursor >= w.RowStart[bottom]) {
    const int top = w.WindowTop();
    LayoutWindow(ed, 1);
    scrolled = true;
    if (w.WindowTop() <= top) break;
  }
  return scrolled;
}

void RefreshWindow(Editor& ed, int mode) {
  WindowState& w = ed.window;
  const int bottom = Bottom(ed);
  if (mode == -1) {
    LayoutWindow(ed, 0);
    // A deletion can pull a GbChar up that wraps the cursor below the window.
    if (ScrollToCursor(ed))
      RedrawWindow(ed, -1);
    else
      RedrawWindow(ed, w.CursorWinRow - 1);
  } else {
    int n = bottom / 2;
    if (mode != 0) n = w.CursorWinRow < bottom - 1 ? w.CursorWinRow + 1 : w.CursorWinRow;
    w.RowStart[0] = RowStartBefore(ed, ed.text.Cursor, n);
    LayoutWindow(ed, 0);
    RedrawWindow(ed, -1);
  }
  ed.text.RedrawAfterEdit = true;
  if (ed.InputMode() == 0) ShowSize(ed);
}

void ShowSize(Editor& ed) {
  char line[32];
  std::snprintf(line, sizeof line, "%5u %cBytes", static_cast<unsigned>(ed.text.TextEnd),
                ed.text.Modified ? '*' : ' ');
  SetColour(ed, 15, false, ed.screen.BottomRow);
  DrawText(ed, line, ed.screen.BottomRow, 43);
  ShowPosition(ed, false);
}

namespace {

// The real line and column of the cursor, counted from the cache where it can be.
void RealPosition(Editor& ed, bool force, int* line_out, int* column_out) {
  WindowState& w = ed.window;
  LineCache& c = w.Cache;
  const uint8_t* text = ed.text.Text;
  const int cursor = ed.text.Cursor;
  int line, column;
  if (force || c.Line < 0 || c.Position > ed.text.TextEnd) {
    line = 1 + static_cast<int>(std::count(text, text + cursor, kLf));
    column = 1 + cursor - LineStart(text, cursor);
    w.CountedPositions += static_cast<uint64_t>(cursor);
  } else if (cursor >= c.Position) {
    line = c.Line;
    column = c.Column;  // 0: not known yet
    for (int p = c.Position; p < cursor; ++p) {
      if (text[p] == kLf) {
        ++line;
        column = 1;
      } else if (column > 0) {
        ++column;
      }
    }
    w.CountedPositions += static_cast<uint64_t>(cursor - c.Position);
    if (column == 0) column = 1 + cursor - LineStart(text, cursor);
  } else {
    line = c.Line - static_cast<int>(std::count(text + cursor, text + c.Position, kLf));
    column = 1 + cursor - LineStart(text, cursor);
    w.CountedPositions += static_cast<uint64_t>(c.Position - cursor);
  }
  c.Position = cursor;
  c.Line = line;
  c.Column = column;
  *line_out = line;
  *column_out = column;
}

}  // namespace

void ShowPosition(Editor& ed, bool force) {
  if (ed.InputMode() != 0) return;
  int line, column;
  if (!ed.Settings().RealLineNumbers) {
    line = ed.window.CursorWinRow + 1;
    column = ed.window.CursorWinCol + 1;
  } else {
    RealPosition(ed, force, &line, &column);
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "L %-3d C %-4d ", line, column);
  SetColour(ed, ed.Settings().BottomLineColor, false, ed.screen.BottomRow);
  DrawText(ed, buf, ed.screen.BottomRow, 56);
}

void InvalidateLineCache(Editor& ed) { ed.window.Cache.Line = -1; }

namespace {

void NoteEditAt(Editor& ed, int position) {
  WindowState& w = ed.window;
  if (position <= w.WindowTop() + 1 && w.WindowTop() > 0) w.TopEdited = true;
}

}  // namespace

void NoteInsertion(Editor& ed, int position, int count) {
  NoteEditAt(ed, position);
  LineCache& c = ed.window.Cache;
  if (c.Line < 0 || position >= c.Position || count <= 0) return;
  const uint8_t* text = ed.text.Text;
  const int lfs = static_cast<int>(std::count(text + position, text + position + count, kLf));
  if (c.Column > 0 && position >= c.Position - (c.Column - 1)) c.Column = lfs ? 0 : c.Column + count;
  c.Position += count;
  c.Line += lfs;
}

void NoteDeletion(Editor& ed, int position, int count) {
  NoteEditAt(ed, position);
  LineCache& c = ed.window.Cache;
  if (c.Line < 0 || position >= c.Position || count <= 0) return;
  if (position + count > c.Position) {
    InvalidateLineCache(ed);
    return;
  }
  const uint8_t* text = ed.text.Text;
  const int lfs = static_cast<int>(std::count(text + position, text + position + count, kLf));
  if (c.Column > 0) {
    const int line_start = c.Position - (c.Column - 1);
    if (position >= line_start)
      c.Column -= count;
    else if (position + count >= line_start)
      c.Column = 0;  // the line end before the cached line went
  }
  c.Position -= count;
  c.Line -= lfs;
}

void RestoreEditWindow(Editor& ed) {
  ClearRows(ed, 0, ed.screen.BottomRow - 1);
  SetInputMode(ed, -ed.InputMode());
  RedrawWindow(ed, -1);
  ShowCursor(ed, true);
}

}  // namespace kv
