// Cursor motion and the line and character editing commands. Vertical
// motion and the line commands work in window rows: a long line is several
// rows, and DelLine deletes one row of it.
#pragma once

#include <cstdint>

namespace kv {

struct Editor;
struct CommandHandlers;

// A word character: a byte above 0xA0, an ASCII letter or digit, or '_'.
bool IsWordChar(uint8_t b);
// The first byte of a GB2312 symbol or punctuation mark (rows 0xA1..0xAF).
bool IsGbSymbol(uint8_t b);
// Where WordLeft and WordRight go from the cursor (they clear CommandOk at
// the ends of the text).
int PrevWordStart(Editor& ed);
int NextWordStart(Editor& ed);

// Every motion command in one: moves for the CommandCode, then shows the
// position, lays out and places the screen cursor. Other codes only do that.
void CursorMotion(Editor& ed, int code);
void CursorLeft(Editor& ed);
void CursorRight(Editor& ed);
void CursorUp(Editor& ed);
void CursorDown(Editor& ed);
void BegLine(Editor& ed);
void EndLine(Editor& ed);
void BegScreen(Editor& ed);
void EndScreen(Editor& ed);
void PageUp(Editor& ed);
void PageDown(Editor& ed);
void ScrollUp(Editor& ed);
void ScrollDown(Editor& ed);
void BegFile(Editor& ed);
void EndFile(Editor& ed);
void WordLeft(Editor& ed);
void WordRight(Editor& ed);
void GotoBlock(Editor& ed);

// Editing.
void Enter(Editor& ed);
void TabRight(Editor& ed);
void DelChar(Editor& ed);
void BackSpace(Editor& ed);
void DelLine(Editor& ed);
void DelToEndLine(Editor& ed);
void DelToBegLine(Editor& ed);
void DupLine(Editor& ed);
void UnDelLine(Editor& ed);
void TimeDate(Editor& ed);
void ToggleEOL(Editor& ed);
// Asks for a line number ("+n", "-n" relative, "$" the end); returns -1 when
// the question was escaped.
int GotoLine(Editor& ed);
// Goes to the start of line (1 = the first).
void GotoLine(Editor& ed, int line);
// A mouse click in the edit window.
void PlaceCursorAt(Editor& ed, int row, int column);

}  // namespace kv
