/*
 * Checks the zW codec both ways, first on small tables with known results, then on seeded random
 * text that must come back unchanged. A zW line is the mark "zW" followed by two-character pairs:
 * a space before an ASCII character, or both bytes of a GB character with their high bits off. A
 * "#" in the lead place stands for a line break in the text. The encoder's counters tell whether
 * anything was lost or left in 8-bit form, so the round trips read them together with the text.
 */
#include "output/zw_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec_checks.h"

namespace kv {
namespace {

using kvtest::Exact;

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(ZwCodec, EncodesPairsAndMarksLines) {
  // A control code travels as "(" and the code plus 0x20, so tab (0x09) gives "()". Bytes 0x80 to
  // 0xA0 travel as ")" and the byte less 0x60, so 0xA0 gives ")@".
  const struct {
    std::string text, zw;
  } cases[] = {
      {"", "zW"},
      {"A\n", "zW A#\nzW"},
      {"\xB0\xA1\xC4\xE3", "zW0!Dc"},
      {"\t", "zW()"},
      {std::string("\x00\x1F", 2), "zW( (?"},
      {"\x80\xA0", "zW) )@"},
      {"a b\n\n", "zW a   b#\nzW#\nzW"},
      {"~#()", "zW ~ # ( )"},
      // 38 pairs fill a line; the 39th starts a new "zW" line.
      {std::string(38, 'a'), "zW" + Repeat(" a", 38) + "\nzW"},
      {std::string(39, 'a'), "zW" + Repeat(" a", 38) + "\nzW a"},
      {Repeat("\xB0\xA1", 39), "zW" + Repeat("0!", 38) + "\nzW0!"},
      {std::string(37, 'a') + "\n", "zW" + Repeat(" a", 37) + "#\nzW"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zw);
    const ZwEncoded encoded = EncodeZw(c.text);
    EXPECT_EQ(encoded.Text, c.zw);
    EXPECT_EQ(encoded.Uncarried, 0u);
    EXPECT_EQ(encoded.EightBit, 0u);
    EXPECT_EQ(DecodeZw(c.zw), c.text);
  }
}

TEST(ZwCodec, DecodesMixedFiles) {
  // Only marked lines are decoded, and only "#" ends a line of text there; the newline of a marked
  // line without it is dropped.
  const struct {
    std::string zw, text;
  } cases[] = {
      {"plain line\nanother\n", "plain line\nanother\n"},  // no mark: unchanged
      {"zW0!#\nplain\nzW D#\n", "\xB0\xA1\nplain\nD\n"},
      {"zW a\nzW b#\n", "ab\n"},  // a cut line joins the next
      {"zW a\nplain", "aplain"},  // even when the next has no mark
      {"z\nzW", "z\n"},
      {"zW# #\n", " \n"},
      {"zW!", "!"},  // half a pair at the end is kept
      {"zW(A)A", "\xA8\xC1\xA9\xC1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zw);
    EXPECT_EQ(DecodeZw(c.zw), c.text);
  }
}

TEST(ZwCodec, CountsRowEightAndNineCharactersItCannotCarry) {
  // Row 8 below 0xC0 and row 9 below 0xC1 are lost; the others come back.
  const std::string text = "\xA8\xA1\xA8\xBF\xA8\xC0\xA9\xA4\xA9\xC0\xA9\xC1\xB0\xA1";
  const ZwEncoded encoded = EncodeZw(text);
  EXPECT_EQ(encoded.Text, "zW(!(?(@)$)@)A0!");
  EXPECT_EQ(encoded.Uncarried, 4u);
  // A lost character comes back as the code that shares its pair: A8 A1 is written "(!", read as
  // 0x21 - 0x20 = 0x01, and A9 A4 is written ")$", read as 0x24 + 0x60 = 0x84.
  EXPECT_EQ(DecodeZw(encoded.Text), "\x01\x1F\xA8\xC0\x84\xA0\xA9\xC1\xB0\xA1");
}

TEST(ZwCodec, ByteNotFollowedByASecondByteIsKept) {
  // The literal is split because "\xB0a" would be read as one longer hex escape. The three high
  // bytes stand before a letter, before a newline and at the end.
  const std::string text = "\xB0" "a\xC4\n\xD6";
  const ZwEncoded encoded = EncodeZw(text);
  EXPECT_EQ(encoded.Text, "zW \xB0 a \xC4#\nzW \xD6");
  EXPECT_EQ(encoded.EightBit, 3u);
  EXPECT_EQ(DecodeZw(encoded.Text), text);
}

// Random text made of everything zW can carry.
std::string RandomCarriedText(std::mt19937& rng, size_t length) {
  std::string text;
  // Each round adds at most two bytes, so the text never outgrows length; the append below fills
  // what is left, also for lengths 0 and 1.
  while (text.size() + 1 < length) {
    const unsigned kind = rng() % 8;
    if (kind < 4) {
      unsigned lead;
      // Leads 0xA8 and 0xA9 are drawn again here, since their low second bytes cannot be carried;
      // kind 4 supplies them with second bytes from 0xC1 up.
      do lead = 0xA1 + rng() % 95;
      while (lead == 0xA8 || lead == 0xA9);
      text += static_cast<char>(lead);
      text += static_cast<char>(0xA1 + rng() % 95);
    } else if (kind == 4) {
      text += static_cast<char>(rng() % 2 ? 0xA8 : 0xA9);
      text += static_cast<char>(0xC1 + rng() % 63);
    } else if (kind == 5) {
      text += static_cast<char>(rng() % 0xA1);  // ASCII, control and 0x80-0xA0
    } else if (kind == 6) {
      text += '\n';
    } else {
      text += static_cast<char>(0x20 + rng() % 0x60);
    }
  }
  text.append(length - text.size(), 'x');
  return text;
}

TEST(ZwCodec, CarriedTextComesBackAndLinesStayShort) {
  std::mt19937 rng(5);
  std::vector<std::string> texts = {RandomCarriedText(rng, 65530), Repeat("\xB0\xA1", 500)};
  for (int i = 0; i < 200; ++i) texts.push_back(RandomCarriedText(rng, rng() % 300));
  for (const std::string& text : texts) {
    const ZwEncoded encoded = EncodeZw(Exact(text));
    ASSERT_EQ(encoded.Uncarried, 0u);
    ASSERT_EQ(DecodeZw(Exact(encoded.Text)), text);
    size_t line_start = 0;
    // Runs one step past the end so that the last line, which has no newline, is measured too.
    for (size_t i = 0; i <= encoded.Text.size(); ++i) {
      if (i < encoded.Text.size() && encoded.Text[i] != '\n') {
        ASSERT_LT(static_cast<uint8_t>(encoded.Text[i]), 0x80);
        continue;
      }
      // 78 is the mark and 38 full pairs: 2 + 2 * 38.
      ASSERT_LE(i - line_start, 78u);
      ASSERT_EQ(encoded.Text.compare(line_start, 2, "zW"), 0);
      line_start = i + 1;
    }
    std::vector<uint8_t> buffer(encoded.Text.begin(), encoded.Text.end());
    // The decoded text overwrites the front of the buffer, and the returned length cuts off the
    // rest.
    buffer.resize(DecodeZwInPlace(buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);
  }
}

TEST(ZwCodec, BoundedDecodeSaysWhenTheTextDoesNotFit) {
  std::mt19937 rng(8);
  const std::string text = RandomCarriedText(rng, 65530);
  const std::string zw = EncodeZw(text).Text;
  kvtest::ExpectBoundedDecode(text, zw, DecodeZwInto);

  // Two bytes hold exactly the one GB character of the first case; the other two decode to three
  // bytes, one of them from an unmarked line.
  std::vector<uint8_t> two(2);
  EXPECT_TRUE(DecodeZwInto("zW0!\nzW", two).Fits);
  EXPECT_FALSE(DecodeZwInto("zW0! a", two).Fits);
  EXPECT_FALSE(DecodeZwInto("ab\n", two).Fits);
}

}  // namespace
}  // namespace kv
