// Random and mutated files in UTF-8 and GB18030 (invalid sequences, overlong
// forms, surrogates, stray byte order marks, lone CRs, NUL bytes, characters
// GB2312 lacks) read into the text and written back byte for byte; random
// GB2312 texts, any bytes at all, written in both and read back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "output/text_charsets.h"

namespace kv {
namespace {

struct Decoded {
  std::string Text;
  FileDecoding Info;
};

Decoded Decode(Charset from, const std::string& file, ForeignChars& foreign) {
  std::vector<uint8_t> block(65530);
  const FileDecoding d = DecodeFileText(from, file, block, foreign);
  return {std::string(reinterpret_cast<const char*>(block.data()), d.Length), d};
}

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

class Files {
 public:
  explicit Files(unsigned seed) : rng_(seed) {}

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  char Byte(int low, int high) { return static_cast<char>(Pick(low, high)); }

  // A UTF-8 file, good or damaged, whose line ends are all LF or all CR LF
  // (the form of the first is the one written back).
  std::string Utf8File(bool crlf) {
    std::string f;
    if (Pick(0, 3) == 0) f += "\xEF\xBB\xBF";
    for (int n = Pick(0, 60); n > 0; --n) {
      switch (Pick(0, 15)) {
        case 0: f += crlf ? "\r\n" : "\n"; break;
        case 1: f += Utf8(static_cast<char32_t>(0x4E00 + Pick(0, 0x51A5))); break;  // a hanzi, GB2312's or not
        case 2: f += Utf8(static_cast<char32_t>(0x1F300 + Pick(0, 0x2FF))); break;  // an emoji
        case 3: f += Utf8(static_cast<char32_t>(Pick(0x80, 0x7FF))); break;         // Latin, C1 controls, combining marks
        case 4: f += Utf8(static_cast<char32_t>(Pick(0x2000, 0x33FF))); break;      // punctuation, symbols, kana
        case 5: f += Utf8(static_cast<char32_t>(Pick(0xE000, 0xFFFD))); break;      // private use, FEFF, specials
        case 6: f += Utf8(static_cast<char32_t>(Pick(0x10000, 0x10FFFF))); break;
        case 7: f += Byte(0x80, 0xFF); break;                                       // a stray byte
        case 8: f += Utf8(static_cast<char32_t>(Pick(0x800, 0xFFFF))).substr(0, 2); break;  // cut short
        case 9: f += std::string{'\xC0', Byte(0x80, 0xBF)}; break;                  // overlong
        case 10: f += std::string{'\xE0', Byte(0x80, 0x9F), Byte(0x80, 0xBF)}; break;
        case 11: f += std::string{'\xED', Byte(0xA0, 0xBF), Byte(0x80, 0xBF)}; break;  // a surrogate
        case 12: f += std::string{'\xF4', Byte(0x90, 0xBF), '\x80', '\x80'}; break;  // past U+10FFFF
        case 13: f += Pick(0, 1) ? std::string("\r") + Byte('a', 'z') : std::string(1, '\0'); break;
        case 14: f += "\xEF\xBB\xBF"; break;
        default: f += Byte(0x20, 0x7E); break;
      }
    }
    return f;
  }

  std::string Gb18030File(bool crlf) {
    std::string f;
    if (Pick(0, 3) == 0) f += "\x84\x31\x95\x33";
    for (int n = Pick(0, 60); n > 0; --n) {
      switch (Pick(0, 11)) {
        case 0: f += crlf ? "\r\n" : "\n"; break;
        case 1: f += std::string{Byte(0xB0, 0xF7), Byte(0xA1, 0xFE)}; break;  // GB2312's rows and more
        case 2: f += std::string{Byte(0xA1, 0xAF), Byte(0xA1, 0xFE)}; break;  // symbols, empty rows
        case 3: f += std::string{Byte(0x81, 0xFE), Byte(0x40, 0x7E)}; break;  // GBK
        case 4: f += std::string{Byte(0x81, 0xFE), Byte(0x80, 0xFE)}; break;
        case 5: f += std::string{Byte(0x81, 0xFE), Byte(0x30, 0x39), Byte(0x81, 0xFE), Byte(0x30, 0x39)}; break;
        case 6: f += std::string{Byte(0x81, 0x84), Byte(0x30, 0x39)}; break;  // four bytes cut short
        case 7: f += Pick(0, 1) ? '\x80' : '\xFF'; break;
        case 8: f += std::string{Byte(0x81, 0xFE), Byte(0x00, 0x2F)}; break;  // no trail byte
        case 9: f += Pick(0, 1) ? std::string("\r") + Byte('a', 'z') : std::string(1, '\0'); break;
        default: f += Byte(0x20, 0x7E); break;
      }
    }
    return f;
  }

  // Any bytes, as the text may hold them (a GB2312 file's), but a CR before
  // a line end: a file reads that as the line end.
  std::string AnyText() {
    std::string t;
    for (int n = Pick(0, 80); n > 0; --n) {
      const char b = Pick(0, 5) == 0 ? '\n' : Byte(Pick(0, 1) ? 0xA0 : 0x00, 0xFF);
      if (b != '\n' || t.empty() || t.back() != '\r') t += b;
    }
    return t;
  }

 private:
  std::mt19937 rng_;
};

TEST(CharsetRandom, FilesComeBackByteForByte) {
  ForeignChars foreign;  // one for the run, as the editor's
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    Files gen(seed);
    const bool crlf = gen.Pick(0, 1) == 1;
    const Charset charset = seed % 2 ? Charset::kUtf8 : Charset::kGb18030;
    const std::string file = charset == Charset::kUtf8 ? gen.Utf8File(crlf) : gen.Gb18030File(crlf);
    const Decoded d = Decode(charset, file, foreign);
    ASSERT_TRUE(d.Info.Fits);
    if (d.Info.Marked > 0) continue;  // the rows are full: the marker stands in
    ASSERT_EQ(EncodeFileText(charset, d.Text, d.Info.Bom, d.Info.CrLf, &foreign), file)
        << "seed " << seed << " " << testing::PrintToString(file);
  }
  EXPECT_EQ(foreign.Size(), ForeignChars::kCodes) << "the runs filled the rows";
}

// A GB2312 text of any bytes written in UTF-8 or GB18030: what reads back is
// written again as the same file; bytes that are no character are written as
// they are.
TEST(CharsetRandom, TextsOfAnyBytesAreWrittenAndReadBack) {
  struct Case {
    const char* what;
    std::string text;
    std::string utf8;  // the UTF-8 file
  } cases[] = {
      {"GB2312", "\xD6\xD0 a\n", "\xE4\xB8\xAD a\n"},
      {"a pair with 0xFF is no character", "a\xB0\xFF" "b", "a\xB0\xFF" "b"},
      {"nor two 0xFF", "\xFF\xFF\xFE\xFF\xFF\xFE", "\xFF\xFF\xFE\xFF\xFF\xFE"},
      {"an empty row's code", "\xAA\xA1", "\xEE\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EncodeFileText(Charset::kUtf8, c.text, false, false, nullptr), c.utf8);
  }
  for (unsigned seed = 1; seed <= 3000; ++seed) {
    Files gen(seed);
    const std::string text = gen.AnyText();
    for (Charset charset : {Charset::kUtf8, Charset::kGb18030}) {
      ForeignChars foreign;
      const std::string file = EncodeFileText(charset, text, false, false, nullptr);
      const Decoded d = Decode(charset, file, foreign);
      ASSERT_EQ(EncodeFileText(charset, d.Text, false, false, &foreign), file)
          << "seed " << seed << " " << testing::PrintToString(text);
    }
  }
}

// Every code of GB18030, two bytes and four (those of the Basic Multilingual
// Plane and the planes above), read and written back: a few characters have
// both a two-byte and a four-byte code, and each file keeps its own.
TEST(CharsetRandom, EveryGb18030CodeComesBackAsItWas) {
  // Files of 400 codes, each followed by a blank: fewer than the empty rows hold.
  size_t codes = 0;
  std::string file;
  std::vector<std::string> wrong;
  auto flush = [&] {
    ForeignChars foreign;
    const Decoded d = Decode(Charset::kGb18030, file, foreign);
    if (EncodeFileText(Charset::kGb18030, d.Text, d.Info.Bom, false, &foreign) != file && wrong.size() < 10)
      wrong.push_back(testing::PrintToString(file));
    file.clear();
  };
  auto check = [&](const std::string& code) {
    file += code + " ";
    if (++codes % 400 == 0) flush();
  };
  for (int a = 0x81; a <= 0xFE; ++a)
    for (int b = 0x40; b <= 0xFE; ++b)
      if (b != 0x7F) check({static_cast<char>(a), static_cast<char>(b)});
  for (const auto& [first, last] : {std::pair{0x81, 0x84}, std::pair{0x90, 0xE3}})
    for (int a = first; a <= last; ++a)
      for (int b = 0x30; b <= 0x39; ++b)
        for (int c = 0x81; c <= 0xFE; ++c)
          for (int d = 0x30; d <= 0x39; ++d)
            check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
  flush();
  EXPECT_EQ(codes, 23940u + 4 * 12600 + 84 * 12600);
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // Either code of U+20087 is the character in a UTF-8 copy.
  ForeignChars foreign;
  const Decoded both = Decode(Charset::kGb18030, "\x95\x32\x90\x31\xFE\x51", foreign);
  EXPECT_EQ(both.Info.Foreign, 2u);
  EXPECT_EQ(EncodeFileText(Charset::kUtf8, both.Text, false, false, &foreign), Utf8(0x20087) + Utf8(0x20087));
}

}  // namespace
}  // namespace kv
