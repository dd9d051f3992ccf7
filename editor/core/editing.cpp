/*
 * Moves the cursor and edits the text around it, working from the window's layout: RowStart holds
 * the text positions where the window's rows begin, CursorWinRow and CursorWinCol the cursor's
 * place on the screen. A motion passes through CursorMotion, where DoMotion changes the cursor and
 * perhaps the top row, and MotionTail then shows the result. Edits hand bytes or a key code to
 * EditAtCursor, or a count to DeleteAtCursor. Row starts must be read before the text or the top
 * changes, since they describe the last layout. A motion that cannot move clears CommandOk.
 */
#include "core/editing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/commands.h"
#include "common/key_names.h"
#include "core/command_handlers.h"
#include "core/editor.h"
#include "core/key_loop.h"
#include "core/prompt_line.h"
#include "core/text_entry.h"
#include "core/window.h"
#include "core_texts.h"
#include "display/screen.h"
#include "input/ime_state.h"
#include "keys/keyboard.h"

namespace kv {
namespace {

constexpr uint8_t kLf = 0x0A;

bool High(uint8_t b) { return b > 0xA0; }

// A single-byte character that separates words.
bool SingleSeparator(uint8_t b) { return b <= 0xA0 && !IsWordChar(b); }

// Steps back over one character from p (> 0): one byte, two for a GbChar.
int StepBack(const uint8_t* text, int p) {
  // Both bytes must be high to count as a pair, so a stray high byte after ASCII is one step. With
  // a hanzi in bytes 1 and 2, p = 3 goes to 2 and then to 1.
  --p;
  if (p > 0 && High(text[p]) && High(text[p - 1])) --p;
  return p;
}

// The second byte must lie before end, so a lone high byte at the end is one step and the result
// never passes end when p starts below it.
int StepOver(const uint8_t* text, int p, int end) {
  return p + (p + 1 < end && High(text[p]) && High(text[p + 1]) ? 2 : 1);
}

// What a motion tells MotionTail: whether the window is already laid out and drawn, and whether
// ShowPosition is to be forced.
struct Motion {
  bool Redrawn = false;
  bool Force = false;
};

// k goes on to LayoutWindow: callers pass 1 for a row down, bottom for a page down, 0 after
// setting the top themselves and -1 for BegFile.
void Redraw(Editor& ed, int k, Motion& m) {
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, k);
  RedrawWindow(ed, -1);
  m.Redrawn = true;
}

// Changes the first row's start alone; the other rows keep their old starts until the next
// LayoutWindow.
void SetTop(Editor& ed, int top) { ed.window.RowStart[0] = top; }

// MotionTail: the position shown belongs to the layout of the new cursor.
void MotionTail(Editor& ed, const Motion& m) {
  if (!m.Redrawn) LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  ShowPosition(ed, m.Force);
  MoveCursor(ed.screen, ed.window.CursorWinRow, ed.window.CursorWinCol);
}

// A row that starts exactly at TextEnd can still be entered: it is the empty line after a final
// LF. One that starts beyond it does not exist.
void DoCursorDown(Editor& ed, Motion& m) {
  TextBuffer& t = ed.text;
  WindowState& w = ed.window;
  const int bottom = ed.screen.BottomRow;
  if (w.RowStart[w.CursorWinRow + 1] > t.TextEnd) {
    ed.loop.CommandOk = false;
    return;
  }
  ++w.CursorWinRow;
  t.Cursor = ColumnInRow(ed.text, w.RowStart[w.CursorWinRow], w.CursorWinCol);
  // The window's rows are 0 to bottom - 1, so RowStart[bottom] is the first position below them; a
  // cursor there needs a new layout before it can be shown.
  if (t.Cursor >= w.RowStart[bottom] || (t.Cursor >= t.TextEnd && w.CursorWinRow == bottom - 1)) Redraw(ed, 1, m);
}

void DoCursorUp(Editor& ed, Motion& m) {
  TextBuffer& t = ed.text;
  WindowState& w = ed.window;
  if (w.CursorWinRow > 0) {
    --w.CursorWinRow;
    t.Cursor = ColumnInRow(ed.text, w.RowStart[w.CursorWinRow], w.CursorWinCol);
    return;
  }
  if (w.WindowTop() == 0) {
    ed.loop.CommandOk = false;
    return;
  }
  // The top moves first because the next line looks for the cursor's column in the new top row.
  SetTop(ed, RowStartBefore(ed, w.WindowTop(), 1));
  t.Cursor = ColumnInRow(ed.text, w.WindowTop(), w.CursorWinCol);
  Redraw(ed, 0, m);
}

void DoMotion(Editor& ed, int code, Motion& m) {
  TextBuffer& t = ed.text;
  WindowState& w = ed.window;
  const uint8_t* text = t.Text;
  const int bottom = ed.screen.BottomRow;
  switch (code) {
    case cmd::CursorLeft:
      if (t.Cursor > 0)
        --t.Cursor;
      else
        ed.loop.CommandOk = false;
      // The single step may have landed on a pair's second byte. With a hanzi in bytes 4 and 5,
      // the cursor goes from 6 to 5 and here on to 4.
      if (t.Cursor > 0 && High(text[t.Cursor]) && High(text[t.Cursor - 1])) --t.Cursor;
      if (t.Cursor < w.WindowTop()) {
        SetTop(ed, RowStartBefore(ed, w.WindowTop(), 1));
        Redraw(ed, 0, m);
      }
      break;
    case cmd::CursorRight:
      if (t.Cursor < t.TextEnd)
        ++t.Cursor;
      else
        ed.loop.CommandOk = false;
      if (t.Cursor < t.TextEnd && High(text[t.Cursor]) && High(text[t.Cursor - 1])) ++t.Cursor;
      // The cursor has run off the window's last row. Column 0 makes DoCursorDown put it at the
      // start of the row below instead of under its old column.
      if (t.Cursor == w.RowStart[bottom]) {
        w.CursorWinCol = 0;
        DoCursorDown(ed, m);
      }
      break;
    case cmd::CursorUp: DoCursorUp(ed, m); break;
    case cmd::CursorDown: DoCursorDown(ed, m); break;
    case cmd::BegLine:
      t.Cursor = w.RowStart[w.CursorWinRow];
      w.CursorWinCol = 0;
      break;
    case cmd::EndLine: {
      // The row's last byte; its column counts a GbChar's second byte as
      // the GbChar's second column.
      const int row_start = w.RowStart[w.CursorWinRow];
      // A row that ends in LF has the LF as its last position; the text's final row has TextEnd.
      // With rows starting at 10 and 15, last is 14.
      const int last = std::min(w.RowStart[w.CursorWinRow + 1] - 1, t.TextEnd);
      int p = row_start, col = 0;
      while (p < last) {
        const int next = StepOver(text, p, t.TextEnd);
        if (next > last) break;
        col += next - p;
        p = next;
      }
      col += last - p;
      t.Cursor = last;
      w.CursorWinCol = col;
      // A full row can end in a two-byte character, and last is then its second byte; the cursor
      // must stand on the first.
      if (col >= 78 && High(text[last]) && last > row_start) --t.Cursor;
      break;
    }
    case cmd::BegScreen: t.Cursor = w.WindowTop(); break;
    case cmd::EndScreen: t.Cursor = std::min(w.RowStart[bottom - 1], t.TextEnd); break;
    case cmd::PageUp:
      if (t.Cursor == 0) {
        ed.loop.CommandOk = false;
        break;
      }
      // Found from the old top, before SetTop replaces it. The cursor takes the row just above the
      // old window, and the top goes back by bottom rows, so that row becomes the window's last.
      t.Cursor = RowStartBefore(ed, w.WindowTop(), 1);
      SetTop(ed, RowStartBefore(ed, w.WindowTop(), bottom));
      Redraw(ed, 0, m);
      break;
    case cmd::PageDown:
      if (w.RowStart[bottom] > t.TextEnd) {
        ed.loop.CommandOk = false;
        break;
      }
      t.Cursor = w.RowStart[bottom];
      Redraw(ed, bottom, m);
      break;
    case cmd::ScrollUp: {
      if (t.Cursor == 0) {
        ed.loop.CommandOk = false;
        break;
      }
      // Must be read before SetTop: with the cursor in row 1 this is RowStart[0], which SetTop
      // overwrites. The value -1 means the cursor is in the top row and takes the new top instead.
      const int above = w.CursorWinRow > 0 ? w.RowStart[w.CursorWinRow - 1] : -1;
      SetTop(ed, RowStartBefore(ed, w.WindowTop(), 1));
      t.Cursor = ColumnInRow(ed.text, above >= 0 ? above : w.WindowTop(), w.CursorWinCol);
      Redraw(ed, 0, m);
      break;
    }
    case cmd::ScrollDown:
      if (w.RowStart[w.CursorWinRow + 1] > t.TextEnd) {
        ed.loop.CommandOk = false;
        break;
      }
      t.Cursor = ColumnInRow(ed.text, w.RowStart[w.CursorWinRow + 1], w.CursorWinCol);
      Redraw(ed, 1, m);
      break;
    case cmd::BegFile:
      t.Cursor = 0;
      Redraw(ed, -1, m);
      m.Force = true;
      break;
    case cmd::EndFile:
      t.Cursor = t.TextEnd;
      SetTop(ed, t.TextEnd);
      // Leaves the rows before the end in view. An empty text keeps the top just set, which is 0.
      if (t.TextEnd > 0) SetTop(ed, RowStartBefore(ed, t.TextEnd, bottom - 2));
      Redraw(ed, 0, m);
      m.Force = true;
      break;
    case cmd::WordLeft:
      t.Cursor = PrevWordStart(ed);
      if (t.Cursor < w.WindowTop()) {
        // Counted from the cursor and not from the old top, because the word may lie more than one
        // row above the window.
        SetTop(ed, RowStartBefore(ed, t.Cursor, 1));
        Redraw(ed, 0, m);
      }
      break;
    case cmd::WordRight:
      t.Cursor = NextWordStart(ed);
      if (t.Cursor >= w.RowStart[bottom]) {
        // Going back bottom - 1 rows from the cursor puts its row at the bottom of the window.
        SetTop(ed, RowStartBefore(ed, t.Cursor, bottom - 1));
        Redraw(ed, 0, m);
      }
      break;
    case cmd::GotoBlock:
      m.Force = true;
      if (!t.BlockMarked()) {
        ed.loop.CommandOk = false;
        break;
      }
      // The block's start is held to TextEnd so that the cursor cannot leave the text.
      t.Cursor = std::min(t.BlockBegin, t.TextEnd);
      SetTop(ed, RowStartBefore(ed, t.Cursor, 1));
      Redraw(ed, 0, m);
      break;
    default: break;
  }
}

// The deletion that ends a line command: keep the bytes, remove them, redraw
// from the row above the cursor.
void DeleteRun(Editor& ed, int count) {
  KeepDeleted(ed.deleted, ed.text, ed.text.Cursor, count);
  DeleteAtCursor(ed, count, false);
  RefreshWindow(ed, -1);
}

// EditAtCursor's last argument is a key code when positive and minus the number of bytes when
// negative. A count of 0 would be neither, so it is stopped here.
void InsertUnchanged(Editor& ed, const uint8_t* bytes, int count) {
  if (count > 0) EditAtCursor(ed, bytes, -count);
}

// Moves to the line position found and shows it near the window's middle.
void ShowLineAt(Editor& ed, int position) {
  ed.text.Cursor = position;
  SetTop(ed, RowStartBefore(ed, position, ed.screen.BottomRow / 2));
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  RedrawInputStatus(ed.ime);
  RedrawWindow(ed, -1);
}

// Passes n line ends forward from p.
int LinesForward(const Editor& ed, int p, long n) {
  const uint8_t* text = ed.text.Text;
  // Stops at TextEnd when the text has too few lines, and returns p unchanged for n of 0 or less.
  while (n > 0 && p < ed.text.TextEnd)
    if (text[p++] == kLf) --n;
  return p;
}

// Goes back to the start of the line -n lines above the one holding p
// (n <= 0); the byte at p is the first one looked at.
int LinesBackward(const Editor& ed, int p, long n) {
  const uint8_t* text = ed.text.Text;
  // Looks for 1 - n line ends; after the last one p is one before that LF, so p + 2 is the line's
  // start. In "ab\ncd\nef" from p = 7 with n = -1, the LFs at 5 and 2 are counted, p ends at 1 and
  // the result is 3, the "c".
  while (p > 0 && n < 1) {
    if (text[p] == kLf) ++n;
    --p;
  }
  if (n >= 1) return p + 2;
  // An LF as the text's first byte ends the first line: the line after it
  // starts at 1.
  return text[0] == kLf && n == 0 ? 1 : 0;
}

// --- dispatch entries ---------------------------------------------------------


}  // namespace

// Bytes of GB2312 symbols pass this test too, so word motion also has to ask IsGbSymbol.
bool IsWordChar(uint8_t b) {
  return b > 0xA0 || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
}

// Ask this of a character's first byte only: the second byte of a hanzi can lie in the same range.
bool IsGbSymbol(uint8_t b) { return b >= 0xA1 && b <= 0xAF; }

int PrevWordStart(Editor& ed) {
  const uint8_t* text = ed.text.Text;
  int p = ed.text.Cursor;
  if (p > 0) {
    p = StepBack(text, p);
    // An LF just before the cursor is a stop of its own, so the motion does not run on into the
    // line above.
    if (text[p] != kLf) {
      while (p > 0 && text[p] != kLf && (IsGbSymbol(text[p]) || SingleSeparator(text[p]))) p = StepBack(text, p);
      while (p > 0 && IsWordChar(text[p]) && !IsGbSymbol(text[p])) p = StepBack(text, p);
      // The loops stop on the character before the word, so p moves forward past it: two bytes for
      // a symbol, one for a separator. In "ab cd" from 5, p stops at the blank, 2, and becomes 3.
      if (IsGbSymbol(text[p]))
        p = std::min(p + 2, ed.text.TextEnd);
      else if (!IsWordChar(text[p]) && p > 0 && IsWordChar(text[p + 1]))
        ++p;
    }
  }
  if (p == 0) ed.loop.CommandOk = false;
  return p;
}

int NextWordStart(Editor& ed) {
  const uint8_t* text = ed.text.Text;
  const int end = ed.text.TextEnd;
  int p = ed.text.Cursor;
  bool done = false;
  // From a line end the next line's first character is the goal if it belongs to a word; otherwise
  // the search goes on from there.
  if (p < end && text[p] == kLf) {
    ++p;
    done = p < end && IsWordChar(text[p]);
  }
  if (!done) {
    // Passes the rest of the current word. A symbol ends the word and is passed as well; a
    // separator or LF is left for the second loop.
    while (p < end) {
      const uint8_t b = text[p];
      if (b >= 0xB0) {
        p = StepOver(text, p, end);
      } else if (IsGbSymbol(b)) {
        p = StepOver(text, p, end);
        break;
      } else if (IsWordChar(b)) {
        ++p;
      } else {
        break;
      }
    }
    // Skips to the next word but halts at an LF. In "ab, cd" from 0 the first loop stops at 2 and
    // this one at 4.
    while (p < end && text[p] != kLf) {
      const uint8_t b = text[p];
      if (IsGbSymbol(b))
        p = StepOver(text, p, end);
      else if (!IsWordChar(b))
        ++p;
      else
        break;
    }
  }
  if (p >= end) {
    p = end;
    ed.loop.CommandOk = false;
  }
  return p;
}

void CursorMotion(Editor& ed, int code) {
  Motion m;
  DoMotion(ed, code, m);
  MotionTail(ed, m);
}

void CursorLeft(Editor& ed) { CursorMotion(ed, cmd::CursorLeft); }
void CursorRight(Editor& ed) { CursorMotion(ed, cmd::CursorRight); }
void CursorUp(Editor& ed) { CursorMotion(ed, cmd::CursorUp); }
void CursorDown(Editor& ed) { CursorMotion(ed, cmd::CursorDown); }
void BegLine(Editor& ed) { CursorMotion(ed, cmd::BegLine); }
void EndLine(Editor& ed) { CursorMotion(ed, cmd::EndLine); }
void BegScreen(Editor& ed) { CursorMotion(ed, cmd::BegScreen); }
void EndScreen(Editor& ed) { CursorMotion(ed, cmd::EndScreen); }
void PageUp(Editor& ed) { CursorMotion(ed, cmd::PageUp); }
void PageDown(Editor& ed) { CursorMotion(ed, cmd::PageDown); }
void ScrollUp(Editor& ed) { CursorMotion(ed, cmd::ScrollUp); }
void ScrollDown(Editor& ed) { CursorMotion(ed, cmd::ScrollDown); }
void BegFile(Editor& ed) { CursorMotion(ed, cmd::BegFile); }
void EndFile(Editor& ed) { CursorMotion(ed, cmd::EndFile); }
void WordLeft(Editor& ed) { CursorMotion(ed, cmd::WordLeft); }
void WordRight(Editor& ed) { CursorMotion(ed, cmd::WordRight); }
void GotoBlock(Editor& ed) { CursorMotion(ed, cmd::GotoBlock); }

void Enter(Editor& ed) { EditAtCursor(ed, nullptr, kLf); }

void TabRight(Editor& ed) {
  static constexpr uint8_t kSpaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  // Fills up to the next multiple of 8: column 5 gets 3 blanks, column 8 gets 8. The count is
  // between 1 and 8 for a column of 0 or more, so kSpaces suffices.
  InsertUnchanged(ed, kSpaces, 8 - ed.window.CursorWinCol % 8);
}

void DelChar(Editor& ed) { EditAtCursor(ed, nullptr, key::Del); }

void BackSpace(Editor& ed) { EditAtCursor(ed, nullptr, key::Backspace); }

void DelLine(Editor& ed) {
  TextBuffer& t = ed.text;
  const WindowState& w = ed.window;
  // The deletion runs forward from the cursor, so it goes to the row's start first; the count up
  // to the next row takes in the row's LF.
  t.Cursor = w.RowStart[w.CursorWinRow];
  DeleteRun(ed, w.RowStart[w.CursorWinRow + 1] - t.Cursor);
}

void DelToEndLine(Editor& ed) {
  TextBuffer& t = ed.text;
  const WindowState& w = ed.window;
  // On an LF that one byte goes, which joins the next line. Elsewhere the LF stays: with the
  // cursor at 12 and the next row at 15 after an LF at 14, bytes 12 and 13 are deleted.
  int n = 1;
  if (t.Text[t.Cursor] != kLf) {
    const int q = w.RowStart[w.CursorWinRow + 1];
    n = t.Text[q - 1] == kLf ? q - t.Cursor - 1 : q - t.Cursor;
  }
  DeleteRun(ed, n);
}

void DelToBegLine(Editor& ed) {
  TextBuffer& t = ed.text;
  const int row_start = ed.window.RowStart[ed.window.CursorWinRow];
  const int n = t.Cursor - row_start;
  // The negative count keeps the bytes before the cursor, so this must come before the cursor
  // moves to the row's start. DeleteRun would keep those after it.
  KeepDeleted(ed.deleted, ed.text, t.Cursor, -n);
  t.Cursor = row_start;
  DeleteAtCursor(ed, n, false);
  RefreshWindow(ed, -1);
}

void DupLine(Editor& ed) {
  TextBuffer& t = ed.text;
  const WindowState& w = ed.window;
  const int old_cursor = t.Cursor;
  const int s = w.RowStart[w.CursorWinRow];
  // The copy goes in right behind the row, so the source bytes lie before the insertion point and
  // the insertion does not shift them.
  t.Cursor = std::min(w.RowStart[w.CursorWinRow + 1], t.TextEnd);
  const int count = t.Cursor - s;
  if (count > 0 && EditAtCursor(ed, t.Text + s, -count) < 0) {
    // Refused (the message is shown): the cursor goes back where it was.
    t.Cursor = old_cursor;
    // DoMotion has no case for this code, so MotionTail alone runs and lays the window out for the
    // restored cursor.
    CursorMotion(ed, cmd::Nothing);
    return;
  }
  CursorUp(ed);
}

void UnDelLine(Editor& ed) {
  const DeletedStore& d = ed.deleted;
  if (d.DeletedLength > 0) InsertUnchanged(ed, d.Bytes, d.DeletedLength);
}

void TimeDate(Editor& ed) {
  char buffer[96];
  const int length = FormatDateTime(ed.machine, buffer, sizeof buffer);
  // A negative length becomes 0, which inserts nothing, and one above 95 is cut to what the buffer
  // holds before its terminator.
  InsertUnchanged(ed, reinterpret_cast<const uint8_t*>(buffer), std::clamp(length, 0, int{sizeof buffer} - 1));
}

void ToggleEOL(Editor& ed) {
  ed.Settings().ShowSpecialSymbols = !ed.Settings().ShowSpecialSymbols;
  RedrawWindow(ed, -1);
}

int GotoLine(Editor& ed) {
  char answer[82] = {};
  if (PromptLine(ed, answer, gb::EditLinePrompt, ed.screen.BottomRow, false, 20) != 0) {
    RedrawInputStatus(ed.ime);
    return -1;
  }
  const char* a = answer;
  while (*a == ' ') ++a;
  int position;
  if (*a == '$') {
    position = ed.text.TextEnd;
  } else {
    // strtol reads the sign itself, so "-3" gives -3, and an answer without digits gives 0. The
    // clamp keeps n - 1 from overflowing.
    const long n = std::clamp(std::strtol(a, nullptr, 10), -1000000L, 1000000L);
    if (*a == '+')
      position = LinesForward(ed, ed.text.Cursor, n);
    else if (*a == '-')
      position = LinesBackward(ed, ed.text.Cursor, n);
    else
      position = LinesForward(ed, 0, n - 1);
  }
  ShowLineAt(ed, position);
  return 0;
}

// A line of 1 or less gives the start of the text, one past the last line its end.
void GotoLine(Editor& ed, int line) { ShowLineAt(ed, LinesForward(ed, 0, static_cast<long>(line) - 1)); }

void PlaceCursorAt(Editor& ed, int row, int column) {
  TextBuffer& t = ed.text;
  const WindowState& w = ed.window;
  if (row < 0 || row >= ed.screen.BottomRow || w.RowStart[row] > t.TextEnd) return;
  const uint8_t* text = t.Text;
  int p = w.RowStart[row];
  const int last = w.RowStart[row + 1] - 1;
  int left = column;
  // Spends the clicked columns character by character. A click on the second half of a two-byte
  // character leaves left at -1, and the test below takes p back: with a hanzi at the row's start
  // 10 and column 1, p goes to 12 and returns to 10.
  while (p < last && left > 0) {
    const int next = StepOver(text, p, t.TextEnd);
    left -= next - p;
    p = next;
  }
  if (left < 0 && p >= 2 && High(text[p - 2])) p -= 2;
  t.Cursor = p;
  LayoutWindow(ed.window, ed.text, ed.screen.BottomRow, 0);
  MoveCursor(ed.screen, ed.window.CursorWinRow, ed.window.CursorWinCol);
  ShowPosition(ed, true);
}

void InstallEditingCommands(CommandHandlers& h) {
  // These are the codes DoMotion has cases for; a new motion needs both its case there and its
  // code here.
  InstallCodeHandlers<CursorMotion, cmd::CursorLeft, cmd::CursorRight, cmd::CursorUp, cmd::CursorDown, cmd::BegLine,
                      cmd::EndLine, cmd::BegScreen, cmd::EndScreen, cmd::PageUp, cmd::PageDown, cmd::ScrollUp,
                      cmd::ScrollDown, cmd::BegFile, cmd::EndFile, cmd::WordLeft, cmd::WordRight, cmd::GotoBlock>(h);

  h.At[cmd::TextBackspace] = Handler<BackSpace>;
  h.At[cmd::BackSpace] = Handler<BackSpace>;
  h.At[cmd::Enter] = Handler<Enter>;
  h.At[cmd::HardReturn] = Handler<Enter>;
  h.At[cmd::TabRight] = Handler<TabRight>;
  h.At[cmd::DelChar] = Handler<DelChar>;
  h.At[cmd::DelLine] = Handler<DelLine>;
  h.At[cmd::DelToEndLine] = Handler<DelToEndLine>;
  h.At[cmd::DelToBegLine] = Handler<DelToBegLine>;
  h.At[cmd::DupLine] = Handler<DupLine>;
  h.At[cmd::UnDelLine] = Handler<UnDelLine>;
  h.At[cmd::TimeDate] = Handler<TimeDate>;
  h.At[cmd::ToggleEOL] = Handler<ToggleEOL>;
  h.At[cmd::GotoLine] = Handler<static_cast<int (*)(Editor&)>(GotoLine)>;  // the prompting one
}

}  // namespace kv
