// Character sets of the screen: the PC character set of the 8x16 font and
// GB2312 for the hanzi font, turned into Unicode for text front ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cells.h"
#include "platform/gb_tables.h"

namespace kv {

// The Unicode character the PC character set shows for a byte (code 0 and
// 0x20 are blanks).
char32_t Cp437ToUnicode(uint8_t code);
// The character a byte of the text shows when it is no half of a GbChar: the
// PC set's, but for the two the keyboard layouts keep apart (ß at 0x9E, the
// degree sign at 0x16).
char32_t TextByteChar(uint8_t code);
// c as UTF-8 at out, which has room for its (at most four) bytes; returns
// the end. Inline for the loops over whole texts.
inline char* PutUtf8(char* out, char32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}
void AppendUtf8(std::string& out, char32_t c);
// The Unicode character of a GbChar (bit 7 of either byte may be clear); 0
// when GB2312 has no such character.
char32_t GbToUnicode(uint8_t b1, uint8_t b2);
// A GbChar as UTF-8, appended; false (nothing appended) when GB2312 has no
// such character.
bool AppendGbUtf8(std::string& out, uint8_t b1, uint8_t b2);

// A GbChar as UTF-8; empty when GB2312 has no such character.
std::string GbToUtf8(uint8_t b1, uint8_t b2);
// GB2312 bytes for UTF-8 text; false when a character has no GB2312 form.
bool Utf8ToGb(const std::string& utf8, std::string& gb);
// UTF-8 text of GB2312 text (ASCII stays; unknown pairs become U+FFFD).
std::string GbTextToUtf8(const std::string& gb);

// One cell as UTF-8 (empty for the right half of a wide character).
void AppendCellUtf8(std::string& out, const Cell& cell);
std::string CellToUtf8(const Cell& cell);

// The pixels of text cell (row, col) of the two-bank graphics memory as one
// braille character: 2 x 4 dots, each lit when a quarter of its 4 x 4-or-5
// pixel block is lit. Shows pictures in text views.
void AppendCellPixelsAsBraille(std::string& out, const uint8_t* video_memory, int row, int col);
std::string CellPixelsAsBraille(const uint8_t* video_memory, int row, int col);

}  // namespace kv
