// The edit window's layout: the text in wrapped window rows of 80 columns,
// and the real line and column of the cursor. Drawing the window is
// core/window.h.
#pragma once

#include <cstdint>

namespace kv {

struct TextBuffer;

inline constexpr int kMaxWindowRows = 19;
inline constexpr int kWindowColumns = 80;

// The real line and column of a text position, kept so that the next cursor
// position is counted from here rather than from the text start.
struct LineCache {
  int Position = 0;
  int Line = -1;    // -1: invalid
  int Column = 0;   // 0: not known, found by looking back to the line start
};

struct WindowState {
  // RowStart[BottomRow] is the first position below the window; an entry
  // above TextEnd marks a row past the text. One spare entry so that the row
  // below a cursor standing on RowStart[BottomRow] can be read.
  int RowStart[kMaxWindowRows + 2] = {};
  int CursorWinRow = 0, CursorWinCol = 0;
  int LineEndRow = 0, LineEndCol = 0;  // LineEndCol -1: the edited line kept its rows
  bool BlockWasVisible = false;
  // The cursor and text end the last layout was made for: an edit trusts
  // LineEndRow only when they are still the same.
  int LaidOutCursor = -1, LaidOutEnd = -1;
  LineCache Cache;
  // An edit at or just after the window top: the top may no longer start a
  // row of its line (the row above can take a byte it could not before), and
  // the next layout starts from the row that holds it.
  bool TopEdited = false;
  // Work done, for the benchmark and the tests: text positions walked by
  // LayoutWindow and bytes counted for the real line number.
  uint64_t LaidOutPositions = 0;
  uint64_t CountedPositions = 0;
  int WindowTop() const { return RowStart[0]; }
};

// Lays out the window of rows rows (the screen's BottomRow) from RowStart[k]
// (k < 0: from the text start) and finds the cursor's row and column; a
// cursor on the second byte of a GbChar goes to its first.
void LayoutWindow(WindowState& w, TextBuffer& t, int rows, int k);
// Scrolls the window up a row at a time while the cursor lies below it (at
// most to the text's last row); true when it scrolled.
bool ScrollToCursor(WindowState& w, TextBuffer& t, int rows);
int NextRowStart(const TextBuffer& t, int p, int limit);
// The n-th row start before p, counting back across lines; the text start
// when it is reached first (n = 0 gives p).
int RowStartAbove(const TextBuffer& t, int p, int n);
int ColumnInRow(const TextBuffer& t, int row_start, int col);

// The real line and column of the cursor, counted from the line cache where
// it can be (force: from the text start).
void CursorLineColumn(WindowState& w, const TextBuffer& t, bool force, int* line, int* column);
// The real line number must be counted afresh (a file was opened, or the text
// was rewritten other than through the text buffer's operations).
void InvalidateLineCache(WindowState& w);
// The text buffer tells the line cache about its edits: count bytes were just
// inserted at position, or are about to be removed from position on.
void NoteInsertion(WindowState& w, const TextBuffer& t, int position, int count);
void NoteDeletion(WindowState& w, const TextBuffer& t, int position, int count);
// The text was rebuilt other than by those edits (Undo, Redo), from position
// first on.
void NoteRebuilt(WindowState& w, int first);

}  // namespace kv
