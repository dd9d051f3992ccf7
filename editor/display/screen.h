// The graphics screen driver: rows of 18 scan lines, byte columns of 8
// pixels, glyph and picture copying into the two-bank graphics memory.
#pragma once

#include <cstdint>

#include "common/config_areas.h"
#include "display/fonts.h"
#include "platform/devices.h"

namespace kv {

struct Screen {
  Screen(Devices& device, Fonts& font, const OptionsArea& options) : Device(device), Font(font), Options(options) {}
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // What the driver draws on and with: the machine's graphics memory and
  // mouse pointer, the fonts, and the options (the line end mark).
  Devices& Device;
  Fonts& Font;
  const OptionsArea& Options;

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

void SetVideoMode(Screen& s, int mode);
void DrawSeparator(Screen& s);
void ClearRows(Screen& s, int first_row, int last_row);
void ClearCells(Screen& s, int row, int first_col, int last_col);
void SetColour(Screen& s, int colour, bool invert, int row = 0);
void DrawAscii(Screen& s, uint8_t code, int row, int col);
void DrawHanzi(Screen& s, uint8_t b1, uint8_t b2, int row, int col);
// Text bytes straight from a buffer into one row from col on: a pair of
// bytes above 0xA0 as a GbChar, an LF as lf_glyph, any other byte as its
// ASCII glyph, each over the old cell; stops at the end of the row. Returns
// the column after the last glyph.
int DrawTextRow(Screen& s, const uint8_t* text, int n, int row, int col, uint8_t lf_glyph);
// b1, b2: the GbChar the bitmap stands for, for text views of the screen.
void DrawGlyph16(Screen& s, const uint8_t* glyph, int row, int col, uint8_t b1 = 0, uint8_t b2 = 0);
// Draws a NUL-terminated mixed ASCII/GB2312 string; returns the column after it.
int DrawText(Screen& s, const char* text, int row, int col);
int DrawTextLines(Screen& s, const char* text, int row, int col);
void DrawPicture(Screen& s, const uint8_t* picture, int row, int col);
void FillBox(Screen& s, int first_line, int col, int line_count, int width, uint8_t fill);
void SolidBox(Screen& s, int first_line, int col, int line_count, int width);
// What the screen shows now, and the part of such a copy a pop-up covered
// (the lines and byte columns of FillBox), given back exactly: the frame
// and the record of its cells.
VideoState CopyScreen(Screen& s);
void RestoreLines(Screen& s, const VideoState& copy, int first_line, int col, int line_count, int width);
void SetVerticalOffset(Screen& s, int lines);
void PlaceCursor(Screen& s, int row, int col, int mode);
void MoveCursor(Screen& s, int row, int col);
void ShowCursor(Screen& s, bool on);
void BlinkCursor(Screen& s);

// The low-level copies, in graphics-memory offsets (bank 0 offset of the
// first, even, scan line).
void Blit(Screen& s, int offset, const uint8_t* source, int width, int lines);
void Fill(Screen& s, int offset, uint8_t byte, int width, int lines);
// Bank-0 offset of the first glyph line of a text row (vertical offset included).
int RowOffset(const Screen& s, int row);

}  // namespace kv
