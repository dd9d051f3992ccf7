// Tests of the font builder: its layouts and readers on small fixtures, and
// the font files it wrote into the build directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "charsets.h"
#include "fanti.h"
#include "hex_font.h"
#include "inputs.h"
#include "layouts.h"
#include "pcf_font.h"

namespace kvfont {
namespace {

// ---------------------------------------------------------------- layouts

TEST(FontLayout, HanziIndexFollowsTheStoredRows) {
  struct Case {
    int b1, b2, index;
  };
  const Case cases[] = {
      {0xA1, 0xA1, 0},   {0xA1, 0xFE, 93},  {0xA3, 0xA1, 188},   {0xA9, 0xFE, 845},
      {0xAF, 0xA1, 846}, {0xB0, 0xA1, 940}, {0xD7, 0xFA, 4695}, {0xF7, 0xFE, kHanziGlyphs - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.b1 << c.b2);
    ASSERT_TRUE(HanziIndex(c.b1, c.b2).has_value());
    EXPECT_EQ(*HanziIndex(c.b1, c.b2), c.index);
  }
  EXPECT_EQ(kHanziGlyphs, 7708);
}

TEST(FontLayout, GapRowsAndBadBytesHaveNoGlyph) {
  const std::pair<int, int> absent[] = {{0xAA, 0xA1}, {0xAC, 0xC0}, {0xAE, 0xFE}, {0xF8, 0xA1},
                                        {0xA1, 0xA0}, {0xA0, 0xA1}, {0xB0, 0xFF}, {0x41, 0x42}};
  for (auto [b1, b2] : absent) EXPECT_FALSE(HanziIndex(b1, b2).has_value()) << std::hex << b1 << b2;
}

TEST(FontLayout, EveryIndexMapsBackToItsGbChar) {
  std::set<int> seen;
  for (int i = 0; i < kHanziGlyphs; ++i) {
    const int gb = GbCodeAt(i);
    ASSERT_EQ(HanziIndex(gb >> 8, gb & 0xFF), i) << std::hex << gb;
    EXPECT_FALSE((gb >> 8) >= kFirstGapRow && (gb >> 8) <= kLastGapRow);
    seen.insert(gb);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kHanziGlyphs));
}

TEST(FontLayout, GlyphBytesFollowEachFilesPacking) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> dots;
    std::vector<std::pair<size_t, uint8_t>> bytes;  // all other bytes are zero
    bool columns;
  };
  const Case cases[] = {
      // 24-dot: column by column, three bytes each, bit 7 of the first on top.
      {"ascii.24", kAscii24Width, k24Rows, {{2, 0}, {0, 9}, {11, 23}}, {{6, 0x80}, {1, 0x40}, {35, 0x01}}, true},
      {"CCLIB.24", kHanzi24Width, k24Rows, {{23, 8}}, {{70, 0x80}}, true},
      // 16-dot: row by row, the left byte first, bit 7 leftmost.
      {"CCLIB.16", 16, 16, {{0, 0}, {9, 1}, {15, 15}}, {{0, 0x80}, {3, 0x40}, {31, 0x01}}, false},
      {"ascii.16", 8, 16, {{7, 2}}, {{2, 0x01}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cell cell(c.width, c.height);
    for (auto [x, y] : c.dots) cell.Set(x, y);
    const std::vector<uint8_t> got = c.columns ? PackColumns24(cell) : PackRows(cell);
    std::vector<uint8_t> want(static_cast<size_t>(c.columns ? c.width * 3 : (c.width + 7) / 8 * c.height), 0);
    for (auto [at, v] : c.bytes) want[at] = v;
    EXPECT_EQ(got, want);
    EXPECT_EQ(c.columns ? UnpackColumns24(got.data(), c.width) : UnpackRows(got.data(), c.width, c.height), cell);
  }
}

// ---------------------------------------------------------------- PCF reader

struct PcfShape {
  bool msb_bytes;
  bool msb_bits;
  int unit;  // scan unit in bytes
  bool compressed_metrics;
};

// A two-glyph font: 'A' is 10x3 with dots at (0,0), (9,0) and (4,1), placed
// one dot right of the origin with two rows above the baseline; 'B' is a
// 3x1 bar. Rows are padded to four bytes.
std::vector<uint8_t> MakePcf(const PcfShape& shape) {
  const uint32_t pad_index = 2, pad = 4;
  const uint32_t unit_index = shape.unit == 1 ? 0 : shape.unit == 2 ? 1 : 2;
  const uint32_t format = pad_index | (shape.msb_bytes ? 4u : 0u) | (shape.msb_bits ? 8u : 0u) | unit_index << 4;
  auto put = [&](std::vector<uint8_t>& v, uint32_t x, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<uint8_t>(shape.msb_bytes ? x >> (8 * (n - 1 - i)) : x >> (8 * i)));
  };
  auto put_format = [](std::vector<uint8_t>& v, uint32_t f) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(f >> (8 * i)));
  };

  std::vector<uint8_t> accel;
  put_format(accel, format);
  accel.insert(accel.end(), 8, 0);
  put(accel, 5, 4);  // font ascent
  put(accel, 2, 4);  // font descent
  put(accel, 0, 4);
  accel.insert(accel.end(), 24, 0);

  struct M {
    int left, right, advance, ascent, descent;
  };
  const M metrics[2] = {{1, 11, 12, 2, 1}, {0, 3, 4, 1, 0}};
  std::vector<uint8_t> met;
  put_format(met, format | (shape.compressed_metrics ? 0x100u : 0u));
  if (shape.compressed_metrics) {
    put(met, 2, 2);
    for (const M& m : metrics)
      for (int v : {m.left, m.right, m.advance, m.ascent, m.descent}) met.push_back(static_cast<uint8_t>(v + 0x80));
  } else {
    put(met, 2, 4);
    for (const M& m : metrics) {
      for (int v : {m.left, m.right, m.advance, m.ascent, m.descent}) put(met, static_cast<uint32_t>(v) & 0xFFFF, 2);
      put(met, 0, 2);
    }
  }

  // Canonical rows (MSB bit first), then stored as the format says.
  std::vector<std::vector<uint8_t>> rows = {{0x80, 0x40, 0, 0}, {0x08, 0, 0, 0}, {0, 0, 0, 0}, {0xE0, 0, 0, 0}};
  std::vector<uint8_t> data;
  for (auto row : rows) {
    if (!shape.msb_bits)
      for (auto& b : row) {
        uint8_t r = 0;
        for (int k = 0; k < 8; ++k)
          if (b & (1 << k)) r |= static_cast<uint8_t>(0x80 >> k);
        b = r;
      }
    if (shape.msb_bytes != shape.msb_bits && shape.unit > 1)
      for (size_t u = 0; u + shape.unit <= row.size(); u += shape.unit) std::reverse(row.begin() + u, row.begin() + u + shape.unit);
    data.insert(data.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> bmp;
  put_format(bmp, format);
  put(bmp, 2, 4);
  put(bmp, 0, 4);
  put(bmp, 3 * pad, 4);
  for (int i = 0; i < 4; ++i) put(bmp, static_cast<uint32_t>(data.size()), 4);
  bmp.insert(bmp.end(), data.begin(), data.end());

  std::vector<uint8_t> enc;
  put_format(enc, format);
  for (uint32_t v : {0x41u, 0x43u, 0u, 0u, 0u}) put(enc, v, 2);
  for (uint32_t v : {0u, 1u, 0xFFFFu}) put(enc, v, 2);

  const std::vector<std::pair<uint32_t, std::vector<uint8_t>*>> tables = {
      {1u << 1, &accel}, {1u << 2, &met}, {1u << 3, &bmp}, {1u << 5, &enc}};
  std::vector<uint8_t> out = {1, 'f', 'c', 'p'};
  auto le = [&](uint32_t x) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  le(static_cast<uint32_t>(tables.size()));
  uint32_t offset = 8 + 16 * static_cast<uint32_t>(tables.size());
  for (auto& [type, t] : tables) {
    while (t->size() % 4) t->push_back(0);
    le(type);
    le(static_cast<uint32_t>((*t)[0] | (*t)[1] << 8 | (*t)[2] << 16 | (*t)[3] << 24));
    le(static_cast<uint32_t>(t->size()));
    le(offset);
    offset += static_cast<uint32_t>(t->size());
  }
  for (auto& [type, t] : tables) out.insert(out.end(), t->begin(), t->end());
  return out;
}

TEST(PcfReader, ReadsEveryByteAndBitOrder) {
  const PcfShape shapes[] = {{true, true, 1, false}, {false, false, 1, true}, {true, false, 2, false},
                             {false, true, 4, true}};
  for (const PcfShape& s : shapes) {
    SCOPED_TRACE(testing::Message() << "msb bytes " << s.msb_bytes << " msb bits " << s.msb_bits << " unit " << s.unit);
    const BitmapFont font = ParsePcf(MakePcf(s), "fixture");
    EXPECT_EQ(font.ascent, 5);
    EXPECT_EQ(font.descent, 2);
    ASSERT_EQ(font.glyphs.size(), 2u);
    EXPECT_EQ(font.Find(0x43), nullptr);
    Cell cell(12, 7);
    ASSERT_TRUE(font.Draw(0x41, cell, 0, 3));
    // Bits start one dot right of the origin and two rows above the baseline.
    Cell expected(12, 7);
    expected.Set(1, 1);
    expected.Set(10, 1);
    expected.Set(5, 2);
    EXPECT_EQ(cell, expected);
    const Glyph* b = font.Find(0x42);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->bits.Get(0, 0) && b->bits.Get(2, 0));
  }
}

TEST(PcfReader, DamagedFilesAreRefusedWithoutReadingPastTheData) {
  const std::vector<uint8_t> good = MakePcf({true, true, 1, false});
  for (size_t len = 0; len < good.size(); ++len) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(len));
    try {
      ParsePcf(cut, "cut");
    } catch (const FontError& e) {
      EXPECT_NE(std::string(e.what()).find("cut"), std::string::npos);
    }
  }
  // An encoding that points past the last glyph (the second of the three
  // indexes that end the file).
  std::vector<uint8_t> bad = good;
  bad[bad.size() - 4] = 0x00;
  bad[bad.size() - 3] = 0x07;
  EXPECT_THROW(ParsePcf(bad, "bad"), FontError);
  EXPECT_THROW(ParsePcf({'n', 'o', 't', ' ', 'p', 'c', 'f', '!'}, "text"), FontError);
}

// ---------------------------------------------------------------- hex reader

TEST(HexReader, ReadsNarrowAndWideGlyphs) {
  // 'A' has 0x18 in row 4; the wide glyph has 0x7FFE in row 6.
  const std::string text = "0041:0000000018242442427E424242420000\n"
                           "4E00:" + std::string(24, '0') + "7FFE" + std::string(36, '0') + "\n";
  const BitmapFont font = ParseHex(text, "fixture");
  const Glyph* a = font.Find(0x41);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->bits.width, 8);
  EXPECT_TRUE(a->bits.Get(3, 4) && a->bits.Get(4, 4));
  EXPECT_FALSE(a->bits.Get(2, 4) || a->bits.Get(5, 4));
  const Glyph* wide = font.Find(0x4E00);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->bits.width, 16);
  EXPECT_TRUE(wide->bits.Get(1, 6) && wide->bits.Get(14, 6));
  EXPECT_FALSE(wide->bits.Get(0, 6) || wide->bits.Get(15, 6) || wide->bits.Get(1, 5));
}

TEST(HexReader, RefusesMalformedLines) {
  const std::string cases[] = {"XYZ:00", "0041", "0041:0000", "0041:00000000182424424Z7E424242420000",
                               "4E00:" + std::string(40, '0')};
  for (const std::string& bad : cases) {
    EXPECT_THROW(ParseHex(bad + "\n", "bad"), FontError) << bad;
  }
}

// ---------------------------------------------------------------- traditional forms

uint32_t Ch(const char* utf8) { return CodePoints(utf8).at(0); }

TEST(FanTi, EachHanziShowsItsMostUsedDrawableForm) {
  FanTiSources src;
  // 国 -> 國; 头 lists itself and 頭, the one traditional text uses -> 頭; 同 is far
  // commoner than its rare variant -> 同; 钩 -> 鉤, unused both, by kFrequency;
  // 绦 -> 絛 by code point when nothing else decides; 龘 cannot be drawn, so 人 keeps itself.
  src.hanzi = {{0xB9FA, Ch("国")}, {0xCDB7, Ch("头")}, {0xCDAC, Ch("同")},
               {0xB9B3, Ch("钩")}, {0xCCD0, Ch("绦")}, {0xC8CB, Ch("人")}};
  src.traditional = {{Ch("国"), {Ch("國")}},
                     {Ch("头"), {Ch("头"), Ch("頭")}},
                     {Ch("同"), {Ch("同"), Ch("衕")}},
                     {Ch("钩"), {Ch("鈎"), Ch("鉤")}},
                     {Ch("绦"), {Ch("縧"), Ch("絛")}},
                     {Ch("人"), {Ch("龘")}}};
  src.usage = {{Ch("頭"), 900}, {Ch("头"), 3}, {Ch("同"), 800}, {Ch("衕"), 2}, {Ch("國"), 1000}};
  src.frequency = {{Ch("鉤"), 5}};
  src.drawable = [](uint32_t cp) { return cp != Ch("龘"); };
  const FanTiChoice c = ChooseFanTi(src);
  const std::pair<int, const char*> want[] = {{0xB9FA, "國"}, {0xCDB7, "頭"}, {0xCDAC, "同"},
                                              {0xB9B3, "鉤"}, {0xCCD0, "絛"}, {0xC8CB, "人"}};
  for (auto [gb, form] : want) EXPECT_EQ(c.shown.at(gb), Ch(form)) << form;
  // The forms no slot shows go to row 0xAF, the most used first.
  std::string extras;
  for (const ExtraForm& e : c.extras) extras += Utf8(e.cp);
  EXPECT_EQ(extras, "头衕縧鈎");
}

TEST(FanTi, AFormWithASlotOfItsOwnCountsOnlyWhereItSimplifiesAndIsNotRepeated) {
  FanTiSources src;
  // 乾, 覆, 後 and 著 have GB2312 slots of their own.
  src.hanzi = {{0xB7A2, Ch("发")}, {0xB8C9, Ch("干")}, {0xC7AC, Ch("乾")}, {0xB8B4, Ch("复")}, {0xB8B2, Ch("覆")},
               {0xBAF3, Ch("后")}, {0xE1E1, Ch("後")}, {0xD7C5, Ch("着")}, {0xD6F8, Ch("著")}};
  src.traditional = {{Ch("发"), {Ch("發"), Ch("髮")}},
                     {Ch("干"), {Ch("乾"), Ch("干"), Ch("幹")}},
                     {Ch("复"), {Ch("復"), Ch("複"), Ch("覆")}},
                     {Ch("后"), {Ch("後"), Ch("后")}},
                     {Ch("着"), {Ch("着"), Ch("著")}}};
  // 乾 and 覆 stand for two characters each, so half their uses count for 干 and 复.
  src.simplified = {{Ch("乾"), {Ch("乾"), Ch("干")}}, {Ch("覆"), {Ch("复"), Ch("覆")}}, {Ch("後"), {Ch("后")}},
                    {Ch("著"), {Ch("着"), Ch("著")}}, {Ch("復"), {Ch("复"), Ch("復")}}};
  src.usage = {{Ch("發"), 100}, {Ch("髮"), 10}, {Ch("乾"), 300}, {Ch("幹"), 200}, {Ch("干"), 50},
               {Ch("復"), 150}, {Ch("複"), 110}, {Ch("覆"), 280}, {Ch("後"), 500}, {Ch("后"), 20},
               {Ch("着"), 700}, {Ch("著"), 60}};
  src.drawable = [](uint32_t) { return true; };
  const FanTiChoice c = ChooseFanTi(src);
  const std::pair<int, const char*> want[] = {{0xB7A2, "發"}, {0xB8C9, "幹"}, {0xC7AC, "乾"}, {0xB8B4, "復"},
                                              {0xB8B2, "覆"}, {0xBAF3, "後"}, {0xD7C5, "着"}, {0xD6F8, "著"}};
  for (auto [gb, form] : want) EXPECT_EQ(c.shown.at(gb), Ch(form)) << form;
  // 乾, 覆 and 著 show in their own slots and are not repeated in row 0xAF.
  EXPECT_EQ(ExtraFormsText(c), "AFA1 U+8907 B8B4\nAFA2 U+5E72 B8C9\nAFA3 U+540E BAF3\nAFA4 U+9AEE B7A2\n");
  // What every slot shows, row 0xAF first: 後 in the slot of its own shows itself.
  EXPECT_EQ(TraditionalFormsText(c),
            "AFA1 U+8907\nAFA2 U+5E72\nAFA3 U+540E\nAFA4 U+9AEE\nB7A2 U+767C\nB8B2 U+8986\nB8B4 U+5FA9\n"
            "B8C9 U+5E79\nBAF3 U+5F8C\nC7AC U+4E7E\nD6F8 U+8457\nD7C5 U+7740\nE1E1 U+5F8C\n");
}

TEST(FanTi, RowAfTakesTheNinetyFourMostUsedFormsAndCountsTheRest) {
  FanTiSources src;
  for (uint32_t i = 0; i < 100; ++i) {
    src.hanzi.push_back({0xB0A1 + static_cast<int>(i), 0x4E00 + i});
    src.traditional[0x4E00 + i] = {0x5000 + i, 0x6000 + i};
    src.usage[0x5000 + i] = 1000 + i;  // shown
    src.usage[0x6000 + i] = 1 + i;     // the more used of these fill row 0xAF
  }
  src.drawable = [](uint32_t) { return true; };
  const FanTiChoice c = ChooseFanTi(src);
  ASSERT_EQ(c.extras.size(), static_cast<size_t>(kMaxExtraForms));
  EXPECT_EQ(c.shown.at(0xB0A1), 0x5000u);
  EXPECT_EQ(c.extras.front().slot, 0xAFA1);
  EXPECT_EQ(c.extras.front().cp, 0x6000u + 99);
  EXPECT_EQ(c.extras.front().of_gb, 0xB0A1 + 99);
  EXPECT_EQ(c.extras.back().slot, 0xAFFE);
  EXPECT_EQ(c.extras.back().cp, 0x6000u + 6);
  ASSERT_EQ(c.notes.size(), 1u);
  EXPECT_NE(c.notes[0].find("6 less used"), std::string::npos) << c.notes[0];
}

TEST(FanTi, UsageCountsEveryCharacterOfEveryWordAsOftenAsTheWord) {
  const auto usage = CharacterUsage("中國\t10\n國\t5\n國國\t1\nno count\n\t3\n人\tx\n");
  EXPECT_DOUBLE_EQ(usage.at(Ch("國")), 17);
  EXPECT_DOUBLE_EQ(usage.at(Ch("中")), 10);
  EXPECT_EQ(usage.count(Ch("人")), 0u);
}

// ---------------------------------------------------------------- input list

TEST(FontInputs, MissingFilesNameTheirPackage) {
  const InputList list = InputList::Parse(
      "# comment\n"
      "here  /  base-files\n"
      "gone  /nonexistent/kv-font.pcf.gz  xfonts-kv-missing   # trailing comment\n",
      "list");
  EXPECT_EQ(list.Path("gone"), "/nonexistent/kv-font.pcf.gz");
  EXPECT_THROW(list.Path("other"), FontError);
  const std::vector<std::string> missing = list.Missing();
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find("/nonexistent/kv-font.pcf.gz"), std::string::npos);
  EXPECT_NE(missing[0].find("xfonts-kv-missing"), std::string::npos);
  EXPECT_THROW(InputList::Parse("key-without-path\n", "list"), FontError);
  EXPECT_THROW(InputList::Parse("a b c d\n", "list"), FontError);
}

TEST(FontInputs, BuilderStopsOnAMissingPackageAndWritesNothing) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kvfonts-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "out");
  {
    std::ofstream list(dir / "inputs.txt");
    list << "guob16 /nonexistent/guob16.pcf.gz xfonts-intl-chinese\n";
  }
  const std::string cmd = std::string(KV_FONTBUILD) + " " + (dir / "inputs.txt").string() + " " +
                          (dir / "out").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) output.append(buf, n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("xfonts-intl-chinese"), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::is_empty(dir / "out"));
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- built files
#ifndef KV_NO_BUILT_FONTS

std::vector<uint8_t> Built(const std::string& name) {
  std::ifstream in(std::string(KV_DATA_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int Ink(const Cell& c) {
  int n = 0;
  for (uint8_t d : c.dots) n += d;
  return n;
}

// Rows and columns that carry ink: a stroke's shape shows whether the
// bytes were read in the right order.
std::pair<int, int> InkExtent(const Cell& c) {
  int rows = 0, cols = 0;
  for (int y = 0; y < c.height; ++y) {
    bool any = false;
    for (int x = 0; x < c.width; ++x) any |= c.Get(x, y);
    rows += any;
  }
  for (int x = 0; x < c.width; ++x) {
    bool any = false;
    for (int y = 0; y < c.height; ++y) any |= c.Get(x, y);
    cols += any;
  }
  return {rows, cols};
}

class BuiltFonts : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ascii16_ = Built("ascii.16");
    cclib16_ = Built("CCLIB.16");
    cclibf16_ = Built("CCLIBF.16");
    ascii24_ = Built("ascii.24");
    cclib24_ = Built("CCLIB.24");
    cclibf24_ = Built("CCLIBF.24");
  }
  static Cell Ascii16(int code) { return UnpackRows(&ascii16_.at(kAsciiHeaderBytes + code * kAscii16Bytes), 8, 16); }
  static Cell Ascii24(int code) { return UnpackColumns24(&ascii24_.at(code * kAscii24Bytes), kAscii24Width); }
  static Cell Hanzi16(const std::vector<uint8_t>& f, int gb) {
    return UnpackRows(&f.at(*HanziIndex(gb >> 8, gb & 0xFF) * kHanzi16Bytes), 16, 16);
  }
  static Cell Hanzi24(const std::vector<uint8_t>& f, int gb) {
    return UnpackColumns24(&f.at(*HanziIndex(gb >> 8, gb & 0xFF) * kHanzi24Bytes), kHanzi24Width);
  }
  static inline std::vector<uint8_t> ascii16_, cclib16_, cclibf16_, ascii24_, cclib24_, cclibf24_;
};

TEST_F(BuiltFonts, HaveTheirExactSizes) {
  EXPECT_EQ(ascii16_.size(), 4160u);
  EXPECT_EQ(cclib16_.size(), 246656u);
  EXPECT_EQ(cclibf16_.size(), 246656u);
  EXPECT_EQ(ascii24_.size(), 9216u);
  EXPECT_EQ(cclib24_.size(), 554976u);
  EXPECT_EQ(cclibf24_.size(), 554976u);
}

TEST_F(BuiltFonts, AsciiGlyphsAreThePcCodePage) {
  ASSERT_EQ(ascii16_.size(), 4160u);
  ASSERT_EQ(ascii24_.size(), 9216u);
  for (int code : {0x41, 0x67, 0x30, 0x01, 0x14, 0x15, 0xB3, 0xDB, 0xE1}) {  // A g 0 ☺ ¶ § │ █ ß
    EXPECT_GT(Ink(Ascii16(code)), 4) << code;
    EXPECT_GT(Ink(Ascii24(code)), 6) << code;
  }
  for (int code : {0x00, 0x20, 0xFF}) {
    EXPECT_EQ(Ink(Ascii16(code)), 0) << code;
    EXPECT_EQ(Ink(Ascii24(code)), 0) << code;
  }
  // 0xDB is the full block, 0xDC its lower half.
  EXPECT_EQ(Ink(Ascii16(0xDB)), 8 * 16);
  EXPECT_EQ(InkExtent(Ascii16(0xDC)).first, 8);
  // A vertical bar is tall and narrow, a dash short and wide.
  for (const Cell& bar : {Ascii16('|'), Ascii24('|')}) {
    EXPECT_LE(InkExtent(bar).second, 2);
    EXPECT_GE(InkExtent(bar).first, 12);
  }
  for (const Cell& dash : {Ascii16('-'), Ascii24('-')}) {
    EXPECT_LE(InkExtent(dash).first, 2);
    EXPECT_GE(InkExtent(dash).second, 4);
  }
}

TEST_F(BuiltFonts, HanziGlyphsSitWhereTheirCodesSay) {
  ASSERT_EQ(cclib16_.size(), 246656u);
  ASSERT_EQ(cclib24_.size(), 554976u);
  for (const auto* font16 : {&cclib16_, &cclibf16_}) {
    EXPECT_GT(Ink(Hanzi16(*font16, 0xB0A1)), 20);  // 啊, first hanzi
    EXPECT_GT(Ink(Hanzi16(*font16, 0xA1F5)), 20);  // the white square
    EXPECT_EQ(Ink(Hanzi16(*font16, 0xA2A1)), 0);   // unassigned
    EXPECT_GT(Ink(Hanzi16(*font16, 0xF7FE)), 20);  // last character
  }
  for (const auto* font24 : {&cclib24_, &cclibf24_}) {
    EXPECT_GT(Ink(Hanzi24(*font24, 0xB0A1)), 30);
    EXPECT_GT(Ink(Hanzi24(*font24, 0xF7FE)), 30);
  }
  // 一 (0xD2BB) is one horizontal stroke, 丨 (0xD8AD) one vertical stroke.
  EXPECT_LE(InkExtent(Hanzi16(cclib16_, 0xD2BB)).first, 3);
  EXPECT_GE(InkExtent(Hanzi16(cclib16_, 0xD2BB)).second, 12);
  EXPECT_LE(InkExtent(Hanzi16(cclib16_, 0xD8AD)).second, 3);
  EXPECT_LE(InkExtent(Hanzi24(cclib24_, 0xD2BB)).first, 3);
  EXPECT_GE(InkExtent(Hanzi24(cclib24_, 0xD2BB)).second, 18);
  EXPECT_LE(InkExtent(Hanzi24(cclib24_, 0xD8AD)).second, 3);
  EXPECT_GE(InkExtent(Hanzi24(cclib24_, 0xD8AD)).first, 18);
}

// ZhuYin input draws its typed symbols and tone marks on the BottomLine.
TEST_F(BuiltFonts, BopomofoAndToneMarksHaveGlyphs) {
  ASSERT_EQ(cclib16_.size(), 246656u);
  for (int gb = 0xA8C5; gb <= 0xA8E9; ++gb) EXPECT_GT(Ink(Hanzi16(cclib16_, gb)), 10) << std::hex << gb;
  for (int gb : {0xA1A6, 0xA1A4}) EXPECT_GT(Ink(Hanzi16(cclib16_, gb)), 4) << std::hex << gb;  // ˇ ・
}

TEST_F(BuiltFonts, TraditionalFontDiffersOnlyWhereTheFormDoes) {
  ASSERT_EQ(cclibf16_.size(), 246656u);
  ASSERT_EQ(cclibf24_.size(), 554976u);
  // 国 -> 國, 发 -> 發, 后 -> 後; 人 and 的 have no other form; symbols are shared.
  for (int gb : {0xB9FA, 0xB7A2, 0xBAF3}) {
    EXPECT_NE(Hanzi16(cclib16_, gb), Hanzi16(cclibf16_, gb)) << std::hex << gb;
    EXPECT_NE(Hanzi24(cclib24_, gb), Hanzi24(cclibf24_, gb)) << std::hex << gb;
  }
  for (int gb : {0xC8CB, 0xB5C4, 0xA1A2, 0xA3C1}) {
    EXPECT_EQ(Hanzi16(cclib16_, gb), Hanzi16(cclibf16_, gb)) << std::hex << gb;
    EXPECT_EQ(Hanzi24(cclib24_, gb), Hanzi24(cclibf24_, gb)) << std::hex << gb;
  }
  // 後 has a GB2312 slot of its own (0xE1E1): 后 shows the very same glyph.
  EXPECT_EQ(Hanzi16(cclibf16_, 0xBAF3), Hanzi16(cclib16_, 0xE1E1));
}

// fanti-forms.txt names the character of every hanzi glyph of the
// traditional fonts: each GB2312 hanzi (a glyph of its own where it names
// another character than the hanzi's) and the extra forms fanti-extra.txt
// lists, in code order.
TEST_F(BuiltFonts, TraditionalFormsNameWhatEveryHanziGlyphShows) {
  std::ifstream forms(std::string(KV_DATA_DIR) + "/fanti-forms.txt");
  const std::regex line_form("([A-F0-9]{4}) U\\+([0-9A-F]{4,5})");
  std::map<int, uint32_t> listed;
  int last = 0;
  for (std::string line; std::getline(forms, line);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_form)) << line;
    const int gb = std::stoi(m[1], nullptr, 16);
    EXPECT_GT(gb, last) << line << ": out of code order";
    last = gb;
    listed[gb] = static_cast<uint32_t>(std::stoul(m[2], nullptr, 16));
  }
  std::map<int, uint32_t> want;
  std::ifstream extra(std::string(KV_DATA_DIR) + "/fanti-extra.txt");
  for (std::string line; std::getline(extra, line);)
    want[std::stoi(line.substr(0, 4), nullptr, 16)] = static_cast<uint32_t>(std::stoul(line.substr(7), nullptr, 16));
  ASSERT_FALSE(want.empty()) << "no extra forms listed";
  TwoByteCodec gb2312("GB2312");
  int other_forms = 0;
  for (const GbCode& c : Gb2312Table(gb2312)) {
    if ((c.gb >> 8) < 0xB0) continue;
    ASSERT_EQ(listed.count(c.gb), 1u) << std::hex << c.gb << " is not listed";
    want[c.gb] = listed[c.gb];
    const bool same_glyph = Hanzi16(cclibf16_, c.gb) == Hanzi16(cclib16_, c.gb);
    EXPECT_EQ(same_glyph, listed[c.gb] == c.cp) << std::hex << c.gb << " shows U+" << listed[c.gb];
    other_forms += listed[c.gb] != c.cp;
  }
  EXPECT_EQ(listed, want);
  EXPECT_GT(other_forms, 2000);  // 国 -> 國 and the like
  EXPECT_EQ(listed.at(0xB9FA), 0x570Bu);
}

TEST_F(BuiltFonts, RowAfHoldsExactlyTheListedExtraForms) {
  std::ifstream in(std::string(KV_DATA_DIR) + "/fanti-extra.txt");
  const std::regex line_form("AF([A-F0-9]{2}) U\\+([0-9A-F]{4,5}) ([B-F][0-9A-F]{3})");
  std::set<int> listed;
  std::string line;
  bool has_fa = false;
  while (std::getline(in, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, line_form)) << line;
    const int slot = 0xAF00 | std::stoi(m[1], nullptr, 16);
    EXPECT_EQ(slot, 0xAFA1 + static_cast<int>(listed.size())) << "slots are filled in order";
    listed.insert(slot);
    has_fa |= line.substr(5) == "U+9AEE B7A2";  // 髮 belongs to 发
  }
  EXPECT_TRUE(has_fa);
  ASSERT_FALSE(listed.empty());
  for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
    const int slot = 0xAF00 | b2;
    const bool want = listed.count(slot) != 0;
    EXPECT_EQ(Ink(Hanzi16(cclibf16_, slot)) > 0, want) << std::hex << slot;
    EXPECT_EQ(Ink(Hanzi24(cclibf24_, slot)) > 0, want) << std::hex << slot;
    EXPECT_EQ(Ink(Hanzi16(cclib16_, slot)), 0) << std::hex << slot;
    EXPECT_EQ(Ink(Hanzi24(cclib24_, slot)), 0) << std::hex << slot;
  }
}

#endif  // KV_NO_BUILT_FONTS

}  // namespace
}  // namespace kvfont
