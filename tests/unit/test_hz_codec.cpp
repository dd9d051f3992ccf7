/*
 * Checks conversion between GB2312 bytes and HZ, a seven-bit form that carries them between shift
 * pairs such as ~{ and ~}. Fixed tables pin exact output, a stored fixture and python3 act as
 * outside references, and generated bytes go through encode and decode and must come back
 * unchanged. The in-place and bounded decoders are held to the same text. The generators have
 * fixed seeds, so a failing input comes up again on the next run.
 */
#include "output/hz_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "codec_checks.h"

namespace kv {
namespace {

using kvtest::Exact;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& data) {
  // The temporary stream closes at the end of this statement, so the data is on file before a
  // child process opens it.
  std::ofstream(path, std::ios::binary) << data;
}

const std::filesystem::path kFixtures = std::filesystem::path(KV_SOURCE_DIR) / "tests/fixtures/hz";

// GB2312 text as Python's gb2312 codec knows it: rows 1 and 3, the two
// levels of hanzi, printable ASCII with tildes and braces, tabs and line ends.
std::string RandomGbText(std::mt19937& rng, size_t length) {
  std::string text;
  // Stops while a two-byte character still fits, which leaves at most one byte to pad: for length
  // 5 the loop ends at size 4 or 5, and 4 gets one 'x'.
  while (text.size() + 1 < length) {
    const unsigned kind = rng() % 10;
    if (kind < 6) {
      unsigned lead, trail;
      // GB2312 assigns nothing from D7FA to D7FE, and Python's strict decoder would reject those
      // pairs, so they are drawn again.
      do {
        lead = 0xB0 + rng() % (0xF8 - 0xB0);
        trail = 0xA1 + rng() % 94;
      } while (lead == 0xD7 && trail > 0xF9);
      text += static_cast<char>(lead);
      text += static_cast<char>(trail);
    } else if (kind == 6) {
      text += static_cast<char>(rng() % 2 ? 0xA1 : 0xA3);
      text += static_cast<char>(0xA1 + rng() % 94);
    } else if (kind == 7) {
      text += "~{}\t\n"[rng() % 5];
    } else {
      text += static_cast<char>(0x20 + rng() % 0x60);
    }
  }
  text.append(length - text.size(), 'x');
  return text;
}

TEST(HzCodec, MatchesThePythonFixture) {
  const std::string gb = ReadFile(kFixtures / "sample.gb");
  const std::string hz = ReadFile(kFixtures / "sample.hz");
  // ReadFile gives an empty string for a file it cannot open, and two empty strings would pass
  // both comparisons below.
  ASSERT_FALSE(gb.empty());
  ASSERT_FALSE(hz.empty());
  EXPECT_EQ(EncodeHz(gb), hz);
  EXPECT_EQ(DecodeHz(hz), gb);
}

// Our output must read back with Python's "hz" codec and its output with ours.
TEST(HzCodec, InteroperatesWithPython) {
  if (std::system("python3 -c 'import codecs; codecs.lookup(\"hz\")' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 with the hz codec is not available";
  // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
  // literal.
  char dir_template[] = "/tmp/kv_hz_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::filesystem::path dir = dir_template;

  std::mt19937 rng(2024);
  const std::string gb = RandomGbText(rng, 20000);
  WriteFile(dir / "ours.hz", EncodeHz(gb));
  WriteFile(dir / "text.gb", gb);
  // The shell gets the script inside double quotes, so the Python code may use only single quotes.
  const std::string script =
      "import sys, pathlib; d = pathlib.Path(sys.argv[1]); "
      "(d / 'ours.gb').write_bytes((d / 'ours.hz').read_bytes().decode('hz').encode('gb2312')); "
      "(d / 'theirs.hz').write_bytes((d / 'text.gb').read_bytes().decode('gb2312').encode('hz'))";
  const std::string command = "python3 -c \"" + script + "\" " + dir.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(ReadFile(dir / "ours.gb") == gb) << "Python read our HZ differently";
  EXPECT_TRUE(DecodeHz(ReadFile(dir / "theirs.hz")) == gb) << "we read Python's HZ differently";
  std::filesystem::remove_all(dir);
}

TEST(HzCodec, EncodesByClass) {
  // Bytes are shifted into printable range by class. In ~{ ~} they lose 0x80 (B0 A1 becomes "0!"),
  // in ~( ~) control bytes gain 0x20 (1F becomes '?'), and in ~[ ~] they lose 0x60 (A0 becomes
  // '@'). In the last case FE FD would become "~}" and end the stretch early, so the encoder
  // closes after the tilde and reopens before the brace.
  const struct {
    std::string text, hz;
  } cases[] = {
      {"", ""},
      {"plain\ttext\n", "plain\ttext\n"},
      {"a~b~{c~", "a~~b~~{c~~"},
      {"\xB0\xA1\xB0\xA1", "~{0!0!~}"},  // ends inside a stretch: closed
      {"\xB0\xA1\n\xB0\xA1", "~{0!~}\n~{0!~}"},
      {std::string("\x01\x1F\x00", 3), "~(!? ~)"},
      {"\x80\xA0", "~[ @~]"},
      {"\x01\x80\xB0\xA1z", "~(!~)~[ ~]~{0!~}z"},
      {"\xA1\xFE\xB0\xA1", "~{!~0!~}"},          // a data tilde needs nothing
      {"\xA1\xFE\xFD\xA1", "~{!~~}~{}!~}"},      // unless a data '}' follows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_EQ(EncodeHz(c.text), c.hz);
    EXPECT_EQ(DecodeHz(c.hz), c.text);
  }
}

TEST(HzCodec, DecodesTildesAsOtherReadersDo) {
  // Inside a stretch a tilde and a newline are data too: in the last case they gain 0x80 and give
  // FE 8A, where outside they would be a soft break.
  const struct {
    std::string hz, text;
  } cases[] = {
      {"a~~b", "a~b"},
      {"long ~\nline", "long line"},  // soft line break
      {"~~\n", "~\n"},
      {"~x~}~", "~x~}~"},             // other tildes are text
      {"~{0!~~}", "\xB0\xA1\xFE"},    // inside a stretch only the closing pair counts
      {"~{0!0", "\xB0\xA1\xB0"},      // no closing pair: runs to the end
      {"~(!~)~[ ~]~", std::string("\x01\x80~")},
      {"~{~\n~}", "\xFE\x8A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    EXPECT_EQ(DecodeHz(c.hz), c.text);
  }
}

TEST(HzCodec, AnyBytesComeBack) {
  std::mt19937 rng(7);
  std::vector<std::string> texts = {RandomGbText(rng, 65530)};
  for (int i = 0; i < 300; ++i) {
    std::string bytes(rng() % 200, '\0');
    // Bias toward tildes, braces and the bytes that make them inside stretches.
    const std::string special = "~{}()[]\n\xFE\xFD\x01\x80\xA0\xA1";
    // Two bytes in three come from the special set. FE and FD matter most, as they turn into '~'
    // and '}' when encoded.
    for (char& b : bytes) b = rng() % 3 ? special[rng() % special.size()] : static_cast<char>(rng());
    texts.push_back(bytes);
  }
  for (const std::string& text : texts) {
    const std::string hz = EncodeHz(Exact(text));
    ASSERT_EQ(DecodeHz(Exact(hz)), text);
    // The loop variable is unsigned because a signed char of 0x80 or more would be negative and
    // pass the test.
    for (unsigned char b : hz) ASSERT_LT(b, 0x80);

    std::vector<uint8_t> buffer(hz.begin(), hz.end());
    // The decoder returns the decoded length, and resize then cuts off what is left of the longer
    // HZ text.
    buffer.resize(DecodeHzInPlace(buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), text);
  }
}

TEST(HzCodec, BoundedDecodeSaysWhenTheTextDoesNotFit) {
  std::mt19937 rng(11);
  const std::string text = RandomGbText(rng, 65530);
  const std::string hz = EncodeHz(text);
  kvtest::ExpectBoundedDecode(text, hz, DecodeHzInto);

  // Filling the output exactly while only shift sequences remain still fits.
  std::vector<uint8_t> two(2);
  DecodeResult r = DecodeHzInto("~{0!~}~\n", two);
  EXPECT_TRUE(r.Fits);
  EXPECT_EQ(r.Length, 2u);
  // 'a' and 'b' fill the buffer, and "~~" still stands for one more byte of text.
  r = DecodeHzInto("ab~~", two);
  EXPECT_FALSE(r.Fits);
}

}  // namespace
}  // namespace kv
