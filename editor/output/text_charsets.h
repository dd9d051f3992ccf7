// Text files in UTF-8 and GB18030 (GBK) read into the GB2312 text the editor
// keeps, and written back from it; text from outside (a paste) made GB2312.
//
// GB2312 characters are read as their two bytes. Characters of the PC set's
// bytes 0x80..0xA0 (the letters the keyboard layouts type, such as ä) become
// those single bytes. Every other character GB2312 has no code for is kept in
// a code of the rows GB2312 leaves empty (0xAA..0xAE, which the screen shows
// as the white square), so that it is written back as it was; so is a byte
// that is no character of the file's set. The mapping between characters and GB2312
// codes is iconv's GB18030 one, which reads A1A4 as U+00B7 and A1AA as U+2014.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kv {

enum class Charset : uint8_t { kGb2312, kUtf8, kGb18030 };

// Stands in the text for a character no code was left for (〓, GETA MARK).
inline constexpr char kForeignMarker[] = "\xA1\xFE";
// A byte that is no character: kRawByte + the byte.
inline constexpr char32_t kRawByte = 0x110000;
// A four-byte GB18030 code that iconv reads as a character it writes back in
// two bytes (GB18030 gives a few characters both): kFourByteCode + the
// code's number, so that the file keeps the bytes it had.
inline constexpr char32_t kFourByteCode = 0x120000;

// The characters kept in the empty rows: one code per distinct character, the
// same for every file of the run, so that text copied between files keeps
// them.
class ForeignChars {
 public:
  static constexpr size_t kCodes = 5 * 94;
  // The two bytes (first << 8 | second) kept for c, 0 when every code is taken.
  uint16_t CodeFor(char32_t c);
  // The character kept in the code, 0 for a code that holds none.
  char32_t CharAt(uint8_t b1, uint8_t b2) const;
  size_t Size() const { return chars_.size(); }

 private:
  std::vector<char32_t> chars_;
  std::unordered_map<char32_t, uint16_t> codes_;
};

// A code of the empty rows, which may hold a kept character.
constexpr bool IsForeignCode(uint8_t b1, uint8_t b2) { return b1 >= 0xAA && b1 <= 0xAE && b2 >= 0xA1 && b2 <= 0xFE; }

// How a file read without a stated character set is taken: UTF-8 when it
// begins with UTF-8's byte order mark, or when it is valid UTF-8 holding a
// sequence of three or four bytes and is not also sensible GB2312 (every byte
// above 0x7F in a pair of GB2312's rows 0xA1..0xA9 and 0xB0..0xF7 and cells
// 0xA1..0xFE); GB18030 when it begins with GB18030's byte order mark;
// otherwise GB2312. `whole`: file holds the file to its end (else a character
// cut at the end does not count against UTF-8).
Charset DetectCharset(std::string_view file, bool whole);

// The file begins with the character set's byte order mark.
bool StartsWithBom(Charset c, std::string_view file);

struct FileDecoding {
  size_t Length = 0;     // text bytes written
  bool Fits = true;      // false: the text was cut where the block ends
  bool Bom = false;      // the file began with a byte order mark (not taken into the text)
  bool CrLf = false;     // its first line end was CR LF (every CR LF became LF)
  size_t Foreign = 0;    // characters (and stray bytes) GB2312 has no code for
  size_t Marked = 0;     // of them, those no code was left for: the marker stands for them
  size_t FirstLine = 0;  // the text line (1-based) of the first of them, 0 for none
};

// Reads a UTF-8 or GB18030 file into text, which it fills at most.
FileDecoding DecodeFileText(Charset from, std::string_view file, std::span<uint8_t> text, ForeignChars& foreign);

// The file for a text. With `foreign`, codes of the empty rows that hold a
// kept character are written as that character (a text read from UTF-8 or
// GB18030); without it they are GB codes like any other (GB18030's
// characters for them). crlf: every LF is written as CR LF.
std::string EncodeFileText(Charset to, std::string_view text, bool bom, bool crlf, const ForeignChars* foreign);

// The character a code of the empty rows keeps, as UTF-8; empty when it
// keeps none, or a byte that is no character.
std::string KeptCharacterUtf8(const ForeignChars& foreign, uint8_t b1, uint8_t b2);

struct ForeignCount {
  size_t Count = 0;
  size_t FirstLine = 0;  // 1-based, 0 for none
};
// The codes in text that hold a kept character.
ForeignCount CountForeign(std::string_view text, const ForeignChars& foreign);
// The text for a GB2312 file: every code holding a kept character becomes the
// marker.
std::string MarkForeign(std::string_view text, const ForeignChars& foreign);

struct ExternalText {
  std::string Gb;      // the GB2312 text
  size_t Dropped = 0;  // characters GB2312 cannot hold, left out
};
// UTF-8 text from outside as the editor's text: CR LF and CR become LF, or
// with line_ends false are left out; a tab stays, other control characters
// are left out; characters outside GB2312 (and bytes that are no UTF-8) are
// left out and counted.
ExternalText ExternalTextToGb(std::string_view utf8, bool line_ends);

}  // namespace kv
