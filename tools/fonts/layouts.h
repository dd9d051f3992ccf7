// Where each glyph lives in the editor's font files and how its dots are
// packed there.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "cell.h"

namespace kvfont {

constexpr int kHanziPerRow = 94;
constexpr int kFirstRow = 0xA1;
constexpr int kLastRow = 0xF7;
// Rows 0xAA..0xAE carry nothing in GB2312 and are left out of the files.
constexpr int kFirstGapRow = 0xAA;
constexpr int kLastGapRow = 0xAE;
constexpr int kStoredRows = (kLastRow - kFirstRow + 1) - (kLastGapRow - kFirstGapRow + 1);
constexpr int kHanziGlyphs = kStoredRows * kHanziPerRow;
// The row GB2312 leaves empty that the traditional font fills with the
// extra forms of characters that have several.
constexpr int kExtraRow = 0xAF;

constexpr int kAsciiHeaderBytes = 64;
constexpr int kAsciiGlyphs = 256;
constexpr int kAscii16Bytes = 16;
constexpr int kHanzi16Bytes = 32;
constexpr int kAscii24Width = 12;
constexpr int kHanzi24Width = 24;
constexpr int k24Rows = 24;
constexpr int kBytesPer24Column = 3;
constexpr int kAscii24Bytes = kAscii24Width * kBytesPer24Column;
constexpr int kHanzi24Bytes = kHanzi24Width * kBytesPer24Column;

// Glyph index of a GbChar (both bytes with bit 7 set); none for the rows
// left out of the files and for bytes outside 0xA1..0xFE or past row 0xF7.
std::optional<int> HanziIndex(int b1, int b2);
// The GbChar stored at a glyph index, as b1 * 256 + b2.
int GbCodeAt(int index);

// 16-dot glyphs: one or two bytes per scan line, top first, bit 7 leftmost.
std::vector<uint8_t> PackRows(const Cell& cell);
Cell UnpackRows(const uint8_t* bytes, int width, int height);

// 24-dot glyphs: column by column, three bytes per column, bit 7 of the
// first byte the top dot.
std::vector<uint8_t> PackColumns24(const Cell& cell);
Cell UnpackColumns24(const uint8_t* bytes, int width);

}  // namespace kvfont
