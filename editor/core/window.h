// The edit window: the text laid out in wrapped window rows.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;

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

void LayoutWindow(Editor& ed, int k);
// Scrolls the window up a row at a time while the cursor lies below it (at
// most to the text's last row); true when it scrolled.
bool ScrollToCursor(Editor& ed);
void RedrawWindow(Editor& ed, int from);
void RefreshWindow(Editor& ed, int mode);
// Gives the screen back to the edit window after a full-screen display:
// clears the text rows, redraws the input-mode status and the window, and
// shows the cursor again.
void RestoreEditWindow(Editor& ed);
void ShowSize(Editor& ed);
void ShowPosition(Editor& ed, bool force);
int NextRowStart(const Editor& ed, int p, int limit);
int RowStartBefore(Editor& ed, int p, int n);
int ColumnInRow(const Editor& ed, int row_start, int col);

// The real line number must be counted afresh (a file was opened, or the text
// was rewritten other than through the text buffer's operations).
void InvalidateLineCache(Editor& ed);
// The text buffer tells the line cache about its edits: count bytes were just
// inserted at position, or are about to be removed from position on.
void NoteInsertion(Editor& ed, int position, int count);
void NoteDeletion(Editor& ed, int position, int count);

}  // namespace kv
