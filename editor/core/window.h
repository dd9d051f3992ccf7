// The edit window: the text laid out in wrapped window rows.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;

inline constexpr int kMaxWindowRows = 19;
inline constexpr int kWindowColumns = 80;

struct LineCache {
  int Position = 0;
  int Line = -1;  // -1: invalid
  int Column = 0;
};

struct WindowState {
  int RowStart[kMaxWindowRows + 1] = {};
  int CursorWinRow = 0, CursorWinCol = 0;
  int LineEndRow = 0, LineEndCol = 0;
  bool BlockWasVisible = false;
  LineCache Cache;
  int WindowTop() const { return RowStart[0]; }
};

void LayoutWindow(Editor& ed, int k);
void RedrawWindow(Editor& ed, int from);
void RefreshWindow(Editor& ed, int mode);
void ShowSize(Editor& ed);
void ShowPosition(Editor& ed, bool force);
int NextRowStart(const Editor& ed, int p, int limit);
int RowStartBefore(Editor& ed, int p, int n);
int ColumnInRow(const Editor& ed, int row_start, int col);

}  // namespace kv
