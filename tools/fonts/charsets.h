// Code conversions: the PC code page for the single-byte font, and GB2312
// and Big5 to and from Unicode through iconv.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvfont {

// Unicode code point shown for each byte of code page 437, the control
// codes as their picture glyphs; 0 for the blank code 0.
const std::array<uint32_t, 256>& Cp437();

// One conversion between Unicode and a two-byte encoding. Throws FontError
// when the system has no such conversion.
class TwoByteCodec {
 public:
  explicit TwoByteCodec(const std::string& encoding);
  ~TwoByteCodec();
  TwoByteCodec(const TwoByteCodec&) = delete;
  TwoByteCodec& operator=(const TwoByteCodec&) = delete;

  // The character of a two-byte code (b1 * 256 + b2), if it has one.
  std::optional<uint32_t> Decode(int code);
  // The two-byte code of a character, if the encoding has one.
  std::optional<int> Encode(uint32_t code_point);

 private:
  void* to_unicode_;
  void* from_unicode_;
};

struct GbCode {
  int gb;  // b1 * 256 + b2
  uint32_t cp;
};

// Every character GB2312 assigns, symbols and hanzi, in code order.
std::vector<GbCode> Gb2312Table(TwoByteCodec& gb2312);

// A code point as UTF-8, and UTF-8 text as code points.
std::string Utf8(uint32_t code_point);
std::vector<uint32_t> CodePoints(const std::string& utf8);

}  // namespace kvfont
