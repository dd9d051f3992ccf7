// The cursor, the window rows and the block as the editor keeps them, checked
// against the text: for tests that drive the editor with random keys.
#pragma once

#include <sstream>
#include <string>

#include "core/editor.h"
#include "core/window.h"
#include "display/screen.h"

namespace kv {

// An editor made ready for random key scripts: its text and deleted-text
// blocks taken, the graphics screen shown, no autosave, the BottomLine in
// ASCII and no dictionaries consulted.
inline void PrepareForRandomKeys(Editor& ed) {
  TakeTextBlock(ed);
  TakeDeletedStore(ed);
  SetVideoMode(ed.screen, 6);
  ed.Settings().AutoSaveMinutes = 0;
  ed.Settings().StartInputMode = 0;
  ed.ime.NoPinYin = ed.ime.NoAssociation = true;
}

// What is wrong with the cursor, the window or the block; empty when all is well.
inline std::string BrokenInvariants(Editor& ed) {
  const TextBuffer& t = ed.text;
  WindowState& w = ed.window;
  const int bottom = ed.screen.BottomRow;
  std::ostringstream out;
  if (t.Cursor < 0 || t.Cursor > t.TextEnd) out << "cursor " << t.Cursor << " outside 0.." << t.TextEnd << "; ";
  if (t.Text[t.TextEnd] != 0) out << "no terminator; ";
  if (w.WindowTop() < 0 || w.WindowTop() > t.TextEnd) out << "window top " << w.WindowTop() << " outside the text; ";
  for (int r = 0; r < bottom; ++r) {
    if (w.RowStart[r + 1] < w.RowStart[r]) out << "row " << r + 1 << " starts before row " << r << "; ";
    if (w.RowStart[r + 1] > t.TextEnd + 1) out << "row " << r + 1 << " starts at " << w.RowStart[r + 1] << "; ";
  }
  // The window top is where a row of its line starts.
  int row = w.WindowTop();
  while (row > 0 && t.Text[row - 1] != '\n') --row;
  while (row < w.WindowTop()) {
    const int next = NextRowStart(ed.text, row, t.TextEnd + 1);
    if (next <= row) break;
    row = next;
  }
  if (row != w.WindowTop()) out << "window top " << w.WindowTop() << " inside a row; ";
  if (t.Cursor < w.WindowTop() || t.Cursor >= w.RowStart[bottom])
    out << "cursor " << t.Cursor << " outside the window " << w.WindowTop() << ".." << w.RowStart[bottom] << "; ";
  if (t.BlockMarked() && (t.BlockBegin > t.BlockEnd || t.BlockEnd > t.TextEnd))
    out << "block " << t.BlockBegin << ".." << t.BlockEnd << " outside the text; ";
  if (!out.str().empty()) return out.str();

  // The cursor stands on a character of its line, and on the row and column
  // the window says.
  const uint8_t* text = t.Text;
  auto pair = [&](int p) { return text[p] > 0xA0 && text[p + 1] > 0xA0; };
  int p = t.Cursor;
  while (p > 0 && text[p - 1] != '\n') --p;
  while (p < t.Cursor) p += pair(p) ? 2 : 1;
  if (p != t.Cursor) out << "cursor " << t.Cursor << " on a GbChar's second byte; ";
  const int r = w.CursorWinRow;
  if (r < 0 || r >= bottom || w.RowStart[r] > t.Cursor || (t.Cursor >= w.RowStart[r + 1]))
    out << "cursor " << t.Cursor << " not on its window row " << r << "; ";
  else {
    int col = 0;
    for (p = w.RowStart[r]; p < t.Cursor; p += pair(p) ? 2 : 1) col += pair(p) ? 2 : 1;
    if (col != w.CursorWinCol) out << "cursor column " << w.CursorWinCol << ", is " << col << "; ";
  }
  if (!out.str().empty()) return out.str();

  // A fresh layout from the same top finds the same rows, and the cursor
  // where the last one said it was.
  const WindowState kept = w;
  const int cursor = t.Cursor;
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  for (int i = 0; i <= bottom; ++i)
    if (w.RowStart[i] != kept.RowStart[i])
      out << "row " << i << " laid out at " << kept.RowStart[i] << ", is at " << w.RowStart[i] << "; ";
  if (w.CursorWinRow != kept.CursorWinRow || w.CursorWinCol != kept.CursorWinCol)
    out << "cursor shown at " << kept.CursorWinRow << "," << kept.CursorWinCol << ", is at " << w.CursorWinRow << ","
        << w.CursorWinCol << "; ";
  w = kept;
  ed.text.Cursor = cursor;
  return out.str();
}

}  // namespace kv
