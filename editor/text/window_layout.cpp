#include "text/window_layout.h"

#include <algorithm>

#include "text/text_buffer.h"

namespace kv {
namespace {

constexpr uint8_t kLf = 0x0A;

int Bottom(int rows) { return std::clamp(rows, 1, kMaxWindowRows); }

// A byte above 0xA0 followed by another one is a GbChar. Text[TextEnd] is 0,
// so looking one byte ahead never leaves the text and its terminator.
bool PairAt(const uint8_t* text, int p) { return text[p] > 0xA0 && text[p + 1] > 0xA0; }

// The start of the line holding position p.
int LineStart(const uint8_t* text, int p) {
  while (p > 0 && text[p - 1] != kLf) --p;
  return p;
}

// The start of the window row holding position p (p <= TextEnd).
int RowStartAt(const TextBuffer& t, int p) {
  int r = LineStart(t.Text, p);
  for (;;) {
    const int next = NextRowStart(t, r, t.TextEnd + 1);
    if (next > p || next <= r) return r;
    r = next;
  }
}

}  // namespace

int NextRowStart(const TextBuffer& t, int p, int limit) {
  const uint8_t* text = t.Text;
  limit = std::min(limit, t.TextEnd + 1);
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

int RowStartAbove(const TextBuffer& t, int p, int n) {
  p = std::min(p, t.TextEnd);
  if (n <= 0) return p;
  const uint8_t* text = t.Text;
  const int limit = t.TextEnd + 1;
  int seg_end = p;  // the rows wanted start before this position
  while (seg_end > 0) {
    const int ls = LineStart(text, seg_end - 1);
    int rows = 0;
    for (int r = ls; r < seg_end;) {
      ++rows;
      const int next = NextRowStart(t, r, limit);
      if (next <= r) break;  // past the text's end: no further row
      r = next;
    }
    if (rows >= n) {
      int r = ls;
      for (int i = 0; i < rows - n; ++i) r = NextRowStart(t, r, limit);
      return r;
    }
    n -= rows;
    seg_end = ls;
  }
  return 0;
}

int ColumnInRow(const TextBuffer& t, int row_start, int col) {
  const uint8_t* text = t.Text;
  const int end = t.TextEnd;
  int p = std::min(row_start, end);
  // A wrapped row (no LF) ends before the next row's start: a column past
  // its last character stays on that character, on this row.
  const int next_row = NextRowStart(t, p, end + 1);
  const int last = next_row <= end && text[next_row - 1] != kLf ? next_row : end + 1;
  while (p - row_start < col && p < end && text[p] != kLf) {
    const int next = p + (PairAt(text, p) ? 2 : 1);
    if (next >= last) break;
    p = next;
  }
  return p;
}

void LayoutWindow(WindowState& w, TextBuffer& t, int rows, int k) {
  const uint8_t* text = t.Text;
  const int bottom = Bottom(rows);
  const int end = t.TextEnd;
  const int cursor = t.Cursor;

  int p = k < 0 ? 0 : w.RowStart[std::min(k, bottom)];
  // A window top past the text (after the text was cut) shows its last row.
  if (p > end)
    p = RowStartAt(t, end);
  else if (w.TopEdited)
    p = RowStartAt(t, p);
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
    LayoutWindow(w, t, rows, 0);
  }
}

bool ScrollToCursor(WindowState& w, TextBuffer& t, int rows) {
  const int bottom = Bottom(rows);
  bool scrolled = false;
  // Each pass moves the top down a row; it ends at the text's last row.
  while (t.Cursor >= w.RowStart[bottom]) {
    const int top = w.WindowTop();
    LayoutWindow(w, t, rows, 1);
    scrolled = true;
    if (w.WindowTop() <= top) break;
  }
  return scrolled;
}

void CursorLineColumn(WindowState& w, const TextBuffer& t, bool force, int* line_out, int* column_out) {
  LineCache& c = w.Cache;
  const uint8_t* text = t.Text;
  const int cursor = t.Cursor;
  int line, column;
  if (force || c.Line < 0 || c.Position > t.TextEnd) {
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

void InvalidateLineCache(WindowState& w) { w.Cache.Line = -1; }

namespace {

void NoteEditAt(WindowState& w, int position) {
  if (position <= w.WindowTop() + 1 && w.WindowTop() > 0) w.TopEdited = true;
}

}  // namespace

void NoteInsertion(WindowState& w, const TextBuffer& t, int position, int count) {
  NoteEditAt(w, position);
  LineCache& c = w.Cache;
  if (c.Line < 0 || position >= c.Position || count <= 0) return;
  const uint8_t* text = t.Text;
  const int lfs = static_cast<int>(std::count(text + position, text + position + count, kLf));
  if (c.Column > 0 && position >= c.Position - (c.Column - 1)) c.Column = lfs ? 0 : c.Column + count;
  c.Position += count;
  c.Line += lfs;
}

void NoteRebuilt(WindowState& w, int first) {
  NoteEditAt(w, first);
  InvalidateLineCache(w);
}

void NoteDeletion(WindowState& w, const TextBuffer& t, int position, int count) {
  NoteEditAt(w, position);
  LineCache& c = w.Cache;
  if (c.Line < 0 || position >= c.Position || count <= 0) return;
  if (position + count > c.Position) {
    InvalidateLineCache(w);
    return;
  }
  const uint8_t* text = t.Text;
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

}  // namespace kv
