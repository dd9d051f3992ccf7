#include "platform/term/term_paint.h"

#include <cstring>
#include <string_view>

#include "platform/charset.h"
#include "platform/term/term_width.h"

namespace kv {
namespace {

bool IsWide(CellKind k) { return k == CellKind::kHanziLeft || k == CellKind::kGlyph; }

bool Inverse(const Cell& c) { return c.inverted || c.kind == CellKind::kBox; }

// Cells a terminal shows as a blank: nothing, a space, a filled box (in
// reverse video) and the right half of a wide character whose left half is
// gone.
bool Blank(const Cell& c) {
  switch (c.kind) {
    case CellKind::kEmpty:
    case CellKind::kBox:
    case CellKind::kHanziRight: return true;
    case CellKind::kAscii: return c.code == ' ' || c.code == 0;
    default: return false;
  }
}

bool SameLook(const Cell& a, const Cell& b) {
  if (Blank(a) || Blank(b)) return Blank(a) && Blank(b) && Inverse(a) == Inverse(b);
  return a.kind == b.kind && a.code == b.code && a.code2 == b.code2 && a.inverted == b.inverted;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

// CSI with one number (left out when it is 1, which every such sequence
// takes as its default) and the final byte.
void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out += final;
}

// Row and column as 1 are left out, as defaults.
void AppendCursorPosition(std::string& out, int row, int col) {
  out += "\x1b[";
  if (row != 0) AppendNumber(out, row + 1);
  if (col != 0) {
    out += ';';
    AppendNumber(out, col + 1);
  }
  out += 'H';
}

// The units a row is drawn in: each cell alone, a wide character with the
// cell after it; one in the last column is drawn as a blank.
int UnitsOf(const Cell* line, int* start, int* span) {
  int n = 0;
  for (int c = 0; c < kCellColumns;) {
    const int w = IsWide(line[c].kind) && c + 1 < kCellColumns ? 2 : 1;
    start[n] = c;
    span[n++] = w;
    c += w;
  }
  return n;
}

}  // namespace

struct TermPainter::Unit {
  int col = 0, span = 1;
};

struct TermPainter::RowInPaint {
  const Cell* line;
  const bool* clean;  // per column: a unit starts there that the terminal shows as it is
  const uint8_t* video_memory;
  int row;
};

void TermPainter::SetAmbiguousWide(bool wide) {
  if (wide != ambiguous_wide_) valid_ = false;
  ambiguous_wide_ = wide;
}

void TermPainter::SetInverse(bool on, std::string& out) {
  if (on == inverse_) return;
  out += on ? "\x1b[7m" : "\x1b[27m";
  inverse_ = on;
}

void TermPainter::AppendUnit(const Cell* line, const uint8_t* video_memory, int row, const Unit& u,
                             std::string& out) const {
  const Cell& cell = line[u.col];
  const size_t before = out.size();
  if (cell.kind == CellKind::kPicture) {
    AppendCellPixelsAsBraille(out, video_memory, row, u.col);
  } else if (Blank(cell) || (IsWide(cell.kind) && u.span == 1)) {
    out += ' ';  // a wide character in the last column has its right half off the screen
  } else {
    AppendCellUtf8(out, cell);
  }
  int columns = TerminalColumns(std::string_view(out).substr(before), ambiguous_wide_);
  if (columns > u.span) {
    // Wider in this terminal than on the screen: its pixels as dots, which
    // every terminal draws in one column.
    out.resize(before);
    for (int c = u.col; c < u.col + u.span; ++c) AppendCellPixelsAsBraille(out, video_memory, row, c);
    columns = u.span;
  }
  // Narrower (a symbol of ambiguous width drawn in one column): a blank
  // makes up the rest, so the next cell lands in its own column.
  out.append(static_cast<size_t>(u.span - columns), ' ');
}

// The shortest of the ways there: an absolute position, carriage return and
// line feeds, relative moves, or, within the row being painted, writing the
// cells in between once more where they are shown as they are.
void TermPainter::MoveTo(int row, int col, const RowInPaint* painting, std::string& out) {
  if (row == row_ && col == col_) return;
  std::string best;
  AppendCursorPosition(best, row, col);
  auto consider = [&best](const std::string& way) {
    if (way.size() < best.size()) best = way;
  };
  // Along the row from a known column, after the moves in way.
  auto along = [&](int from, const std::string& way) {
    std::string s = way;
    if (col > from && from < kCellColumns) {
      AppendCsi(s, col - from, 'C');
      consider(s);
      if (painting && row == row_) RewriteBetween(from, col, *painting, best.size(), &best);
    } else if (col < from) {
      if (col == 0) {
        s += '\r';
      } else if (from < kCellColumns && from - col <= 3) {
        s.append(static_cast<size_t>(from - col), '\b');
      } else {
        AppendCsi(s, col + 1, 'G');
      }
      consider(s);
    } else {
      consider(s);
    }
  };
  if (row_ >= 0 && col_ >= 0) {
    if (row == row_) {
      along(col_, "");
    } else if (row > row_ && row - row_ <= 3) {
      const std::string down(static_cast<size_t>(row - row_), '\n');
      along(0, "\r" + down);
      if (col_ < kCellColumns) along(col_, down);
    } else if (row < row_ && col_ < kCellColumns) {
      std::string up;
      AppendCsi(up, row_ - row, 'A');
      along(col_, up);
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

// The units from column from up to col drawn again, when all are shown as
// they are, need the reverse video that is on, and take fewer bytes than
// limit: then they replace *best.
void TermPainter::RewriteBetween(int from, int col, const RowInPaint& p, size_t limit, std::string* best) const {
  std::string again;
  for (int c = from; c < col;) {
    const int w = IsWide(p.line[c].kind) && c + 1 < kCellColumns ? 2 : 1;
    if (!p.clean[c] || Inverse(p.line[c]) != inverse_ || c + w > col) return;
    AppendUnit(p.line, p.video_memory, p.row, Unit{c, w}, again);
    if (again.size() >= limit) return;
    c += w;
  }
  *best = again;
}

void TermPainter::PaintRow(const CellGrid& cells, const uint8_t* video_memory, int row, std::string& out) {
  const Cell* line = cells.at[row];
  const Cell* old = shown_.at[row];
  int start[kCellColumns], span[kCellColumns];
  const int n = UnitsOf(line, start, span);
  // Where the terminal's own units begin, and how wide they are.
  int old_span[kCellColumns] = {};
  {
    int os[kCellColumns], ow[kCellColumns];
    const int m = UnitsOf(old, os, ow);
    for (int i = 0; i < m; ++i) old_span[os[i]] = ow[i];
  }
  // A unit is drawn again when it looks different, or when the terminal has
  // a unit of another width there: overwriting either half of a wide
  // character blanks both, so both of its columns belong to units that are
  // drawn again.
  bool clean[kCellColumns] = {};
  bool any_dirty = false;
  for (int i = 0; i < n; ++i) {
    const int c = start[i];
    clean[c] = old_span[c] == span[i] && SameLook(line[c], old[c]);
    any_dirty |= !clean[c];
  }
  if (!any_dirty) return;
  const RowInPaint painting{line, clean, video_memory, row};
  // From the first column of the blank end of the row: erased in one go.
  int blank_from = n;
  while (blank_from > 0 && span[blank_from - 1] == 1 && Blank(line[start[blank_from - 1]]) &&
         !Inverse(line[start[blank_from - 1]]))
    --blank_from;
  for (int i = 0; i < n; ++i) {
    const int c = start[i];
    if (clean[c]) continue;
    if (i >= blank_from) {
      MoveTo(row, c, &painting, out);
      SetInverse(false, out);
      out += "\x1b[K";
      break;
    }
    MoveTo(row, c, &painting, out);
    SetInverse(Inverse(line[c]), out);
    AppendUnit(line, video_memory, row, Unit{c, span[i]}, out);
    col_ = c + span[i];
  }
  std::memcpy(shown_.at[row], line, sizeof shown_.at[row]);
}

void TermPainter::Paint(const CellGrid& cells, const uint8_t* video_memory, int rows, int cursor_row,
                        int cursor_col, std::string& out) {
  bool cursor_known = true;
  if (!valid_) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    shown_.Clear();
    inverse_ = false;
    row_ = col_ = 0;
    valid_ = true;
    cursor_known = false;
  }
  for (int r = 0; r < rows && r < kCellRows; ++r) {
    if (std::memcmp(cells.at[r], shown_.at[r], sizeof shown_.at[r]) != 0) PaintRow(cells, video_memory, r, out);
  }
  if (cursor_row >= 0 && cursor_row < rows && cursor_col >= 0 && cursor_col < kCellColumns) {
    MoveTo(cursor_row, cursor_col, nullptr, out);
    if (!cursor_visible_ || !cursor_known) out += "\x1b[?25h";
    cursor_visible_ = true;
  } else if (cursor_visible_ || !cursor_known) {
    out += "\x1b[?25l";
    cursor_visible_ = false;
  }
}

}  // namespace kv
