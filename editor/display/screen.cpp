#include "display/screen.h"

#include <algorithm>
#include <cstring>

#include "display/fonts.h"

namespace kv {
namespace {

constexpr int kBankSize = 0x2000;
constexpr int kLineBytes = 80;

// Sets a cell of the record; cells outside the grid are not recorded.
void SetCell(Screen& s, int row, int col, Cell cell) {
  if (row >= 0 && row < kCellRows && col >= 0 && col < kCellColumns) s.Device.Video().cells.at[row][col] = cell;
}

// The bytes of scan line y from byte column col, to be written, or nullptr
// when that run of bytes does not lie inside the line.
uint8_t* LineToWrite(Screen& s, int y, int col, int bytes) {
  if (y < 0 || y >= kScreenHeight || col < 0 || bytes < 0 || col + bytes > kLineBytes) return nullptr;
  VideoState& v = s.Device.Video();
  v.Wrote(y, y + 1);
  return v.memory + ScanLineOffset(y) + col;
}

// The memory, for writing `lines` scan lines of `width` bytes from the line
// and column of a bank-0 offset, as Blit, Fill and the glyph copies address
// them (a run past the line's end goes on into the line two further down).
uint8_t* MemoryToWrite(Screen& s, int offset, int width, int lines) {
  VideoState& v = s.Device.Video();
  const int bank_line = offset >= 0 ? offset / kLineBytes : -((kLineBytes - 1 - offset) / kLineBytes);
  const int col = offset - bank_line * kLineBytes;
  const int spill = width > 0 ? (col + width - 1) / kLineBytes : 0;
  v.Wrote(2 * bank_line, 2 * (bank_line + spill) + lines);
  return v.memory;
}

// The text row whose glyph lines hold scan line y, or -1 for a cursor or
// gap line, or the separator and gap above the BottomLine (whose band is
// shifted down by two lines).
int GlyphRowOfLine(const Screen& s, int y) {
  const int rh = s.RowHeight, bottom_line = rh * s.BottomRow;
  if (y >= bottom_line) return y - bottom_line >= 2 && y - bottom_line < 18 ? s.BottomRow : -1;
  return y % rh < 16 ? y / rh : -1;
}

// The rows a run of scan lines touches, for the cell record.
void MarkLines(Screen& s, int first_line, int lines, int col, int width, CellKind kind) {
  for (int y = first_line; y < first_line + lines; y += 1) {
    const int row = GlyphRowOfLine(s, y);
    if (row < 0) continue;
    for (int c = col; c < col + width; ++c) SetCell(s, row, c, Cell{kind, 0, 0, false});
  }
}

}  // namespace

int RowOffset(const Screen& s, int row) {
  int line = s.RowHeight * row + (row == s.BottomRow ? 2 : 0) + s.VerticalOffset;
  return line * 40;
}

void Blit(Screen& s, int offset, const uint8_t* source, int width, int lines) {
  uint8_t* mem = MemoryToWrite(s, offset, width, lines);
  for (int i = 0; i < lines; ++i) {
    int base = (i & 1) ? offset + kBankSize : offset;
    int in_bank = offset + (i / 2) * kLineBytes;
    if (in_bank >= 0 && in_bank + width <= kBankSize) std::memcpy(mem + base + (i / 2) * kLineBytes, source, width);
    source += width;
  }
}

void Fill(Screen& s, int offset, uint8_t byte, int width, int lines) {
  uint8_t* mem = MemoryToWrite(s, offset, width, lines);
  for (int i = 0; i < lines; ++i) {
    int base = (i & 1) ? offset + kBankSize : offset;
    int in_bank = offset + (i / 2) * kLineBytes;
    if (in_bank >= 0 && in_bank + width <= kBankSize) std::memset(mem + base + (i / 2) * kLineBytes, byte, width);
  }
}

void SetVideoMode(Screen& s, int mode) {
  s.Device.SetVideoMode(mode);
  s.RowHeight = 18;
  s.BottomRow = mode == 7 ? 19 : 10;
  s.VerticalOffset = 0;
  s.InvertFlag = false;
  s.CursorRow = s.CursorCol = 0;
  s.CursorOn = true;
  s.BlinkPhase = 0;
}

void DrawSeparator(Screen& s) {
  if (uint8_t* line = LineToWrite(s, s.RowHeight * s.BottomRow, 0, kLineBytes))
    std::memset(line, 0xFF, kLineBytes);
}

void ClearRows(Screen& s, int first_row, int last_row) {
  if (last_row < first_row) return;
  s.Device.MouseShowPointer(false);
  const int rows = last_row - first_row + 1;
  // Whole 18-line bands from the row's first line (the BottomLine's band is
  // shifted by its two lines, so the separator above it stays).
  Fill(s, RowOffset(s, first_row), 0, kLineBytes, s.RowHeight * rows);
  for (int r = first_row; r <= last_row; ++r)
    for (int c = 0; c < kCellColumns; ++c) SetCell(s, r, c, Cell{});
  s.Device.MouseShowPointer(true);
}

void ClearCells(Screen& s, int row, int first_col, int last_col) {
  first_col = std::max(first_col, 0);
  last_col = std::min(last_col, kLineBytes - 1);
  if (last_col < first_col) return;
  Fill(s, RowOffset(s, row) + first_col, 0, last_col - first_col + 1, 16);
  for (int c = first_col; c <= last_col; ++c) SetCell(s, row, c, Cell{});
}

void SetColour(Screen& s, int, bool invert, int) { s.InvertFlag = invert; }

namespace {

// A glyph of width bytes (1 or 2) into the cell whose first line is at even
// (bank 0) and odd (bank 1): 16 lines, 8 in each bank.
template <int width>
void CopyGlyph(uint8_t* __restrict even, uint8_t* __restrict odd, const uint8_t* __restrict g) {
#pragma GCC unroll 8
  for (int k = 0; k < 8; ++k) {
    for (int b = 0; b < width; ++b) {
      even[k * kLineBytes + b] = g[2 * width * k + b];
      odd[k * kLineBytes + b] = g[2 * width * k + width + b];
    }
  }
}

// The glyph itself, or its inverted copy in the inversion buffer.
const uint8_t* Shown(Screen& s, const uint8_t* glyph, int width) {
  if (!s.InvertFlag) return glyph;
  uint8_t* inverted = s.InversionBuffer;
  for (int i = 0; i < 16 * width; ++i) inverted[i] = static_cast<uint8_t>(~glyph[i]);
  return inverted;
}

void DrawCellGlyph(Screen& s, const uint8_t* glyph, int width, int row, int col) {
  if (col < 0 || col + width > kLineBytes) return;
  const int offset = RowOffset(s, row) + col;
  // 16 lines: 8 in each bank, the last one 7 lines of 80 bytes further on.
  if (offset < 0 || offset + 7 * kLineBytes + width > kBankSize) return;
  uint8_t* even = MemoryToWrite(s, offset, width, 16) + offset;
  const uint8_t* g = Shown(s, glyph, width);
  if (width == 1) CopyGlyph<1>(even, even + kBankSize, g);
  else CopyGlyph<2>(even, even + kBankSize, g);
}

}  // namespace

void DrawAscii(Screen& s, uint8_t code, int row, int col) {
  if (col < 0 || col >= kLineBytes || row < 0 || row >= kCellRows) return;
  DrawCellGlyph(s, AsciiGlyph(s.Font, code), 1, row, col);
  Cell* line = s.Device.Video().cells.at[row];
  const CellKind old = line[col].kind;
  static_assert(CellKind::kHanziRight == static_cast<CellKind>(static_cast<int>(CellKind::kHanziLeft) + 1) &&
                CellKind::kGlyph == static_cast<CellKind>(static_cast<int>(CellKind::kHanziLeft) + 2));
  if (static_cast<unsigned>(old) - static_cast<unsigned>(CellKind::kHanziLeft) <= 2) {
    // Overwriting half of a wide character leaves the other half blank.
    if (old == CellKind::kHanziRight) {
      if (col > 0) line[col - 1] = Cell{};
    } else if (col + 1 < kLineBytes) {
      line[col + 1] = Cell{};
    }
  }
  line[col] = Cell{CellKind::kAscii, code, 0, s.InvertFlag};
}

void DrawHanzi(Screen& s, uint8_t b1, uint8_t b2, int row, int col) {
  if (col < 0 || col + 2 > kLineBytes || row < 0 || row >= kCellRows) return;
  DrawCellGlyph(s, HanziGlyph(s.Font, b1, b2), 2, row, col);
  Cell* line = s.Device.Video().cells.at[row];
  // A wide character half covered by this one loses its other half.
  if (line[col].kind == CellKind::kHanziRight && col > 0) line[col - 1] = Cell{};
  const CellKind next = line[col + 1].kind;
  if ((next == CellKind::kHanziLeft || next == CellKind::kGlyph) && col + 2 < kLineBytes) line[col + 2] = Cell{};
  line[col] = Cell{CellKind::kHanziLeft, static_cast<uint8_t>(b1 | 0x80), static_cast<uint8_t>(b2 | 0x80),
                   s.InvertFlag};
  line[col + 1] = Cell{CellKind::kHanziRight, 0, 0, s.InvertFlag};
}

void DrawGlyph16(Screen& s, const uint8_t* glyph, int row, int col, uint8_t b1, uint8_t b2) {
  if (col < 0 || col + 2 > kLineBytes) return;
  DrawCellGlyph(s, glyph, 2, row, col);
  SetCell(s, row, col, Cell{CellKind::kGlyph, b1, b2, s.InvertFlag});
  SetCell(s, row, col + 1, Cell{CellKind::kHanziRight, 0, 0, s.InvertFlag});
}

int DrawTextRow(Screen& s, const uint8_t* text, int n, int row, int col, uint8_t lf_glyph) {
  const int offset = row >= 0 && row < kCellRows ? RowOffset(s, row) : -1;
  if (col < 0 || offset < 0 || offset + 7 * kLineBytes + kLineBytes > kBankSize) return col;
  uint8_t* even = MemoryToWrite(s, offset, kLineBytes, 16) + offset;
  Cell* line = s.Device.Video().cells.at[row];
  const bool invert = s.InvertFlag;
  const int first = col;
  // A wide character whose right half the row begins on loses its left half.
  if (col > 0 && col < kLineBytes && line[col].kind == CellKind::kHanziRight) line[col - 1] = Cell{};
  for (int i = 0; i < n;) {
    const uint8_t b = text[i];
    if (b > 0xA0 && i + 1 < n && text[i + 1] > 0xA0) {
      if (col + 2 > kLineBytes) break;
      CopyGlyph<2>(even + col, even + kBankSize + col, Shown(s, HanziGlyph(s.Font, b, text[i + 1]), 2));
      line[col] = Cell{CellKind::kHanziLeft, b, text[i + 1], invert};
      line[col + 1] = Cell{CellKind::kHanziRight, 0, 0, invert};
      col += 2;
      i += 2;
    } else {
      if (col + 1 > kLineBytes) break;
      const uint8_t code = b == 0x0A ? lf_glyph : b;
      CopyGlyph<1>(even + col, even + kBankSize + col, Shown(s, AsciiGlyph(s.Font, code), 1));
      line[col] = Cell{CellKind::kAscii, code, 0, invert};
      ++col;
      ++i;
    }
  }
  // And one whose left half the row ended on loses its right half.
  if (col > first && col < kLineBytes && line[col].kind == CellKind::kHanziRight) line[col] = Cell{};
  return col;
}

namespace {

int DrawString(Screen& s, const char* text, int row, int col) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  const uint8_t eol = s.Options.EolMarkChar;
  while (*p) {
    uint8_t b = *p;
    if (b > 0xA0) {
      if (!p[1]) break;  // a lone first byte at the end draws nothing
      if (col > 78) ++row, col = 0;
      DrawHanzi(s, b, p[1], row, col);
      col += 2;
      p += 2;
      continue;
    }
    if (s.TextLinesFlag && b == 0x0A) {
      DrawAscii(s, eol, row, col);
      ++row, col = 0;
      ++p;
      continue;
    }
    if (b == 0x0A) b = eol;
    if (col > 79) ++row, col = 0;
    DrawAscii(s, b, row, col);
    ++col;
    ++p;
  }
  return col;
}

}  // namespace

int DrawText(Screen& s, const char* text, int row, int col) { return DrawString(s, text, row, col); }

int DrawTextLines(Screen& s, const char* text, int row, int col) {
  s.TextLinesFlag = true;
  int end = DrawString(s, text, row, col);
  s.TextLinesFlag = false;
  return end;
}

void DrawPicture(Screen& s, const uint8_t* picture, int row, int col) {
  const int line = s.RowHeight * row - 20;
  if (line < 0 || col < 0 || col + 8 > kLineBytes) return;
  // Pictures start on an even line like everything else.
  Blit(s, (line / 2) * kLineBytes + col, picture, 8, 64);
  MarkLines(s, line, 64, col, 8, CellKind::kPicture);
}

void FillBox(Screen& s, int first_line, int col, int line_count, int width, uint8_t fill) {
  // A count that is not negative asks for the area to be zeroed first; the
  // fill covers exactly that area, so filling alone gives the same bytes.
  const int lines = line_count < 0 ? -line_count : line_count;
  const int y = s.VerticalOffset + first_line;
  if (y < 0 || col < 0) return;
  const int bytes = std::min(width + 1, kLineBytes - col);
  if (bytes <= 0) return;
  for (int i = 0; i < lines; ++i)
    if (uint8_t* line = LineToWrite(s, y + i, col, bytes)) std::memset(line, fill, static_cast<size_t>(bytes));
  MarkLines(s, y, lines, col, bytes, fill ? CellKind::kBox : CellKind::kEmpty);
}

VideoState CopyScreen(Screen& s) { return s.Device.Video(); }

void RestoreLines(Screen& s, const VideoState& copy, int first_line, int col, int line_count, int width) {
  const int y = s.VerticalOffset + first_line;
  if (y < 0 || col < 0) return;
  const int bytes = std::min(width + 1, kLineBytes - col);
  if (bytes <= 0) return;
  const VideoState& now = s.Device.Video();
  for (int i = 0; i < line_count; ++i) {
    if (uint8_t* line = LineToWrite(s, y + i, col, bytes))
      std::memcpy(line, copy.memory + (line - now.memory), static_cast<size_t>(bytes));
    const int row = GlyphRowOfLine(s, y + i);
    if (row < 0 || row >= kCellRows) continue;
    for (int c = col; c < col + bytes; ++c) SetCell(s, row, c, copy.cells.at[row][c]);
  }
}

void SolidBox(Screen& s, int first_line, int col, int line_count, int width) {
  s.InvertFlag = true;
  FillBox(s, first_line, col, line_count, width, 0xFF);
}

void SetVerticalOffset(Screen& s, int lines) { s.VerticalOffset = lines & ~1; }

namespace {

void StoreUnderline(Screen& s, int row, int col, uint8_t byte) {
  if (row < 0 || row > s.BottomRow) return;
  const int y = s.RowHeight * row + (row == s.BottomRow ? 18 : 16);
  if (uint8_t* cell = LineToWrite(s, y, col, 1)) *cell = byte;
}

}  // namespace

void PlaceCursor(Screen& s, int row, int col, int mode) {
  if (mode != 0) {
    StoreUnderline(s, s.CursorRow, s.CursorCol, 0);
    if (mode > 0) StoreUnderline(s, row, col, 0xFF);
  }
  s.CursorRow = row;
  s.CursorCol = col;
  VideoState& v = s.Device.Video();
  v.cursor_row = mode > 0 || (mode == 0 && s.CursorOn) ? row : -1;
  v.cursor_col = col;
}

void MoveCursor(Screen& s, int row, int col) { PlaceCursor(s, row, col, s.CursorOn ? 1 : -1); }

void ShowCursor(Screen& s, bool on) {
  PlaceCursor(s, s.CursorRow, s.CursorCol, on ? 1 : -1);
  s.CursorOn = on;
}

void BlinkCursor(Screen& s) {
  s.BlinkPhase = s.CursorOn ? !s.BlinkPhase : 0;
  StoreUnderline(s, s.CursorRow, s.CursorCol, s.BlinkPhase ? 0xFF : 0);
}

}  // namespace kv
