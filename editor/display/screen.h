// The graphics screen driver: rows of 18 scan lines, byte columns of 8
// pixels, glyph and picture copying into the two-bank graphics memory.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace kv {

struct Editor;

struct Screen {
  int RowHeight = 18;
  int BottomRow = 10;
  int VideoModeNumber = 6;
  int VerticalOffset = 0;
  bool InvertFlag = false;
  bool TextLinesFlag = false;
  int CursorRow = 0, CursorCol = 0;
  bool CursorOn = true;
  int BlinkPhase = 0;
  uint8_t InversionBuffer[32] = {};
};

void SetVideoMode(Editor& ed, int mode);
void DrawSeparator(Editor& ed);
void ClearRows(Editor& ed, int first_row, int last_row);
void ClearCells(Editor& ed, int row, int first_col, int last_col);
void SetColour(Editor& ed, int colour, bool invert, int row = 0);
void DrawAscii(Editor& ed, uint8_t code, int row, int col);
void DrawHanzi(Editor& ed, uint8_t b1, uint8_t b2, int row, int col);
// b1, b2: the GbChar the bitmap stands for, for text views of the screen.
void DrawGlyph16(Editor& ed, const uint8_t* glyph, int row, int col, uint8_t b1 = 0, uint8_t b2 = 0);
// Draws a NUL-terminated mixed ASCII/GB2312 string; returns the column after it.
int DrawText(Editor& ed, const char* text, int row, int col);
int DrawTextLines(Editor& ed, const char* text, int row, int col);
void DrawPicture(Editor& ed, const uint8_t* picture, int row, int col);
void FillBox(Editor& ed, int first_line, int col, int line_count, int width, uint8_t fill);
void SolidBox(Editor& ed, int first_line, int col, int line_count, int width);
// What the screen shows now, and the part of such a copy a pop-up covered
// (the lines and byte columns of FillBox), given back exactly: the frame
// and the record of its cells.
VideoState CopyScreen(Editor& ed);
void RestoreLines(Editor& ed, const VideoState& copy, int first_line, int col, int line_count, int width);
void SetVerticalOffset(Editor& ed, int lines);
void PlaceCursor(Editor& ed, int row, int col, int mode);
void MoveCursor(Editor& ed, int row, int col);
void ShowCursor(Editor& ed, bool on);
void BlinkCursor(Editor& ed);

// The low-level copies, in graphics-memory offsets (bank 0 offset of the
// first, even, scan line).
void Blit(Editor& ed, int offset, const uint8_t* source, int width, int lines);
void Fill(Editor& ed, int offset, uint8_t byte, int width, int lines);
// Bank-0 offset of the first glyph line of a text row (vertical offset included).
int RowOffset(const Editor& ed, int row);

}  // namespace kv
