// The tables between GB2312's cells and Unicode, made by the build from
// glibc's iconv (tools/gbtable), so that no run asks iconv for every cell
// when it first shows text as characters or reads a UTF-8 or GB18030 file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

// Two-byte codes whose bytes are both 0xA1..0xFE (GB2312's cells and the rows
// it leaves empty), numbered row by row.
inline constexpr size_t kGbCells = 94 * 94;
inline constexpr size_t GbCellIndex(uint8_t b1, uint8_t b2) { return (b1 - 0xA1) * 94u + (b2 - 0xA1); }

// iconv's GB2312 character of every cell, 0 where GB2312 has none: the
// characters the screen's text shows.
extern const char16_t kGb2312Unicode[kGbCells];

// iconv's GB18030 character of every cell, 0 where GB18030 has none: the
// characters of files. It differs from GB2312's at A1A4 (U+00B7, GB2312's
// U+30FB) and A1AA (U+2014, GB2312's U+2015).
extern const char32_t kGb18030CellUnicode[kGbCells];

// For every character of the Basic Multilingual Plane, the GB2312 code
// (first << 8 | second) of the cell GB2312 has whose GB18030 character it
// is; 0 for none.
extern const uint16_t kGb2312CodeOf[0x10000];

// A character and a GB2312 code.
struct GbCharCode {
  char32_t Char;
  uint16_t Code;
};
// The cells where GB2312's character is not GB18030's: GB2312's character
// with the cell's code, in cell order, ended by an entry whose Char is 0.
// Text from outside may hold those characters too.
extern const GbCharCode kGb2312OnlyChars[];

}  // namespace kv
