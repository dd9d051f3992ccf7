// UTF-8 and GB18030 files read into the GB2312 text and written back: the
// tables the build made from iconv against this run's iconv, each conversion
// checked against iconv's on the same bytes, round trips byte for byte, the
// characters GB2312 has no code for, how a file's character set is told, and
// text from outside.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "output/text_charsets.h"
#include "platform/gb_tables.h"

namespace kv {
namespace {

// iconv's own conversion of the whole string; nullopt when it refuses.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 16, '\0');
  char* ip = const_cast<char*>(in.data());
  char* op = out.data();
  size_t il = in.size(), ol = out.size();
  const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - ol);
  return out;
}

struct Decoded {
  std::string Text;
  FileDecoding Info;
};

Decoded Decode(Charset from, const std::string& file, ForeignChars& foreign, size_t capacity = 65530) {
  std::vector<uint8_t> block(capacity);
  const FileDecoding d = DecodeFileText(from, file, block, foreign);
  return {std::string(reinterpret_cast<const char*>(block.data()), d.Length), d};
}

// Every character of GB2312, row by row, as GB2312 bytes.
std::string AllGb2312() {
  std::string all;
  for (int b1 = 0xA1; b1 <= 0xF7; ++b1)
    for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
      const std::string cell{static_cast<char>(b1), static_cast<char>(b2)};
      if (Iconv("UTF-8", "GB2312", cell)) all += cell;
    }
  return all;
}

// One character at a time through one conversion descriptor.
class CharConverter {
 public:
  CharConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    EXPECT_NE(cd_, reinterpret_cast<iconv_t>(-1)) << to << " from " << from;
  }
  ~CharConverter() { iconv_close(cd_); }
  // The whole of in converted, nullopt when iconv refuses it.
  std::optional<std::string> Convert(const std::string& in) {
    char buf[16];
    char* ip = const_cast<char*>(in.data());
    char* op = buf;
    size_t il = in.size(), ol = sizeof buf;
    const bool ok = iconv(cd_, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (!ok) return std::nullopt;
    return std::string(buf, op);
  }
  // The one character the bytes are, 0 for none.
  char32_t ToChar(const std::string& in) {
    const std::optional<std::string> u = Convert(in);
    if (!u || u->size() != 4) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(u->data());
    return static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<char32_t>(b[3]) << 24);
  }

 private:
  iconv_t cd_;
};

std::string Utf32(char32_t c) {
  return {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF),
          static_cast<char>(c >> 24)};
}

// The tables the build made, against this run's iconv: the cells both ways,
// and back from every character of the Basic Multilingual Plane through
// iconv's GB18030 encoder, which the build never asked.
TEST(TextCharsets, TheBuiltTablesAreIconvsCellByCell) {
  CharConverter from_gb2312("UTF-32LE", "GB2312"), from_gb18030("UTF-32LE", "GB18030");
  CharConverter to_gb18030("GB18030", "UTF-32LE");
  std::vector<std::pair<char32_t, uint16_t>> gb2312_only, built_only;
  for (int b1 = 0xA1; b1 <= 0xFE; ++b1)
    for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
      const std::string cell{static_cast<char>(b1), static_cast<char>(b2)};
      const size_t i = GbCellIndex(static_cast<uint8_t>(b1), static_cast<uint8_t>(b2));
      const char32_t gb2312 = from_gb2312.ToChar(cell), gb18030 = from_gb18030.ToChar(cell);
      ASSERT_EQ(kGb2312Unicode[i], gb2312) << std::hex << b1 << b2;
      ASSERT_EQ(kGb18030CellUnicode[i], gb18030) << std::hex << b1 << b2;
      const auto code = static_cast<uint16_t>(b1 << 8 | b2);
      const auto same = [&](const auto& e) { return e.first == gb2312; };
      if (gb2312 && gb2312 != gb18030 && std::none_of(gb2312_only.begin(), gb2312_only.end(), same))
        gb2312_only.emplace_back(gb2312, code);
    }
  for (const GbCharCode* e = kGb2312OnlyChars; e->Char; ++e) built_only.emplace_back(e->Char, e->Code);
  EXPECT_EQ(built_only, gb2312_only);
  // The cells where the two differ, whose GB18030 reading files keep.
  EXPECT_EQ(kGb18030CellUnicode[GbCellIndex(0xA1, 0xA4)], U'\u00B7');
  EXPECT_EQ(kGb2312Unicode[GbCellIndex(0xA1, 0xA4)], u'\u30FB');
  EXPECT_EQ(kGb18030CellUnicode[GbCellIndex(0xA1, 0xAA)], U'\u2014');
  EXPECT_EQ(kGb2312Unicode[GbCellIndex(0xA1, 0xAA)], u'\u2015');

  size_t wrong = 0, in_gb2312 = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    const std::optional<std::string> gb = c >= 0xD800 && c <= 0xDFFF ? std::nullopt : to_gb18030.Convert(Utf32(c));
    uint16_t expected = 0;
    if (gb && gb->size() == 2 && static_cast<uint8_t>((*gb)[0]) >= 0xA1 && static_cast<uint8_t>((*gb)[1]) >= 0xA1 &&
        from_gb2312.ToChar(*gb))
      expected = static_cast<uint16_t>(static_cast<uint8_t>((*gb)[0]) << 8 | static_cast<uint8_t>((*gb)[1]));
    in_gb2312 += expected != 0;
    if (kGb2312CodeOf[c] != expected && ++wrong <= 10)
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << ": " << kGb2312CodeOf[c] << ", iconv "
                    << expected;
  }
  EXPECT_EQ(in_gb2312, 7445u);
}

TEST(TextCharsets, EveryGb2312CharacterConvertsAsIconvDoes) {
  const std::string gb = AllGb2312() + "ASCII\tand\nlines\n";
  EXPECT_EQ(gb.size(), 7445u * 2 + 16);
  // GB18030's mapping, which GB2312's bytes keep: U+00B7 for A1A4, U+2014 for A1AA.
  const std::optional<std::string> utf8 = Iconv("UTF-8", "GB18030", gb);
  ASSERT_TRUE(utf8);
  ForeignChars foreign;
  const Decoded d = Decode(Charset::kUtf8, *utf8, foreign);
  EXPECT_EQ(d.Text, gb);
  EXPECT_EQ(d.Info.Foreign, 0u);
  EXPECT_EQ(EncodeFileText(Charset::kUtf8, gb, false, false, &foreign), *utf8);
  // GB18030 files keep GB2312's bytes as they are.
  EXPECT_EQ(Decode(Charset::kGb18030, gb, foreign).Text, gb);
  EXPECT_EQ(EncodeFileText(Charset::kGb18030, gb, false, false, &foreign), gb);
  // Where iconv's GB2312 reads a cell as another character, that character is
  // GB2312's no longer: it is kept aside as any other.
  EXPECT_EQ(Iconv("UTF-8", "GB2312", "\xA1\xA4\xA1\xAA"), "\xE3\x83\xBB\xE2\x80\x95");
  EXPECT_EQ(Decode(Charset::kUtf8, "\xE3\x83\xBB", foreign).Info.Foreign, 1u);
}

// Files round trip byte for byte; what GB2312 cannot hold is counted, with the
// line of the first, and comes back as it was.
TEST(TextCharsets, FilesComeBackByteForByte) {
  struct Case {
    const char* what;
    Charset charset;
    std::string file;
    bool bom, crlf;
    size_t foreign;
    size_t first_line;
    std::string text;  // the GB2312 text, where it is all GB2312
  } cases[] = {
      {"UTF-8, LF", Charset::kUtf8, "\xE4\xB8\xAD\xE6\x96\x87 text\nline\n", false, false, 0, 0,
       "\xD6\xD0\xCE\xC4 text\nline\n"},
      {"UTF-8, CR LF, BOM", Charset::kUtf8, "\xEF\xBB\xBF\xE4\xB8\xAD\r\nx\r\n", true, true, 0, 0, "\xD6\xD0\nx\n"},
      {"UTF-8, no line end", Charset::kUtf8, "abc", false, false, 0, 0, "abc"},
      {"UTF-8, a lone CR stays", Charset::kUtf8, "a\rb\n", false, false, 0, 0, "a\rb\n"},
      {"UTF-8, PC letters as their bytes", Charset::kUtf8, "K\xC3\xA4se \xC3\x9F\n", false, false, 0, 0,
       "K\x84se \x9E\n"},
      {"UTF-8, emoji, U+20000 and a GBK-only hanzi", Charset::kUtf8,
       "ok\n\xF0\x9F\x98\x80 \xF0\xA0\x80\x80 \xE4\xB8\x9F\n\xF0\x9F\x98\x80\n", false, false, 4, 2, ""},
      {"UTF-8 that is not: stray bytes", Charset::kUtf8, "a\xFF\xC0\x80z\xE4\xB8\n", false, false, 5, 1, ""},
      {"UTF-8, surrogate and overlong forms", Charset::kUtf8, "\xED\xA0\x80\xE0\x80\xAF", false, false, 6, 1, ""},
      {"GB18030, GBK-only and four-byte characters", Charset::kGb18030,
       "\xD6\xD0\x81\x40 \x82\x35\x8F\x33\r\n\x95\x32\x82\x36\r\n", false, true, 3, 1, ""},
      {"GB18030 with its BOM", Charset::kGb18030, "\x84\x31\x95\x33\xD6\xD0\n", true, false, 0, 0, "\xD6\xD0\n"},
      {"GB18030, stray bytes", Charset::kGb18030, "\x80\xFF\x81", false, false, 3, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignChars foreign;
    const Decoded d = Decode(c.charset, c.file, foreign);
    EXPECT_TRUE(d.Info.Fits);
    EXPECT_EQ(d.Info.Bom, c.bom);
    EXPECT_EQ(d.Info.CrLf, c.crlf);
    EXPECT_EQ(d.Info.Foreign, c.foreign);
    EXPECT_EQ(d.Info.FirstLine, c.first_line);
    EXPECT_EQ(d.Info.Marked, 0u);
    if (!c.text.empty()) {
      EXPECT_EQ(d.Text, c.text);
    }
    EXPECT_EQ(EncodeFileText(c.charset, d.Text, d.Info.Bom, d.Info.CrLf, &foreign), c.file);
    // Where the file is valid, the text is iconv's conversion with the kept
    // characters in their codes.
    if (c.charset == Charset::kUtf8 && c.foreign == 0 && !c.bom && !c.crlf &&
        c.file.find('\xC3') == std::string::npos) {
      EXPECT_EQ(Iconv("GB18030", "UTF-8", c.file), d.Text);
    }
  }
}

TEST(TextCharsets, KeptCharactersShareOneCodeAndTheMarkerStandsInWhenNoneIsLeft) {
  ForeignChars foreign;
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600
  const Decoded a = Decode(Charset::kUtf8, smile, foreign);
  const Decoded b = Decode(Charset::kUtf8, "x" + smile, foreign);
  EXPECT_EQ(a.Text, "\xAA\xA1");
  EXPECT_EQ(b.Text, "x\xAA\xA1") << "the same character keeps its code from file to file";
  EXPECT_EQ(foreign.CharAt(0xAA, 0xA1), U'\U0001F600');
  EXPECT_EQ(foreign.CharAt(0xAA, 0xA2), 0u);
  EXPECT_EQ(foreign.CharAt(0xB0, 0xA1), 0u);

  // Rows 0xAA..0xAE hold 470; the 471st distinct one becomes the marker.
  std::string many;
  for (char32_t c = 0x1F601; c < 0x1F601 + ForeignChars::kCodes; ++c) {
    many += static_cast<char>(0xF0);
    many += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    many += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    many += static_cast<char>(0x80 | (c & 0x3F));
  }
  const Decoded d = Decode(Charset::kUtf8, "line\n" + many, foreign);
  EXPECT_EQ(d.Info.Foreign, ForeignChars::kCodes);
  EXPECT_EQ(d.Info.Marked, 1u);
  EXPECT_EQ(d.Info.FirstLine, 2u);
  EXPECT_EQ(d.Text.substr(d.Text.size() - 2), kForeignMarker);
  EXPECT_EQ(d.Text.substr(d.Text.size() - 4, 2), "\xAE\xFE");
  EXPECT_EQ(foreign.Size(), ForeignChars::kCodes);

  // For a GB2312 file the kept codes are counted and marked.
  const std::string text = "a\n\xAA\xA1\xD6\xD0\n\xAA\xA1\xAA\xA9";
  const ForeignCount n = CountForeign(text, foreign);
  EXPECT_EQ(n.Count, 3u);
  EXPECT_EQ(n.FirstLine, 2u);
  EXPECT_EQ(MarkForeign(text, foreign), "a\n\xA1\xFE\xD6\xD0\n\xA1\xFE\xA1\xFE");
  // Without the kept characters, such codes are GB18030's like any other.
  EXPECT_EQ(EncodeFileText(Charset::kUtf8, "\xAA\xA1", false, false, nullptr), Iconv("UTF-8", "GB18030", "\xAA\xA1"));
}

TEST(TextCharsets, TheFileSaysWhichCharacterSetItIsIn) {
  struct Case {
    const char* what;
    std::string file;
    bool whole;
    Charset charset;
  } cases[] = {
      {"UTF-8 hanzi", "\xE4\xB8\xAD\xE6\x96\x87\n", true, Charset::kUtf8},
      {"one hanzi among ASCII", "price \xE4\xB8\xAD!", true, Charset::kUtf8},
      {"UTF-8 punctuation", "It\xE2\x80\x99s", true, Charset::kUtf8},
      {"UTF-8's BOM",
       "\xEF\xBB\xBF"
       "abc",
       true, Charset::kUtf8},
      {"GB18030's BOM",
       "\x84\x31\x95\x33"
       "abc",
       true, Charset::kGb18030},
      {"GB2312", "\xD6\xD0\xCE\xC4 text\n", true, Charset::kGb2312},
      {"ASCII", "plain text\n", true, Charset::kGb2312},
      {"two-byte UTF-8 only (Latin letters)", "caf\xC3\xA9\n", true, Charset::kGb2312},
      {"GB2312 that is valid UTF-8 too", "\xE4\xB8\xB0\xE4\xB8\xB0", true, Charset::kGb2312},
      {"invalid UTF-8", "\xE4\xB8\xAD\xFF", true, Charset::kGb2312},
      {"UTF-8 cut by the read", "\xE4\xB8\xAD\xE6\x96", false, Charset::kUtf8},
      {"the same, whole: not UTF-8", "\xE4\xB8\xAD\xE6\x96", true, Charset::kGb2312},
      {"GBK with a GBK-only hanzi", "\xD6\xD0\x81\x40", true, Charset::kGb2312},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectCharset(c.file, c.whole), c.charset) << c.what;
}

TEST(TextCharsets, TheTextStopsWhereTheBlockEndsWithoutHalfACharacter) {
  ForeignChars foreign;
  // 中 is three bytes of UTF-8 and two of text.
  const std::string zhong = "\xE4\xB8\xAD";
  const Decoded fits = Decode(Charset::kUtf8, zhong + zhong + "a", foreign, 5);
  EXPECT_TRUE(fits.Info.Fits);
  EXPECT_EQ(fits.Text,
            "\xD6\xD0\xD6\xD0"
            "a");
  const Decoded cut = Decode(Charset::kUtf8, zhong + zhong + zhong, foreign, 5);
  EXPECT_FALSE(cut.Info.Fits);
  EXPECT_EQ(cut.Text, "\xD6\xD0\xD6\xD0");
}

TEST(TextCharsets, TextFromOutsideBecomesGb2312) {
  struct Case {
    const char* what;
    std::string utf8;
    bool line_ends;
    std::string gb;
    size_t dropped;
  } cases[] = {
      {"hanzi and ASCII", "\xE4\xB8\xAD a", true, "\xD6\xD0 a", 0},
      {"line ends of every kind", "a\r\nb\rc\nd", true, "a\nb\nc\nd", 0},
      {"no line ends in a prompt", "a\r\nb\n", false, "ab", 0},
      {"a tab stays, other controls go",
       "a\tb\x1b\x07\x7f"
       "c",
       true,
       "a\tb"
       "c",
       0},
      {"outside GB2312, and a stray byte", "\xF0\x9F\x98\x80x\xE4\xB8\x9F\xFF", true, "x", 3},
      {"both readings of A1A4 and A1AA", "\xC2\xB7\xE3\x83\xBB\xE2\x80\x94\xE2\x80\x95", true,
       "\xA1\xA4\xA1\xA4\xA1\xAA\xA1\xAA", 0},
      {"a PC letter", "\xC3\xA4", true, "\x84", 0},
  };
  for (const Case& c : cases) {
    const ExternalText t = ExternalTextToGb(c.utf8, c.line_ends);
    EXPECT_EQ(t.Gb, c.gb) << c.what;
    EXPECT_EQ(t.Dropped, c.dropped) << c.what;
  }
}

}  // namespace
}  // namespace kv
